// The toolbar: buttons with images from bitmap strips, commands, check and
// enabled states, tips asked of the owner (TTN_GETDISPINFO), clicks sent as
// WM_COMMAND (and NM_CLICK) to the owner.
#pragma once

#include <cstdint>
#include <string>

#include "platform/window/controls/common.h"
#include "platform/window/types.h"

namespace platform {

class ResourceId;

struct TbButton {
  int iBitmap = 0;  // image index; a separator's width
  int idCommand = 0;
  uint8_t fsState = 0;
  uint8_t fsStyle = 0;
  uintptr_t dwData = 0;
  intptr_t iString = -1;
};

// A bitmap resource of the program (hInst non-zero, nID the resource number),
// or a bitmap handle (hInst 0, nID the handle).
struct TbAddBitmap {
  HInstance hInst = 0;
  uintptr_t nID = 0;
};

struct NmMouse {
  NmHdr hdr;
  uintptr_t dwItemSpec = 0;  // the button's command
  uintptr_t dwItemData = 0;
  Point pt;
  LParam dwHitInfo = 0;
};

struct NmToolbar {
  NmHdr hdr;
  int iItem = 0;
  TbButton tbButton;
  int cchText = 0;
  char* pszText = nullptr;
  Rect rcButton;
};

class Toolbar {
 public:
  explicit Toolbar(Hwnd hwnd = 0) : hwnd_(hwnd) {}
  Hwnd Handle() const { return hwnd_; }
  bool AddButton(int image, int command, uint8_t style, uint8_t state = TBSTATE_ENABLED) const;
  int AddBitmap(const ResourceId& bitmap, int images = 1) const;
  bool Enable(int command, bool enable) const;
  bool Check(int command, bool check) const;
  bool Hide(int command, bool hide) const;
  bool IsEnabled(int command) const;
  bool IsChecked(int command) const;
  bool IsHidden(int command) const;
  int ButtonCount() const;
  int Image(int command) const;
  bool SetImage(int command, int image) const;
  Rect ButtonRect(int command) const;
  std::string Tip(int command) const;

 private:
  Hwnd hwnd_;
};

}  // namespace platform
