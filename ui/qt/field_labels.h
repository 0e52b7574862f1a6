#pragma once

namespace framework {
class Control;
class Window;
}  // namespace framework

namespace qtui {

// The caption that names a field (an edit, a combo box or a list) of a
// window, as a person reads the form: a static text without an id of its own
// that stands just above the field, over its width, or just left of it, on
// its line. The nearest one wins; null when none does. Statics with an id are
// the program's own output (a status line, a value shown), never a label.
const framework::Control* LabelOf(const framework::Window& window, const framework::Control& field);

}  // namespace qtui
