// The contract suite against the desktop backend's real widgets on Qt's
// offscreen platform: the user's actions are mouse and key events given to
// the window, which Qt delivers to the widget under the pointer or with the
// focus, as it does a person's; what it shows is what the widgets hold.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListView>
#include <QTest>
#include <QWindow>

#include <gtest/gtest.h>

#include <string>

#include "tests/ui/contract/backend_contract.h"
#include "ui/qt/qt_backend.h"
#include "ui/qt/window_view.h"

namespace {

constexpr int kBoundMs = 10000;

class QtDriver : public contract::BackendDriver {
 public:
  QtDriver() {
    static char name[] = "morvel_qt_contract_tests";
    static char* argv[] = {name, nullptr};
    static int argc = 1;
    backend_ = qtui::CreateQtBackend(argc, argv);
  }

  framework::Backend& Backend() override { return *backend_; }

  void Type(framework::Control& field, std::string_view text) override {
    QWidget* widget = FieldOf(field);
    // A click in the field gives it the focus; the keys go where the focus is.
    Press(field.Owner(), widget, QPoint(4, widget->height() / 2));
    QTest::keyClick(WindowOf(field.Owner()), Qt::Key_A, Qt::ControlModifier);
    for (char c : text)
      QTest::keyClick(WindowOf(field.Owner()), c);
  }

  void Click(framework::Control& control) override {
    QWidget* widget = WidgetOf(control);
    // A check box takes a click on its box, a button anywhere.
    const bool box = qobject_cast<QCheckBox*>(widget) != nullptr;
    Press(control.Owner(), widget,
          box ? QPoint(widget->height() / 2, widget->height() / 2) : widget->rect().center());
  }

  void Select(framework::ListBox& list, int row) override {
    QTest::mouseClick(WindowOf(list.Owner()), Qt::LeftButton, {}, RowPoint(list, row));
  }

  void DoubleClick(framework::ListBox& list, int row) override {
    QTest::mouseDClick(WindowOf(list.Owner()), Qt::LeftButton, {}, RowPoint(list, row));
  }

  void Close(framework::Window& window) override { ViewOf(window)->close(); }

  std::string ShownText(const framework::Control& field) override {
    return qobject_cast<QLineEdit*>(FieldOf(field))->text().toStdString();
  }

  bool ShownChecked(const framework::Control& checkBox) override {
    return qobject_cast<QCheckBox*>(WidgetOf(checkBox))->isChecked();
  }

  std::string ShownRow(const framework::ListBox& list, int row) override {
    QAbstractItemModel* rows = qobject_cast<QListView*>(WidgetOf(list))->model();
    return rows->index(row, 0).data().toString().toStdString();
  }

 private:
  static QWidget* ViewOf(const framework::Window& window) {
    return static_cast<qtui::WindowView*>(window.backendData);
  }

  // The window shown and active, so that it takes the pointer and the keys.
  static QWindow* WindowOf(const framework::Window& window) {
    QWidget* view = ViewOf(window);
    if (!view->isActiveWindow()) {
      view->activateWindow();
      EXPECT_TRUE(QTest::qWaitForWindowActive(view, kBoundMs));
    }
    return view->windowHandle();
  }

  static QWidget* WidgetOf(const framework::Control& control) {
    return ViewOf(control.Owner())
        ->findChild<QWidget*>(QStringLiteral("control-%1").arg(control.Id()));
  }

  // An edit, or a combo box's field.
  static QWidget* FieldOf(const framework::Control& field) {
    QWidget* widget = WidgetOf(field);
    if (auto* combo = qobject_cast<QComboBox*>(widget))
      return combo->lineEdit();
    return widget;
  }

  // A click at a point of a widget, given to the window: Qt finds what is
  // under the pointer, as it does for a person.
  static void Press(const framework::Window& window, QWidget* widget, QPoint at) {
    QWindow* handle = WindowOf(window);
    QTest::mouseClick(handle, Qt::LeftButton, {}, widget->mapTo(ViewOf(window), at));
  }

  static QPoint RowPoint(const framework::ListBox& list, int row) {
    auto* view = qobject_cast<QListView*>(WidgetOf(list));
    QModelIndex index = view->model()->index(row, 0);
    view->scrollTo(index);
    return view->viewport()->mapTo(ViewOf(list.Owner()), view->visualRect(index).center());
  }

  std::unique_ptr<framework::Backend> backend_;
};

using contract::BackendContract;
INSTANTIATE_TEST_SUITE_P(Contract, BackendContract,
                         ::testing::Values(contract::MakerOf<QtDriver>("Qt")),
                         contract::DriverName);

}  // namespace

// The one application object the backends of every test share, on the
// offscreen platform unless the caller named another.
int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
    qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
