// The script driver's command parser and its text escapes. The input is a
// script run against a small dialog of every kind of control that takes no
// nested window; whatever it says, the driver's dumps and refusals stay plain
// ASCII lines, and escaping a text then unescaping it gives the text back.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>
#include <string_view>

#include "framework/backend.h"
#include "framework/dialog.h"
#include "ui/headless/script_backend.h"
#include "ui/headless/script_text.h"

namespace {

using namespace framework;

DialogTemplate FuzzTemplate() {
  DialogTemplate dialog;
  dialog.id = 900;
  dialog.caption = "Fuzz";
  dialog.controls = {
      {21, ControlKind::Edit, "", {0, 0, 40, 12}, kStyleTabStop},
      {22, ControlKind::CheckBox, "Flag", {0, 20, 40, 12}, kStyleTabStop | kStyleAutoCheckBox},
      {23, ControlKind::PushButton, "&Add", {0, 40, 40, 12}, kStyleDefaultButton},
      {24, ControlKind::ListBox, "", {0, 60, 40, 40}, kStyleNotify | kStyleSorted},
      {25, ControlKind::ComboBox, "", {0, 100, 40, 40}, kStyleDropDown},
      {26, ControlKind::Static, "", {0, 140, 40, 12}, kStyleNone},
      {IDCANCEL, ControlKind::PushButton, "Cancel", {50, 40, 40, 12}, kStyleTabStop},
  };
  return dialog;
}

// Add copies the edit's text into the list and, marked by the check box, into
// the combo box.
class FuzzDialog : public CDialog {
 public:
  FuzzDialog() : CDialog(templateData) { MapCommand(23, BN_CLICKED, &FuzzDialog::OnAdd); }
  void DoDataExchange(CDataExchange* pDX) override {
    DDX_Text(pDX, 21, text);
    DDX_Check(pDX, 22, flag);
  }
  void OnAdd() {
    UpdateData(true);
    if (auto* list = dynamic_cast<ListBox*>(GetDlgItem(24))) {
      list->AddString(text);
    }
    if (auto* combo = dynamic_cast<ComboBox*>(GetDlgItem(25))) {
      combo->AddString(text + (flag ? "!" : ""));
    }
  }

  static inline DialogTemplate templateData = FuzzTemplate();
  std::string text;
  int flag = 0;
};

bool PlainAsciiLines(const std::string& text) {
  for (char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (c != '\n' && (byte < 32 || byte > 126)) {
      return false;
    }
  }
  return text.empty() || text.back() == '\n';
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view script(reinterpret_cast<const char*>(data), size);
  const std::string escaped = headless::EscapeScriptText(script);
  if (headless::UnescapeScriptText(escaped) != script || !PlainAsciiLines(escaped + "\n") ||
      !PlainAsciiLines(headless::QuoteDumpText(script) + "\n")) {
    std::abort();
  }

  // Whatever the script leaves open, the last lines close the dialog.
  std::istringstream input(std::string(script) + "\nwindow 900\nkey escape\n");
  std::ostringstream output;
  std::ostringstream errors;
  headless::ScriptBackend backend(input, output, errors);
  SetCurrentBackend(&backend);
  {
    FuzzDialog dialog;
    dialog.DoModal();
  }
  SetCurrentBackend(nullptr);
  if (!PlainAsciiLines(output.str()) || !PlainAsciiLines(errors.str())) {
    std::abort();
  }
  return 0;
}
