#pragma once

#include "framework/window.h"

// Lines that a command puts into the list one after another from one index,
// while memory may run out part way. Unless the command keeps them, they go
// again when this goes, so that a command that fails leaves the list as it
// was. Deleting never fails, so neither does taking them back.
class PendingLines {
 public:
  PendingLines(framework::ListBox& list, int first)
      : list_(list), first_(first), countBefore_(list.GetCount()) {}
  ~PendingLines() {
    if (!kept_ && list_.GetCount() > countBefore_)
      list_.DeleteStrings(first_, list_.GetCount() - countBefore_);
  }
  PendingLines(const PendingLines&) = delete;
  PendingLines& operator=(const PendingLines&) = delete;

  // How many lines went in so far.
  int Count() const { return list_.GetCount() - countBefore_; }
  void Keep() { kept_ = true; }

 private:
  framework::ListBox& list_;
  int first_;
  int countBefore_;
  bool kept_ = false;
};
