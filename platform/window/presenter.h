// What only a person can answer, asked of the renderer that shows the
// windows: pop-up menus and the common dialogs. Message boxes and modal
// dialogs need no presenter: they are windows of the model, rendered as any.
//
// Each call returns false when the presenter does not show the thing (the
// layer then takes the headless answer); while a person decides, the
// presenter keeps the model's messages flowing (its event loop runs the
// model's sent and posted messages).
#pragma once

#include "platform/window/common_dialogs.h"
#include "platform/window/types.h"

namespace platform {

class Presenter {
 public:
  virtual ~Presenter() = default;
  // *command: the chosen command id, 0 when dismissed.
  virtual bool TrackPopupMenu(HMenu, Hwnd /*owner*/, Point /*screen*/, int* /*command*/) { return false; }
  // *accepted: whether the person chose (the structure is filled then).
  virtual bool FileDialog(OpenFileName&, bool /*save*/, bool* /*accepted*/) { return false; }
  virtual bool FontDialog(ChooseFontInfo&, bool* /*accepted*/) { return false; }
  virtual bool ColourDialog(ChooseColorInfo&, bool* /*accepted*/) { return false; }
  virtual bool PrintDialog(PrintDlgInfo&, bool* /*accepted*/) { return false; }
};

// The renderer installs itself; null: nobody sees the windows (headless).
void SetPresenter(Presenter* presenter);
Presenter* CurrentPresenter();
// True when a person can see the windows (a presenter is installed): boxes
// no script answers then wait for the person instead of taking their default.
bool IsInteractive();

}  // namespace platform
