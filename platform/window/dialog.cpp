/*
 * Builds dialogs from templates and runs them, modeless or modal. The state of a dialog sits in a
 * record attached to its window: procedure, default button id, last focus, font, and the ended
 * flag with its result. Creation fills that record before the controls are made and WM_INITDIALOG
 * is sent. From then on a message goes first to the dialog procedure and, if that declines it, to
 * the default handling. A modal run loops until the record says ended, then destroys the window
 * itself. Keyboard navigation and mnemonics work on one flattened list of controls.
 */
#include "platform/window/dialog.h"

#include <unistd.h>

#include <cctype>
#include <charconv>
#include <climits>
#include <cstring>

#include "platform/window/detail/desktop.h"
#include "platform/window/detail/builtin_procs.h"
#include "platform/window/dialog_layout.h"
#include "platform/window/menu.h"
#include "platform/window/message_loop.h"
#include "platform/window/msgbox_script.h"
#include "platform/window/paint.h"
#include "platform/window/resources.h"
#include "platform/window/window.h"

namespace platform {
namespace {

using detail::D;
using detail::Find;
using detail::Kind;

// The pointer is borrowed from the window's record, so callers fetch it again after sending
// messages that may destroy the dialog. Null for a dead handle or a window without a dialog
// record.
detail::DialogData* DataOf(Hwnd h) {
  auto w = Find(h);
  return w ? w->dialog.get() : nullptr;
}

// For these messages the dialog procedure's return value is the answer itself (a brush, an index),
// not a "handled" flag; DefDlgProc passes it straight through.
bool IsSpecialResult(uint32_t m) {
  return (m >= WM_CTLCOLORMSGBOX && m <= WM_CTLCOLORSTATIC) || m == WM_COMPAREITEM || m == WM_VKEYTOITEM ||
         m == WM_CHARTOITEM || m == WM_QUERYDRAGICON || m == WM_INITDIALOG;
}

// Controls of a dialog in tab order, going into nested control parents.
void Controls(Hwnd parent, std::vector<Hwnd>& out) {
  for (Hwnd c : GetChildWindows(parent)) {
    uint32_t ex = GetWindowExStyle(c);
    // A child dialog counts as a container even without WS_EX_CONTROLPARENT.
    bool nested = (ex & WS_EX_CONTROLPARENT) ||
                  (detail::KindOf(c) == Kind::kDialog && (GetWindowStyle(c) & WS_CHILD));
    if (nested) {
      // The container itself is left out of the list, and a hidden or disabled one takes its whole
      // subtree with it.
      if (IsWindowVisible(c) && IsWindowEnabled(c)) Controls(c, out);
    } else {
      out.push_back(c);
    }
  }
}

bool Tabbable(Hwnd c) {
  return IsWindowVisible(c) && IsWindowEnabled(c) && (GetWindowStyle(c) & WS_TABSTOP);
}

uint32_t ButtonType(Hwnd h) { return GetWindowStyle(h) & BS_TYPEMASK; }

bool IsPushButton(Hwnd h) {
  if (detail::KindOf(h) != Kind::kButton) return false;
  uint32_t t = ButtonType(h);
  return t == BS_PUSHBUTTON || t == BS_DEFPUSHBUTTON || t == BS_OWNERDRAW || t == BS_PUSHBOX;
}

// Finds the character after the first single '&', in upper case, or 0 if there is none. "&&"
// stands for a literal ampersand and is stepped over as a pair: "Save && E&xit" gives 'X'. A lone
// '&' at the end is ignored.
char MnemonicOf(std::string_view text) {
  for (size_t i = 0; i + 1 < text.size(); ++i) {
    if (text[i] != '&') continue;
    if (text[i + 1] == '&') {
      ++i;
      continue;
    }
    return static_cast<char>(std::toupper(static_cast<unsigned char>(text[i + 1])));
  }
  return 0;
}

// Alt+letter (or a letter where the focus takes no characters).
bool HandleMnemonic(Hwnd dialog, char key) {
  key = static_cast<char>(std::toupper(static_cast<unsigned char>(key)));
  std::vector<Hwnd> all;
  Controls(dialog, all);
  for (size_t i = 0; i < all.size(); ++i) {
    Hwnd c = all[i];
    if (!IsWindowVisible(c) || !IsWindowEnabled(c)) continue;
    Kind k = detail::KindOf(c);
    // An '&' in the text of other kinds, such as an edit, is user content and no mnemonic.
    if (k != Kind::kButton && k != Kind::kStatic) continue;
    if (k == Kind::kStatic && (GetWindowStyle(c) & SS_NOPREFIX)) continue;
    if (MnemonicOf(GetWindowText(c)) != key) continue;
    // Labels and group boxes cannot be pressed, so their mnemonic stands for the next control in
    // tab order that can take the focus.
    bool label = k == Kind::kStatic || (k == Kind::kButton && ButtonType(c) == BS_GROUPBOX);
    if (label) {
      for (size_t j = i + 1; j < all.size(); ++j) {
        if (Tabbable(all[j])) {
          // The nonzero lParam tells WM_NEXTDLGCTL that wParam is a window handle and not a
          // direction.
          SendMessage(dialog, WM_NEXTDLGCTL, all[j], 1);
          return true;
        }
      }
      // The key matched, so it counts as used even with nothing to move to.
      return true;
    }
    SetFocus(c);
    SendMessage(c, BM_CLICK, 0, 0);
    return true;
  }
  return false;
}

void RestoreFocus(Hwnd dialog) {
  auto* dd = DataOf(dialog);
  // The remembered control may have been destroyed, moved elsewhere, hidden or disabled since; the
  // first tab stop then takes its place.
  Hwnd target = dd ? dd->lastFocus : 0;
  if (!target || !IsWindow(target) || !IsChild(dialog, target) || !IsWindowVisible(target) ||
      !IsWindowEnabled(target))
    target = GetNextDlgTabItem(dialog, 0, false);
  if (target) SetFocus(target);
}

// Turns a script answer into a command id: a known name in any letter case, or a decimal number.
// "cancel" gives 2, "1001" gives 1001, and "12x" gives -1 because the number must use up the whole
// text.
int CommandIdOf(std::string_view answer) {
  static const std::pair<std::string_view, int> names[] = {{"OK", 1},    {"CANCEL", 2}, {"ABORT", 3},
                                                           {"RETRY", 4}, {"IGNORE", 5}, {"YES", 6},
                                                           {"NO", 7},    {"CLOSE", 8},  {"HELP", 9}};
  for (auto& [n, id] : names)
    if (detail::EqualNoCase(n, answer)) return id;
  int id = 0;
  auto [end, ec] = std::from_chars(answer.data(), answer.data() + answer.size(), id);
  if (ec != std::errc() || end != answer.data() + answer.size()) return -1;
  return id;
}

}  // namespace

namespace detail {

// Reached through DefDlgProc when the dialog procedure is absent or has declined the message.
LResult DefaultDialogHandling(Hwnd h, uint32_t message, WParam wParam, LParam lParam) {
  auto* dd = DataOf(h);
  switch (message) {
    case WM_ERASEBKGND: {
      // The dialog asks itself for the brush, so its procedure can choose the background by
      // answering WM_CTLCOLORDLG.
      HBrush brush = static_cast<HBrush>(SendMessage(h, WM_CTLCOLORDLG, wParam, static_cast<LParam>(h)));
      if (!brush) brush = GetSysColorBrush(COLOR_BTNFACE);
      Hdc dc = reinterpret_cast<Hdc>(wParam);
      if (dc) dc->FillRect(ClientRect(h), brush);
      return 1;
    }
    case WM_CLOSE: {
      // Closing is turned into a Cancel command, leaving the decision to the dialog procedure. A
      // disabled Cancel button blocks it; a missing one does not. The command is posted, so
      // WM_CLOSE returns before it is handled.
      Hwnd cancel = GetDlgItem(h, IDCANCEL);
      if (!cancel || IsWindowEnabled(cancel))
        PostMessage(h, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), static_cast<LParam>(cancel));
      return 0;
    }
    case WM_SHOWWINDOW:
      // wParam 0 means the window is being hidden. The focused control is noted now so that
      // RestoreFocus can return to it later.
      if (!wParam && dd) {
        Hwnd f = GetFocus();
        if (f && IsChild(h, f)) dd->lastFocus = f;
      }
      return DefWindowProc(h, message, wParam, lParam);
    case WM_ACTIVATE:
      if (LOWORD(wParam) != WA_INACTIVE) {
        RestoreFocus(h);
      } else if (dd) {
        Hwnd f = GetFocus();
        if (f && IsChild(h, f)) dd->lastFocus = f;
      }
      return 0;
    case WM_SETFOCUS:
      RestoreFocus(h);
      return 0;
    case DM_GETDEFID:
      // The id goes in the low word and DC_HASDEFID in the high word, which lets the caller tell a
      // real id from no answer (0).
      return dd ? MAKELRESULT(static_cast<uint16_t>(dd->defId), DC_HASDEFID) : 0;
    case DM_SETDEFID: {
      if (!dd) return 0;
      int old = dd->defId;
      dd->defId = static_cast<int>(wParam);
      // The old default button loses its look before the new one gains it. The exact style checks
      // leave owner-drawn buttons alone, since setting a new style would replace theirs.
      Hwnd oldButton = GetDlgItem(h, old);
      if (oldButton && IsPushButton(oldButton) && ButtonType(oldButton) == BS_DEFPUSHBUTTON)
        SendMessage(oldButton, BM_SETSTYLE, BS_PUSHBUTTON, 1);
      Hwnd newButton = GetDlgItem(h, dd->defId);
      if (newButton && IsPushButton(newButton) && ButtonType(newButton) == BS_PUSHBUTTON)
        SendMessage(newButton, BM_SETSTYLE, BS_DEFPUSHBUTTON, 1);
      return 1;
    }
    case WM_NEXTDLGCTL: {
      Hwnd target;
      // Two forms: with a nonzero low word in lParam, wParam is the control to focus; otherwise
      // wParam is the direction, nonzero meaning backwards from the current focus.
      if (LOWORD(static_cast<uintptr_t>(lParam))) {
        target = static_cast<Hwnd>(wParam);
      } else {
        target = GetNextDlgTabItem(h, GetFocus(), wParam != 0);
      }
      if (target) {
        SetFocus(target);
        // Selects the whole text, so typing after a Tab replaces it.
        if (KindOf(target) == Kind::kEdit) SendMessage(target, EM_SETSEL, 0, -1);
      }
      return 0;
    }
    case WM_GETDLGCODE:
      return 0;
    case WM_NCDESTROY:
      // The font made by CreateDialogParam belongs to the dialog and is released here, at the last
      // message of the window. Clearing the handle keeps a second pass from deleting it again.
      if (dd && dd->ownsFont && dd->font) {
        DeleteObject(dd->font);
        dd->font = 0;
      }
      return 0;
    case WM_CTLCOLORMSGBOX:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSCROLLBAR:
    case WM_CTLCOLORSTATIC:
      return DefWindowProc(h, message, wParam, lParam);
    case WM_COMMAND:
    case WM_NOTIFY:
    case WM_SYSCHAR:
      return 0;
    default:
      return DefWindowProc(h, message, wParam, lParam);
  }
}

LResult DialogWindowProc(Hwnd h, uint32_t message, WParam wParam, LParam lParam) {
  // The record is made at the first creation message, so handlers of later ones can rely on it.
  // Its procedure is still null then: messages sent during window creation get the default
  // handling alone, until CreateDialogParam stores the procedure.
  if (message == WM_NCCREATE) {
    auto w = Find(h);
    if (w && !w->dialog) w->dialog = std::make_unique<DialogData>();
  }
  return DefDlgProc(h, message, wParam, lParam);
}

}  // namespace detail

LResult DefDlgProc(Hwnd h, uint32_t message, WParam wParam, LParam lParam) {
  auto w = Find(h);
  if (!w) return 0;
  DlgProc proc = w->dialog ? w->dialog->proc : nullptr;
  if (proc) {
    intptr_t r = proc(h, message, wParam, lParam);
    if (IsSpecialResult(message)) {
      // Zero from a special message means "no answer" and falls through to the default.
      // WM_INITDIALOG is the exception: there zero is meaningful, as it tells CreateDialogParam to
      // leave the focus alone.
      if (r || message == WM_INITDIALOG) return r;
    } else if (r) {
      // The procedure may have destroyed its own window, so the record is looked up again before
      // its message result is read.
      auto again = Find(h);
      return again && again->dialog ? again->dialog->msgResult : 0;
    }
    // A procedure that declined the message may still have destroyed the dialog; the default
    // handling must not run on a dead handle.
    if (!Find(h)) return 0;
  }
  return detail::DefaultDialogHandling(h, message, wParam, lParam);
}

Hwnd CreateDialogParam(const DialogTemplate& t, Hwnd owner, DlgProc proc, LParam init) {
  DialogLayout layout = LayoutDialog(t);
  HFont font = CreatePointFont(t.font.face, t.font.points, t.font.weight);
  // CreatePointFont takes no italic argument, so the font is made a second time from its own
  // record with the flag set, and the first one is deleted.
  if (t.font.italic) {
    LogFont f = FontRecordOf(font);
    f.lfItalic = 1;
    DeleteObject(font);
    font = CreateFontIndirect(&f);
  }
  TextMetric tm = FontMetrics(FontRecordOf(font));
  int baseX = tm.tmAveCharWidth, baseY = tm.tmHeight;
  // Dialog units to pixels: 4 horizontal units per average character width, 8 vertical units per
  // character height. With baseX 8, x 10 and cx 50 give left 20 and right 120. Converting edges
  // instead of widths makes items that touch in units touch in pixels too.
  auto px = [&](const DlgRect& r) {
    return Rect{MulDiv(r.x, baseX, 4), MulDiv(r.y, baseY, 8), MulDiv(r.x + r.cx, baseX, 4),
                MulDiv(r.y + r.cy, baseY, 8)};
  };
  bool child = (t.style & WS_CHILD) || (t.style & DS_CONTROL);
  // The window is made hidden whatever the template says, so it does not appear before its
  // controls exist and WM_INITDIALOG has run.
  uint32_t style = t.style & ~WS_VISIBLE;
  if (t.style & DS_CONTROL) style = (style & ~WS_POPUP) | WS_CHILD;
  HMenu menu = 0;
  // A child window cannot have a menu bar; its menu argument holds a control id instead, hence the
  // 0 passed for it below.
  if (!t.menu.empty() && !child) menu = LoadMenu(0, t.menu);
  Rect client = px({0, 0, layout.dialog.cx, layout.dialog.cy});
  Rect frame = client;
  // The template gives the client size; the frame adds borders, caption and menu bar around it.
  AdjustWindowRectEx(&frame, style, menu != 0, t.exStyle);
  int width = frame.Width(), height = frame.Height();
  int x = 0, y = 0;
  Rect pos = px({layout.dialog.x, layout.dialog.y, 0, 0});
  if (child) {
    x = pos.left;
    y = pos.top;
  } else if (t.style & (DS_CENTER | DS_CENTERMOUSE)) {
    x = (GetSystemMetrics(SM_CXSCREEN) - width) / 2;
    y = (GetSystemMetrics(SM_CYSCREEN) - height) / 2;
  } else {
    Point origin{pos.left, pos.top};
    // Pop-up positions count from the owner's client area unless the template asks for screen
    // coordinates.
    if (owner && !(t.style & DS_ABSALIGN)) ClientToScreen(owner, &origin);
    x = origin.x;
    y = origin.y;
  }
  std::string_view className = t.className.empty() ? WC_DIALOG : t.className;
  Hwnd dlg = CreateWindowEx(t.exStyle, className, t.caption, style, x, y, width, height,
                            owner, child ? 0 : menu, 0, nullptr);
  // No record owns the font yet, so it has to be deleted here.
  if (!dlg) {
    DeleteObject(font);
    return 0;
  }
  {
    auto w = Find(dlg);
    std::lock_guard lock(D().mutex);
    // A window class with its own procedure may not have gone through DialogWindowProc, in which
    // case the record is still missing.
    if (!w->dialog) w->dialog = std::make_unique<detail::DialogData>();
    w->dialog->proc = proc;
    w->dialog->font = font;
    w->dialog->ownsFont = true;
    w->dialog->baseX = baseX;
    w->dialog->baseY = baseY;
    w->dialog->templateName = std::string(t.name);
    w->font = font;
  }
  SendMessage(dlg, WM_SETFONT, font, 0);
  for (size_t i = 0; i < t.items.size(); ++i) {
    const DialogItem& item = t.items[i];
    Rect r = px(layout.items[i]);
    // For a child window the menu parameter carries the control id, which GetDlgItem later
    // searches for. The layout rectangles run parallel to the template items.
    Hwnd c = CreateWindowEx(item.exStyle, item.className, item.text, item.style | WS_CHILD, r.left, r.top,
                            r.Width(), r.Height(), dlg, static_cast<HMenu>(static_cast<intptr_t>(item.id)), 0,
                            nullptr);
    if (!c) {
      if (t.style & DS_NOFAILCREATE) continue;
      // The font is now owned by the record and goes with the window at WM_NCDESTROY, so it is not
      // deleted here.
      DestroyWindow(dlg);
      return 0;
    }
    SendMessage(c, WM_SETFONT, font, 0);
    uint32_t type = item.style & BS_TYPEMASK;
    if (detail::KindOf(c) == Kind::kButton && type == BS_DEFPUSHBUTTON) {
      auto* dd = DataOf(dlg);
      // With several default push buttons in the template, the last one sets the id that Enter
      // uses.
      if (dd) dd->defId = item.id;
    }
  }
  Hwnd first = GetNextDlgTabItem(dlg, 0, false);
  LResult focusDefault = SendMessage(dlg, WM_INITDIALOG, first, init);
  // The procedure may have destroyed the dialog while handling WM_INITDIALOG.
  if (!IsWindow(dlg)) return 0;
  // Nonzero means the procedure has not set the focus itself. The first tab stop is worked out
  // again because initialisation may have hidden or disabled controls. A dialog that stays hidden
  // just notes it for RestoreFocus to use.
  if (focusDefault) {
    first = GetNextDlgTabItem(dlg, 0, false);
    if (t.style & WS_VISIBLE) {
      if (first) SetFocus(first);
    } else if (auto* dd = DataOf(dlg)) {
      dd->lastFocus = first;
    }
  }
  auto* dd = DataOf(dlg);
  // A procedure that called EndDialog during WM_INITDIALOG must not have its dialog flash up.
  if ((t.style & WS_VISIBLE) && dd && !dd->ended) ShowWindow(dlg, SW_SHOWNORMAL);
  return dlg;
}

Hwnd CreateDialogParam(HInstance, const ResourceId& name, Hwnd owner, DlgProc proc, LParam init) {
  const DialogTemplate* t = FindDialogResource(name);
  return t ? CreateDialogParam(*t, owner, proc, init) : 0;
}

intptr_t DialogBoxParam(const DialogTemplate& t, Hwnd owner, DlgProc proc, LParam init) {
  DialogTemplate hidden = t;
  // Creation must not show the dialog: it is shown below, once the modal flag is set and only if
  // it has not ended already.
  hidden.style &= ~WS_VISIBLE;
  // Disabling a nested child would leave the rest of its top-level window usable, so the root
  // window is taken as owner.
  if (owner) owner = GetAncestor(owner, GA_ROOT);
  // Remembered so that an owner that was disabled beforehand is not enabled again on the way out
  // of this function.
  bool ownerWasEnabled = owner && IsWindowEnabled(owner);
  if (ownerWasEnabled) EnableWindow(owner, false);
  Hwnd dlg = CreateDialogParam(hidden, owner, proc, init);
  if (!dlg) {
    if (ownerWasEnabled) EnableWindow(owner, true);
    return -1;
  }
  {
    auto w = Find(dlg);
    std::lock_guard lock(D().mutex);
    w->dialog->modal = true;
  }
  // A vanished record counts as ended too; otherwise destroying the dialog directly would leave
  // the loop running.
  auto ended = [dlg] {
    auto* dd = DataOf(dlg);
    return !dd || dd->ended;
  };
  if (!ended()) {
    ShowWindow(dlg, SW_SHOWNORMAL);
    RestoreFocus(dlg);
  }
  std::string caption = GetWindowText(dlg);
  // A modal dialog no rule answers waits for the program (or a person): the
  // transcript says it is up, so a test that waits for it can tell.
  AppendTranscript("dialog pid=" + std::to_string(getpid()) + " caption=" + QuoteForTranscript(caption) +
                   " template=" + QuoteForTranscript(DialogTemplateName(dlg)) + " opened");
  auto scripted = FindScriptAnswer(ScriptKind::kDialog, caption, "");
  std::optional<TimePoint> pressAt;
  int pressId = -1;
  if (scripted) {
    pressId = CommandIdOf(scripted->answer);
    pressAt = Now() + milliseconds(scripted->delayMs);
  }
  bool pressed = false;
  // Returns the time of the scripted press while it is still ahead, and nothing once it is done or
  // when no rule matched. The command is posted, so it passes through the loop like a real click,
  // and the button is looked up at press time because controls may have changed.
  RunModalLoop(dlg, ended, [&]() -> std::optional<TimePoint> {
    if (!pressAt || pressed) return std::nullopt;
    if (Now() < *pressAt) return pressAt;
    pressed = true;
    if (pressId >= 0)
      PostMessage(dlg, WM_COMMAND, MAKEWPARAM(static_cast<uint16_t>(pressId), BN_CLICKED),
                  static_cast<LParam>(GetDlgItem(dlg, pressId)));
    return std::nullopt;
  });
  // Stays 0 when the dialog was destroyed without EndDialog, as its record is gone by then.
  intptr_t result = 0;
  if (auto* dd = DataOf(dlg)) result = dd->result;
  std::string line = "dialog pid=" + std::to_string(getpid()) + " caption=" + QuoteForTranscript(caption) +
                     " template=" + QuoteForTranscript(DialogTemplateName(dlg)) + " result=" +
                     std::to_string(result) + " by=" +
                     (pressed ? "script:" + std::to_string(scripted->line) : std::string("program"));
  AppendTranscript(line);
  // The owner is enabled before the dialog is destroyed, because a disabled window cannot take
  // over the activation. EndDialog may have done this already, but not if it ran during
  // WM_INITDIALOG, before the modal flag was set, or if the dialog was simply destroyed.
  if (ownerWasEnabled && IsWindow(owner)) EnableWindow(owner, true);
  if (IsWindow(dlg)) DestroyWindow(dlg);
  if (owner && IsWindow(owner) && IsWindowVisible(owner)) SetActiveWindow(owner);
  return result;
}

intptr_t DialogBoxParam(HInstance, const ResourceId& name, Hwnd owner, DlgProc proc, LParam init) {
  const DialogTemplate* t = FindDialogResource(name);
  return t ? DialogBoxParam(*t, owner, proc, init) : -1;
}

bool EndDialog(Hwnd dialog, intptr_t result) {
  // Marks the dialog as ended and hides it without destroying it: DialogBoxParam still has to read
  // the result after its loop, and destroys the window then.
  auto w = Find(dialog);
  if (!w || !w->dialog) return false;
  bool modal;
  {
    std::lock_guard lock(D().mutex);
    w->dialog->ended = true;
    w->dialog->result = result;
    modal = w->dialog->modal;
  }
  Hwnd owner = GetWindow(dialog, GW_OWNER);
  if (modal && owner) EnableWindow(owner, true);
  ShowWindow(dialog, SW_HIDE);
  // The modal loop may be asleep waiting for messages; waking the queue of the dialog's thread
  // makes it test the ended flag.
  if (auto q = ThreadQueue::Find(w->thread)) q->Wake();
  return true;
}

bool IsDialogMessage(Hwnd dialog, Message* msg) {
  if (!msg || !IsWindow(dialog) || !detail::Find(dialog)) return false;
  // A message for an unrelated window is left untouched, and the caller must dispatch it itself.
  if (msg->hwnd != dialog && !IsChild(dialog, msg->hwnd)) return false;
  auto dispatch = [&] {
    TranslateMessage(msg);
    DispatchMessage(msg);
    return true;
  };
  switch (msg->message) {
    case WM_KEYDOWN: {
      // The control that would get the key is asked first which keys it wants for itself, as a
      // multi-line edit may want Tab or Enter.
      uint32_t code = static_cast<uint32_t>(SendMessage(msg->hwnd, WM_GETDLGCODE, msg->wParam, reinterpret_cast<LParam>(msg)));
      if (code & DLGC_WANTALLKEYS) return dispatch();
      switch (msg->wParam) {
        case VK_TAB:
          if (code & DLGC_WANTTAB) return dispatch();
          // Sent to the dialog instead of moving the focus directly, so its procedure can step in.
          // GetKeyState is negative while Shift is down.
          SendMessage(dialog, WM_NEXTDLGCTL, GetKeyState(VK_SHIFT) < 0 ? 1 : 0, 0);
          return true;
        case VK_LEFT:
        case VK_UP:
        case VK_RIGHT:
        case VK_DOWN: {
          if (code & DLGC_WANTARROWS) return dispatch();
          bool previous = msg->wParam == VK_LEFT || msg->wParam == VK_UP;
          Hwnd next = GetNextDlgGroupItem(dialog, GetFocus(), previous);
          if (next && next != GetFocus()) {
            SetFocus(next);
            uint32_t nextCode = static_cast<uint32_t>(SendMessage(next, WM_GETDLGCODE, 0, 0));
            // Moving onto an automatic radio button also selects it, so arrows change the choice
            // within a group.
            if ((nextCode & DLGC_RADIOBUTTON) && ButtonType(next) == BS_AUTORADIOBUTTON)
              SendMessage(next, BM_CLICK, 0, 0);
          }
          return true;
        }
        case VK_RETURN: {
          Hwnd focus = GetFocus();
          int id;
          // A focused push button takes Enter ahead of the default button. Otherwise the dialog
          // names its default id, with IDOK as the fallback.
          if (focus && IsPushButton(focus) && IsChild(dialog, focus)) {
            id = GetDlgCtrlID(focus);
          } else {
            LResult def = SendMessage(dialog, DM_GETDEFID, 0, 0);
            id = HIWORD(static_cast<uintptr_t>(def)) == DC_HASDEFID ? LOWORD(static_cast<uintptr_t>(def)) : IDOK;
          }
          Hwnd button = GetDlgItem(dialog, id);
          // A disabled button swallows the key with a beep. A missing button does not stop the
          // command, which then carries a null handle.
          if (button && !IsWindowEnabled(button)) {
            detail::RecordBeep(0xFFFFFFFFu);
            return true;
          }
          SendMessage(dialog, WM_COMMAND, MAKEWPARAM(static_cast<uint16_t>(id), BN_CLICKED), static_cast<LParam>(button));
          return true;
        }
        case VK_ESCAPE: {
          Hwnd cancel = GetDlgItem(dialog, IDCANCEL);
          if (cancel && !IsWindowEnabled(cancel)) return true;
          SendMessage(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), static_cast<LParam>(cancel));
          return true;
        }
        default:
          return dispatch();
      }
    }
    case WM_SYSCHAR:
      if (HandleMnemonic(dialog, static_cast<char>(msg->wParam))) return true;
      return dispatch();
    case WM_CHAR: {
      uint32_t code = static_cast<uint32_t>(SendMessage(msg->hwnd, WM_GETDLGCODE, msg->wParam, reinterpret_cast<LParam>(msg)));
      // Plain letters act as mnemonics only where the control does not take characters, for
      // example on a button.
      if (code & (DLGC_WANTCHARS | DLGC_WANTALLKEYS)) return dispatch();
      char c = static_cast<char>(msg->wParam);
      if (std::isalnum(static_cast<unsigned char>(c)) && HandleMnemonic(dialog, c)) return true;
      return dispatch();
    }
    default:
      return dispatch();
  }
}

Hwnd GetNextDlgTabItem(Hwnd dialog, Hwnd control, bool previous) {
  std::vector<Hwnd> all;
  Controls(dialog, all);
  if (all.empty()) return 0;
  int n = static_cast<int>(all.size());
  int start = -1;
  for (int i = 0; i < n; ++i)
    if (all[i] == control) start = i;
  // An unknown control, or 0, means start from the end: the first tab stop going forwards, the
  // last going backwards.
  if (start < 0) {
    if (previous) {
      for (int i = n - 1; i >= 0; --i)
        if (Tabbable(all[i])) return all[i];
    } else {
      for (int i = 0; i < n; ++i)
        if (Tabbable(all[i])) return all[i];
    }
    return 0;
  }
  for (int step = 1; step <= n; ++step) {
    // Wraps at both ends. With 5 controls, going back from index 0 gives (0 - 1 + 10) % 5 = 4; the
    // added n * 2 keeps the operand from going negative. The last step lands on the starting
    // control again.
    int i = previous ? (start - step + n * 2) % n : (start + step) % n;
    if (Tabbable(all[i])) return all[i];
  }
  return control;
}

Hwnd GetNextDlgGroupItem(Hwnd dialog, Hwnd control, bool previous) {
  std::vector<Hwnd> all;
  Controls(dialog, all);
  int n = static_cast<int>(all.size());
  int at = -1;
  for (int i = 0; i < n; ++i)
    if (all[i] == control) at = i;
  if (at < 0) return GetNextDlgTabItem(dialog, 0, previous);
  // The group runs from a WS_GROUP control to the control before the next one.
  int first = at;
  while (first > 0 && !(GetWindowStyle(all[first]) & WS_GROUP)) --first;
  // One past the end of the group.
  int last = at + 1;
  while (last < n && !(GetWindowStyle(all[last]) & WS_GROUP)) ++last;
  int size = last - first;
  for (int step = 1; step < size; ++step) {
    // Steps round inside the group. With first 2, size 3 and the control at 2, one step back gives
    // 2 + (0 + 2) % 3 = 4, the last member.
    int i = first + ((at - first) + (previous ? size - step : step)) % size;
    if (IsWindowVisible(all[i]) && IsWindowEnabled(all[i])) return all[i];
  }
  return control;
}

bool SetDlgItemText(Hwnd dialog, int id, std::string_view text) {
  Hwnd c = GetDlgItem(dialog, id);
  return c && SetWindowText(c, text);
}

int GetDlgItemText(Hwnd dialog, int id, char* buffer, int size) {
  Hwnd c = GetDlgItem(dialog, id);
  if (!c) {
    // Leaves the caller with a valid empty string if the control does not exist.
    if (buffer && size > 0) buffer[0] = '\0';
    return 0;
  }
  return GetWindowText(c, buffer, size);
}

std::string GetDlgItemText(Hwnd dialog, int id) {
  Hwnd c = GetDlgItem(dialog, id);
  return c ? GetWindowText(c) : std::string();
}

bool SetDlgItemInt(Hwnd dialog, int id, uint32_t value, bool isSigned) {
  // The same bits read two ways: 0xFFFFFFFF becomes "-1" when signed and "4294967295" when not.
  std::string text = isSigned ? std::to_string(static_cast<int32_t>(value)) : std::to_string(value);
  return SetDlgItemText(dialog, id, text);
}

uint32_t GetDlgItemInt(Hwnd dialog, int id, bool* translated, bool isSigned) {
  // Set to false first, so the early returns below report failure. The returned 0 alone cannot
  // tell a failure from the number 0.
  if (translated) *translated = false;
  std::string text = GetDlgItemText(dialog, id);
  size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  bool negative = false;
  // A sign is accepted in signed mode alone; an unsigned "-5" fails at the digit test below.
  if (isSigned && i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  if (i >= text.size() || !std::isdigit(static_cast<unsigned char>(text[i]))) return 0;
  uint64_t v = 0;
  while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) {
    v = v * 10 + static_cast<uint64_t>(text[i++] - '0');
    // Checked after each digit, which keeps the 64-bit sum far from overflowing however long the
    // text is.
    if (v > 0xFFFFFFFFull) return 0;
  }
  while (i < text.size() && text[i] == ' ') ++i;
  if (i != text.size()) return 0;
  if (isSigned) {
    // The negative range reaches one further: "-2147483648" is accepted, "2147483648" is not.
    // Negating in 64 bits avoids overflow for that lowest value.
    if (!negative && v > static_cast<uint64_t>(INT32_MAX)) return 0;
    if (negative && v > static_cast<uint64_t>(INT32_MAX) + 1) return 0;
    if (translated) *translated = true;
    int64_t s = negative ? -static_cast<int64_t>(v) : static_cast<int64_t>(v);
    return static_cast<uint32_t>(static_cast<int32_t>(s));
  }
  if (translated) *translated = true;
  return static_cast<uint32_t>(v);
}

bool CheckDlgButton(Hwnd dialog, int id, uint32_t check) {
  Hwnd c = GetDlgItem(dialog, id);
  if (!c) return false;
  SendMessage(c, BM_SETCHECK, check, 0);
  return true;
}

uint32_t IsDlgButtonChecked(Hwnd dialog, int id) {
  Hwnd c = GetDlgItem(dialog, id);
  return c ? static_cast<uint32_t>(SendMessage(c, BM_GETCHECK, 0, 0)) : 0;
}

bool CheckRadioButton(Hwnd dialog, int first, int last, int check) {
  // Both ends are included and ids without a control are skipped. If `check` lies outside the
  // range, the whole group ends up unchecked.
  for (int id = first; id <= last; ++id) {
    Hwnd c = GetDlgItem(dialog, id);
    if (c) SendMessage(c, BM_SETCHECK, id == check ? BST_CHECKED : BST_UNCHECKED, 0);
  }
  return true;
}

bool MapDialogRect(Hwnd dialog, Rect* rect) {
  auto* dd = DataOf(dialog);
  if (!dd || !rect) return false;
  // The same scaling as in CreateDialogParam, using the base units stored there. With base units 8
  // and 16, a right edge of 50 becomes 100 and a bottom of 14 becomes 28.
  rect->left = MulDiv(rect->left, dd->baseX, 4);
  rect->right = MulDiv(rect->right, dd->baseX, 4);
  rect->top = MulDiv(rect->top, dd->baseY, 8);
  rect->bottom = MulDiv(rect->bottom, dd->baseY, 8);
  return true;
}

long GetDialogBaseUnits() {
  TextMetric tm = FontMetrics(FontRecordOf(GetStockObject(SYSTEM_FONT)));
  return static_cast<long>(MAKELONG(static_cast<uint16_t>(tm.tmAveCharWidth), static_cast<uint16_t>(tm.tmHeight)));
}

std::string DialogTemplateName(Hwnd dialog) {
  auto w = Find(dialog);
  if (!w || !w->dialog) return {};
  // The name is copied out under the lock that CreateDialogParam holds while writing it.
  std::lock_guard lock(D().mutex);
  return w->dialog->templateName;
}

bool IsDialogWindow(Hwnd hwnd) {
  auto w = Find(hwnd);
  return w && w->dialog;
}

bool IsModalDialog(Hwnd hwnd) {
  auto w = Find(hwnd);
  return w && w->dialog && w->dialog->modal;
}

}  // namespace platform
