#pragma once

// The desktop backend's tests, one class run by one application object: its
// tests of input, modal runs and the whole program are in
// qt_backend_test.cpp, of lists in qt_list_test.cpp, and of how windows look
// and are laid out in qt_look_test.cpp.
#include <QObject>

#include "tests/support/temp_dir.h"

class QtBackendTest : public QObject {
  Q_OBJECT

 private slots:
  // qt_backend_test.cpp
  void programWritesShowWithoutNotifications();
  void userInputReachesTheModelsAsNotifications();
  void keysOfTheDialog_data();
  void keysOfTheDialog();
  void tabMovesTheFocusInTemplateOrder();
  void busyCursorUntilTheModalLoopRuns();
  void initialisedFirstShownAfter();
  void timersRunInNestedLoopsWithFileDialogAndMessageBox();
  void supportDialogLeavesCriteriaUsable();
  void searchThroughTheWidgets();
  void everyWindowDrawsSomething();
  void withoutADisplayOneLineAndFailure();
  void withoutTheDesktopModuleOneLineAndFailure();

  // qt_list_test.cpp
  void listShowsAMillionLinesAndFollowsTheModel();
  void longLinesCanBeReadToTheirEnd();
  void listKeysAlwaysSelect_data();
  void listKeysAlwaysSelect();
  void keyInAnEmptyListWaitsForItsRows();
  void resultsWindowResizesItsList();
  void listUsesAFixedWidthFont();
  void statusLineShowsTheEndOfALongPath();

  // qt_look_test.cpp
  void geometryComesFromDialogUnits();
  void criteriaFieldsShowATypicalPatternList();
  void unitsShrinkOnlyForWindowsThatDoNotFit();
  void busySignWhileNoWindowIsShown();
  void windowsKeepTheSizeTheUserGaveThem();
  void fieldsAreNamedByTheirLabels();
  void labelsAreFoundByTheirPlace();

 private:
  testing_support::TempDir files_;
};
