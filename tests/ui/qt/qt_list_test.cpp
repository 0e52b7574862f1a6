// The desktop backend's list box and status line: a million lines, long
// lines, the keys of a list, rows that arrive after a key.
#include <QAbstractItemModel>
#include <QAccessible>
#include <QFontInfo>
#include <QHelpEvent>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QToolTip>
#include <vector>

#include "framework/timers.h"
#include "res/resource.h"
#include "res/templates.h"
#include "tests/ui/qt/qt_backend_test.h"
#include "tests/ui/qt/qt_test_helpers.h"

using namespace qt_testing;

namespace {

using framework::IDCANCEL;

// Set by the test before the timer fires, because the callback receives only the window.
framework::ListBox* arrivingList = nullptr;
// Appends five rows at the end (index -1), then kills its own timer. Without that, each tick would
// append five more.
void AddArrivingRows(framework::Window* window, unsigned, std::uintptr_t id, std::uint32_t) {
  for (int i = 0; i < 5; ++i)
    arrivingList->InsertString(-1, "arrived " + std::to_string(i));
  framework::KillWindowTimer(*window, id);
}

// A label's text less the ellipsis in front, or a null string when it has none.
QString AfterEllipsis(const QString& shown) {
  // Tries the single ellipsis character first, then three dots, and returns whatever follows the
  // one found.
  for (const QString& ellipsis : {QString(QChar(0x2026)), QStringLiteral("...")}) {
    if (shown.startsWith(ellipsis))
      return shown.mid(ellipsis.size());
  }
  // A default QString is null and empty, so callers that require a non-empty rest treat a label
  // without an ellipsis as a failure.
  return {};
}

}  // namespace

void QtBackendTest::listShowsAMillionLinesAndFollowsTheModel() {
  constexpr int kLines = 1'000'000;
  RecordingDialog dialog(res::ListFilesTemplate());
  dialog.onInit = [](RecordingDialog& self) {
    framework::ListBox* list = self.GetListBox(res::IDC_RESULTS_LIST);
    // With an extent of 1000 pixels, the horizontal scroll bar's maximum must be 1000 minus the
    // viewport width.
    list->SetHorizontalExtent(1000);
    for (int i = 0; i < kLines; ++i)
      list->InsertString(-1, "line\t" + std::to_string(i));
  };
  RunDriven(dialog, [&](QWidget& view) {
    framework::ListBox* model = dialog.GetListBox(res::IDC_RESULTS_LIST);
    auto* list = ControlWidget<QListView>(&view, res::IDC_RESULTS_LIST);
    QCOMPARE(list->model()->rowCount(), kLines);

    list->scrollToBottom();
    // A point 4 pixels above the viewport's bottom; after scrollToBottom it must lie on one of the
    // last 100 rows.
    QModelIndex bottom = list->indexAt(QPoint(4, list->viewport()->height() - 4));
    QVERIFY(bottom.isValid());
    QVERIFY(bottom.row() > kLines - 100);
    QCOMPARE(bottom.data().toString(), QString::fromStdString(model->GetText(bottom.row())));
    QScrollBar* sideways = list->horizontalScrollBar();
    QCOMPARE(sideways->maximum(), 1000 - list->viewport()->width());

    // Clicking row 999997 selects it in the model and reports exactly one LBN_SELCHANGE.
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
    // Deleting the selected row leaves the view with no selection.
    model->DeleteString(model->GetCurSel());
    QVERIFY(list->selectionModel()->selectedRows().isEmpty());
    model->SetCurSel(5);
    QCOMPARE(list->selectionModel()->selectedRows().front().row(), 5);
    // None of these program edits may produce a notification.
    QVERIFY(dialog.notifications.empty());

    list->scrollToTop();
    QModelIndex third = list->model()->index(2, 0);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(third).center());
    // The single click selects row 2, and the double click must add LBN_DBLCLK to the
    // notifications.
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
  // Each "/folder" adds 7 characters, so 62 of them (434 characters) come before the final name.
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
    // The newline and the escape become caret notation, the invalid byte becomes the replacement
    // character, and the tab is kept.
    QCOMPARE(rows->index(3, 0).data().toString(), QStringLiteral("bad\uFFFD\tend^[[2J"));
    // The row with a newline keeps the height of a one-line row.
    QVERIFY(list->visualRect(rows->index(2, 0)).height() ==
            list->visualRect(rows->index(0, 0)).height());

    // The range reaches the end of the long line, and Right scrolls there.
    QScrollBar* sideways = list->horizontalScrollBar();
    int lineWidth = QFontMetrics(list->font()).horizontalAdvance(QString::fromStdString(longPath));
    // The long line is wider than the 1000-pixel extent, so the scroll range has to grow past the
    // extent to reach its end.
    QVERIFY(lineWidth > 1000);
    QVERIFY2(sideways->maximum() + list->viewport()->width() >= lineWidth,
             qPrintable(QString::number(sideways->maximum())));
    list->setFocus();
    QCOMPARE(sideways->value(), 0);
    QTest::keyClick(list, Qt::Key_Right);
    QVERIFY(sideways->value() > 0);
    // Capped at 1000 presses, so a Right that stops scrolling fails the comparison instead of
    // looping forever.
    for (int i = 0; i < 1000 && sideways->value() < sideways->maximum(); ++i)
      QTest::keyClick(list, Qt::Key_Right);
    QCOMPARE(sideways->value(), sideways->maximum());
    QTest::keyClick(list, Qt::Key_Left);
    QVERIFY(sideways->value() < sideways->maximum());
    // Scrolled back to 0 so that the tooltip points below fall on the rows as laid out unscrolled.
    sideways->setValue(0);

    // The whole long line as a tooltip; none for a line that fits.
    auto tipAt = [&](int row) {
      // Any earlier tooltip is hidden first; otherwise a tip left visible would be read as this
      // row's.
      QToolTip::hideText();
      WaitUntil([] { return !QToolTip::isVisible(); });
      // A help event 20 pixels in and 3 down from the row's top-left. The result is the tooltip
      // text, or a null string when none is shown.
      QPoint at = list->visualRect(rows->index(row, 0)).topLeft() + QPoint(20, 3);
      QHelpEvent help(QEvent::ToolTip, at, list->viewport()->mapToGlobal(at));
      QApplication::sendEvent(list->viewport(), &help);
      return QToolTip::isVisible() ? QToolTip::text() : QString();
    };
    QString tip = tipAt(1);
    // The tooltip may wrap the path, so newlines are removed before the check.
    QVERIFY2(tip.remove('\n').contains("/folder/the-name-at-the-end.txt"), qPrintable(tip));
    // The short line fits, so it gets no tooltip.
    QCOMPARE(tipAt(0), QString());
    QToolTip::hideText();
  });
}

void QtBackendTest::listKeysAlwaysSelect_data() {
  QTest::addColumn<QList<int>>("keys");
  QTest::addColumn<int>("selected");
  // The list gets 50 rows, so the last index is 49.
  int last = 49;
  QTest::newRow("End from no selection") << QList<int>{Qt::Key_End} << last;
  QTest::newRow("Page Down from no selection") << QList<int>{Qt::Key_PageDown} << last;
  QTest::newRow("Home") << QList<int>{Qt::Key_End, Qt::Key_Home} << 0;
  // -1 means no particular row is expected, only that the key selects one.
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
      // After every key a row is selected, even when none was before, and the model, the view's
      // current row and its single selected row all agree.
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
      // The key arrives while the list still has zero rows.
      QCOMPARE(list->model()->rowCount(), 0);
      // Timer 3 adds five rows after 20 ms. The earlier key must then take effect: End selects the
      // last row (4) and Down the first (0).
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
    // Different minimum and maximum sizes mean the user can resize the window.
    QVERIFY(view.minimumSize() != view.maximumSize());
    view.resize(view.size() + QSize(120, 90));
    // The list takes all of the added width and height, while Cancel keeps its place and size.
    QCOMPARE(list->geometry(), listBefore.adjusted(0, 0, 120, 90));
    QCOMPARE(cancel->geometry(), cancelBefore);
    // Back at the minimum size, the list returns to its first geometry.
    view.resize(view.minimumSize());
    QCOMPARE(list->geometry(), listBefore);
  });
}

void QtBackendTest::listUsesAFixedWidthFont() {
  RecordingDialog dialog(res::ListFilesTemplate());
  RunDriven(dialog, [&](QWidget& view) {
    auto* list = ControlWidget<QListView>(&view, res::IDC_RESULTS_LIST);
    QVERIFY(QFontInfo(list->font()).fixedPitch());
    // The markers take the same room, so numbers and text stand in columns.
    QFontMetricsF metrics(list->font());
    // The two strings differ only in their marker and digits, so equal widths keep the numbers and
    // text in columns.
    QCOMPARE(metrics.horizontalAdvance(QStringLiteral("     . 12 ")),
             metrics.horizontalAdvance(QStringLiteral("     : 13 ")));
  });
}

void QtBackendTest::statusLineShowsTheEndOfALongPath() {
  const QString deep =
      "/usr/include/" + QStringLiteral("deeper/").repeated(12) + "x86_64-linux-gnu/sys/epoll.h";
  // A single 300-character name, so the visible end cannot begin at a separator.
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
      // Whatever is shown must fit the label's contents width in every case.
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
      // When the path is cut, the accessible name and the tooltip still carry the whole path.
      QCOMPARE(QAccessible::queryAccessibleInterface(label)->text(QAccessible::Name), c.path);
      QCOMPARE(label->toolTip(), c.path);
    }
    // Wider, the label shows more of the same end.
    status->SetWindowText(deep.toStdString());
    QString narrow = AfterEllipsis(label->text());
    // At double the width the label shows a longer tail, which still ends with the narrower one.
    label->resize(label->width() * 2, label->height());
    QString wide = AfterEllipsis(label->text());
    QVERIFY2(wide.size() > narrow.size() && wide.endsWith(narrow), qPrintable(wide));
  });
  // Only the status line is a path's line: another label keeps its beginning.
  RecordingDialog support(res::SupportInfoTemplate());
  RunDriven(support, [&](QWidget& view) {
    support.GetDlgItem(res::IDC_PROGRAM_NAME)->SetWindowText(deep.toStdString());
    // The program-name label shows the deep path's full text, unchanged.
    QCOMPARE(ControlWidget<QLabel>(&view, res::IDC_PROGRAM_NAME)->text(), deep);
  });
}
