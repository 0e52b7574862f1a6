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
#include "results/search_driver.h"

// The results dialog "Files Matching Pattern": runs one search, timer tick by
// timer tick, and lets the user browse what it found. The results list is
// the only store of results; its lines follow ListLineFormat.
class CListDialog : public framework::CDialog {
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
  friend void SearchTimerProc(framework::Window* window, unsigned message, std::uintptr_t id,
                              std::uint32_t time);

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

  // The search driver (results/search_driver.cpp).
  void StartSearch();
  void ArmTimer();
  void DisarmTimer();
  void FinishSearch();
  // Lets go of the running search if it is this dialog's, so the search
  // state never points at a closed dialog.
  void AbandonSearch();
  // Ends the search when memory ran out for it; the list keeps what it holds.
  void EndSearchOutOfMemory();

  // Says in one line on standard error that memory ran out: "not enough
  // memory to <action> <path>: <outcome>". The path is shown escaped. Needs
  // no memory of its own.
  static void ReportOutOfMemory(std::string_view action, std::string_view path,
                                std::string_view outcome);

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
