/*
 * Finds shown top-level widgets by object name and drives a dialog's modal run from a timer.
 * RunDriven arms WhenShown before DoModal blocks, so the timer fires inside the dialog's own event
 * loop. WhenShown polls every 10 ms until the named window is visible and no override cursor is
 * set, runs the drive function, then closes the window if it is still shown. If the deadline
 * passes first, CloseShownWindows ends every modal run before the failure is reported.
 */
#include "tests/ui/qt/qt_test_helpers.h"

#include <QApplication>
#include <QImage>
#include <QPointer>
#include <QScopeGuard>
#include <QTimer>
#include <set>

#include "ui/qt/window_view.h"

namespace qt_testing {

QWidget* ShownTopLevel(const QString& name) {
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    if (widget->isVisible() && widget->objectName() == name)
      return widget;
  }
  return nullptr;
}

void CloseShownWindows() {
  // The window named "file" is closed first, as the innermost modal run.
  if (QWidget* files = ShownTopLevel("file"))
    files->close();
  const std::vector<framework::Window*>& windows = framework::AllWindows();
  // Walking the list from its end closes the newest window first, so each inner modal run ends
  // before the one it runs inside.
  for (auto window = windows.rbegin(); window != windows.rend(); ++window) {
    auto* view = static_cast<qtui::WindowView*>((*window)->backendData);
    if (view && view->isVisible())
      view->close();
  }
}

void WhenShown(const QString& name, std::function<void(QWidget&)> drive, QDeadlineTimer bound) {
  // Each retry passes on the same deadline, so the wait as a whole is bounded by it, not each
  // attempt.
  QTimer::singleShot(10, [name, drive, bound] {
    QWidget* window = ShownTopLevel(name);
    // A set override cursor means the window is still busy, so it counts as not ready yet.
    if (!window || QApplication::overrideCursor()) {
      if (!bound.hasExpired()) {
        WhenShown(name, drive, bound);
        return;
      }
      CloseShownWindows();
      // QFAIL returns from the lambda, so the drive function is never run on a missing window.
      QFAIL(qPrintable(name + " was not shown"));
    }
    // QPointer turns null if the drive function deletes the window, so the guard never touches a
    // freed widget.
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
  // The click lands at the centre of the row's rectangle in viewport coordinates; the row is
  // scrolled into view first so that rectangle lies within the viewport.
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(index).center());
}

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
  // More than one pixel in fifty must differ from the corner pixel: a 100 by 100 image needs over
  // 200.
  QVERIFY2(differing * 50 > qint64(image.width()) * image.height(), name);
  // The image is saved as a PNG only when this environment variable names a folder.
  QByteArray folder = qgetenv("MORVEL_SCREENSHOT_DIR");
  if (!folder.isEmpty())
    image.save(QString::fromUtf8(folder) + "/" + name + ".png");
}

bool AnyProgramWindowVisible() {
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    if (widget->isVisible() && widget->objectName().startsWith("window-"))
      return true;
  }
  return false;
}

QString Text(const framework::Control* control) {
  return control ? QString::fromStdString(control->Text()) : QString();
}

}  // namespace qt_testing
