// How the desktop backend's windows look: geometry from dialog units, fields
// that fit what they hold, the busy sign, sizes the user gave, labels that
// name their fields.
#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QFontMetricsF>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QTest>
#include <vector>

#include "framework/window.h"
#include "res/resource.h"
#include "res/templates.h"
#include "tests/ui/qt/qt_backend_test.h"
#include "tests/ui/qt/qt_test_helpers.h"
#include "ui/qt/dialog_units.h"
#include "ui/qt/field_labels.h"

using namespace qt_testing;

namespace {

using framework::IDCANCEL;

// Counts the paint events of the widgets with one object name.
class PaintCounter : public QObject {
 public:
  // Installed on the application, the filter sees the events of every object; the destructor
  // removes it so later events never reach a destroyed counter.
  explicit PaintCounter(QString name) : name_(std::move(name)) { qApp->installEventFilter(this); }
  ~PaintCounter() override { qApp->removeEventFilter(this); }

  // Returning false passes each event on, so counting never stops a widget from being drawn.
  bool eventFilter(QObject* object, QEvent* event) override {
    if (event->type() == QEvent::Paint && object->objectName() == name_)
      ++count;
    return false;
  }

  int count = 0;

 private:
  QString name_;
};

}  // namespace

// Checks that the template's rectangles reach the widgets through DialogUnits for the application
// font: eight vertical units make one rounded line height, and three buttons stand at the
// converted position and height of their template control.
void QtBackendTest::geometryComesFromDialogUnits() {
  RecordingDialog dialog(res::FindFilesTemplate());
  RunDriven(dialog, [&](QWidget& view) {
    qtui::DialogUnits units = qtui::DialogUnits::ForFont(QApplication::font());
    QFontMetricsF metrics(QApplication::font());
    QCOMPARE(units.Y(8), qRound(metrics.height()));
    QVERIFY(units.X(4) > 0);
    for (int id : {res::IDC_SEARCH, IDCANCEL, res::IDC_SUPPORT_INFO}) {
      // The first control's rectangle is the fallback; the loop then takes the last control whose
      // id matches.
      QRect expected = units.ToPixels(res::FindFilesTemplate().controls[0].rect);
      for (const auto& control : res::FindFilesTemplate().controls) {
        if (control.id == id)
          expected = units.ToPixels(control.rect);
      }
      QWidget* button = ControlWidget<QPushButton>(&view, id);
      QCOMPARE(button->pos(), expected.topLeft());
      // Only position and height are compared; a button's width is left free.
      QCOMPARE(button->height(), expected.height());
    }
    // Fixed size, at least the template's.
    QCOMPARE(view.minimumSize(), view.maximumSize());
    // The fixed size may exceed the template's size in pixels but never falls short of it.
    QVERIFY(view.width() >= units.X(res::FindFilesTemplate().width));
    QVERIFY(view.height() >= units.Y(res::FindFilesTemplate().height));
  });
}

// Puts a four-pattern list in each criteria field and expects it to fit with 8 pixels to spare and
// the field to end inside the window; the field is emptied again afterwards.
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
      // right() is the last pixel column, so it must be below the window's width to lie inside it.
      QVERIFY(field->geometry().right() < view.width());
      field->clear();
    }
    // No control overlaps another (the group of statics aside).
    std::vector<QWidget*> controls;
    for (const auto& control : res::FindFilesTemplate().controls) {
      // Statics are left out, so only the other controls are checked for overlap.
      if (control.kind != framework::ControlKind::Static)
        controls.push_back(ControlWidget<QWidget>(&view, control.id));
    }
    // Starting b after a compares each pair once and never a control with itself.
    for (std::size_t a = 0; a < controls.size(); ++a) {
      for (std::size_t b = a + 1; b < controls.size(); ++b)
        QVERIFY(!controls[a]->geometry().intersects(controls[b]->geometry()));
    }
  });
}

// With 2 by 4 pixels per unit a 100 by 50 unit window needs 200 by 200 pixels. It fits in 800 by
// 600, so the units stay. In 100 by 400 the width must halve, and both axes halve to 1 and 2. In
// 400 by 50 the height needs a quarter, giving 0.5 and 1, so one factor scales both axes.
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

// Expects the widget named "busy" to be absent while a dialog opens over the shown criteria
// window, and shown, painted and alone while the results dialog initialises with the criteria
// hidden. It must read "Working...", sit within 2 pixels of the criteria window's centre, and be
// gone once the results window shows.
void QtBackendTest::busySignWhileNoWindowIsShown() {
  PaintCounter paints("busy");
  RecordingDialog criteria(res::FindFilesTemplate());
  QPoint criteriaCentre;
  // Starts true, so the check fails if the support dialog's initialisation never runs.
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
    // The centre is taken while the criteria window is still shown, before it is hidden.
    criteriaCentre = ShownTopLevel(WindowName(res::IDD_FIND_FILES))->frameGeometry().center();
    // With the criteria hidden no program window is shown, the case in which the sign appears.
    criteria.ShowWindow(framework::SW_HIDE);
    RecordingDialog results(res::ListFilesTemplate());
    // The initialisation stands for the first walk, which runs no event loop.
    results.onInit = [&](RecordingDialog&) {
      QWidget* sign = ShownTopLevel("busy");
      signShown = sign;
      // A count above zero here means the sign was painted before the results dialog finished
      // initialising.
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
    // Restores the criteria window before the click handler returns.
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
  // A Manhattan distance of 2 allows for rounding between the two centres.
  QVERIFY2((signCentre - criteriaCentre).manhattanLength() <= 2,
           qPrintable(QStringLiteral("%1,%2").arg(signCentre.x()).arg(signCentre.y())));
  QVERIFY(signGoneWithResults);
  // Once every run has ended, no sign may be left shown.
  QVERIFY(!ShownTopLevel("busy"));
}

// Expects a new results window to take the previous one's size, position and list size, and the
// criteria window to keep its moved place and size when hidden and shown again.
void QtBackendTest::windowsKeepTheSizeTheUserGaveThem() {
  QSize given;
  QPoint place;
  QSize listGiven;
  {
    // The block destroys the first dialog before the second is made, so only what outlives a
    // dialog can carry the size over.
    RecordingDialog first(res::ListFilesTemplate());
    RunDriven(first, [&](QWidget& view) {
      // Growing by 120 by 90 past the minimum makes the given size differ from the template's.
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
  // Hiding and showing again in one click stands for the criteria window around a search.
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

// For each field the QLabel holding its caption must be its buddy, the field's accessible name
// must equal the caption, and the two must report the Label and Labelled relations to each other.
void QtBackendTest::fieldsAreNamedByTheirLabels() {
  // Qt's interface for a list reports no relations of its own: its name and
  // the label's relation carry the tie there.
  const struct {
    const framework::DialogTemplate& dialog;
    int field;
    QString label;
    // False only for the results list; there the Label relation is not checked, but the caption's
    // Labelled relation still is.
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
        // The last label whose text matches is the one used.
        if (candidate->text() == f.label)
          label = candidate;
      }
      QVERIFY2(label, qPrintable(f.label));
      QCOMPARE(label->buddy(), widget);
      // A combo box's name is its text on this desktop; its field carries the label's.
      QWidget* named = widget;
      // A combo box's name is read from its line edit rather than from the box.
      if (auto* combo = qobject_cast<QComboBox*>(widget))
        named = combo->lineEdit();
      QAccessibleInterface* field = QAccessible::queryAccessibleInterface(named);
      QCOMPARE(field->text(QAccessible::Name), f.label);
      // The field is labelled by the caption, and the caption labels the field.
      QAccessibleInterface* fieldItself = QAccessible::queryAccessibleInterface(widget);
      bool labelled = false;
      // Any one relation that points at the label is enough.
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

// LabelOf must pick the caption by its place around a field spanning x 40 to 100 and y 40 to 52.
void QtBackendTest::labelsAreFoundByTheirPlace() {
  using framework::ControlKind;
  constexpr int kField = 50;
  const framework::ControlTemplate field{kField, ControlKind::Edit, "", {40, 40, 60, 12}, 0};
  // A caption with an id is the last case, and LabelOf must not take it; the others default to -1.
  auto caption = [](const char* text, framework::DialogRect rect, int id = -1) {
    return framework::ControlTemplate{id, ControlKind::Static, text, rect, 0};
  };
  // Above ends at 37, three units over the field; Left ends at x 36 on the field's rows; Far at 18
  // is 22 units up; of two captions the one ending at 39 beats the one ending at 30; Beside starts
  // at 110, past the field's right edge; Below starts at 54, under its bottom.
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
    // No label becomes an empty string, so an expected "" means LabelOf returned null.
    QCOMPARE(label ? QString::fromStdString(label->Text()) : QString(), c.expected);
    window.Destroy();
  }
}
