#include "ui/qt/qt_backend.h"

#include <QApplication>
#include <QCursor>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QIcon>
#include <QLabel>
#include <QPointer>
#include <QSocketNotifier>
#include <QThread>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <optional>
#include <utility>
#include <vector>

#include "framework/app.h"
#include "framework/handler_depth.h"
#include "framework/timers.h"
#include "framework/window.h"
#include "platform/session/session.h"
#include "platform/session/termination.h"
#include "ui/qt/file_chooser_view.h"
#include "ui/qt/window_view.h"

namespace qtui {

namespace {

constexpr const char* kNoDisplayMessage =
    "morvel: cannot open a display for the desktop interface (MORVEL_UI=terminal or "
    "MORVEL_UI=script runs without one)\n";

// A display, or a Qt platform named outright (offscreen runs need no display).
bool EnvironmentNamesADisplay() {
  const char* platformName = std::getenv("QT_QPA_PLATFORM");
  return platform::DisplayPresent() || (platformName && *platformName);
}

// While the application object is made, Qt's platform plugin reports a
// missing display with several lines and then aborts; the user gets one line
// and a plain failure status instead.
void StartupMessageHandler(QtMsgType type, const QMessageLogContext&, const QString&) {
  if (type == QtFatalMsg) {
    std::fputs(kNoDisplayMessage, stderr);
    std::fflush(stderr);
    std::_Exit(1);
  }
}

WindowView* ViewOf(const framework::Window& window) {
  return static_cast<WindowView*>(window.backendData);
}

// How long the busy sign waits for the window system to show it before it
// paints anyway.
constexpr qint64 kBusySignShowWaitMs = 500;

// A small window that says the program is working, like the terminal's note.
std::unique_ptr<QLabel> MakeBusySign() {
  auto sign = std::make_unique<QLabel>(QStringLiteral("Working..."));
  sign->setObjectName(QStringLiteral("busy"));
  sign->setWindowFlags(Qt::SplashScreen | Qt::FramelessWindowHint);
  sign->setWindowTitle(QApplication::applicationDisplayName());
  sign->setAttribute(Qt::WA_ShowWithoutActivating);
  sign->setFrameStyle(QFrame::Panel | QFrame::Raised);
  sign->setLineWidth(2);
  sign->setAlignment(Qt::AlignCenter);
  sign->setMargin(sign->fontMetrics().height());
  sign->adjustSize();
  return sign;
}

// Keeps the application object, the clock and timer, the stack of running
// modal loops and the handler depth that keeps user input and timer callbacks
// out of each other.
class QtBackend : public framework::Backend, public InputGate {
 public:
  explicit QtBackend(std::unique_ptr<QApplication> application)
      : application_(std::move(application)) {
    clock_.start();
    QApplication::setQuitOnLastWindowClosed(false);
    // Docks and task switchers match the windows to the installed desktop
    // entry and show its icon; outside an installation the theme has none.
    QGuiApplication::setDesktopFileName(QStringLiteral(MORVEL_DESKTOP_ID));
    QApplication::setWindowIcon(QIcon::fromTheme(QStringLiteral("morvel")));
    timer_.setSingleShot(true);
    timer_.setTimerType(Qt::PreciseTimer);
    QObject::connect(&timer_, &QTimer::timeout, [this] { OnTimer(); });
    focusConnection_ =
        QObject::connect(qApp, &QApplication::focusChanged, [](QWidget*, QWidget* now) {
          if (auto* view = now ? qobject_cast<WindowView*>(now->window()) : nullptr)
            view->FocusWidgetChanged(now);
        });
    // A caught termination signal makes this descriptor readable for good.
    if (int descriptor = platform::TerminationDescriptor(); descriptor >= 0) {
      terminationNotifier_ = std::make_unique<QSocketNotifier>(descriptor, QSocketNotifier::Read);
      QObject::connect(terminationNotifier_.get(), &QSocketNotifier::activated, [this] {
        terminationNotifier_->setEnabled(false);
        EndEveryLoop();
      });
    }
  }

  ~QtBackend() override {
    QObject::disconnect(focusConnection_);
    busy_ = 0;
    ShowBusy();
    for (const QPointer<WindowView>& view : views_)
      delete view.data();
  }

  bool Deliver(framework::Window& window, const std::function<void()>& action) override {
    // Input for a window that is not shown (queued clicks on a window just
    // hidden) is not the user's action on what the program now shows.
    if (window.IsDestroyed() || !window.IsVisible())
      return false;
    // Once a loop has been told to end, input that was queued behind the
    // action that ended it (a close after Enter) must not act on a dialog
    // that is already done.
    if (std::any_of(loops_.begin(), loops_.end(),
                    [](const ModalLoop* loop) { return loop->exited; }))
      return false;
    if (!depth_.RunHandler(action))
      return false;
    AfterDispatch();
    return true;
  }

  void WindowCreated(framework::Window& window) override {
    if (window.Kind() != framework::WindowKind::FileDialog) {
      auto* view = new WindowView(window, *this);
      window.backendData = view;
      views_.push_back(view);
    }
  }

  void WindowDestroyed(framework::Window& window) override {
    if (WindowView* view = ViewOf(window)) {
      if (view->isVisible())
        NoteHidden(window, *view);
      window.backendData = nullptr;
      view->Detach();
      view->hide();
      // Not deleted here: the destruction may come from a handler running
      // inside one of the view's own signals.
      view->deleteLater();
    }
    for (auto& [model, dialog] : fileDialogs_) {
      if (model == &window && dialog)
        dialog->reject();
    }
  }

  void WindowChanged(framework::Window& window) override {
    WindowView* view = ViewOf(window);
    if (!view)
      return;
    // Caption and focus first: a window is never shown with a stale caption.
    view->SyncWindow();
    if (window.IsVisible()) {
      if (!view->isVisible()) {
        auto remembered = geometries_.find(window.TemplateId());
        view->ShowWindowNow(remembered == geometries_.end() ? QByteArray() : remembered->second);
        lastHidden_.reset();
        ShowBusy();
      }
    } else if (view->isVisible()) {
      NoteHidden(window, *view);
      view->hide();
    }
  }

  void ControlChanged(framework::Control& control) override {
    if (WindowView* view = ViewOf(control.Owner()))
      view->SyncControl(control);
  }

  void ListRowsAboutToInsert(framework::ListBox& list, int index, int count) override {
    if (WindowView* view = ViewOf(list.Owner()))
      view->ListRowsAboutToInsert(list, index, count);
  }

  void ListRowsInserted(framework::ListBox& list, int index, int count) override {
    if (WindowView* view = ViewOf(list.Owner()))
      view->ListRowsInserted(list, index, count);
  }

  void ListRowsAboutToRemove(framework::ListBox& list, int index, int count) override {
    if (WindowView* view = ViewOf(list.Owner()))
      view->ListRowsAboutToRemove(list, index, count);
  }

  void ListRowsRemoved(framework::ListBox& list, int, int) override {
    if (WindowView* view = ViewOf(list.Owner()))
      view->ListRowsRemoved(list);
  }

  void SetBusy(bool busy) override {
    busy_ += busy ? 1 : -1;
    // Lets hides (the criteria window, before the first walk), the busy
    // cursor and sign and pending repaints reach the screen before the
    // program goes on working; user input waits in the queue, and timers
    // and input that would reach the framework are held off by the depth.
    framework::HandlerDepth::Held held(depth_);
    ShowBusy();
    if (busy)
      QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
  }

  void RunModalLoop(framework::Window&, const std::function<bool()>& finished) override {
    // A window shown while the program is busy (a message box during an
    // initialisation) takes input: no busy cursor over it.
    int outerBusy = std::exchange(busy_, 0);
    ShowBusy();
    ArmTimer();
    ModalLoop entry{&finished, nullptr, false};
    QEventLoop loop;
    entry.loop = &loop;
    loops_.push_back(&entry);
    {
      framework::HandlerDepth::NestedLoop nested(depth_);
      while (!finished() && !framework::EndRequested()) {
        entry.exited = false;
        if (loop.exec() != 0)
          break;  // the application is quitting
      }
    }
    loops_.pop_back();
    busy_ = outerBusy;
    ShowBusy();
  }

  std::optional<std::string> RunOpenFileDialog(framework::Window& window,
                                               const framework::OpenFileRequest& request) override {
    int outerBusy = std::exchange(busy_, 0);
    ShowBusy();
    FileChooserView dialog(TopmostView(), request);
    fileDialogs_.emplace_back(&window, &dialog);
    QEventLoop loop;
    QObject::connect(&dialog, &QDialog::finished, &loop, [&loop] { loop.exit(0); });
    dialog.open();
    {
      framework::HandlerDepth::NestedLoop nested(depth_);
      ArmTimer();
      if (!window.IsDestroyed() && !framework::EndRequested())
        loop.exec();
    }
    fileDialogs_.erase(std::find_if(fileDialogs_.begin(), fileDialogs_.end(),
                                    [&](const auto& entry) { return entry.second == &dialog; }));
    busy_ = outerBusy;
    ShowBusy();
    if (dialog.result() != QDialog::Accepted)
      return std::nullopt;
    return dialog.Chosen();
  }

  std::int64_t NowMs() override { return clock_.elapsed(); }

  void TimersChanged() override { ArmTimer(); }

 private:
  struct ModalLoop {
    const std::function<bool()>* finished;
    QEventLoop* loop;
    bool exited;
  };

  void ArmTimer() {
    std::optional<std::int64_t> due = framework::NextTimerDue();
    if (!due) {
      timer_.stop();
      return;
    }
    std::int64_t wait = std::clamp<std::int64_t>(*due - NowMs(), 0, INT_MAX);
    timer_.start(static_cast<int>(wait));
  }

  void OnTimer() {
    // Inside a handler the timers wait; the handler's end arms the timer again.
    if (depth_.FireTimers(NowMs()))
      AfterDispatch();
  }

  void AfterDispatch() {
    // A handler or timer may have ended any of the running loops, an outer
    // one too; an outer loop returns once the loops inside it have.
    for (ModalLoop* entry : loops_) {
      if (!entry->exited && (*entry->finished)()) {
        entry->exited = true;
        entry->loop->exit(0);
      }
    }
    ArmTimer();
  }

  // The program is to end: every running loop returns, open-file dialogs
  // cancelled, and the framework ends each window as Cancel would.
  void EndEveryLoop() {
    for (ModalLoop* entry : loops_) {
      entry->exited = true;
      entry->loop->exit(0);
    }
    for (auto& [model, dialog] : fileDialogs_) {
      if (dialog)
        dialog->reject();
    }
  }

  // The busy cursor over the program's windows while it is busy, and the
  // busy sign while it is busy and none of them is shown.
  void ShowBusy() {
    bool wanted = busy_ > 0;
    if (wanted != cursorShown_) {
      cursorShown_ = wanted;
      if (wanted)
        QApplication::setOverrideCursor(Qt::WaitCursor);
      else
        QApplication::restoreOverrideCursor();
    }
    ShowBusySign(wanted && lastHidden_ && !AnyViewVisible());
  }

  // The sign stands where the window that was hidden last stood: the user
  // acted there and waits for what comes next. At start-up, before any
  // window was shown, the desktop's own launch feedback stands for it.
  void ShowBusySign(bool wanted) {
    if (!wanted) {
      if (busySign_ && busySign_->isVisible())
        busySign_->hide();
      return;
    }
    if (busySign_ && busySign_->isVisible())
      return;
    if (!busySign_)
      busySign_ = MakeBusySign();
    busySign_->move(lastHidden_->center() - busySign_->rect().center());
    busySign_->show();
    // The program goes on working without running the event loop: the sign
    // is painted here, as soon as the window system shows it.
    framework::HandlerDepth::Held held(depth_);
    QElapsedTimer waited;
    waited.start();
    QWindow* handle = busySign_->windowHandle();
    while (handle && !handle->isExposed() && waited.elapsed() < kBusySignShowWaitMs) {
      QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
      if (!handle->isExposed())
        QThread::msleep(2);
    }
    busySign_->repaint();
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
  }

  bool AnyViewVisible() const {
    return std::any_of(views_.begin(), views_.end(),
                       [](const QPointer<WindowView>& view) { return view && view->isVisible(); });
  }

  // A window goes from the screen: where it stood, for the busy sign, and,
  // for a window shown again in this run, the size and place the user gave it.
  void NoteHidden(const framework::Window& window, const WindowView& view) {
    lastHidden_ = view.frameGeometry();
    if (window.Kind() == framework::WindowKind::Dialog)
      geometries_[window.TemplateId()] = view.saveGeometry();
  }

  QWidget* TopmostView() const {
    WindowView* topmost = nullptr;
    std::uint64_t serial = 0;
    for (framework::Window* window : framework::AllWindows()) {
      WindowView* view = ViewOf(*window);
      if (view && window->IsVisible() && window->ShownSerial() >= serial) {
        topmost = view;
        serial = window->ShownSerial();
      }
    }
    return topmost;
  }

  std::unique_ptr<QApplication> application_;
  QElapsedTimer clock_;
  QTimer timer_;
  QMetaObject::Connection focusConnection_;
  std::unique_ptr<QSocketNotifier> terminationNotifier_;
  std::vector<QPointer<WindowView>> views_;
  std::vector<ModalLoop*> loops_;
  std::vector<std::pair<framework::Window*, QPointer<FileChooserView>>> fileDialogs_;
  framework::HandlerDepth depth_;
  int busy_ = 0;
  bool cursorShown_ = false;
  std::unique_ptr<QLabel> busySign_;
  // Where the window hidden last stood, until another one is shown.
  std::optional<QRect> lastHidden_;
  // The last geometry of each dialog template's window, for this run only.
  std::map<int, QByteArray> geometries_;
};

}  // namespace

std::unique_ptr<framework::Backend> CreateQtBackend(int& argc, char** argv) {
  std::unique_ptr<QApplication> application;
  if (!QCoreApplication::instance()) {
    if (!EnvironmentNamesADisplay()) {
      std::fputs(kNoDisplayMessage, stderr);
      return nullptr;
    }
    QtMessageHandler previous = qInstallMessageHandler(StartupMessageHandler);
    application = std::make_unique<QApplication>(argc, argv);
    qInstallMessageHandler(previous);
  } else if (!qobject_cast<QApplication*>(QCoreApplication::instance())) {
    std::fputs("morvel: the desktop interface needs a widget application object\n", stderr);
    return nullptr;
  }
  return std::make_unique<QtBackend>(std::move(application));
}

}  // namespace qtui
