// Drives the desktop backend's real widgets on Qt's offscreen platform: each
// test runs a dialog modally and acts on it from a timer, as a user would.
#include <QAbstractProxyModel>
#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFontInfo>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <QToolTip>
#include <functional>
#include <map>
#include <set>
#include <vector>

#include "criteria/find_dialog.h"
#include "framework/app.h"
#include "framework/backend.h"
#include "framework/dialog.h"
#include "framework/file_dialog.h"
#include "framework/message_box.h"
#include "framework/window.h"
#include "res/resource.h"
#include "res/templates.h"
#include "tests/support/temp_dir.h"
#include "ui/qt/dialog_units.h"
#include "ui/qt/field_labels.h"
#include "ui/qt/qt_backend.h"
#include "ui/qt/window_view.h"

namespace {

using framework::BN_CLICKED;
using framework::IDCANCEL;
using framework::IDOK;

struct Notification {
  int id;
  int code;
  bool operator==(const Notification&) const = default;
};

// A dialog over one of the program's templates that records every
// notification its controls send; clicks can be given actions.
class RecordingDialog : public framework::CDialog {
 public:
  explicit RecordingDialog(const framework::DialogTemplate& dialogTemplate)
      : CDialog(dialogTemplate) {}

  bool OnInitDialog() override {
    CDialog::OnInitDialog();
    if (onInit)
      onInit(*this);
    return true;
  }

  void OnNotify(int controlId, int code) override {
    notifications.push_back({controlId, code});
    if (code == BN_CLICKED) {
      if (auto action = onClick.find(controlId); action != onClick.end()) {
        action->second();
        return;
      }
    }
    CDialog::OnNotify(controlId, code);
  }

  std::function<void(RecordingDialog&)> onInit;
  std::map<int, std::function<void()>> onClick;
  std::vector<Notification> notifications;
};

template <typename Widget>
Widget* ControlWidget(QWidget* view, int id) {
  return view ? view->findChild<Widget*>(QStringLiteral("control-%1").arg(id)) : nullptr;
}

QWidget* ShownTopLevel(const QString& name) {
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    if (widget->isVisible() && widget->objectName() == name)
      return widget;
  }
  return nullptr;
}

template <typename Predicate>
bool WaitUntil(Predicate ready, int timeoutMs = 10000) {
  QElapsedTimer clock;
  clock.start();
  while (!ready()) {
    if (clock.elapsed() > timeoutMs)
      return false;
    QTest::qWait(5);
  }
  return true;
}

// Closes every shown window of the program as its close box would, the
// innermost modal run first: an open-file dialog, then the windows from the
// newest.
void CloseShownWindows() {
  if (QWidget* files = ShownTopLevel("file"))
    files->close();
  const std::vector<framework::Window*>& windows = framework::AllWindows();
  for (auto window = windows.rbegin(); window != windows.rend(); ++window) {
    auto* view = static_cast<qtui::WindowView*>((*window)->backendData);
    if (view && view->isVisible())
      view->close();
  }
}

// How long a test waits for a window to show.
constexpr int kShowBoundMs = 10000;

// Runs `drive` once the window named `name` is shown and its modal loop runs
// (the busy cursor is gone then), and closes that window afterwards if a
// failed check left it open, so that every modal run ends. A window that does
// not show within the bound fails the test, and the windows that are shown
// are closed, the newest first, which ends their modal runs.
void WhenShown(const QString& name, std::function<void(QWidget&)> drive,
               QDeadlineTimer bound = QDeadlineTimer(kShowBoundMs)) {
  QTimer::singleShot(10, [name, drive, bound] {
    QWidget* window = ShownTopLevel(name);
    if (!window || QApplication::overrideCursor()) {
      if (!bound.hasExpired()) {
        WhenShown(name, drive, bound);
        return;
      }
      CloseShownWindows();
      QFAIL(qPrintable(name + " was not shown"));
    }
    QPointer<QWidget> guarded(window);
    auto closeLeftOver = qScopeGuard([guarded] {
      if (guarded && guarded->isVisible())
        guarded->close();
    });
    drive(*window);
  });
}

QString WindowName(int templateId) {
  return QStringLiteral("window-%1").arg(templateId);
}

int RunDriven(framework::CDialog& dialog, std::function<void(QWidget&)> drive) {
  WhenShown(WindowName(dialog.TemplateId()), std::move(drive));
  return dialog.DoModal();
}

void Click(QWidget* widget) {
  QVERIFY(widget);
  QTest::mouseClick(widget, Qt::LeftButton);
}

void ClickRow(QListView* list, int row) {
  QModelIndex index = list->model()->index(row, 0);
  list->scrollTo(index);
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(index).center());
}

// Not blank: a good part of the pixels differ from the corner's, in more
// than a few colours.
void CheckDrawn(QWidget& window, const char* name) {
  QImage image = window.grab().toImage();
  QVERIFY(!image.isNull());
  QRgb corner = image.pixel(0, 0);
  std::set<QRgb> colours;
  qint64 differing = 0;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      QRgb pixel = image.pixel(x, y);
      colours.insert(pixel);
      differing += pixel != corner;
    }
  }
  QVERIFY2(colours.size() > 8, name);
  QVERIFY2(differing * 50 > qint64(image.width()) * image.height(), name);
  QByteArray folder = qgetenv("MORVEL_SCREENSHOT_DIR");
  if (!folder.isEmpty())
    image.save(QString::fromUtf8(folder) + "/" + name + ".png");
}

int ticks = 0;
void CountTick(framework::Window*, unsigned, std::uintptr_t, std::uint32_t) {
  ++ticks;
}

// Every time one of the program's windows is shown: its caption then, and the
// other program windows on screen at that moment.
class ShowRecorder : public QObject {
 public:
  struct Shown {
    QString name;
    QString caption;
    QStringList othersVisible;
  };

  ShowRecorder() { qApp->installEventFilter(this); }
  ~ShowRecorder() override { qApp->removeEventFilter(this); }

  bool eventFilter(QObject* object, QEvent* event) override {
    auto* widget = qobject_cast<QWidget*>(object);
    if (event->type() == QEvent::Show && widget && widget->isWindow() &&
        widget->objectName().startsWith("window-")) {
      QStringList others;
      for (QWidget* other : QApplication::topLevelWidgets()) {
        if (other != widget && other->isVisible() && other->objectName().startsWith("window-"))
          others << other->objectName();
      }
      shown.push_back({widget->objectName(), widget->windowTitle(), others});
    }
    return false;
  }

  std::vector<Shown> shown;
};

// Counts the paint events of the widgets with one object name.
class PaintCounter : public QObject {
 public:
  explicit PaintCounter(QString name) : name_(std::move(name)) { qApp->installEventFilter(this); }
  ~PaintCounter() override { qApp->removeEventFilter(this); }

  bool eventFilter(QObject* object, QEvent* event) override {
    if (event->type() == QEvent::Paint && object->objectName() == name_)
      ++count;
    return false;
  }

  int count = 0;

 private:
  QString name_;
};

// A label's text less the ellipsis in front, or a null string when it has none.
QString AfterEllipsis(const QString& shown) {
  for (const QString& ellipsis : {QString(QChar(0x2026)), QStringLiteral("...")}) {
    if (shown.startsWith(ellipsis))
      return shown.mid(ellipsis.size());
  }
  return {};
}

bool AnyProgramWindowVisible() {
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    if (widget->isVisible() && widget->objectName().startsWith("window-"))
      return true;
  }
  return false;
}

framework::CDialog* hiddenDialog = nullptr;
bool hiddenWhileRunning = false;
void EndHiddenDialog(framework::Window*, unsigned, std::uintptr_t, std::uint32_t) {
  hiddenWhileRunning = !AnyProgramWindowVisible();
  hiddenDialog->EndDialog(IDCANCEL);
}

framework::ListBox* arrivingList = nullptr;
void AddArrivingRows(framework::Window* window, unsigned, std::uintptr_t id, std::uint32_t) {
  for (int i = 0; i < 5; ++i)
    arrivingList->InsertString(-1, "arrived " + std::to_string(i));
  framework::KillWindowTimer(*window, id);
}

QString Text(const framework::Control* control) {
  return control ? QString::fromStdString(control->Text()) : QString();
}

}  // namespace

class QtBackendTest : public QObject {
  Q_OBJECT

 private slots:
  void programWritesShowWithoutNotifications();
  void userInputReachesTheModelsAsNotifications();
  void keysOfTheDialog_data();
  void keysOfTheDialog();
  void tabMovesTheFocusInTemplateOrder();
  void geometryComesFromDialogUnits();
  void criteriaFieldsShowATypicalPatternList();
  void unitsShrinkOnlyForWindowsThatDoNotFit();
  void listShowsAMillionLinesAndFollowsTheModel();
  void resultsWindowResizesItsList();
  void longLinesCanBeReadToTheirEnd();
  void listKeysAlwaysSelect_data();
  void listKeysAlwaysSelect();
  void keyInAnEmptyListWaitsForItsRows();
  void busyCursorUntilTheModalLoopRuns();
  void initialisedFirstShownAfter();
  void timersRunInNestedLoopsWithFileDialogAndMessageBox();
  void supportDialogLeavesCriteriaUsable();
  void searchThroughTheWidgets();
  void listUsesAFixedWidthFont();
  void statusLineShowsTheEndOfALongPath();
  void busySignWhileNoWindowIsShown();
  void windowsKeepTheSizeTheUserGaveThem();
  void fieldsAreNamedByTheirLabels();
  void labelsAreFoundByTheirPlace();
  void everyWindowDrawsSomething();
  void withoutADisplayOneLineAndFailure();
  void withoutTheDesktopModuleOneLineAndFailure();

 private:
  testing_support::TempDir files_;
};

void QtBackendTest::programWritesShowWithoutNotifications() {
  RecordingDialog dialog(res::FindFilesTemplate());
  dialog.onInit = [](RecordingDialog& self) {
    framework::ComboBox* history = self.GetComboBox(res::IDC_START_DIRECTORY);
    history->AddString("/b");
    history->AddString("/a");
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
    QCOMPARE(history->itemText(0), QStringLiteral("/0"));
    QCOMPARE(ControlWidget<QLineEdit>(&view, res::IDC_SEARCH_STRING)->text(),
             QStringLiteral("needle"));
    QVERIFY(dialog.notifications.empty());
  });
}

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
    QTest::keyClicks(pattern, "ab");
    QCOMPARE(Text(dialog.GetDlgItem(res::IDC_FILENAME_PATTERN)), QStringLiteral("ab"));
    std::vector<Notification> typed{{res::IDC_FILENAME_PATTERN, EN_UPDATE},
                                    {res::IDC_FILENAME_PATTERN, EN_CHANGE},
                                    {res::IDC_FILENAME_PATTERN, EN_UPDATE},
                                    {res::IDC_FILENAME_PATTERN, EN_CHANGE}};
    QVERIFY(dialog.notifications == typed);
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
    QTest::keyClick(history, Qt::Key_Up);
    QCOMPARE(dialog.GetComboBox(res::IDC_START_DIRECTORY)->GetCurSel(), 0);
    QCOMPARE(Text(dialog.GetDlgItem(res::IDC_START_DIRECTORY)), QStringLiteral("/a"));
    QVERIFY((dialog.notifications ==
             std::vector<Notification>{{res::IDC_START_DIRECTORY, CBN_SELCHANGE}}));
    dialog.notifications.clear();

    // Typing an entry's text is editing, not picking the entry.
    history->lineEdit()->selectAll();
    QTest::keyClicks(history->lineEdit(), "/b");
    QTest::keyClick(history->lineEdit(), Qt::Key_Tab);
    QCOMPARE(Text(dialog.GetDlgItem(res::IDC_START_DIRECTORY)), QStringLiteral("/b"));
    for (const Notification& notification : dialog.notifications) {
      QCOMPARE(notification.id, res::IDC_START_DIRECTORY);
      QVERIFY(notification.code == CBN_EDITUPDATE || notification.code == CBN_EDITCHANGE);
    }
    QVERIFY(!dialog.notifications.empty());
    QCOMPARE(dialog.GetComboBox(res::IDC_START_DIRECTORY)->GetCurSel(), 0);
  });
}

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

void QtBackendTest::keysOfTheDialog() {
  QFETCH(QString, action);
  QFETCH(int, result);
  QFETCH(bool, searchClicked);
  RecordingDialog dialog(res::FindFilesTemplate());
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
      QTest::keyClick(view.windowHandle(), Qt::Key_S, Qt::AltModifier);
      QVERIFY(WaitUntil([&] { return !dialog.notifications.empty(); }));
    } else if (action == "enter-on-cancel") {
      auto* cancel = ControlWidget<QPushButton>(&view, IDCANCEL);
      cancel->setFocus();
      QTest::keyClick(cancel, Qt::Key_Return);
    } else if (action == "escape") {
      pattern->setFocus();
      QTest::keyClick(pattern, Qt::Key_Escape);
    } else {
      view.close();
    }
  });
  QCOMPARE(ended, result);
  bool clicked = std::find(dialog.notifications.begin(), dialog.notifications.end(),
                           Notification{res::IDC_SEARCH, BN_CLICKED}) != dialog.notifications.end();
  QCOMPARE(clicked, searchClicked);
}

void QtBackendTest::tabMovesTheFocusInTemplateOrder() {
  RecordingDialog dialog(res::FindFilesTemplate());
  RunDriven(dialog, [&](QWidget& view) {
    framework::Window* window = dialog.GetSafeWindow();
    QCOMPARE(window->Focus(), dialog.GetDlgItem(res::IDC_START_DIRECTORY));
    // Template order, skipping the statics: each Tab moves the model's focus too.
    for (int id :
         {res::IDC_SEARCH_SUBDIRECTORIES, res::IDC_FILENAME_PATTERN, res::IDC_SEARCH_STRING,
          res::IDC_IGNORE_CASE, res::IDC_SEARCH, IDCANCEL, res::IDC_SUPPORT_INFO}) {
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
      QCOMPARE(window->Focus(), dialog.GetDlgItem(id));
    }
    // And the program's focus moves the widgets' focus.
    window->SetFocus(dialog.GetDlgItem(res::IDC_SEARCH_STRING));
    QCOMPARE(QApplication::focusWidget(), ControlWidget<QLineEdit>(&view, res::IDC_SEARCH_STRING));
  });
}

void QtBackendTest::criteriaFieldsShowATypicalPatternList() {
  RecordingDialog dialog(res::FindFilesTemplate());
  RunDriven(dialog, [&](QWidget& view) {
    for (int id : {res::IDC_FILENAME_PATTERN, res::IDC_SEARCH_STRING}) {
      auto* field = ControlWidget<QLineEdit>(&view, id);
      QString typical = QStringLiteral("*.cpp;*.h;*.txt;*.md");
      field->setText(typical);
      field->setCursorPosition(0);
      // The whole text fits: the cursor at its end is still inside the field.
      QVERIFY2(field->fontMetrics().horizontalAdvance(typical) + 8 < field->width(),
               qPrintable(QString::number(field->width())));
      QVERIFY(field->geometry().right() < view.width());
      field->clear();
    }
    // No control overlaps another (the group of statics aside).
    std::vector<QWidget*> controls;
    for (const auto& control : res::FindFilesTemplate().controls) {
      if (control.kind != framework::ControlKind::Static)
        controls.push_back(ControlWidget<QWidget>(&view, control.id));
    }
    for (std::size_t a = 0; a < controls.size(); ++a) {
      for (std::size_t b = a + 1; b < controls.size(); ++b)
        QVERIFY(!controls[a]->geometry().intersects(controls[b]->geometry()));
    }
  });
}

void QtBackendTest::unitsShrinkOnlyForWindowsThatDoNotFit() {
  qtui::DialogUnits units(2.0, 4.0);
  struct Case {
    QSize available;
    double perX;
    double perY;
  };
  // A 100 by 50 unit window is 200 by 200 pixels in these units.
  for (const Case& c :
       {Case{{800, 600}, 2.0, 4.0}, Case{{100, 400}, 1.0, 2.0}, Case{{400, 50}, 0.5, 1.0}}) {
    qtui::DialogUnits fitted = units.FittedInto(QSize(100, 50), c.available);
    QCOMPARE(fitted.PixelsPerX(), c.perX);
    QCOMPARE(fitted.PixelsPerY(), c.perY);
  }
  // Both edges are rounded, so that touching controls keep touching.
  QCOMPARE(qtui::DialogUnits(1.5, 1.5).ToPixels({1, 1, 1, 1}), QRect(2, 2, 1, 1));
}

void QtBackendTest::geometryComesFromDialogUnits() {
  RecordingDialog dialog(res::FindFilesTemplate());
  RunDriven(dialog, [&](QWidget& view) {
    qtui::DialogUnits units = qtui::DialogUnits::ForFont(QApplication::font());
    QFontMetricsF metrics(QApplication::font());
    QCOMPARE(units.Y(8), qRound(metrics.height()));
    QVERIFY(units.X(4) > 0);
    for (int id : {res::IDC_SEARCH, IDCANCEL, res::IDC_SUPPORT_INFO}) {
      QRect expected = units.ToPixels(res::FindFilesTemplate().controls[0].rect);
      for (const auto& control : res::FindFilesTemplate().controls) {
        if (control.id == id)
          expected = units.ToPixels(control.rect);
      }
      QWidget* button = ControlWidget<QPushButton>(&view, id);
      QCOMPARE(button->pos(), expected.topLeft());
      QCOMPARE(button->height(), expected.height());
    }
    // Fixed size, at least the template's.
    QCOMPARE(view.minimumSize(), view.maximumSize());
    QVERIFY(view.width() >= units.X(res::FindFilesTemplate().width));
    QVERIFY(view.height() >= units.Y(res::FindFilesTemplate().height));
  });
}

void QtBackendTest::listShowsAMillionLinesAndFollowsTheModel() {
  constexpr int kLines = 1'000'000;
  RecordingDialog dialog(res::ListFilesTemplate());
  dialog.onInit = [](RecordingDialog& self) {
    framework::ListBox* list = self.GetListBox(res::IDC_RESULTS_LIST);
    list->SetHorizontalExtent(1000);
    for (int i = 0; i < kLines; ++i)
      list->InsertString(-1, "line\t" + std::to_string(i));
  };
  RunDriven(dialog, [&](QWidget& view) {
    framework::ListBox* model = dialog.GetListBox(res::IDC_RESULTS_LIST);
    auto* list = ControlWidget<QListView>(&view, res::IDC_RESULTS_LIST);
    QCOMPARE(list->model()->rowCount(), kLines);

    list->scrollToBottom();
    QModelIndex bottom = list->indexAt(QPoint(4, list->viewport()->height() - 4));
    QVERIFY(bottom.isValid());
    QVERIFY(bottom.row() > kLines - 100);
    QCOMPARE(bottom.data().toString(), QString::fromStdString(model->GetText(bottom.row())));
    QScrollBar* sideways = list->horizontalScrollBar();
    QCOMPARE(sideways->maximum(), 1000 - list->viewport()->width());

    ClickRow(list, kLines - 3);
    QCOMPARE(model->GetCurSel(), kLines - 3);
    QVERIFY((dialog.notifications ==
             std::vector<Notification>{{res::IDC_RESULTS_LIST, framework::LBN_SELCHANGE}}));
    dialog.notifications.clear();

    // The program's edits: rows above the selection come and go, and the
    // view's selection follows the model's without a notification.
    model->DeleteString(0);
    model->InsertString(10, "inserted");
    model->InsertString(11, "inserted too");
    QCOMPARE(list->model()->rowCount(), kLines + 1);
    QCOMPARE(list->selectionModel()->selectedRows().front().row(), model->GetCurSel());
    QCOMPARE(list->model()->index(10, 0).data().toString(), QStringLiteral("inserted"));
    model->DeleteString(model->GetCurSel());
    QVERIFY(list->selectionModel()->selectedRows().isEmpty());
    model->SetCurSel(5);
    QCOMPARE(list->selectionModel()->selectedRows().front().row(), 5);
    QVERIFY(dialog.notifications.empty());

    list->scrollToTop();
    QModelIndex third = list->model()->index(2, 0);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(third).center());
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(third).center());
    QCOMPARE(model->GetCurSel(), 2);
    QVERIFY(std::find(dialog.notifications.begin(), dialog.notifications.end(),
                      Notification{res::IDC_RESULTS_LIST, framework::LBN_DBLCLK}) !=
            dialog.notifications.end());

    model->ResetContent();
    QCOMPARE(list->model()->rowCount(), 0);
  });
}

void QtBackendTest::longLinesCanBeReadToTheirEnd() {
  std::string longPath;
  while (longPath.size() < 430)
    longPath += "/folder";
  longPath += "/the-name-at-the-end.txt";
  RecordingDialog dialog(res::ListFilesTemplate());
  dialog.onInit = [&](RecordingDialog& self) {
    framework::ListBox* list = self.GetListBox(res::IDC_RESULTS_LIST);
    list->SetHorizontalExtent(1000);
    for (const std::string& line : {std::string("short"), longPath, std::string("new\nline"),
                                    std::string("bad\xff\tend\x1b[2J")})
      list->InsertString(-1, line);
  };
  RunDriven(dialog, [&](QWidget& view) {
    auto* list = ControlWidget<QListView>(&view, res::IDC_RESULTS_LIST);
    QAbstractItemModel* rows = list->model();
    // Control characters and invalid bytes shown visibly, never as line breaks.
    QCOMPARE(rows->index(2, 0).data().toString(), QStringLiteral("new^Jline"));
    QCOMPARE(rows->index(3, 0).data().toString(), QStringLiteral("bad\uFFFD\tend^[[2J"));
    QVERIFY(list->visualRect(rows->index(2, 0)).height() ==
            list->visualRect(rows->index(0, 0)).height());

    // The range reaches the end of the long line, and Right scrolls there.
    QScrollBar* sideways = list->horizontalScrollBar();
    int lineWidth = QFontMetrics(list->font()).horizontalAdvance(QString::fromStdString(longPath));
    QVERIFY(lineWidth > 1000);
    QVERIFY2(sideways->maximum() + list->viewport()->width() >= lineWidth,
             qPrintable(QString::number(sideways->maximum())));
    list->setFocus();
    QCOMPARE(sideways->value(), 0);
    QTest::keyClick(list, Qt::Key_Right);
    QVERIFY(sideways->value() > 0);
    for (int i = 0; i < 1000 && sideways->value() < sideways->maximum(); ++i)
      QTest::keyClick(list, Qt::Key_Right);
    QCOMPARE(sideways->value(), sideways->maximum());
    QTest::keyClick(list, Qt::Key_Left);
    QVERIFY(sideways->value() < sideways->maximum());
    sideways->setValue(0);

    // The whole long line as a tooltip; none for a line that fits.
    auto tipAt = [&](int row) {
      QToolTip::hideText();
      WaitUntil([] { return !QToolTip::isVisible(); });
      QPoint at = list->visualRect(rows->index(row, 0)).topLeft() + QPoint(20, 3);
      QHelpEvent help(QEvent::ToolTip, at, list->viewport()->mapToGlobal(at));
      QApplication::sendEvent(list->viewport(), &help);
      return QToolTip::isVisible() ? QToolTip::text() : QString();
    };
    QString tip = tipAt(1);
    QVERIFY2(tip.remove('\n').contains("/folder/the-name-at-the-end.txt"), qPrintable(tip));
    QCOMPARE(tipAt(0), QString());
    QToolTip::hideText();
  });
}

void QtBackendTest::listKeysAlwaysSelect_data() {
  QTest::addColumn<QList<int>>("keys");
  QTest::addColumn<int>("selected");
  int last = 49;
  QTest::newRow("End from no selection") << QList<int>{Qt::Key_End} << last;
  QTest::newRow("Page Down from no selection") << QList<int>{Qt::Key_PageDown} << last;
  QTest::newRow("Home") << QList<int>{Qt::Key_End, Qt::Key_Home} << 0;
  QTest::newRow("Down") << QList<int>{Qt::Key_Down} << -1;
  QTest::newRow("Ctrl+Down") << QList<int>{Qt::Key_Home,
                                           (Qt::ControlModifier | Qt::Key_Down).toCombined()}
                             << 1;
  QTest::newRow("Ctrl+End from no selection")
      << QList<int>{(Qt::ControlModifier | Qt::Key_End).toCombined()} << last;
}

void QtBackendTest::listKeysAlwaysSelect() {
  QFETCH(QList<int>, keys);
  QFETCH(int, selected);
  RecordingDialog dialog(res::ListFilesTemplate());
  dialog.onInit = [](RecordingDialog& self) {
    for (int i = 0; i < 50; ++i)
      self.GetListBox(res::IDC_RESULTS_LIST)->InsertString(-1, "line " + std::to_string(i));
  };
  RunDriven(dialog, [&](QWidget& view) {
    auto* list = ControlWidget<QListView>(&view, res::IDC_RESULTS_LIST);
    list->setFocus();
    for (int key : keys) {
      QTest::keyClick(list, Qt::Key(key & ~Qt::KeyboardModifierMask),
                      Qt::KeyboardModifiers(key & Qt::KeyboardModifierMask));
      // A key never leaves the cursor on a row it did not select.
      int model = dialog.GetListBox(res::IDC_RESULTS_LIST)->GetCurSel();
      QVERIFY(model >= 0);
      QCOMPARE(list->currentIndex().row(), model);
      QCOMPARE(list->selectionModel()->selectedRows().size(), 1);
      QCOMPARE(list->selectionModel()->selectedRows().front().row(), model);
    }
    if (selected >= 0)
      QCOMPARE(dialog.GetListBox(res::IDC_RESULTS_LIST)->GetCurSel(), selected);
  });
}

void QtBackendTest::keyInAnEmptyListWaitsForItsRows() {
  // A search shows its first file a moment after its window: a key pressed
  // in between is not lost.
  for (Qt::Key key : {Qt::Key_Down, Qt::Key_End}) {
    RecordingDialog dialog(res::ListFilesTemplate());
    RunDriven(dialog, [&](QWidget& view) {
      auto* list = ControlWidget<QListView>(&view, res::IDC_RESULTS_LIST);
      arrivingList = dialog.GetListBox(res::IDC_RESULTS_LIST);
      list->setFocus();
      QTest::keyClick(list, key);
      QCOMPARE(list->model()->rowCount(), 0);
      dialog.SetTimer(3, 20, AddArrivingRows);
      QVERIFY(WaitUntil([&] { return arrivingList->GetCurSel() >= 0; }, 3000));
      QCOMPARE(arrivingList->GetCurSel(), key == Qt::Key_End ? 4 : 0);
      QCOMPARE(list->selectionModel()->selectedRows().front().row(), arrivingList->GetCurSel());
    });
  }
}

void QtBackendTest::resultsWindowResizesItsList() {
  RecordingDialog dialog(res::ListFilesTemplate());
  RunDriven(dialog, [&](QWidget& view) {
    auto* list = ControlWidget<QListView>(&view, res::IDC_RESULTS_LIST);
    QWidget* cancel = ControlWidget<QPushButton>(&view, IDCANCEL);
    QRect listBefore = list->geometry();
    QRect cancelBefore = cancel->geometry();
    QVERIFY(view.minimumSize() != view.maximumSize());
    view.resize(view.size() + QSize(120, 90));
    QCOMPARE(list->geometry(), listBefore.adjusted(0, 0, 120, 90));
    QCOMPARE(cancel->geometry(), cancelBefore);
    view.resize(view.minimumSize());
    QCOMPARE(list->geometry(), listBefore);
  });
}

void QtBackendTest::busyCursorUntilTheModalLoopRuns() {
  bool busyDuringInit = false;
  RecordingDialog dialog(res::SupportInfoTemplate());
  dialog.onInit = [&](RecordingDialog&) {
    const QCursor* cursor = QApplication::overrideCursor();
    busyDuringInit = cursor && cursor->shape() == Qt::WaitCursor;
  };
  RunDriven(dialog, [&](QWidget&) { QVERIFY(!QApplication::overrideCursor()); });
  QVERIFY(busyDuringInit);
  QVERIFY(!QApplication::overrideCursor());
}

void QtBackendTest::initialisedFirstShownAfter() {
  ShowRecorder recorder;
  bool hiddenDuringInit = false;
  RecordingDialog dialog(res::FindFilesTemplate());
  dialog.onInit = [&](RecordingDialog& self) {
    hiddenDuringInit = !AnyProgramWindowVisible();
    self.SetWindowText("Caption from the program");
  };
  RunDriven(dialog, [](QWidget&) {});
  QVERIFY(hiddenDuringInit);
  QCOMPARE(recorder.shown.size(), std::size_t{1});
  QCOMPARE(recorder.shown[0].caption, QStringLiteral("Caption from the program"));

  // A dialog that hides or destroys itself while it is initialised stays unseen.
  recorder.shown.clear();
  RecordingDialog hiding(res::SupportInfoTemplate());
  hiding.onInit = [](RecordingDialog& self) {
    self.ShowWindow(framework::SW_HIDE);
    self.SetTimer(1, 10, EndHiddenDialog);
  };
  hiddenDialog = &hiding;
  hiddenWhileRunning = false;
  QCOMPARE(hiding.DoModal(), IDCANCEL);
  QVERIFY(hiddenWhileRunning);
  RecordingDialog destroying(res::SupportInfoTemplate());
  destroying.onInit = [](RecordingDialog& self) { self.DestroyWindow(); };
  destroying.DoModal();
  QVERIFY(recorder.shown.empty());
  QVERIFY(!QApplication::overrideCursor());
}

void QtBackendTest::timersRunInNestedLoopsWithFileDialogAndMessageBox() {
  QDir folder(QString::fromStdString(files_.Path()));
  QVERIFY(folder.mkpath("browse/subfolder"));
  QFile program(folder.filePath("browse/editor"));
  QVERIFY(program.open(QIODevice::WriteOnly));
  program.write("#!/bin/sh\n");
  program.close();
  program.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  QFile notes(folder.filePath("browse/notes.txt"));
  QVERIFY(notes.open(QIODevice::WriteOnly));
  notes.close();

  ticks = 0;
  std::string chosen;
  RecordingDialog dialog(res::ListFilesTemplate());
  dialog.onInit = [](RecordingDialog& self) { self.SetTimer(7, 10, CountTick); };
  dialog.onClick[res::IDC_BROWSE] = [&chosen] {
    framework::CFileDialog files(true, nullptr, nullptr, framework::OFN_EXECUTABLES,
                                 "Executable Files|*||");
    if (files.DoModal() == IDOK)
      chosen = files.GetPathName();
  };
  dialog.onClick[res::IDC_NARROW] = [] { framework::AfxMessageBox("Something to say"); };

  RunDriven(dialog, [&](QWidget& view) {
    QVERIFY(WaitUntil([] { return ticks >= 3; }));

    WhenShown("file", [&](QWidget& shown) {
      auto* files = qobject_cast<QDialog*>(&shown);
      QVERIFY(files);
      auto* name = files->findChild<QLineEdit*>("fileNameEdit");
      auto* entries = files->findChild<QListWidget*>("entries");
      QVERIFY(name && entries);
      // A typed folder is entered, not picked.
      QTest::keyClicks(name, folder.filePath("browse"));
      QTest::keyClick(name, Qt::Key_Return);
      QVERIFY(files->isVisible());
      QStringList listed;
      for (int row = 0; row < entries->count(); ++row)
        listed << entries->item(row)->text();
      QCOMPARE(listed, (QStringList{"../", "subfolder/", "editor"}));
      int ticksBefore = ticks;
      QVERIFY(WaitUntil([&] { return ticks >= ticksBefore + 3; }));
      // Enter on a listed folder enters it; the field then names a file from there.
      entries->setCurrentRow(1);
      QTest::keyClick(entries, Qt::Key_Return);
      QVERIFY(files->isVisible());
      QCOMPARE(entries->count(), 1);
      QTest::keyClicks(name, "../editor");
      QTest::keyClick(name, Qt::Key_Return);
    });
    Click(ControlWidget<QPushButton>(&view, res::IDC_BROWSE));
    QCOMPARE(QString::fromStdString(chosen), folder.filePath("browse/editor"));

    WhenShown("message", [&](QWidget& message) {
      QCOMPARE(message.windowTitle(), QStringLiteral("morvel"));
      QVERIFY(message.findChild<QLabel*>());
      QCOMPARE(message.findChild<QLabel*>()->text(), QStringLiteral("Something to say"));
      int ticksBefore = ticks;
      QVERIFY(WaitUntil([&] { return ticks >= ticksBefore + 3; }));
      QTest::keyClick(&message, Qt::Key_Return);
    });
    Click(ControlWidget<QPushButton>(&view, res::IDC_NARROW));
    QVERIFY(!ShownTopLevel("message"));
  });
}

void QtBackendTest::supportDialogLeavesCriteriaUsable() {
  CFindDialog criteria("Morvel - version 1.0b1", nullptr);
  int ended = RunDriven(criteria, [&](QWidget& view) {
    auto* search = ControlWidget<QPushButton>(&view, res::IDC_SEARCH);
    QVERIFY(!search->isEnabled());
    WhenShown(WindowName(res::IDD_SUPPORT_INFO), [&](QWidget& support) {
      QCOMPARE(ControlWidget<QLabel>(&support, res::IDC_PROGRAM_NAME)->text(),
               QStringLiteral("Morvel"));
      QVERIFY(view.isVisible());
      // The criteria dialog takes input while the support dialog is open.
      QTest::keyClicks(ControlWidget<QComboBox>(&view, res::IDC_START_DIRECTORY)->lineEdit(),
                       "/tmp");
      QTest::keyClicks(ControlWidget<QLineEdit>(&view, res::IDC_FILENAME_PATTERN), "*.c");
      QVERIFY(search->isEnabled());
      QTest::keyClick(&support, Qt::Key_Escape);
    });
    Click(ControlWidget<QPushButton>(&view, res::IDC_SUPPORT_INFO));
    QVERIFY(!ShownTopLevel(WindowName(res::IDD_SUPPORT_INFO)));
    QCOMPARE(Text(criteria.GetDlgItem(res::IDC_START_DIRECTORY)), QStringLiteral("/tmp"));
    Click(ControlWidget<QPushButton>(&view, IDCANCEL));
  });
  QCOMPARE(ended, IDCANCEL);
}

void QtBackendTest::searchThroughTheWidgets() {
  QDir folder(QString::fromStdString(files_.Path()));
  QVERIFY(folder.mkpath("tree/sub"));
  auto write = [&](const QString& name, const QByteArray& content) {
    QFile file(folder.filePath(name));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
  };
  write("tree/a.txt", "one\ntwo\nneedle here\nfour\nfive\n");
  write("tree/b.txt", "nothing\n");
  write("tree/sub/c.txt", "a needle\n");
  write("tree/d.log", "needle\n");

  ShowRecorder recorder;
  CFindDialog criteria("Morvel - version 1.0b1", nullptr);
  int ended = RunDriven(criteria, [&](QWidget& view) {
    QTest::keyClicks(ControlWidget<QComboBox>(&view, res::IDC_START_DIRECTORY)->lineEdit(),
                     folder.filePath("tree"));
    Click(ControlWidget<QCheckBox>(&view, res::IDC_SEARCH_SUBDIRECTORIES));
    QTest::keyClicks(ControlWidget<QLineEdit>(&view, res::IDC_FILENAME_PATTERN), "*.txt");
    QTest::keyClicks(ControlWidget<QLineEdit>(&view, res::IDC_SEARCH_STRING), "needle");
    auto* search = ControlWidget<QPushButton>(&view, res::IDC_SEARCH);
    QVERIFY(search->isEnabled());

    WhenShown(WindowName(res::IDD_LIST_FILES), [&](QWidget& results) {
      QVERIFY(!view.isVisible());
      auto* list = ControlWidget<QListView>(&results, res::IDC_RESULTS_LIST);
      auto* stop = ControlWidget<QPushButton>(&results, res::IDC_STOP);
      // The timer runs the search to its end: two files, STOP gone.
      QVERIFY(WaitUntil([&] { return list->model()->rowCount() == 2 && stop->isHidden(); }));
      QVERIFY(list->model()->index(0, 0).data().toString().endsWith("a.txt"));
      QVERIFY(list->model()->index(1, 0).data().toString().endsWith("c.txt"));

      ClickRow(list, 0);
      auto* expand = ControlWidget<QPushButton>(&results, res::IDC_EXPAND);
      Click(expand);
      QCOMPARE(list->model()->rowCount(), 3);
      QString match = list->model()->index(1, 0).data().toString();
      QVERIFY2(match.contains("needle here"), qPrintable(match));

      ClickRow(list, 1);
      auto* widen = ControlWidget<QPushButton>(&results, res::IDC_WIDEN);
      QVERIFY(widen->isEnabled());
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
      for (const auto& copy : copies) {
        ClickRow(list, copy.row);
        QTest::keyClick(list, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QGuiApplication::clipboard()->text(), copy.copied);
      }

      Click(ControlWidget<QPushButton>(&results, res::IDC_ANOTHER_SEARCH));
    });
    Click(search);
    // The criteria window was gone before the results window came; the
    // criteria's caption was set before it was first shown.
    QCOMPARE(recorder.shown.size(), std::size_t{3});
    QCOMPARE(recorder.shown[0].name, WindowName(res::IDD_FIND_FILES));
    QCOMPARE(recorder.shown[0].caption, QStringLiteral("Morvel - version 1.0b1"));
    QCOMPARE(recorder.shown[1].name, WindowName(res::IDD_LIST_FILES));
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

void QtBackendTest::listUsesAFixedWidthFont() {
  RecordingDialog dialog(res::ListFilesTemplate());
  RunDriven(dialog, [&](QWidget& view) {
    auto* list = ControlWidget<QListView>(&view, res::IDC_RESULTS_LIST);
    QVERIFY(QFontInfo(list->font()).fixedPitch());
    // The markers take the same room, so numbers and text stand in columns.
    QFontMetricsF metrics(list->font());
    QCOMPARE(metrics.horizontalAdvance(QStringLiteral("     . 12 ")),
             metrics.horizontalAdvance(QStringLiteral("     : 13 ")));
  });
}

void QtBackendTest::statusLineShowsTheEndOfALongPath() {
  const QString deep =
      "/usr/include/" + QStringLiteral("deeper/").repeated(12) + "x86_64-linux-gnu/sys/epoll.h";
  const QString longName = "/usr/include/" + QStringLiteral("n").repeated(300) + ".h";
  const struct {
    QString path;
    bool elided;
    bool fromASeparator;
  } cases[] = {{"/usr/include/epoll.h", false, false}, {deep, true, true}, {longName, true, false}};
  RecordingDialog dialog(res::ListFilesTemplate());
  RunDriven(dialog, [&](QWidget& view) {
    framework::Control* status = dialog.GetDlgItem(res::IDC_STATUS);
    auto* label = ControlWidget<QLabel>(&view, res::IDC_STATUS);
    QVERIFY(status && label);
    for (const auto& c : cases) {
      status->SetWindowText(c.path.toStdString());
      QString shown = label->text();
      QVERIFY2(label->fontMetrics().horizontalAdvance(shown) <= label->contentsRect().width(),
               qPrintable(shown));
      if (!c.elided) {
        QCOMPARE(shown, c.path);
        continue;
      }
      // The end of the path, with its beginning elided.
      QString end = AfterEllipsis(shown);
      QVERIFY2(!end.isEmpty() && c.path.endsWith(end), qPrintable(shown));
      QCOMPARE(end.startsWith(u'/'), c.fromASeparator);
      QCOMPARE(QAccessible::queryAccessibleInterface(label)->text(QAccessible::Name), c.path);
      QCOMPARE(label->toolTip(), c.path);
    }
    // Wider, the label shows more of the same end.
    status->SetWindowText(deep.toStdString());
    QString narrow = AfterEllipsis(label->text());
    label->resize(label->width() * 2, label->height());
    QString wide = AfterEllipsis(label->text());
    QVERIFY2(wide.size() > narrow.size() && wide.endsWith(narrow), qPrintable(wide));
  });
  // Only the status line is a path's line: another label keeps its beginning.
  RecordingDialog support(res::SupportInfoTemplate());
  RunDriven(support, [&](QWidget& view) {
    support.GetDlgItem(res::IDC_PROGRAM_NAME)->SetWindowText(deep.toStdString());
    QCOMPARE(ControlWidget<QLabel>(&view, res::IDC_PROGRAM_NAME)->text(), deep);
  });
}

void QtBackendTest::busySignWhileNoWindowIsShown() {
  PaintCounter paints("busy");
  RecordingDialog criteria(res::FindFilesTemplate());
  QPoint criteriaCentre;
  bool signWhileCriteriaShown = true;
  bool signShown = false;
  bool signPainted = false;
  bool signAlone = false;
  QString signText;
  QPoint signCentre;
  bool signGoneWithResults = false;
  criteria.onClick[res::IDC_SUPPORT_INFO] = [&] {
    // A window over a shown one needs no sign.
    RecordingDialog support(res::SupportInfoTemplate());
    support.onInit = [&](RecordingDialog&) { signWhileCriteriaShown = ShownTopLevel("busy"); };
    RunDriven(support, [](QWidget& view) { view.close(); });
  };
  criteria.onClick[res::IDC_SEARCH] = [&] {
    criteriaCentre = ShownTopLevel(WindowName(res::IDD_FIND_FILES))->frameGeometry().center();
    criteria.ShowWindow(framework::SW_HIDE);
    RecordingDialog results(res::ListFilesTemplate());
    // The initialisation stands for the first walk, which runs no event loop.
    results.onInit = [&](RecordingDialog&) {
      QWidget* sign = ShownTopLevel("busy");
      signShown = sign;
      signPainted = paints.count > 0;
      signAlone = !AnyProgramWindowVisible();
      if (auto* label = qobject_cast<QLabel*>(sign)) {
        signText = label->text();
        signCentre = label->frameGeometry().center();
      }
    };
    RunDriven(results, [&](QWidget& view) {
      signGoneWithResults = !ShownTopLevel("busy");
      view.close();
    });
    criteria.ShowWindow(framework::SW_SHOWNORMAL);
  };
  RunDriven(criteria, [&](QWidget& view) {
    Click(ControlWidget<QPushButton>(&view, res::IDC_SUPPORT_INFO));
    Click(ControlWidget<QPushButton>(&view, res::IDC_SEARCH));
    view.close();
  });
  QVERIFY(!signWhileCriteriaShown);
  QVERIFY(signShown);
  QVERIFY(signPainted);
  QVERIFY(signAlone);
  QCOMPARE(signText, QStringLiteral("Working..."));
  QVERIFY2((signCentre - criteriaCentre).manhattanLength() <= 2,
           qPrintable(QStringLiteral("%1,%2").arg(signCentre.x()).arg(signCentre.y())));
  QVERIFY(signGoneWithResults);
  QVERIFY(!ShownTopLevel("busy"));
}

void QtBackendTest::windowsKeepTheSizeTheUserGaveThem() {
  QSize given;
  QPoint place;
  QSize listGiven;
  {
    RecordingDialog first(res::ListFilesTemplate());
    RunDriven(first, [&](QWidget& view) {
      view.resize(view.minimumSize() + QSize(120, 90));
      view.move(view.pos() + QPoint(-30, 20));
      given = view.size();
      place = view.pos();
      listGiven = ControlWidget<QListView>(&view, res::IDC_RESULTS_LIST)->size();
    });
  }
  // The results window of the next search.
  RecordingDialog second(res::ListFilesTemplate());
  RunDriven(second, [&](QWidget& view) {
    QCOMPARE(view.size(), given);
    QCOMPARE(view.pos(), place);
    QCOMPARE(ControlWidget<QListView>(&view, res::IDC_RESULTS_LIST)->size(), listGiven);
    // The windows of later tests start from the template's size.
    view.resize(view.minimumSize());
  });
  // The criteria window, hidden and shown again as around a search.
  RecordingDialog criteria(res::FindFilesTemplate());
  criteria.onClick[res::IDC_SEARCH] = [&criteria] {
    criteria.ShowWindow(framework::SW_HIDE);
    criteria.ShowWindow(framework::SW_SHOWNORMAL);
  };
  RunDriven(criteria, [&](QWidget& view) {
    view.move(view.pos() + QPoint(25, -15));
    QPoint moved = view.pos();
    QSize size = view.size();
    Click(ControlWidget<QPushButton>(&view, res::IDC_SEARCH));
    QVERIFY(view.isVisible());
    QCOMPARE(view.pos(), moved);
    QCOMPARE(view.size(), size);
  });
}

void QtBackendTest::fieldsAreNamedByTheirLabels() {
  // Qt's interface for a list reports no relations of its own: its name and
  // the label's relation carry the tie there.
  const struct {
    const framework::DialogTemplate& dialog;
    int field;
    QString label;
    bool reportsItsLabel;
  } fields[] = {
      {res::FindFilesTemplate(), res::IDC_START_DIRECTORY, "Directory to start in", true},
      {res::FindFilesTemplate(), res::IDC_FILENAME_PATTERN, "Filename pattern", true},
      {res::FindFilesTemplate(), res::IDC_SEARCH_STRING, "Search for string in files", true},
      {res::ListFilesTemplate(), res::IDC_EDITOR_PATH, "Pathname of editor to use:", true},
      {res::ListFilesTemplate(), res::IDC_RESULTS_LIST, "Files found matching pattern", false},
  };
  for (const auto& f : fields) {
    RecordingDialog dialog(f.dialog);
    RunDriven(dialog, [&](QWidget& view) {
      auto* widget = ControlWidget<QWidget>(&view, f.field);
      QVERIFY(widget);
      QLabel* label = nullptr;
      for (QLabel* candidate : view.findChildren<QLabel*>()) {
        if (candidate->text() == f.label)
          label = candidate;
      }
      QVERIFY2(label, qPrintable(f.label));
      QCOMPARE(label->buddy(), widget);
      // A combo box's name is its text on this desktop; its field carries the label's.
      QWidget* named = widget;
      if (auto* combo = qobject_cast<QComboBox*>(widget))
        named = combo->lineEdit();
      QAccessibleInterface* field = QAccessible::queryAccessibleInterface(named);
      QCOMPARE(field->text(QAccessible::Name), f.label);
      // The field is labelled by the caption, and the caption labels the field.
      QAccessibleInterface* fieldItself = QAccessible::queryAccessibleInterface(widget);
      bool labelled = false;
      for (const auto& [other, relation] : fieldItself->relations(QAccessible::Label))
        labelled = labelled || other->object() == label;
      if (f.reportsItsLabel)
        QVERIFY2(labelled, qPrintable(f.label));
      bool labels = false;
      QAccessibleInterface* caption = QAccessible::queryAccessibleInterface(label);
      for (const auto& [other, relation] : caption->relations(QAccessible::Labelled))
        labels = labels || other->object() == widget;
      QVERIFY2(labels, qPrintable(f.label));
    });
  }
}

void QtBackendTest::labelsAreFoundByTheirPlace() {
  using framework::ControlKind;
  constexpr int kField = 50;
  const framework::ControlTemplate field{kField, ControlKind::Edit, "", {40, 40, 60, 12}, 0};
  auto caption = [](const char* text, framework::DialogRect rect, int id = -1) {
    return framework::ControlTemplate{id, ControlKind::Static, text, rect, 0};
  };
  const struct {
    const char* name;
    std::vector<framework::ControlTemplate> captions;
    QString expected;
  } cases[] = {
      {"just above, over its width", {caption("Above", {30, 29, 40, 8})}, "Above"},
      {"left of it, on its line", {caption("Left", {2, 42, 34, 8})}, "Left"},
      {"the nearer of two above",
       {caption("Far", {40, 22, 40, 8}), caption("Near", {40, 31, 40, 8})},
       "Near"},
      {"too far above", {caption("Far", {40, 10, 40, 8})}, ""},
      {"above but beside it", {caption("Beside", {110, 30, 40, 8})}, ""},
      {"below it", {caption("Below", {40, 54, 40, 8})}, ""},
      {"a static with an id is the program's output", {caption("/status", {40, 30, 40, 8}, 7)}, ""},
  };
  for (const auto& c : cases) {
    framework::DialogTemplate dialog;
    dialog.id = 990;
    dialog.width = 200;
    dialog.height = 100;
    dialog.controls = c.captions;
    dialog.controls.push_back(field);
    framework::Window window(framework::WindowKind::Dialog, dialog, nullptr);
    const framework::Control* label = qtui::LabelOf(window, *window.Find(kField));
    QCOMPARE(label ? QString::fromStdString(label->Text()) : QString(), c.expected);
    window.Destroy();
  }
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
  WhenShown("message", [](QWidget& message) {
    CheckDrawn(message, "message");
    QTest::keyClick(&message, Qt::Key_Escape);
  });
  QCOMPARE(framework::AfxMessageBox("Too many filename patterns (50 max)"), IDOK);
}

void QtBackendTest::withoutADisplayOneLineAndFailure() {
  QProcess program;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
    environment.remove(name);
  environment.insert("MORVEL_UI", "qt");
  environment.insert("XDG_CONFIG_HOME", QString::fromStdString(files_.Path()));
  program.setProcessEnvironment(environment);
  program.start(MORVEL_BINARY, {});
  QVERIFY(program.waitForFinished(30000));
  QCOMPARE(program.exitStatus(), QProcess::NormalExit);
  QCOMPARE(program.exitCode(), 1);
  QByteArray errors = program.readAllStandardError();
  QCOMPARE(errors.count('\n'), 1);
  QVERIFY2(errors.contains("display"), errors.constData());
}

void QtBackendTest::withoutTheDesktopModuleOneLineAndFailure() {
  // The executable alone, without the module beside it, as where Qt is not installed.
  testing_support::TempDir lonely;
  QString copy = QString::fromStdString(lonely / "morvel");
  QVERIFY(QFile::copy(MORVEL_BINARY, copy));
  QProcess program;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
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
  QVERIFY2(errors.startsWith("morvel: the desktop interface cannot be loaded"), errors.constData());
}

// The backend makes the one application object; the tests run inside it,
// with settings in a folder of their own.
class TestApplication : public framework::CWinApp {
 public:
  TestApplication() : CWinApp("morvel") {}
};

int main(int argc, char** argv) {
  testing_support::TempDir settings;
  qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString(settings.Path()));
  std::unique_ptr<framework::Backend> backend = qtui::CreateQtBackend(argc, argv);
  if (!backend)
    return 1;
  framework::SetCurrentBackend(backend.get());
  TestApplication application;
  application.SetRegistryKey("Quenlith");
  QtBackendTest test;
  int status = QTest::qExec(&test, argc, argv);
  framework::SetCurrentBackend(nullptr);
  return status;
}

#include "qt_backend_test.moc"
