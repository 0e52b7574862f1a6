#pragma once

// What the desktop backend's tests share: a dialog that records what its
// controls send, finding the widgets of a window, and running a dialog
// modally while a timer acts on it as a user would.
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QListView>
#include <QString>
#include <QTest>
#include <QWidget>
#include <functional>
#include <map>
#include <vector>

#include "framework/dialog.h"
#include "framework/window.h"

namespace qt_testing {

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
    if (code == framework::BN_CLICKED) {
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

QWidget* ShownTopLevel(const QString& name);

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
void CloseShownWindows();

// How long a test waits for a window to show.
constexpr int kShowBoundMs = 10000;

// Runs `drive` once the window named `name` is shown and its modal loop runs
// (the busy cursor is gone then), and closes that window afterwards if a
// failed check left it open, so that every modal run ends. A window that does
// not show within the bound fails the test, and the windows that are shown
// are closed, the newest first, which ends their modal runs.
void WhenShown(const QString& name, std::function<void(QWidget&)> drive,
               QDeadlineTimer bound = QDeadlineTimer(kShowBoundMs));

QString WindowName(int templateId);

// Runs the dialog modally while `drive` acts on its window.
int RunDriven(framework::CDialog& dialog, std::function<void(QWidget&)> drive);

void Click(QWidget* widget);
void ClickRow(QListView* list, int row);

// Not blank: a good part of the pixels differ from the corner's, in more
// than a few colours.
void CheckDrawn(QWidget& window, const char* name);

bool AnyProgramWindowVisible();

QString Text(const framework::Control* control);

}  // namespace qt_testing
