#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/pattern_list.h"
#include "engine/scan_mode.h"
#include "framework/dialog.h"
#include "framework/window.h"
#include "results/list_lines.h"
#include "results/search_window.h"

// The results dialog "Files Matching Pattern": runs one search, timer tick by
// timer tick, and lets the user browse what it found. The results list is
// the only store of results; its lines follow ListLineFormat. The search
// driver reaches the dialog as its SearchWindow.
class CListDialog : public framework::CDialog, private SearchWindow {
 public:
  CListDialog(std::string startDirectory, std::string patternText, std::string searchString,
              int searchSubdirectories, int ignoreCase);
  ~CListDialog() override;

  int DoModal() override;
  bool OnInitDialog() override;
  // Ctrl+C on the results list copies what its selected line stands for.
  std::optional<std::string> TextToCopy(int controlId) override;

  // 1 once the user chose Another Search, else 0.
  int IsAnotherSearch() const;

  // The format of the results list's lines, fixed by the search string.
  const ListLineFormat& LineFormat() const { return lineFormat; }

  // Starts the editor program on the arguments, each handed over as one
  // argument; non-zero when it started. When it did not, `whyNot` (if given)
  // receives why, in a few words.
  static int LaunchEditor(std::string program, std::vector<std::string> args,
                          std::string* whyNot = nullptr);

  // WindowEvents: a user's action on the dialog first clears a note in the
  // status line.
  void OnNotify(int controlId, int code) override;

 protected:
  void DoDataExchange(framework::CDataExchange* pDX) override;

 private:
  // Splits the pattern text into patternList; shows the limit message when
  // the text holds more entries than the list takes.
  // Returns whether every entry fitted.
  bool ParsePatterns(std::string text);

  // The content scanner on this dialog's list: entries go in below `index`,
  // one after the other. Returns its result (in test mode 1 when the file
  // holds searchText). The texts are read while lines go in, so none may lie in the list.
  // Running out of memory ends it by std::bad_alloc, the lines so far in place.
  int ScanFile(std::string_view searchText, const std::string& path, engine::ScanMode mode,
               int index, std::string_view marker);

  // SearchWindow: what the search driver shows here.
  bool IsOpen() const override;
  // A note for the user keeps the status line until their next action.
  void ShowStatus(const std::string& text) override;
  void RemoveStopButton() override;
  void ListFoundFile(std::string_view path) override;
  void SetSearchTimer(std::uintptr_t id, unsigned periodMs, framework::TIMERPROC tick) override;
  void KillSearchTimer(std::uintptr_t id) override;

  // Behaviour.
  void UpdateControls();
  void OnStop();
  void OnAnotherSearch();
  // The editor used when none is saved.
  static std::string DefaultEditor();

  // Browsing: expand and contract, narrow and widen, editing a file.
  void OnExpand();
  void OnWiden();
  void OnNarrow();
  void OnEditFile();
  void OnBrowse();

  framework::ListBox* ResultsList() const;
  // The results list and its selected line, or nothing while no line is selected.
  std::optional<std::pair<framework::ListBox*, int>> SelectedLine() const;

  std::string searchString;
  std::string startDirectory;
  engine::PatternList patternList;
  int anotherSearch = 0;
  std::string editorPath;
  int searchSubdirectories = 0;
  int ignoreCase = 0;
  std::string profileSection;
  // The text of the results list's lines; fixed by searchString.
  ListLineFormat lineFormat;
  // The status line holds a note for the user (an editor that could not be
  // started) until their next action; the search shows no paths meanwhile.
  bool statusNote = false;
};
