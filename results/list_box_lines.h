#pragma once

#include <string_view>

#include "framework/window.h"
#include "results/list_lines.h"

// The results list box as the list-line walks read it.
class ListBoxLines : public LineSource {
 public:
  explicit ListBoxLines(const framework::ListBox& list) : list_(list) {}
  int Count() const override { return list_.GetCount(); }
  std::string_view TextAt(int index) const override { return list_.ItemText(index); }

 private:
  const framework::ListBox& list_;
};
