// The contract suite against the script backend: the user's actions are
// script commands, and what it shows is what its dumps say.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <string_view>

#include "tests/ui/contract/backend_contract.h"
#include "ui/headless/script_backend.h"
#include "ui/headless/script_text.h"

namespace {

// Reads one quoted text of a dump from `at` (its opening quote); moves `at` past it.
std::string Unquote(std::string_view line, std::size_t& at) {
  // Reverses the dump's quoting: a backslash, x and two hex digits give that byte, \t, \n and \r
  // give their control characters, and any other escaped character, such as a quote or a
  // backslash, stands for itself. For example, the dump text "a\x41" reads as aA.
  std::string text;
  for (++at; at < line.size() && line[at] != '"'; ++at) {
    if (line[at] != '\\' || at + 1 >= line.size()) {
      text += line[at];
      continue;
    }
    const char escaped = line[++at];
    // Both hex digits must be in the line; at then rests on the second one, and the loop's step
    // moves past it.
    if (escaped == 'x' && at + 2 < line.size()) {
      text += static_cast<char>(std::stoi(std::string(line.substr(at + 1, 2)), nullptr, 16));
      at += 2;
    } else {
      text += escaped == 't' ? '\t' : escaped == 'n' ? '\n' : escaped == 'r' ? '\r' : escaped;
    }
  }
  // Steps past the closing quote, so the caller could go on reading after it.
  ++at;
  return text;
}

class ScriptDriver : public contract::BackendDriver {
 public:
  // The streams are declared before backend_, so they exist when it takes them.
  ScriptDriver() : backend_(input_, output_, errors_) {}

  framework::Backend& Backend() override { return backend_; }

  void Type(framework::Control& field, std::string_view text) override {
    // The text is escaped to plain ASCII, so a line end inside it cannot end the command early.
    Run(field.Owner(),
        "type " + std::to_string(field.Id()) + " " + headless::EscapeScriptText(text));
  }
  void Click(framework::Control& control) override {
    Run(control.Owner(), "click " + std::to_string(control.Id()));
  }
  void Select(framework::ListBox& list, int row) override {
    Run(list.Owner(), "select " + std::to_string(list.Id()) + " " + std::to_string(row));
  }
  void DoubleClick(framework::ListBox& list, int row) override {
    Run(list.Owner(), "dblclick " + std::to_string(list.Id()) + " " + std::to_string(row));
  }
  void Close(framework::Window& window) override { Run(window, "key close"); }

  // Each step advances the virtual clock by one millisecond, so 100000 steps bound the wait at 100
  // virtual seconds; the last check of done gives the result.
  bool RunUntil(framework::Window&, const std::function<bool()>& done) override {
    // The clock is virtual: a bound of steps is a bound of time.
    for (int step = 0; step < 100000 && !done(); ++step)
      backend_.Execute("advance 1");
    return done();
  }

  std::string ShownText(const framework::Control& field) override {
    std::string line = DumpLineOf(field);
    std::size_t at = line.find('"');
    // A control without a dump line reads as a marker text rather than as empty, so a failure
    // shows that it was missing.
    return at == std::string::npos ? "<not dumped>" : Unquote(line, at);
  }
  bool ShownChecked(const framework::Control& checkBox) override {
    return DumpLineOf(checkBox).find(" checked") != std::string::npos;
  }
  std::string ShownRow(const framework::ListBox& list, int row) override {
    std::istringstream dump(Dump());
    bool inList = false;
    int at = 0;
    for (std::string line; std::getline(dump, line);) {
      // Rows are the four-space quoted lines of the list's section, counted from 0, and at counts
      // only those, because the && stops before it everywhere else. Any line indented less starts
      // a new section, which belongs to this list only when it begins with the list's prefix.
      if (inList && line.starts_with("    \"") && at++ == row) {
        std::size_t quote = 4;
        return Unquote(line, quote);
      }
      if (!line.starts_with("    "))
        inList = line.starts_with(ListLinePrefix(list));
    }
    return {};
  }

 private:
  // Commands name their window first, as a script that switches windows does.
  void Run(framework::Window& window, const std::string& command) {
    backend_.Execute("window " + std::to_string(window.TemplateId()));
    backend_.Execute(command);
  }

  std::string Dump() {
    // Cleared first, so the text returned holds this dump alone.
    output_.str({});
    backend_.Dump();
    return output_.str();
  }

  static std::string ListLinePrefix(const framework::ListBox& list) {
    return "  list " + std::to_string(list.Id()) + " \"";
  }

  // The dump's line for a control of the shown window.
  std::string DumpLineOf(const framework::Control& control) {
    std::istringstream dump(Dump());
    // The trailing space keeps window 13 from matching window 130, and the closing quote in id
    // keeps control 10 from matching 101; lines indented by four spaces are list rows, not
    // controls.
    const std::string window = "window " + std::to_string(control.Owner().TemplateId()) + " ";
    const std::string id = " " + std::to_string(control.Id()) + " \"";
    bool inWindow = false;
    for (std::string line; std::getline(dump, line);) {
      if (line.starts_with("window "))
        inWindow = line.starts_with(window);
      else if (inWindow && line.starts_with("  ") && !line.starts_with("    ") &&
               line.find(id) != std::string::npos)
        return line;
    }
    return {};
  }

  std::istringstream input_;
  std::ostringstream output_;
  std::ostringstream errors_;
  headless::ScriptBackend backend_;
};

using contract::BackendContract;
INSTANTIATE_TEST_SUITE_P(Contract, BackendContract,
                         ::testing::Values(contract::MakerOf<ScriptDriver>("Script")),
                         contract::DriverName);

}  // namespace
