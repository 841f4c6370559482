// What a person does in a widget reaches the model as messages, in the order
// it was done: posts go to the window's queue; actions that need a call rather
// than a message (a notification with a record, a move by the window manager)
// are carried by a hidden relay window of the GUI thread, posted like any
// message, so they run after everything queued before them, inside whatever
// message loop the program runs (also a modal one), never inside Qt's own
// event handling.
#pragma once

#include <functional>

#include "platform/window/types.h"

namespace platform {

class InputRelay {
 public:
  // On the GUI thread, inside the window system the renderer shows.
  InputRelay();
  ~InputRelay();
  InputRelay(const InputRelay&) = delete;
  InputRelay& operator=(const InputRelay&) = delete;

  Hwnd Window() const { return relay_; }
  // Posts to a window; false (and nothing happens) when its queue refuses.
  bool Post(Hwnd hwnd, uint32_t message, WParam wParam, LParam lParam);
  // Runs `work` on the GUI thread once the messages posted before it are handled.
  bool Later(std::function<void()> work);

  // The class name of the relay window, which inspection and programs may see.
  static constexpr const char* kClassName = "KdpRendererInput";

 private:
  Hwnd relay_ = 0;
};

}  // namespace platform
