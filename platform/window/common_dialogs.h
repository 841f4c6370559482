// The common dialogs behind one interface: file open and save (filters,
// default extension), font, colour and printer choice.
//
// A person answers them through the renderer (presenter.h); with no person
// there, a rule of the message-box script answers (msgbox_script.h: kinds
// open, save, font, colour, print), and with no rule the dialog is cancelled
// (the call returns false, CommDlgExtendedError 0). Every one is written to
// the transcript.
#pragma once

#include <cstdint>

#include "platform/window/gdi.h"
#include "platform/window/types.h"

namespace platform {

inline constexpr uint32_t OFN_READONLY = 0x00000001;
inline constexpr uint32_t OFN_OVERWRITEPROMPT = 0x00000002;
inline constexpr uint32_t OFN_HIDEREADONLY = 0x00000004;
inline constexpr uint32_t OFN_NOCHANGEDIR = 0x00000008;
inline constexpr uint32_t OFN_ALLOWMULTISELECT = 0x00000200;
inline constexpr uint32_t OFN_EXTENSIONDIFFERENT = 0x00000400;
inline constexpr uint32_t OFN_PATHMUSTEXIST = 0x00000800;
inline constexpr uint32_t OFN_FILEMUSTEXIST = 0x00001000;
inline constexpr uint32_t OFN_CREATEPROMPT = 0x00002000;
inline constexpr uint32_t OFN_NOREADONLYRETURN = 0x00008000;
inline constexpr uint32_t OFN_NOTESTFILECREATE = 0x00010000;
inline constexpr uint32_t OFN_EXPLORER = 0x00080000;

struct OpenFileName {
  uint32_t lStructSize = sizeof(OpenFileName);
  Hwnd hwndOwner = 0;
  HInstance hInstance = 0;
  // Pairs of description and pattern(s), each ended by a NUL, the list by a second NUL:
  // "Text Files (*.txt)\0*.txt\0All Files\0*.*\0\0".
  const char* lpstrFilter = nullptr;
  char* lpstrCustomFilter = nullptr;
  uint32_t nMaxCustFilter = 0;
  uint32_t nFilterIndex = 0;      // 1-based; the chosen filter on return
  char* lpstrFile = nullptr;      // in: initial name; out: the chosen path
  uint32_t nMaxFile = 0;
  char* lpstrFileTitle = nullptr; // out: the file name without its folder
  uint32_t nMaxFileTitle = 0;
  const char* lpstrInitialDir = nullptr;
  const char* lpstrTitle = nullptr;
  uint32_t Flags = 0;
  uint16_t nFileOffset = 0;
  uint16_t nFileExtension = 0;
  const char* lpstrDefExt = nullptr;  // added when the chosen name has no extension
  LParam lCustData = 0;
  void* lpfnHook = nullptr;
  const char* lpTemplateName = nullptr;
};

bool GetOpenFileName(OpenFileName* ofn);
bool GetSaveFileName(OpenFileName* ofn);
// True while an open-file or save-file dialog of this process is up (a window
// that must not close under it asks).
bool FileDialogShown();

inline constexpr uint32_t CF_SCREENFONTS = 0x00000001;
inline constexpr uint32_t CF_PRINTERFONTS = 0x00000002;
inline constexpr uint32_t CF_BOTH = CF_SCREENFONTS | CF_PRINTERFONTS;
inline constexpr uint32_t CF_INITTOLOGFONTSTRUCT = 0x00000040;
inline constexpr uint32_t CF_EFFECTS = 0x00000100;
inline constexpr uint32_t CF_FIXEDPITCHONLY = 0x00004000;
inline constexpr uint32_t CF_LIMITSIZE = 0x00002000;
inline constexpr uint32_t CF_FORCEFONTEXIST = 0x00010000;

struct ChooseFontInfo {
  uint32_t lStructSize = sizeof(ChooseFontInfo);
  Hwnd hwndOwner = 0;
  Hdc hDC = nullptr;
  LogFont* lpLogFont = nullptr;  // in with CF_INITTOLOGFONTSTRUCT; out: the chosen font
  int iPointSize = 0;            // out: tenths of a point
  uint32_t Flags = 0;
  ColorRef rgbColors = 0;
  LParam lCustData = 0;
  void* lpfnHook = nullptr;
  const char* lpTemplateName = nullptr;
  HInstance hInstance = 0;
  char* lpszStyle = nullptr;
  uint16_t nFontType = 0;
  int nSizeMin = 0;
  int nSizeMax = 0;
};
bool ChooseFont(ChooseFontInfo* info);

inline constexpr uint32_t CC_RGBINIT = 0x00000001;
inline constexpr uint32_t CC_FULLOPEN = 0x00000002;
inline constexpr uint32_t CC_PREVENTFULLOPEN = 0x00000004;
inline constexpr uint32_t CC_ANYCOLOR = 0x00000100;

struct ChooseColorInfo {
  uint32_t lStructSize = sizeof(ChooseColorInfo);
  Hwnd hwndOwner = 0;
  HInstance hInstance = 0;
  ColorRef rgbResult = 0;          // in with CC_RGBINIT; out: the chosen colour
  ColorRef* lpCustColors = nullptr;  // 16 colours
  uint32_t Flags = 0;
  LParam lCustData = 0;
  void* lpfnHook = nullptr;
  const char* lpTemplateName = nullptr;
};
bool ChooseColor(ChooseColorInfo* info);

inline constexpr uint32_t PD_ALLPAGES = 0x00000000;
inline constexpr uint32_t PD_SELECTION = 0x00000001;
inline constexpr uint32_t PD_PAGENUMS = 0x00000002;
inline constexpr uint32_t PD_NOSELECTION = 0x00000004;
inline constexpr uint32_t PD_NOPAGENUMS = 0x00000008;
inline constexpr uint32_t PD_COLLATE = 0x00000010;
inline constexpr uint32_t PD_PRINTTOFILE = 0x00000020;
inline constexpr uint32_t PD_PRINTSETUP = 0x00000040;
inline constexpr uint32_t PD_RETURNDC = 0x00000100;
inline constexpr uint32_t PD_RETURNDEFAULT = 0x00000400;

// The printer choice. The printing itself is the print layer's (platform/print):
// the chosen printer is handed over by name.
struct PrintDlgInfo {
  uint32_t lStructSize = sizeof(PrintDlgInfo);
  Hwnd hwndOwner = 0;
  uint32_t Flags = 0;
  uint16_t nFromPage = 0;
  uint16_t nToPage = 0;
  uint16_t nMinPage = 0;
  uint16_t nMaxPage = 0;
  uint16_t nCopies = 1;
  char printerName[64] = {};  // out: "default" for the default printer
};
bool PrintDlg(PrintDlgInfo* info);

inline constexpr uint32_t CDERR_STRUCTSIZE = 0x0001;
inline constexpr uint32_t CDERR_INITIALIZATION = 0x0002;
inline constexpr uint32_t FNERR_SUBCLASSFAILURE = 0x3001;
inline constexpr uint32_t FNERR_INVALIDFILENAME = 0x3002;
inline constexpr uint32_t FNERR_BUFFERTOOSMALL = 0x3003;
// Why the last common dialog of this thread returned false (0: cancelled).
uint32_t CommDlgExtendedError();

}  // namespace platform
