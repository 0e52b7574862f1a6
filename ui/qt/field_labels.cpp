#include "ui/qt/field_labels.h"

#include <climits>
#include <memory>

#include "framework/window.h"

namespace qtui {

namespace {

using framework::ControlKind;
using framework::DialogRect;

// How far a label may stand from its field, in dialog units: a line and a half.
constexpr int kMaxGap = 12;

bool IsField(const framework::Control& control) {
  ControlKind kind = control.Kind();
  return kind == ControlKind::Edit || kind == ControlKind::ComboBox || kind == ControlKind::ListBox;
}

bool IsCaption(const framework::Control& control) {
  return control.Kind() == ControlKind::Static && control.Id() == -1 && !control.Text().empty();
}

bool Overlap(int start, int length, int otherStart, int otherLength) {
  return start < otherStart + otherLength && otherStart < start + length;
}

// The gap between a caption and the field it may label, or INT_MAX when it
// stands neither above the field nor left of it on its line.
int GapToField(const DialogRect& label, const DialogRect& field) {
  int above = field.y - (label.y + label.height);
  if (above >= 0 && above <= kMaxGap && Overlap(label.x, label.width, field.x, field.width))
    return above;
  int left = field.x - (label.x + label.width);
  if (left >= 0 && left <= kMaxGap && Overlap(label.y, label.height, field.y, field.height))
    return left;
  return INT_MAX;
}

}  // namespace

const framework::Control* LabelOf(const framework::Window& window,
                                  const framework::Control& field) {
  if (!IsField(field))
    return nullptr;
  const framework::Control* best = nullptr;
  int bestGap = INT_MAX;
  for (const std::unique_ptr<framework::Control>& control : window.Controls()) {
    if (!IsCaption(*control))
      continue;
    int gap = GapToField(control->Rect(), field.Rect());
    if (gap < bestGap) {
      best = control.get();
      bestGap = gap;
    }
  }
  return best;
}

}  // namespace qtui
