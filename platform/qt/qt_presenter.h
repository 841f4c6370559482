// Pop-up menus and the common dialogs (file, font, colour, printer) as Qt's
// own, for a person at a real display. While one is open the model's message
// loop keeps running (posted, sent and cross-process messages are handled),
// because the wait for the person is the model's wait, with Qt's events
// running inside it.
//
// A scripted answer (KDP_MSGBOX_SCRIPT) is taken by the model before it asks
// here, so scripts win over the person.
#pragma once

#include <functional>

#include "platform/window/presenter.h"

class QWidget;

namespace platform {

class Renderer;

class QtPresenter final : public Presenter {
 public:
  explicit QtPresenter(Renderer& renderer) : renderer_(renderer) {}

  bool TrackPopupMenu(HMenu menu, Hwnd owner, Point screen, int* command) override;
  bool FileDialog(OpenFileName& ofn, bool save, bool* accepted) override;
  bool FontDialog(ChooseFontInfo& info, bool* accepted) override;
  bool ColourDialog(ChooseColorInfo& info, bool* accepted) override;
  bool PrintDialog(PrintDlgInfo& info, bool* accepted) override;

 private:
  QWidget* OwnerWidget(Hwnd owner) const;

  Renderer& renderer_;
};

// Runs the model's messages and Qt's events until `done` holds. The code
// that makes `done` true must wake the thread's queue.
void RunUntil(const std::function<bool()>& done);

// The file chosen in a file dialog written into the system's record; false
// (nothing written) when it does not fit the caller's buffer.
bool FillOpenFileName(OpenFileName& ofn, const std::string& path, int filterIndex);

}  // namespace platform
