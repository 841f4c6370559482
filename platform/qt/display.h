// Starting the display a program shows its windows on.
//
//   int main(int argc, char** argv) {
//     platform::DisplaySession display = platform::StartDisplay(argc, argv);
//     ... create windows, run the message loop ...
//   }   // screenshots (KDP_SCREENSHOT_DIR) are written here, then Qt goes
//
// The mode comes from KDP_DISPLAY (see display_mode.h) and is written back to
// the environment, so every program this one starts shows its windows the same
// way. Headless, nothing of Qt is created and the window model runs alone. The
// program's command line is never given to Qt: it belongs to the program.
//
// No Qt in this header: program code includes it without knowing Qt.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/qt/display_mode.h"

namespace platform {

struct DisplayOptions {
  // False: Qt and the shared event loop only; the caller makes its own
  // Renderer (tests, over their own window system).
  bool renderer = true;
};

class DisplaySession {
 public:
  DisplaySession();
  DisplaySession(DisplaySession&& other) noexcept;
  DisplaySession& operator=(DisplaySession&& other) noexcept;
  DisplaySession(const DisplaySession&) = delete;
  DisplaySession& operator=(const DisplaySession&) = delete;
  // Writes the exit screenshots, stops rendering and removes the Qt application.
  ~DisplaySession();

  // True when a renderer shows the window model (x11 or offscreen).
  bool Active() const { return state_ != nullptr; }
  explicit operator bool() const { return Active(); }
  DisplayMode Mode() const;
  // The Qt platform the windows are on ("xcb", "offscreen"), "headless" without.
  std::string PlatformName() const;

  // Writes a PNG of each visible top-level window into `folder` and returns the
  // files written. Does nothing headless.
  std::vector<std::filesystem::path> WriteScreenshots(const std::filesystem::path& folder);
  // The same into KDP_SCREENSHOT_DIR; nothing when it is unset.
  std::vector<std::filesystem::path> WriteScreenshots();

  struct State;

 private:
  friend DisplaySession StartDisplay(int argc, char** argv, DisplayMode mode, DisplayOptions options);
  std::unique_ptr<State> state_;
};

// Chooses the mode from the environment and starts it. On the thread that runs
// the windows' message loop (the main thread), before any window exists.
DisplaySession StartDisplay(int argc, char** argv);
// Starts this mode, whatever the environment says (tests).
DisplaySession StartDisplay(int argc, char** argv, DisplayMode mode, DisplayOptions options = {});

// True while a session is rendering in this process.
bool DisplayActive();

}  // namespace platform
