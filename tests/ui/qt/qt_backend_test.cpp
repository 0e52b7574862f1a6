// Drives the desktop backend's real widgets on Qt's offscreen platform: each
// test runs a dialog modally and acts on it from a timer, as a user would.
// Here: the user's input, modal runs nested and side by side, timers, and the
// whole program through its widgets.
#include "tests/ui/qt/qt_backend_test.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <vector>

#include "criteria/find_dialog.h"
#include "framework/app.h"
#include "framework/backend.h"
#include "framework/file_dialog.h"
#include "framework/message_box.h"
#include "framework/timers.h"
#include "res/resource.h"
#include "res/templates.h"
#include "tests/ui/qt/qt_test_helpers.h"
#include "ui/qt/qt_backend.h"

using namespace qt_testing;

namespace {

using framework::BN_CLICKED;
using framework::IDCANCEL;
using framework::IDOK;

// Shared by CountTick and the timer test, which resets it to 0 before use; tests wait for it to
// rise to see that timers fire.
int ticks = 0;
// Matches the framework's timer callback signature but ignores every argument and only counts.
// This lets a test see that a dialog's timer keeps firing while other modal loops run inside that
// dialog.
void CountTick(framework::Window*, unsigned, std::uintptr_t, std::uint32_t) {
  ++ticks;
}

// Every time one of the program's windows is shown: its caption then, and the
// other program windows on screen at that moment.
class ShowRecorder : public QObject {
 public:
  // One record per Show event: the shown window's object name, its title at that moment, and the
  // names of the other program windows visible then.
  struct Shown {
    QString name;
    QString caption;
    QStringList othersVisible;
  };

  // Watches every object in the application for as long as the recorder exists, so only windows
  // shown inside a test's own scope are recorded.
  ShowRecorder() { qApp->installEventFilter(this); }
  ~ShowRecorder() override { qApp->removeEventFilter(this); }

  // Records only Show events of top-level widgets whose object name starts with "window-". Child
  // controls and windows named otherwise, such as the "file" and "message" windows the tests wait
  // for, leave no record.
  bool eventFilter(QObject* object, QEvent* event) override {
    auto* widget = qobject_cast<QWidget*>(object);
    if (event->type() == QEvent::Show && widget && widget->isWindow() &&
        widget->objectName().startsWith("window-")) {
      QStringList others;
      // The others are taken at the moment of the Show event, so a record tells which program
      // windows were still on screen when this one appeared.
      for (QWidget* other : QApplication::topLevelWidgets()) {
        if (other != widget && other->isVisible() && other->objectName().startsWith("window-"))
          others << other->objectName();
      }
      shown.push_back({widget->objectName(), widget->windowTitle(), others});
    }
    // Returning false lets the event go on to the widget: the recorder only watches.
    return false;
  }

  std::vector<Shown> shown;
};

// A timer callback gets no pointer to the test, so the test stores the dialog here before DoModal.
framework::CDialog* hiddenDialog = nullptr;
bool hiddenWhileRunning = false;
// Runs from a timer inside the hidden dialog's modal loop. It records whether any program window
// is visible, then ends the dialog with IDCANCEL; nothing else could end a dialog that no one can
// see.
void EndHiddenDialog(framework::Window*, unsigned, std::uintptr_t, std::uint32_t) {
  hiddenWhileRunning = !AnyProgramWindowVisible();
  hiddenDialog->EndDialog(IDCANCEL);
}

}  // namespace

// The program's own writes to controls must show in the widgets and must never come back as
// notifications, both during initialisation and afterwards.
void QtBackendTest::programWritesShowWithoutNotifications() {
  RecordingDialog dialog(res::FindFilesTemplate());
  dialog.onInit = [](RecordingDialog& self) {
    framework::ComboBox* history = self.GetComboBox(res::IDC_START_DIRECTORY);
    history->AddString("/b");
    history->AddString("/a");
    // The widget keeps the entries sorted: "/b" is added before "/a", yet item 0 is "/a". So index
    // 1 selects "/b", as the checks below expect.
    history->SetCurSel(1);
    self.GetDlgItem(res::IDC_FILENAME_PATTERN)->SetWindowText("*.txt");
    self.GetDlgItem(res::IDC_SEARCH_SUBDIRECTORIES)->SetCheck(framework::BST_CHECKED);
    self.GetDlgItem(res::IDC_IGNORE_CASE)->EnableWindow(false);
    self.GetDlgItem(res::IDC_SUPPORT_INFO)->ShowWindow(framework::SW_HIDE);
    self.SetWindowText("Caption from the program");
  };
  RunDriven(dialog, [&](QWidget& view) {
    auto* history = ControlWidget<QComboBox>(&view, res::IDC_START_DIRECTORY);
    QVERIFY(history);
    QCOMPARE(history->count(), 2);
    QCOMPARE(history->itemText(0), QStringLiteral("/a"));
    QCOMPARE(history->currentText(), QStringLiteral("/b"));
    QCOMPARE(ControlWidget<QLineEdit>(&view, res::IDC_FILENAME_PATTERN)->text(),
             QStringLiteral("*.txt"));
    QVERIFY(ControlWidget<QCheckBox>(&view, res::IDC_SEARCH_SUBDIRECTORIES)->isChecked());
    QVERIFY(!ControlWidget<QCheckBox>(&view, res::IDC_IGNORE_CASE)->isEnabled());
    QVERIFY(ControlWidget<QPushButton>(&view, res::IDC_SUPPORT_INFO)->isHidden());
    QCOMPARE(view.windowTitle(), QStringLiteral("Caption from the program"));
    // Later writes, outside initialisation, are shown the same way.
    dialog.GetComboBox(res::IDC_START_DIRECTORY)->AddString("/0");
    dialog.GetDlgItem(res::IDC_SEARCH_STRING)->SetWindowText("needle");
    // "/0" sorts before "/a", so the later addition becomes item 0.
    QCOMPARE(history->itemText(0), QStringLiteral("/0"));
    QCOMPARE(ControlWidget<QLineEdit>(&view, res::IDC_SEARCH_STRING)->text(),
             QStringLiteral("needle"));
    // Nothing written in onInit or here may reach the dialog as a notification; only user input
    // notifies.
    QVERIFY(dialog.notifications.empty());
  });
}

// Qt key and mouse events must update the framework models and arrive as the framework's
// notification codes.
void QtBackendTest::userInputReachesTheModelsAsNotifications() {
  using framework::CBN_EDITCHANGE;
  using framework::CBN_EDITUPDATE;
  using framework::CBN_SELCHANGE;
  using framework::EN_CHANGE;
  using framework::EN_UPDATE;
  RecordingDialog dialog(res::FindFilesTemplate());
  dialog.onInit = [](RecordingDialog& self) {
    self.GetComboBox(res::IDC_START_DIRECTORY)->AddString("/a");
    self.GetComboBox(res::IDC_START_DIRECTORY)->AddString("/b");
    self.GetComboBox(res::IDC_START_DIRECTORY)->SetCurSel(1);
  };
  RunDriven(dialog, [&](QWidget& view) {
    auto* pattern = ControlWidget<QLineEdit>(&view, res::IDC_FILENAME_PATTERN);
    // Each typed character gives EN_UPDATE then EN_CHANGE. So "ab" gives the four notifications
    // below, in that order.
    QTest::keyClicks(pattern, "ab");
    QCOMPARE(Text(dialog.GetDlgItem(res::IDC_FILENAME_PATTERN)), QStringLiteral("ab"));
    std::vector<Notification> typed{{res::IDC_FILENAME_PATTERN, EN_UPDATE},
                                    {res::IDC_FILENAME_PATTERN, EN_CHANGE},
                                    {res::IDC_FILENAME_PATTERN, EN_UPDATE},
                                    {res::IDC_FILENAME_PATTERN, EN_CHANGE}};
    QVERIFY(dialog.notifications == typed);
    // Cleared after each step, so each comparison covers only the notifications of that step.
    dialog.notifications.clear();

    auto* subdirectories = ControlWidget<QCheckBox>(&view, res::IDC_SEARCH_SUBDIRECTORIES);
    Click(subdirectories);
    QCOMPARE(dialog.GetDlgItem(res::IDC_SEARCH_SUBDIRECTORIES)->GetCheck(), framework::BST_CHECKED);
    QVERIFY(subdirectories->isChecked());
    QVERIFY((dialog.notifications ==
             std::vector<Notification>{{res::IDC_SEARCH_SUBDIRECTORIES, BN_CLICKED}}));
    dialog.notifications.clear();

    auto* history = ControlWidget<QComboBox>(&view, res::IDC_START_DIRECTORY);
    history->setFocus();
    // With "/b" selected at index 1, Up moves to index 0 ("/a") and reports exactly one
    // CBN_SELCHANGE.
    QTest::keyClick(history, Qt::Key_Up);
    QCOMPARE(dialog.GetComboBox(res::IDC_START_DIRECTORY)->GetCurSel(), 0);
    QCOMPARE(Text(dialog.GetDlgItem(res::IDC_START_DIRECTORY)), QStringLiteral("/a"));
    QVERIFY((dialog.notifications ==
             std::vector<Notification>{{res::IDC_START_DIRECTORY, CBN_SELCHANGE}}));
    dialog.notifications.clear();

    // Typing an entry's text is editing, not picking the entry.
    history->lineEdit()->selectAll();
    // "/b" is the text of entry 1, but typing it must not select that entry. The selection stays
    // at 0, and only edit codes are reported.
    QTest::keyClicks(history->lineEdit(), "/b");
    QTest::keyClick(history->lineEdit(), Qt::Key_Tab);
    QCOMPARE(Text(dialog.GetDlgItem(res::IDC_START_DIRECTORY)), QStringLiteral("/b"));
    // The number of edit notifications is left open; only their control and kind are fixed. The
    // check after the loop requires at least one.
    for (const Notification& notification : dialog.notifications) {
      QCOMPARE(notification.id, res::IDC_START_DIRECTORY);
      QVERIFY(notification.code == CBN_EDITUPDATE || notification.code == CBN_EDITCHANGE);
    }
    QVERIFY(!dialog.notifications.empty());
    QCOMPARE(dialog.GetComboBox(res::IDC_START_DIRECTORY)->GetCurSel(), 0);
  });
}

// Each row gives the action to perform, the value the modal run must end with, and whether Search
// must report BN_CLICKED.
void QtBackendTest::keysOfTheDialog_data() {
  QTest::addColumn<QString>("action");
  QTest::addColumn<int>("result");
  QTest::addColumn<bool>("searchClicked");
  QTest::newRow("Enter in an edit presses the default button") << "enter" << IDOK << true;
  QTest::newRow("Enter in the combo box field presses the default button")
      << "enter-in-combo" << IDOK << true;
  QTest::newRow("Alt+S presses Search") << "mnemonic" << IDOK << true;
  QTest::newRow("Enter on the focused Cancel presses it") << "enter-on-cancel" << IDCANCEL << false;
  QTest::newRow("Esc cancels") << "escape" << IDCANCEL << false;
  QTest::newRow("The close box cancels") << "close" << IDCANCEL << false;
}

// Performs the row's key press or close on the running dialog, then checks how the run ended and
// whether Search was clicked.
void QtBackendTest::keysOfTheDialog() {
  QFETCH(QString, action);
  QFETCH(int, result);
  QFETCH(bool, searchClicked);
  RecordingDialog dialog(res::FindFilesTemplate());
  // Search ends the run with IDOK. Without this handler, the rows expecting IDOK could not end the
  // modal run.
  dialog.onClick[res::IDC_SEARCH] = [&dialog] { dialog.EndDialog(IDOK); };
  int ended = RunDriven(dialog, [&](QWidget& view) {
    auto* pattern = ControlWidget<QLineEdit>(&view, res::IDC_FILENAME_PATTERN);
    if (action == "enter") {
      pattern->setFocus();
      QTest::keyClick(pattern, Qt::Key_Return);
    } else if (action == "enter-in-combo") {
      QLineEdit* field = ControlWidget<QComboBox>(&view, res::IDC_START_DIRECTORY)->lineEdit();
      field->setFocus();
      QTest::keyClicks(field, "/tmp");
      QTest::keyClick(field, Qt::Key_Return);
    } else if (action == "mnemonic") {
      pattern->setFocus();
      // Alt+S is sent to the window, not to the focused field, so the dialog's mnemonic handling
      // has to act on it.
      QTest::keyClick(view.windowHandle(), Qt::Key_S, Qt::AltModifier);
      // The press may be handled later, so the driver waits for the click notification before it
      // returns.
      QVERIFY(WaitUntil([&] { return !dialog.notifications.empty(); }));
    } else if (action == "enter-on-cancel") {
      auto* cancel = ControlWidget<QPushButton>(&view, IDCANCEL);
      cancel->setFocus();
      QTest::keyClick(cancel, Qt::Key_Return);
    } else if (action == "escape") {
      pattern->setFocus();
      QTest::keyClick(pattern, Qt::Key_Escape);
    } else {
      // This branch is the "close" row: closing the window must end the run with IDCANCEL and
      // report no click on Search.
      view.close();
    }
  });
  QCOMPARE(ended, result);
  // Searches all notifications for Search's BN_CLICKED. The Cancel, Esc and close rows must end
  // without it.
  bool clicked = std::find(dialog.notifications.begin(), dialog.notifications.end(),
                           Notification{res::IDC_SEARCH, BN_CLICKED}) != dialog.notifications.end();
  QCOMPARE(clicked, searchClicked);
}

void QtBackendTest::tabMovesTheFocusInTemplateOrder() {
  RecordingDialog dialog(res::FindFilesTemplate());
  RunDriven(dialog, [&](QWidget& view) {
    framework::Window* window = dialog.GetSafeWindow();
    // Before any key is pressed, the model's focus is on the start directory, the first control in
    // the template that takes focus.
    QCOMPARE(window->Focus(), dialog.GetDlgItem(res::IDC_START_DIRECTORY));
    // Template order, skipping the statics: each Tab moves the model's focus too.
    for (int id :
         {res::IDC_SEARCH_SUBDIRECTORIES, res::IDC_FILENAME_PATTERN, res::IDC_SEARCH_STRING,
          res::IDC_IGNORE_CASE, res::IDC_SEARCH, IDCANCEL, res::IDC_SUPPORT_INFO}) {
      // Each Tab goes to whichever widget holds focus now, so the loop follows Qt's focus chain
      // rather than a fixed widget.
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
      QCOMPARE(window->Focus(), dialog.GetDlgItem(id));
    }
    // And the program's focus moves the widgets' focus.
    window->SetFocus(dialog.GetDlgItem(res::IDC_SEARCH_STRING));
    // In the other direction, SetFocus on the model must move Qt's focus widget.
    QCOMPARE(QApplication::focusWidget(), ControlWidget<QLineEdit>(&view, res::IDC_SEARCH_STRING));
  });
}

// A wait cursor must be set while the dialog initialises and removed once the modal loop runs.
void QtBackendTest::busyCursorUntilTheModalLoopRuns() {
  bool busyDuringInit = false;
  RecordingDialog dialog(res::SupportInfoTemplate());
  dialog.onInit = [&](RecordingDialog&) {
    const QCursor* cursor = QApplication::overrideCursor();
    // overrideCursor returns null when no cursor is set, so the pointer is checked before its
    // shape.
    busyDuringInit = cursor && cursor->shape() == Qt::WaitCursor;
  };
  // By the time the driver acts, the modal loop is running and no override cursor may remain.
  RunDriven(dialog, [&](QWidget&) { QVERIFY(!QApplication::overrideCursor()); });
  QVERIFY(busyDuringInit);
  QVERIFY(!QApplication::overrideCursor());
}

void QtBackendTest::initialisedFirstShownAfter() {
  ShowRecorder recorder;
  bool hiddenDuringInit = false;
  RecordingDialog dialog(res::FindFilesTemplate());
  dialog.onInit = [&](RecordingDialog& self) {
    // No program window may be visible while onInit runs: the dialog is initialised before it is
    // first shown.
    hiddenDuringInit = !AnyProgramWindowVisible();
    self.SetWindowText("Caption from the program");
  };
  RunDriven(dialog, [](QWidget&) {});
  QVERIFY(hiddenDuringInit);
  // Exactly one Show event, and the caption set in onInit is already in place when it happens.
  QCOMPARE(recorder.shown.size(), std::size_t{1});
  QCOMPARE(recorder.shown[0].caption, QStringLiteral("Caption from the program"));

  // A dialog that hides or destroys itself while it is initialised stays unseen.
  recorder.shown.clear();
  RecordingDialog hiding(res::SupportInfoTemplate());
  hiding.onInit = [](RecordingDialog& self) {
    self.ShowWindow(framework::SW_HIDE);
    // Once the dialog has hidden itself, only this timer can end its run. Timer 1 fires after 10
    // ms and calls EndHiddenDialog.
    self.SetTimer(1, 10, EndHiddenDialog);
  };
  // Must be set before DoModal, because EndHiddenDialog reads it from inside the modal loop.
  hiddenDialog = &hiding;
  hiddenWhileRunning = false;
  QCOMPARE(hiding.DoModal(), IDCANCEL);
  QVERIFY(hiddenWhileRunning);
  RecordingDialog destroying(res::SupportInfoTemplate());
  destroying.onInit = [](RecordingDialog& self) { self.DestroyWindow(); };
  // Only the absence of any Show event is checked here, not the value DoModal returns.
  destroying.DoModal();
  // Neither the hidden dialog nor the destroyed one may have been shown, and neither may leave the
  // wait cursor behind.
  QVERIFY(recorder.shown.empty());
  QVERIFY(!QApplication::overrideCursor());
}

// The outer dialog's timer must keep firing while a file dialog and a message box run their own
// modal loops inside its click handlers.
void QtBackendTest::timersRunInNestedLoopsWithFileDialogAndMessageBox() {
  QDir folder(QString::fromStdString(files_.Path()));
  QVERIFY(folder.mkpath("browse/subfolder"));
  QFile program(folder.filePath("browse/editor"));
  QVERIFY(program.open(QIODevice::WriteOnly));
  program.write("#!/bin/sh\n");
  program.close();
  // Only the owner may execute "editor", while notes.txt stays plain. The listing below expects
  // "editor" and no notes.txt under the executables filter.
  program.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  QFile notes(folder.filePath("browse/notes.txt"));
  QVERIFY(notes.open(QIODevice::WriteOnly));
  notes.close();

  ticks = 0;
  std::string chosen;
  RecordingDialog dialog(res::ListFilesTemplate());
  // Timer 7 fires every 10 ms for the whole run and counts ticks.
  dialog.onInit = [](RecordingDialog& self) { self.SetTimer(7, 10, CountTick); };
  dialog.onClick[res::IDC_BROWSE] = [&chosen] {
    // The filter string and the OFN_EXECUTABLES flag are handed to the framework's file dialog.
    // chosen is set only when DoModal returns IDOK.
    framework::CFileDialog files(true, nullptr, nullptr, framework::OFN_EXECUTABLES,
                                 "Executable Files|*||");
    if (files.DoModal() == IDOK)
      chosen = files.GetPathName();
  };
  dialog.onClick[res::IDC_NARROW] = [] { framework::AfxMessageBox("Something to say"); };

  RunDriven(dialog, [&](QWidget& view) {
    // Three ticks in the dialog's own loop first, before any nested loop is entered.
    QVERIFY(WaitUntil([] { return ticks >= 3; }));

    // Registered before the click: the click handler runs the file dialog modally and returns only
    // after it closes. The check of chosen right after the click depends on that.
    WhenShown("file", [&](QWidget& shown) {
      auto* files = qobject_cast<QDialog*>(&shown);
      QVERIFY(files);
      auto* name = files->findChild<QLineEdit*>("fileNameEdit");
      auto* entries = files->findChild<QListWidget*>("entries");
      QVERIFY(name && entries);
      // A typed folder is entered, not picked.
      QTest::keyClicks(name, folder.filePath("browse"));
      // Return on a folder path enters that folder and keeps the dialog open.
      QTest::keyClick(name, Qt::Key_Return);
      QVERIFY(files->isVisible());
      QStringList listed;
      for (int row = 0; row < entries->count(); ++row)
        listed << entries->item(row)->text();
      // The parent entry comes first, then folders with a trailing slash, then only the executable
      // file.
      QCOMPARE(listed, (QStringList{"../", "subfolder/", "editor"}));
      int ticksBefore = ticks;
      // Ticks must rise by three more while the file dialog's own loop is running.
      QVERIFY(WaitUntil([&] { return ticks >= ticksBefore + 3; }));
      // Enter on a listed folder enters it; the field then names a file from there.
      entries->setCurrentRow(1);
      QTest::keyClick(entries, Qt::Key_Return);
      QVERIFY(files->isVisible());
      // subfolder is empty, so only the "../" entry is left.
      QCOMPARE(entries->count(), 1);
      QTest::keyClicks(name, "../editor");
      // From inside subfolder, "../editor" names the executable, so Return picks it and ends the
      // file dialog with IDOK.
      QTest::keyClick(name, Qt::Key_Return);
    });
    Click(ControlWidget<QPushButton>(&view, res::IDC_BROWSE));
    QCOMPARE(QString::fromStdString(chosen), folder.filePath("browse/editor"));

    WhenShown("message", [&](QWidget& message) {
      // The title expected here is the name given to the application object in main.
      QCOMPARE(message.windowTitle(), QStringLiteral("morvel"));
      QVERIFY(message.findChild<QLabel*>());
      QCOMPARE(message.findChild<QLabel*>()->text(), QStringLiteral("Something to say"));
      int ticksBefore = ticks;
      // As with the file dialog, the outer timer must tick three more times while the message box
      // runs.
      QVERIFY(WaitUntil([&] { return ticks >= ticksBefore + 3; }));
      QTest::keyClick(&message, Qt::Key_Return);
    });
    Click(ControlWidget<QPushButton>(&view, res::IDC_NARROW));
    // After Return, the message box is no longer a shown top-level window.
    QVERIFY(!ShownTopLevel("message"));
  });
}

void QtBackendTest::supportDialogLeavesCriteriaUsable() {
  CFindDialog criteria("Morvel - version 1.0b1", nullptr);
  int ended = RunDriven(criteria, [&](QWidget& view) {
    auto* search = ControlWidget<QPushButton>(&view, res::IDC_SEARCH);
    // Search is disabled while the criteria are empty. Typing a start directory and a pattern
    // below must enable it.
    QVERIFY(!search->isEnabled());
    WhenShown(WindowName(res::IDD_SUPPORT_INFO), [&](QWidget& support) {
      QCOMPARE(ControlWidget<QLabel>(&support, res::IDC_PROGRAM_NAME)->text(),
               QStringLiteral("Morvel"));
      // The criteria window stays visible while the support dialog is open.
      QVERIFY(view.isVisible());
      // The criteria dialog takes input while the support dialog is open.
      QTest::keyClicks(ControlWidget<QComboBox>(&view, res::IDC_START_DIRECTORY)->lineEdit(),
                       "/tmp");
      QTest::keyClicks(ControlWidget<QLineEdit>(&view, res::IDC_FILENAME_PATTERN), "*.c");
      QVERIFY(search->isEnabled());
      // Esc closes the support dialog, which lets the Click on its button return.
      QTest::keyClick(&support, Qt::Key_Escape);
    });
    Click(ControlWidget<QPushButton>(&view, res::IDC_SUPPORT_INFO));
    QVERIFY(!ShownTopLevel(WindowName(res::IDD_SUPPORT_INFO)));
    // Text typed while the support dialog was open reached the criteria model.
    QCOMPARE(Text(criteria.GetDlgItem(res::IDC_START_DIRECTORY)), QStringLiteral("/tmp"));
    Click(ControlWidget<QPushButton>(&view, IDCANCEL));
  });
  QCOMPARE(ended, IDCANCEL);
}

void QtBackendTest::searchThroughTheWidgets() {
  QDir folder(QString::fromStdString(files_.Path()));
  QVERIFY(folder.mkpath("tree/sub"));
  // Each QFile closes when the lambda returns. QVERIFY may return from the lambda early because
  // the lambda returns void.
  auto write = [&](const QString& name, const QByteArray& content) {
    QFile file(folder.filePath(name));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
  };
  // Only a.txt and sub/c.txt both match "*.txt" and contain "needle": b.txt lacks the word and
  // d.log fails the pattern, so two results are expected.
  write("tree/a.txt", "one\ntwo\nneedle here\nfour\nfive\n");
  write("tree/b.txt", "nothing\n");
  write("tree/sub/c.txt", "a needle\n");
  write("tree/d.log", "needle\n");

  ShowRecorder recorder;
  CFindDialog criteria("Morvel - version 1.0b1", nullptr);
  int ended = RunDriven(criteria, [&](QWidget& view) {
    QTest::keyClicks(ControlWidget<QComboBox>(&view, res::IDC_START_DIRECTORY)->lineEdit(),
                     folder.filePath("tree"));
    // Checks "search subdirectories"; without it, tree/sub/c.txt would not be reached.
    Click(ControlWidget<QCheckBox>(&view, res::IDC_SEARCH_SUBDIRECTORIES));
    QTest::keyClicks(ControlWidget<QLineEdit>(&view, res::IDC_FILENAME_PATTERN), "*.txt");
    QTest::keyClicks(ControlWidget<QLineEdit>(&view, res::IDC_SEARCH_STRING), "needle");
    auto* search = ControlWidget<QPushButton>(&view, res::IDC_SEARCH);
    QVERIFY(search->isEnabled());

    WhenShown(WindowName(res::IDD_LIST_FILES), [&](QWidget& results) {
      // The criteria window is hidden for as long as the results window is shown.
      QVERIFY(!view.isVisible());
      auto* list = ControlWidget<QListView>(&results, res::IDC_RESULTS_LIST);
      auto* stop = ControlWidget<QPushButton>(&results, res::IDC_STOP);
      // The timer runs the search to its end: two files, STOP gone.
      QVERIFY(WaitUntil([&] { return list->model()->rowCount() == 2 && stop->isHidden(); }));
      QVERIFY(list->model()->index(0, 0).data().toString().endsWith("a.txt"));
      QVERIFY(list->model()->index(1, 0).data().toString().endsWith("c.txt"));

      ClickRow(list, 0);
      auto* expand = ControlWidget<QPushButton>(&results, res::IDC_EXPAND);
      // Expand on row 0 (a.txt) inserts its matching line below it: file, match, c.txt, three rows
      // in all.
      Click(expand);
      QCOMPARE(list->model()->rowCount(), 3);
      QString match = list->model()->index(1, 0).data().toString();
      QVERIFY2(match.contains("needle here"), qPrintable(match));

      ClickRow(list, 1);
      auto* widen = ControlWidget<QPushButton>(&results, res::IDC_WIDEN);
      QVERIFY(widen->isEnabled());
      // Widen on the match adds one line of context on each side: a.txt, "two", "needle here",
      // "four", c.txt, five rows.
      Click(widen);
      QCOMPARE(list->model()->rowCount(), 5);
      QVERIFY(list->model()->index(1, 0).data().toString().contains("two"));
      QVERIFY(list->model()->index(3, 0).data().toString().contains("four"));
      CheckDrawn(results, "results");

      // Ctrl+C copies what a line stands for: no marker, no number.
      const struct {
        int row;
        QString copied;
      } copies[] = {{2, "needle here"}, {3, "four"}, {0, folder.filePath("tree/a.txt")}};
      // Each row is selected before Ctrl+C, and the clipboard must hold only the line's content or
      // the file's full path.
      for (const auto& copy : copies) {
        ClickRow(list, copy.row);
        QTest::keyClick(list, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QGuiApplication::clipboard()->text(), copy.copied);
      }

      // Another Search closes the results window and shows the criteria again, which lets
      // Click(search) return.
      Click(ControlWidget<QPushButton>(&results, res::IDC_ANOTHER_SEARCH));
    });
    Click(search);
    // The criteria window was gone before the results window came; the
    // criteria's caption was set before it was first shown.
    QCOMPARE(recorder.shown.size(), std::size_t{3});
    QCOMPARE(recorder.shown[0].name, WindowName(res::IDD_FIND_FILES));
    QCOMPARE(recorder.shown[0].caption, QStringLiteral("Morvel - version 1.0b1"));
    QCOMPARE(recorder.shown[1].name, WindowName(res::IDD_LIST_FILES));
    // An empty list proves the criteria window was hidden before the results window appeared.
    QVERIFY2(recorder.shown[1].othersVisible.isEmpty(),
             qPrintable(recorder.shown[1].othersVisible.join(' ')));
    QCOMPARE(recorder.shown[1].caption, QStringLiteral("Files Matching Pattern"));
    // Another Search: the criteria come back as they were typed.
    QVERIFY(view.isVisible());
    QVERIFY(!ShownTopLevel(WindowName(res::IDD_LIST_FILES)));
    QCOMPARE(ControlWidget<QLineEdit>(&view, res::IDC_SEARCH_STRING)->text(),
             QStringLiteral("needle"));
    Click(ControlWidget<QPushButton>(&view, IDCANCEL));
  });
  QCOMPARE(ended, IDCANCEL);
}

void QtBackendTest::everyWindowDrawsSomething() {
  CFindDialog criteria("Morvel - version 1.0b1", nullptr);
  RunDriven(criteria, [&](QWidget& view) {
    QTest::keyClicks(ControlWidget<QComboBox>(&view, res::IDC_START_DIRECTORY)->lineEdit(),
                     "/usr/share/doc");
    QTest::keyClicks(ControlWidget<QLineEdit>(&view, res::IDC_FILENAME_PATTERN), "*.txt");
    QTest::keyClicks(ControlWidget<QLineEdit>(&view, res::IDC_SEARCH_STRING), "license");
    CheckDrawn(view, "criteria");
    WhenShown(WindowName(res::IDD_SUPPORT_INFO), [](QWidget& support) {
      CheckDrawn(support, "support");
      QTest::keyClick(&support, Qt::Key_Return);
    });
    Click(ControlWidget<QPushButton>(&view, res::IDC_SUPPORT_INFO));
    Click(ControlWidget<QPushButton>(&view, IDCANCEL));
  });
  // Registered before the message box below is opened outside any dialog, because AfxMessageBox
  // does not return until it closes.
  WhenShown("message", [](QWidget& message) {
    CheckDrawn(message, "message");
    QTest::keyClick(&message, Qt::Key_Escape);
  });
  // Even though Esc closes this message box, the result expected is IDOK.
  QCOMPARE(framework::AfxMessageBox("Too many filename patterns (50 max)"), IDOK);
}

void QtBackendTest::withoutADisplayOneLineAndFailure() {
  QProcess program;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  // QT_QPA_PLATFORM is removed too, so the child does not inherit the offscreen platform these
  // tests run on.
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
    environment.remove(name);
  environment.insert("MORVEL_UI", "qt");
  // The child's settings go to the test's temporary folder.
  environment.insert("XDG_CONFIG_HOME", QString::fromStdString(files_.Path()));
  program.setProcessEnvironment(environment);
  program.start(MORVEL_BINARY, {});
  QVERIFY(program.waitForFinished(30000));
  QCOMPARE(program.exitStatus(), QProcess::NormalExit);
  // Failure must be a normal exit with code 1 and exactly one line on standard error that mentions
  // "display".
  QCOMPARE(program.exitCode(), 1);
  QByteArray errors = program.readAllStandardError();
  QCOMPARE(errors.count('\n'), 1);
  QVERIFY2(errors.contains("display"), errors.constData());
}

void QtBackendTest::withoutTheDesktopModuleOneLineAndFailure() {
  // The executable alone, without the module beside it, as where Qt is not installed.
  testing_support::TempDir lonely;
  // The copy sits alone in a fresh temporary folder.
  QString copy = QString::fromStdString(lonely / "morvel");
  QVERIFY(QFile::copy(MORVEL_BINARY, copy));
  QProcess program;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  // No MORVEL_UI, so the program chooses the interface itself. DISPLAY is set, so a missing
  // display cannot be what makes it fail.
  environment.remove("MORVEL_UI");
  environment.insert("DISPLAY", ":0");
  environment.insert("XDG_CONFIG_HOME", QString::fromStdString(files_.Path()));
  program.setProcessEnvironment(environment);
  program.start(copy, {});
  QVERIFY(program.waitForFinished(30000));
  QCOMPARE(program.exitStatus(), QProcess::NormalExit);
  // No terminal to fall back to: standard input is not one.
  QCOMPARE(program.exitCode(), 1);
  QByteArray errors = program.readAllStandardError();
  QCOMPARE(errors.count('\n'), 1);
  // Exactly one line, and it starts with this fixed text.
  QVERIFY2(errors.startsWith("morvel: the desktop interface cannot be loaded"), errors.constData());
}

// The backend makes the one application object; the tests run inside it,
// with settings in a folder of their own.
class TestApplication : public framework::CWinApp {
 public:
  TestApplication() : CWinApp("morvel") {}
};

int main(int argc, char** argv) {
  // Lives until main returns, so the settings folder outlasts every test.
  testing_support::TempDir settings;
  // Set before the backend and the application exist, so everything they create reads settings
  // from the temporary folder.
  qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString(settings.Path()));
  std::unique_ptr<framework::Backend> backend = qtui::CreateQtBackend(argc, argv);
  // A null backend ends the program with 1 before any test runs.
  if (!backend)
    return 1;
  // The backend is made current before the application object is built and before any test runs.
  // It is cleared after qExec, before the unique_ptr destroys the backend.
  framework::SetCurrentBackend(backend.get());
  TestApplication application;
  application.SetRegistryKey("Quenlith");
  QtBackendTest test;
  int status = QTest::qExec(&test, argc, argv);
  framework::SetCurrentBackend(nullptr);
  return status;
}
