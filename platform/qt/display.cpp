#include "platform/qt/display.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QScreen>
#include <QWidget>

#include <unistd.h>

#include <cstdlib>
#include <set>
#include <string>
#include <system_error>

#include "platform/kernel/diagnostics.h"
#include "platform/kernel/thread_queue.h"
#include "platform/window/window.h"
#include "platform/qt/qt_event_loop.h"
#include "platform/qt/renderer.h"
#include "platform/qt/screenshots.h"

namespace platform {

struct DisplaySession::State {
  DisplayMode mode = DisplayMode::kHeadless;
  std::string program;
  // Qt keeps references to its argc and argv for the application's life.
  std::string argv0;
  int qtArgc = 1;
  char* qtArgv[2] = {nullptr, nullptr};
  std::unique_ptr<QApplication> application;
  std::unique_ptr<Renderer> renderer;
  // Screenshots when the program is asked for its inspection dump.
  std::unique_ptr<QFileSystemWatcher> inspectWatcher;
  QDateTime lastDump;
  ThreadQueue* queue = nullptr;
};

namespace {

DisplaySession::State* g_active = nullptr;

// Other threads may hold the loop a moment after the session ends (a post in
// flight wakes it), so it is never destroyed; a new session attaches it again.
QtEventLoop& SharedEventLoop() {
  static QtEventLoop* loop = new QtEventLoop();
  return *loop;
}

std::string ProgramName(int argc, char** argv) {
  if (argc < 1 || argv == nullptr || argv[0] == nullptr) return "program";
  std::string name = std::filesystem::path(argv[0]).filename().string();
  return name.empty() ? "program" : name;
}

// Writes the screenshots of a program that ends through exit() without
// leaving main, while the application still exists.
void ScreenshotsAtExit() {
  if (g_active == nullptr) return;
  if (g_active->renderer) g_active->renderer->Flush();
  const char* folder = std::getenv("KDP_SCREENSHOT_DIR");
  if (folder == nullptr || *folder == '\0') return;
  WriteTopLevelScreenshots(folder, g_active->program);
}

// With KDP_INSPECT and KDP_SCREENSHOT_DIR both set, each inspection dump the
// program writes (on request, SIGUSR1) comes with the screenshots of the
// moment: the dump appearing in the folder is the sign, seen through the file
// system's notifications, never by polling.
void WatchInspections(DisplaySession::State& state) {
  const char* inspect = std::getenv("KDP_INSPECT");
  const char* shots = std::getenv("KDP_SCREENSHOT_DIR");
  if (!inspect || !*inspect || !shots || !*shots) return;
  QDir().mkpath(QString::fromUtf8(inspect));
  state.inspectWatcher = std::make_unique<QFileSystemWatcher>(QStringList{QString::fromUtf8(inspect)});
  QString folder = QString::fromUtf8(inspect);
  QString suffix = QStringLiteral(".%1.inspect").arg(getpid());
  DisplaySession::State* s = &state;
  QObject::connect(s->inspectWatcher.get(), &QFileSystemWatcher::directoryChanged, s->inspectWatcher.get(),
                   [s, folder, suffix] {
                     QFileInfo newest;
                     for (const QFileInfo& f : QDir(folder).entryInfoList({QStringLiteral("*") + suffix}, QDir::Files))
                       if (!newest.exists() || f.lastModified() > newest.lastModified()) newest = f;
                     if (!newest.exists() || newest.lastModified() == s->lastDump) return;
                     s->lastDump = newest.lastModified();
                     if (s->renderer) s->renderer->Flush();
                     const char* dir = std::getenv("KDP_SCREENSHOT_DIR");
                     if (dir && *dir) WriteTopLevelScreenshots(dir, s->program);
                   });
}

}  // namespace

DisplaySession::DisplaySession() = default;
DisplaySession::DisplaySession(DisplaySession&& other) noexcept = default;

DisplaySession& DisplaySession::operator=(DisplaySession&& other) noexcept {
  if (this != &other) {
    DisplaySession dying(std::move(*this));
    state_ = std::move(other.state_);
  }
  return *this;
}

DisplaySession::~DisplaySession() {
  if (!state_) return;
  WriteScreenshots();
  state_->inspectWatcher.reset();
  state_->renderer.reset();
  SharedEventLoop().Detach();
  if (state_->queue) state_->queue->SetExternalEventLoop(nullptr);
  if (g_active == state_.get()) g_active = nullptr;
  state_->application.reset();
}

DisplayMode DisplaySession::Mode() const { return state_ ? state_->mode : DisplayMode::kHeadless; }

std::string DisplaySession::PlatformName() const {
  return state_ ? QGuiApplication::platformName().toStdString() : std::string("headless");
}

std::vector<std::filesystem::path> DisplaySession::WriteScreenshots(const std::filesystem::path& folder) {
  if (!state_) return {};
  if (state_->renderer) state_->renderer->Flush();
  return WriteTopLevelScreenshots(folder, state_->program);
}

std::vector<std::filesystem::path> DisplaySession::WriteScreenshots() {
  const char* folder = std::getenv("KDP_SCREENSHOT_DIR");
  if (folder == nullptr || *folder == '\0') return {};
  return WriteScreenshots(std::filesystem::path(folder));
}

DisplaySession StartDisplay(int argc, char** argv) {
  DisplayChoice choice = DisplayChoiceFromEnvironment();
  if (!choice.complaint.empty()) Diagnostic("%s", choice.complaint.c_str());
  return StartDisplay(argc, argv, choice.mode);
}

DisplaySession StartDisplay(int argc, char** argv, DisplayMode mode, DisplayOptions options) {
  DisplaySession session;
  // Programs this one starts show their windows the same way.
  setenv("KDP_DISPLAY", std::string(DisplayModeName(mode)).c_str(), 1);
  if (mode == DisplayMode::kHeadless) return session;
  if (g_active != nullptr || QCoreApplication::instance() != nullptr) {
    Diagnostic("a display is already running in this process; no second one is started");
    return session;
  }
  auto state = std::make_unique<DisplaySession::State>();
  state->mode = mode;
  state->program = ProgramName(argc, argv);
  state->argv0 = argc >= 1 && argv != nullptr && argv[0] != nullptr ? argv[0] : state->program;
  state->qtArgv[0] = state->argv0.data();
  // The platform plugin is fixed before the application exists. An X display
  // that cannot be reached falls back to rendering off screen rather than
  // ending the program.
  setenv("QT_QPA_PLATFORM", mode == DisplayMode::kX11 ? "xcb;offscreen" : "offscreen", 1);
  state->application = std::make_unique<QApplication>(state->qtArgc, state->qtArgv);
  if (mode == DisplayMode::kX11 && QGuiApplication::platformName() != QStringLiteral("xcb"))
    Diagnostic("the X display \"%s\" cannot be reached; windows are rendered off screen",
               std::getenv("DISPLAY") ? std::getenv("DISPLAY") : "");
  // Closing the last window is the program's business (WM_CLOSE, WM_QUIT).
  state->application->setQuitOnLastWindowClosed(false);
  // The model lays windows out on the screen there is; off screen it keeps
  // its own screen, so geometry reads the same as headless.
  if (QGuiApplication::platformName() == QStringLiteral("xcb")) {
    if (QScreen* screen = QGuiApplication::primaryScreen())
      SetScreenSize(screen->geometry().width(), screen->geometry().height());
  }
  SharedEventLoop().Attach();
  state->queue = &ThreadQueue::Current();
  state->queue->SetExternalEventLoop(&SharedEventLoop());
  static bool atExitRegistered = false;
  if (!atExitRegistered) {
    std::atexit(ScreenshotsAtExit);
    atExitRegistered = true;
  }
  if (options.renderer)
    state->renderer = std::make_unique<Renderer>(QGuiApplication::platformName() == QStringLiteral("xcb"));
  WatchInspections(*state);
  // A window's last picture is taken as it goes: at exit the windows are
  // usually closed before the program returns from main.
  if (state->renderer) {
    std::string program = state->program;
    state->renderer->SetBeforeHide([program](QWidget* widget) {
      const char* dir = std::getenv("KDP_SCREENSHOT_DIR");
      if (dir && *dir) WriteWidgetScreenshot(widget, dir, program);
    });
  }
  g_active = state.get();
  session.state_ = std::move(state);
  return session;
}

bool DisplayActive() { return g_active != nullptr; }

}  // namespace platform
