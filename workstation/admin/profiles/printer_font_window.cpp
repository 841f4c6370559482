/*
 * Shows the printer's fonts in an owner-drawn list and lets the user pick, test and store one.
 * FillList asks the printer for its fonts and keeps a record for each; the list's rows hold only
 * indexes into those records, so the two are filled and emptied together. Picking a row copies its
 * record into the shared selected font at once, Test prints with it and OK writes it to the file.
 * OK and Cancel hide the window with its list kept, while a close or a change of fonts empties it,
 * and the next AM_SHOW_HIDE fills an empty list again.
 */
#include "workstation/admin/profiles/printer_font_window.h"

#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

#include "ipc/private_messages.h"
#include "platform/files/atomic_rewrite.h"
#include "platform/files/install_path.h"
#include "platform/window/canvas.h"
#include "platform/window/controls/basic.h"
#include "platform/window/dialog.h"
#include "platform/window/gdi.h"
#include "platform/window/message_box.h"
#include "platform/window/message_loop.h"
#include "platform/window/messages.h"
#include "platform/window/paint.h"
#include "platform/window/styles.h"
#include "platform/window/window.h"
#include "workstation/admin/profiles/profiles_state.h"
#include "workstation/shell/ui/owner_drawn.h"
#include "workstation/shell/ui/window_positions.h"

using namespace platform;

namespace {

constexpr ColorRef kGreen = 0x00FF00, kRed = 0x0000FF, kBlack = 0;
constexpr uint32_t kWmDevModeChange = 0x001B;
// The selected font, one record, as OK writes it (readers compare the name without regard to case).
constexpr const char* PrinterFontFile = "Profile\\font.sel";

Hwnd gPrinterFontWindow = 0;
HBrush gBrush = 0;
// One record per row in row order. Rows refer to it by index and not by address, so the vector may
// move its memory.
std::vector<PrinterFontRecord> gFonts;
// Column widths in pixels, 16 and 22 characters wide: 96 and 132 at 6 pixels a character, until
// Measure puts in the window's own average width.
int gFamilyWidth = 16 * 6, gFaceWidth = 22 * 6;

// Null when the hook is not set, so callers check the result before using it.
PrinterFontRecord* Selected() { return Profiles().selectedPrinterFont ? Profiles().selectedPrinterFont() : nullptr; }
PrinterDc* Printer() { return Profiles().printerDc ? Profiles().printerDc() : nullptr; }

// Each failure box of the drawing is shown once per list.
bool gDrawFailureShown = false;

void EmptyList(Hwnd w) {
  ListBox list(GetDlgItem(w, kPrinterFontList));
  while (list.Count() > 0) list.DeleteString(0);
  gFonts.clear();
  // clear() alone keeps the memory; this asks for it to be given back while the window is hidden.
  gFonts.shrink_to_fit();
}

// The list could not be built: the blocks and the brush are given up, the
// selected font stays as it was and the window is hidden.
void GiveUpList(Hwnd w) {
  EmptyList(w);
  if (gBrush) DeleteObject(gBrush);
  // Zeroed so that the next FillList makes a new brush and nothing deletes this one twice.
  gBrush = 0;
  MessageBox(w, "Cannot allocate memory ,Default font selected", "PRINTER FONT SELECTION", MB_OK | MB_ICONSTOP);
  ShowWindow(w, SW_HIDE);
}

void FillList(Hwnd w) {
  EmptyList(w);
  gDrawFailureShown = false;
  // The brush is kept from one fill to the next and made again only after it was given up.
  if (!gBrush) gBrush = CreateSolidBrush(kGreen);
  PrinterDc* dc = Printer();
  // Without a printer the list stays empty and no message comes up; as there are no records, the
  // next AM_SHOW_HIDE tries again.
  if (!dc) return;
  try {
    // The first pass only has to find faces (none: the printer could not be
    // asked); the second reports every face and character set.
    if (EnumPrinterFaceNames(*dc).empty()) return GiveUpList(w);
    const std::vector<EnumeratedFont> fonts = EnumPrinterFonts(*dc);
    if (fonts.empty()) return GiveUpList(w);
    // Room for all records is taken at once, so running out of memory here shows before the first
    // row is added and push_back does not have to move them.
    gFonts.reserve(fonts.size());
    ListBox list(GetDlgItem(w, kPrinterFontList));
    for (const EnumeratedFont& f : fonts) {
      // The record goes in before its row, because the row can be drawn as soon as it exists and
      // Draw looks the record up by index.
      gFonts.push_back({f.fontType, f.logFont, f.textMetric});
      list.AddData(gFonts.size() - 1);
    }
  } catch (const std::bad_alloc&) {
    GiveUpList(w);
  }
}

void DrawFailure(Hwnd w, std::string_view text, std::string_view caption) {
  if (gDrawFailureShown) return;
  // Set before the box opens: closing the box can cause another paint, which would otherwise open
  // the next one.
  gDrawFailureShown = true;
  MessageBox(w, text, caption, MB_OK);
}

void Draw(Hwnd w, const DrawItemStruct& item) {
  // An owner-drawn list with no rows can still ask for its focus to be drawn, with item -1; there
  // is no record for that.
  if (item.itemID == 0xFFFFFFFFu) return;
  // The printer's text is set to its own font before drawing; without the printer it cannot be.
  PrinterDc* dc = Printer();
  if (!dc) return DrawFailure(w, "SelectObject failed", "***");
  dc->SelectFont(PrinterFont{});
  // An item whose record is gone (the list was emptied under it).
  if (item.itemData >= gFonts.size()) return DrawFailure(w, "GlobalLock failed", "get font");
  const PrinterFontRecord& font = gFonts[item.itemData];
  Rect row = item.rcItem;
  FillRect(item.hDC, &row, gBrush);
  SetTextColor(item.hDC, kRed);
  SetBkMode(item.hDC, TRANSPARENT);
  char family[40], face[48];
  // Pads to at least ten characters on the left, so "Roman" gets five spaces in front. Longer
  // names are cut to the buffer, 39 characters here and 47 for the face.
  std::snprintf(family, sizeof family, "%10s", std::string(PrinterFontFamilyName(font.textMetric.tmPitchAndFamily)).c_str());
  std::snprintf(face, sizeof face, "%10s", std::string(FaceName(font.logFont)).c_str());
  Rect first = row, second = row;
  // The two columns lie side by side: at the starting widths the family takes the first 96 pixels
  // of the row and the face, set to the right, the next 132.
  first.right = first.left + gFamilyWidth;
  second.left = first.right;
  second.right = second.left + gFaceWidth;
  DrawText(item.hDC, family, &first, DT_LEFT | DT_SINGLELINE | DT_VCENTER);
  DrawText(item.hDC, face, &second, DT_RIGHT | DT_SINGLELINE | DT_VCENTER);
  // Only the frame tells a selected row: black if selected, otherwise green, which vanishes in the
  // green fill. This brush is made for each draw and deleted below; gBrush is not used because it
  // must last.
  const HBrush frame = (item.itemState & ODS_SELECTED) ? CreateSolidBrush(kBlack) : CreateSolidBrush(kGreen);
  FrameRect(item.hDC, &row, frame);
  DeleteObject(frame);
}

// Copies the picked record into the shared selected font straight away, before OK, which is how
// Test can print it. The row number serves as the index because the list is unsorted and rows are
// added in record order.
void Choose(Hwnd w) {
  const int at = ListBox(GetDlgItem(w, kPrinterFontList)).CurSel();
  if (at < 0 || size_t(at) >= gFonts.size()) return;
  if (PrinterFontRecord* selected = Selected()) *selected = gFonts[size_t(at)];
}

// Prints one line in the selected font as a document of its own. It needs both the printer and a
// selected font.
void Test(Hwnd w) {
  PrinterDc* dc = Printer();
  const PrinterFontRecord* selected = Selected();
  if (!dc || !selected) {
    MessageBox(w, "Could not print sample", "ERROR", MB_OK);
    return;
  }
  if (!dc->StartDoc("Test") || !dc->StartPage()) {
    // Gives up whatever was begun: StartDoc may have worked and StartPage failed.
    dc->AbortDoc();
    MessageBox(w, "Could not print sample", "ERROR", MB_OK);
    return;
  }
  const PrinterFont previous = dc->SelectFont(PrinterFontOf(selected->logFont));
  dc->TextOut(0, 0, PrinterFontSampleLine(*selected));
  // The printer is shared with other code, so its earlier font is put back before the page ends.
  dc->SelectFont(previous);
  // The result is kept and not acted on yet, since a started document must be ended even if its
  // page failed.
  const bool ended = dc->EndPage();
  const PrintJobResult job = dc->EndDoc();
  if (!ended || !job.ok) MessageBox(w, "Could not print sample", "ERROR", MB_OK);
}

// Written aside and renamed: a failed write keeps the font stored before.
void Ok(Hwnd w) {
  // Writes the record's bytes as they lie in memory, so changing the layout of PrinterFontRecord
  // changes the file format too. With no selected font an empty record is written.
  const PrinterFontRecord record = Selected() ? *Selected() : PrinterFontRecord{};
  const ResolvedPath path = ResolveInstallPath(PrinterFontFile);
  const std::string_view bytes(reinterpret_cast<const char*>(&record), sizeof record);
  if (!path.ok() || ReplaceFileContents(path.path, bytes) != ReplaceOutcome::kReplaced)
    MessageBox(w, "Couldn't Open Font.sel file", "ERROR", MB_OK);
  // Hidden after a failed write as well; the picked font then still holds for this run.
  ShowWindow(w, SW_HIDE);
}

// Leaves the selected font and the list alone. If no stored font is reported, or there is no hook
// to ask, toolbar button 1426 is turned off.
void Cancel(Hwnd w) {
  const bool stored = Profiles().printerFontStored ? Profiles().printerFontStored() : false;
  if (!stored && Profiles().enableToolbarButton) Profiles().enableToolbarButton(1426, false);
  ShowWindow(w, SW_HIDE);
}

// Unlike OK and Cancel this also gives up the records and the brush, so the next show asks the
// printer again.
void Close(Hwnd w) {
  ShowWindow(w, SW_HIDE);
  EmptyList(w);
  if (gBrush) DeleteObject(gBrush);
  gBrush = 0;
}

void Measure(Hwnd w) {
  const Hdc dc = GetDC(w);
  if (!dc) {
    MessageBox(w, "GetDC failed", "***", MB_OK);
    return;
  }
  TextMetric metrics{};
  // Widths change only when a real average is found: 7 pixels gives 112 and 154. Otherwise the
  // starting values stay.
  if (GetTextMetrics(dc, &metrics) && metrics.tmAveCharWidth > 0) {
    gFamilyWidth = 16 * metrics.tmAveCharWidth;
    gFaceWidth = 22 * metrics.tmAveCharWidth;
  }
  ReleaseDC(w, dc);
}

intptr_t PrinterFontDlgProc(Hwnd w, uint32_t message, WParam wParam, LParam lParam) {
  switch (message) {
    case WM_INITDIALOG:
      gPrinterFontWindow = w;
      // Set before FillList adds rows, so the rows are laid out at this height from the start.
      SendDlgItemMessage(w, kPrinterFontList, LB_SETITEMHEIGHT, 0, 20);
      FillList(w);
      TrimSystemMenu(w);
      RestoreWindowPosition("FONTBOX", w);
      // Nonzero lets the dialog manager set the focus, as nothing here has set it.
      return 1;
    case WM_DRAWITEM:
      if (const auto* item = reinterpret_cast<const DrawItemStruct*>(lParam); item && item->CtlID == kPrinterFontList)
        Draw(w, *item);
      return 1;
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case kPrinterFontList:
          if (HIWORD(wParam) == LBN_SELCHANGE) Choose(w);
          return 1;
        case kPrinterFontOk: Ok(w); return 1;
        case kPrinterFontTest: Test(w); return 1;
        case kPrinterFontCancel: Cancel(w); return 1;
        case IDCANCEL: EscapeProfileWindow(w); return 1;
        default: return 0;
      }
    case WM_CLOSE: Close(w); return 1;
    // The printer's fonts may no longer match the records, so they are dropped; the list stays
    // empty until the window is next shown.
    case WM_FONTCHANGE:
    case kWmDevModeChange: EmptyList(w); return 1;
    case WM_DESTROY:
      SaveWindowPosition("FONTBOX", w);
      EmptyList(w);
      if (gBrush) DeleteObject(gBrush);
      gBrush = 0;
      if (gPrinterFontWindow == w) gPrinterFontWindow = 0;
      return 1;
    default:
      // Shows the window whatever the parameters say, and brings it to the front if it was already
      // visible.
      if (message == ipc::AM_SHOW_HIDE) {
        // Shown again after a close: the fonts are asked for anew.
        if (gFonts.empty()) FillList(w);
        ShowWindow(w, SW_SHOW);
        BringWindowToTop(w);
        return 1;
      }
      return 0;
  }
}

}  // namespace

std::string_view PrinterFontFamilyName(uint8_t pitchAndFamily) {
  static constexpr std::string_view kNames[] = {"Don't care", "Roman", "Swiss", "Modern",
                                                "Script",     "Decorative", "?????", "?????"};
  // Bits 4 to 6 hold the family, so the index is 0 to 7 and fits the eight names: 0x22 masks to
  // 0x20 and gives 2, "Swiss". The low bits, the pitch, play no part.
  return kNames[(pitchAndFamily & 0x70) >> 4];
}

std::string PrinterFontSampleLine(const PrinterFontRecord& font) {
  char line[160];
  // Long names cannot overrun the line: it is cut at 159 characters and still ends in a zero.
  std::snprintf(line, sizeof line, "[ FONT : %s  %s ]  ::  %s",
                std::string(PrinterFontFamilyName(font.textMetric.tmPitchAndFamily)).c_str(),
                std::string(FaceName(font.logFont)).c_str(), "KUDRIN Stock Exchange Ltd.");
  return line;
}

// The list is owner-drawn and has no strings of its own, so each row carries just its number.
// LBS_NOTIFY is needed for the LBN_SELCHANGE on which Choose depends.
const DialogTemplate FONTBOX{
    "FONTBOX",
    "PRINTER  FONTS AVAILABLE",
    WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE,
    DlgRect{0, 0, 200, 150},
    DialogFont{"MS Sans Serif", 8},
    {
        dlg::ListBox(kPrinterFontList, {6, 6, 188, 116},
                     LBS_OWNERDRAWFIXED | LBS_NOTIFY | WS_VSCROLL | WS_BORDER | WS_TABSTOP),
        dlg::DefPushButton("&OK", kPrinterFontOk, {6, 128, 56, 14}),
        dlg::PushButton("&TEST", kPrinterFontTest, {72, 128, 56, 14}),
        dlg::PushButton("&CANCEL", kPrinterFontCancel, {138, 128, 56, 14}),
    }};

Hwnd PrinterFontWindow() { return gPrinterFontWindow; }

Hwnd CreatePrinterFontWindow(Hwnd mainWindow) {
  // Called again, it gives back the window already there, with its list and selection.
  if (gPrinterFontWindow != 0 && IsWindow(gPrinterFontWindow)) return gPrinterFontWindow;
  const Hwnd w = CreateDialog(FONTBOX, mainWindow, PrinterFontDlgProc);
  if (w == 0) {
    MessageBox(mainWindow, "CreateDialog failed", "***", MB_OK);
    return 0;
  }
  // Needs the window's device context, so it runs after creation; the list has been filled by
  // WM_INITDIALOG by then.
  Measure(w);
  return w;
}
