// Edit controls: single and multi-line text with a selection, limits, upper
// and lower case, numbers only, read-only and password display.
#include <cctype>
#include <cstring>

#include "platform/window/beep.h"
#include "platform/window/clipboard.h"
#include "platform/window/detail/builtin_procs.h"
#include "platform/window/detail/control_util.h"

namespace platform::detail {

void StoreWindowText(Hwnd hwnd, std::string_view text);

namespace {

constexpr size_t kDefaultLimit = 32767;
constexpr size_t kNoLimit = 0x7FFFFFFE;

// The text itself is not kept here: TextOf reads it from the window and StoreWindowText writes it
// back. The selection is the half-open byte range between anchor and caret, which may stand in
// either order; when they are equal there is only a caret.
struct EditState : ControlData {
  size_t anchor = 0;  // selection start as set; caret is the other end
  size_t caret = 0;
  size_t limit = kDefaultLimit;
  bool modified = false;
  char passwordChar = 0;
  bool focused = false;
  // The whole text as it was before the last undoable change, not a list of edits, so undo goes
  // back one step.
  std::string undo;
  bool canUndo = false;
  int firstLine = 0;
  int leftMargin = 1, rightMargin = 1;
};

// Hands out a copy made under the lock, so callers can edit it and send messages without holding
// the mutex. An unknown window gives an empty text.
std::string TextOf(Hwnd h) {
  auto w = Find(h);
  if (!w) return {};
  std::lock_guard lock(D().mutex);
  return w->text;
}

bool Multi(Hwnd h) { return (StyleOf(h) & ES_MULTILINE) != 0; }
size_t SelStart(const EditState& s) { return std::min(s.anchor, s.caret); }
size_t SelEnd(const EditState& s) { return std::max(s.anchor, s.caret); }

// Line starts of a text, lines ending at "\r\n" or "\n".
std::vector<size_t> LineStarts(const std::string& t) {
  std::vector<size_t> starts{0};
  for (size_t i = 0; i < t.size(); ++i)
    if (t[i] == '\n') starts.push_back(i + 1);
  return starts;
}

int LineOf(const std::string& t, size_t index) {
  auto starts = LineStarts(t);
  int line = 0;
  for (size_t i = 0; i < starts.size(); ++i)
    if (starts[i] <= index) line = static_cast<int>(i);
  return line;
}

// Counts the line without its break: in "ab\r\ncd" from 0 the newline is found at 3, the '\r'
// before it is dropped, and the length is 2. Testing end > start first keeps an empty line from
// looking at the byte before it.
size_t LineLength(const std::string& t, size_t start) {
  size_t end = t.find('\n', start);
  if (end == std::string::npos) end = t.size();
  if (end > start && t[end - 1] == '\r') --end;
  return end - start;
}

void SelectionChanged(Hwnd h) {
  InvalidateRect(h, nullptr, false);
  ChangedControl(h, ControlChange::kSelection);
}

void SetSel(Hwnd h, EditState& s, long start, long end) {
  size_t len = TextOf(h).size();
  if (start < 0) {
    // A start of -1 removes the selection, leaving the caret.
    s.anchor = s.caret;
  } else {
    // Both ends are cut to the text length, and a negative end means the end of the text, so 0 and
    // -1 select everything. An end below the start is kept as given, which puts the caret before
    // the anchor.
    s.anchor = std::min(static_cast<size_t>(start), len);
    s.caret = end < 0 ? len : std::min(static_cast<size_t>(end), len);
  }
  SelectionChanged(h);
}

std::string Cased(Hwnd h, std::string text) {
  uint32_t style = StyleOf(h);
  for (char& c : text) {
    // The cast matters because toupper and tolower are undefined for negative values, which bytes
    // above 127 become where char is signed.
    if (style & ES_UPPERCASE) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (style & ES_LOWERCASE) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  return text;
}

// Replaces the selection. `typed`: from the keyboard (limits refuse instead of
// cutting). Returns false when nothing could be inserted.
bool Replace(Hwnd h, EditState& s, std::string insert, bool typed, bool keepUndo) {
  std::string text = TextOf(h);
  size_t a = SelStart(s), b = SelEnd(s);
  insert = Cased(h, std::move(insert));
  if (!Multi(h)) {
    // A single line holds no line breaks; they end the text pasted into it.
    size_t nl = insert.find_first_of("\r\n");
    if (nl != std::string::npos) insert.resize(nl);
  }
  // The selected bytes count as already gone: with limit 10, 8 bytes of text and 3 selected, the
  // room is 10 - (8 - 3) = 5. Comparing first keeps the unsigned subtraction from wrapping when
  // the text is already over the limit, as it can be after WM_SETTEXT.
  size_t room = s.limit > text.size() - (b - a) ? s.limit - (text.size() - (b - a)) : 0;
  if (insert.size() > room) {
    Command(h, EN_MAXTEXT);
    // Typed input is refused whole and leaves the selection alone, while other input is cut to the
    // room left. Deletions pass an empty insert and so never reach this branch.
    if (typed || room == 0) return false;
    insert.resize(room);
  }
  // With nothing to insert and nothing selected the text stays the same, so undo, the modified
  // flag and the parent are left alone.
  if (insert.empty() && a == b) return true;
  if (keepUndo) {
    s.undo = text;
    s.canUndo = true;
  }
  text.replace(a, b - a, insert);
  // Caret and flag are updated before the notifications below, so a parent that queries the edit
  // while handling them finds the new state.
  s.anchor = s.caret = a + insert.size();
  s.modified = true;
  StoreWindowText(h, text);
  Command(h, EN_UPDATE);
  Command(h, EN_CHANGE);
  SelectionChanged(h);
  return true;
}

// With `extend` the anchor stays and the selection stretches from it to the caret; without it the
// selection collapses. The target may lie past the end, which lets callers step forward without
// checking.
void MoveCaret(Hwnd h, EditState& s, size_t to, bool extend) {
  s.caret = std::min(to, TextOf(h).size());
  if (!extend) s.anchor = s.caret;
  SelectionChanged(h);
}

void KeyDown(Hwnd h, EditState& s, uint32_t vk) {
  bool shift = GetKeyState(VK_SHIFT) < 0;
  bool control = GetKeyState(VK_CONTROL) < 0;
  std::string text = TextOf(h);
  switch (vk) {
    case VK_LEFT:
      // Without Shift, an arrow key on a selection only collapses it to that side.
      if (!shift && s.anchor != s.caret) {
        MoveCaret(h, s, SelStart(s), false);
      } else {
        // A "\r\n" is crossed as one step so that the caret never stops inside it: in "a\r\nb" it
        // goes from 3 to 1.
        MoveCaret(h, s, s.caret > 0 ? s.caret - (s.caret >= 2 && text[s.caret - 1] == '\n' && text[s.caret - 2] == '\r' ? 2 : 1) : 0, shift);
      }
      break;
    case VK_RIGHT:
      if (!shift && s.anchor != s.caret) {
        MoveCaret(h, s, SelEnd(s), false);
      } else {
        // The mirror of VK_LEFT: in "a\r\nb" the caret goes from 1 to 3. At the end of the text
        // MoveCaret cuts the step back.
        MoveCaret(h, s, s.caret + (s.caret + 1 < text.size() && text[s.caret] == '\r' && text[s.caret + 1] == '\n' ? 2 : 1), shift);
      }
      break;
    case VK_HOME: {
      size_t start = control || !Multi(h) ? 0 : LineStarts(text)[LineOf(text, s.caret)];
      MoveCaret(h, s, start, shift);
      break;
    }
    case VK_END: {
      size_t end = text.size();
      if (!control && Multi(h)) {
        size_t start = LineStarts(text)[LineOf(text, s.caret)];
        end = start + LineLength(text, start);
      }
      MoveCaret(h, s, end, shift);
      break;
    }
    case VK_UP:
    case VK_DOWN: {
      if (!Multi(h)) break;
      auto starts = LineStarts(text);
      int line = LineOf(text, s.caret);
      // The column is worked out afresh for each move, and a shorter target line cuts it: from
      // column 10 onto a line of 3 bytes the caret lands at 3, and the next move starts from
      // there.
      size_t column = s.caret - starts[line];
      int target = vk == VK_UP ? line - 1 : line + 1;
      if (target < 0 || target >= static_cast<int>(starts.size())) break;
      MoveCaret(h, s, starts[target] + std::min(column, LineLength(text, starts[target])), shift);
      break;
    }
    case VK_DELETE:
      if (StyleOf(h) & ES_READONLY) break;
      if (shift) {
        SendMessage(h, WM_CUT, 0, 0);
      } else {
        // With no selection the character after the caret is selected first, a "\r\n" as a pair,
        // so that Replace has something to remove.
        if (s.anchor == s.caret) {
          if (s.caret >= text.size()) break;
          s.caret += (text[s.caret] == '\r' && s.caret + 1 < text.size() && text[s.caret + 1] == '\n') ? 2 : 1;
        }
        Replace(h, s, "", true, true);
      }
      break;
    case VK_INSERT:
      if (shift) SendMessage(h, WM_PASTE, 0, 0);
      if (control) SendMessage(h, WM_COPY, 0, 0);
      break;
    default: break;
  }
}

void Char(Hwnd h, EditState& s, unsigned char c) {
  uint32_t style = StyleOf(h);
  switch (c) {
    // These are the characters that Ctrl+C, V, X, Z and A produce. They are handled before the
    // read-only test so that copying and selecting all still work there; WM_CUT and WM_PASTE check
    // the style themselves.
    case 3: SendMessage(h, WM_COPY, 0, 0); return;
    case 22: SendMessage(h, WM_PASTE, 0, 0); return;
    case 24: SendMessage(h, WM_CUT, 0, 0); return;
    case 26: SendMessage(h, WM_UNDO, 0, 0); return;
    case 1: SetSel(h, s, 0, -1); return;
    default: break;
  }
  if (style & ES_READONLY) {
    MessageBeep(0xFFFFFFFFu);
    return;
  }
  if (c == '\b') {
    std::string text = TextOf(h);
    // Backspace selects backwards by moving the anchor: with the caret at 3 in "a\r\nb" the anchor
    // goes to 1, and both bytes of the break are removed.
    if (s.anchor == s.caret) {
      if (s.caret == 0) return;
      s.anchor = s.caret - ((s.caret >= 2 && text[s.caret - 1] == '\n' && text[s.caret - 2] == '\r') ? 2 : 1);
    }
    Replace(h, s, "", true, true);
    return;
  }
  // Either character is stored as "\r\n", the pair that the caret and delete steps treat as one
  // unit. A single-line edit swallows it.
  if (c == '\r' || c == '\n') {
    if (Multi(h)) Replace(h, s, "\r\n", true, true);
    return;
  }
  if (c == '\t') {
    if (Multi(h)) Replace(h, s, "\t", true, true);
    return;
  }
  if (c < 32) return;
  if ((style & ES_NUMBER) && !std::isdigit(c)) {
    // The system refuses the character and says so.
    MessageBeep(0xFFFFFFFFu);
    return;
  }
  Replace(h, s, std::string(1, static_cast<char>(c)), true, true);
}

void Paint(Hwnd h, EditState& s) {
  PaintStruct ps;
  Hdc dc = BeginPaint(h, &ps);
  Rect client = ClientRect(h);
  SelectControlFont(h, dc);
  uint32_t style = StyleOf(h);
  // A disabled edit asks its parent for colours with the static message, just as a read-only one
  // does.
  bool readOnly = (style & ES_READONLY) || !IsWindowEnabled(h);
  HBrush brush = CtlColor(h, readOnly ? WM_CTLCOLORSTATIC : WM_CTLCOLOREDIT, dc);
  dc->FillRect(client, brush);
  // Set after CtlColor so that grey wins over a text colour the parent chose there.
  if (!IsWindowEnabled(h)) dc->SetTextColor(GetSysColor(COLOR_GRAYTEXT));
  std::string text = TextOf(h);
  // The mask is as long as the text, so caret and selection offsets still fit what is drawn.
  if (s.passwordChar) text.assign(text.size(), s.passwordChar);
  TextMetric tm = dc->Metrics();
  uint32_t align = (style & ES_RIGHT) ? DT_RIGHT : (style & ES_CENTER) ? DT_CENTER : DT_LEFT;
  dc->SetBkMode(TRANSPARENT);
  Rect area{client.left + s.leftMargin, client.top, client.right - s.rightMargin, client.bottom};
  if (!Multi(h)) {
    Rect r = area;
    dc->DrawText(text, &r, align | DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
  } else {
    auto starts = LineStarts(text);
    for (size_t i = static_cast<size_t>(s.firstLine); i < starts.size(); ++i) {
      int top = client.top + static_cast<int>(i - s.firstLine) * tm.tmHeight;
      if (top >= client.bottom) break;
      Rect r{area.left, top, area.right, top + tm.tmHeight};
      dc->DrawText(std::string_view(text).substr(starts[i], LineLength(text, starts[i])), &r,
                   align | DT_SINGLELINE | DT_NOPREFIX | DT_EXPANDTABS);
    }
  }
  // The highlight inverts pixels already drawn, so it has to follow the text. It reckons one
  // average width per byte: with width 7, a selection from 2 to 5 covers 14 to 35 from the left of
  // the text area.
  if ((s.focused || (style & ES_NOHIDESEL)) && s.anchor != s.caret && !Multi(h)) {
    int ave = tm.tmAveCharWidth;
    Rect sel{area.left + static_cast<int>(SelStart(s)) * ave, client.top + 1,
             area.left + static_cast<int>(SelEnd(s)) * ave, client.bottom - 1};
    dc->InvertRect(sel.Intersect(client));
  }
  EndPaint(h, &ps);
}

}  // namespace

LResult EditProc(Hwnd h, uint32_t m, WParam wParam, LParam lParam) {
  auto* s = StateOf<EditState>(h);
  // Without its state the window gets default handling, so the cases below can use `s` without
  // testing it.
  if (!s) return DefWindowProc(h, m, wParam, lParam);
  switch (m) {
    case WM_NCCREATE: {
      if (StyleOf(h) & ES_PASSWORD) s->passwordChar = '*';
      // The default handling runs first; the text the window then holds is stored again in the
      // case the style asks for.
      LResult r = DefWindowProc(h, m, wParam, lParam);
      StoreWindowText(h, Cased(h, TextOf(h)));
      return r;
    }
    case WM_SETTEXT: {
      std::string text = lParam ? reinterpret_cast<const char*>(lParam) : "";
      if (!Multi(h)) {
        size_t nl = text.find_first_of("\r\n");
        if (nl != std::string::npos) text.resize(nl);
      }
      // The limit is not applied here, only in Replace, so text set this way may be longer than
      // `limit`. Caret, undo and the modified flag start over, since the old offsets and undo text
      // belong to the replaced content.
      StoreWindowText(h, Cased(h, text));
      s->anchor = s->caret = 0;
      s->modified = false;
      s->canUndo = false;
      s->firstLine = 0;
      Command(h, EN_UPDATE);
      Command(h, EN_CHANGE);
      SelectionChanged(h);
      return 1;
    }
    case EM_LIMITTEXT:
      // Zero lifts the limit to the largest value used here. Text already longer than a new limit
      // is not cut.
      s->limit = wParam == 0 ? kNoLimit : static_cast<size_t>(wParam);
      ChangedControl(h, ControlChange::kReadOnly);
      return 0;
    case EM_GETLIMITTEXT: return static_cast<LResult>(s->limit);
    case EM_GETSEL: {
      uint32_t a = static_cast<uint32_t>(SelStart(*s)), b = static_cast<uint32_t>(SelEnd(*s));
      if (wParam) *reinterpret_cast<uint32_t*>(wParam) = a;
      if (lParam) *reinterpret_cast<uint32_t*>(lParam) = b;
      // Each half of the result has 16 bits, so both ends are capped at 65535; the two pointers
      // receive the 32-bit values.
      return static_cast<LResult>(MAKELONG(static_cast<uint16_t>(std::min<uint32_t>(a, 0xFFFF)),
                                           static_cast<uint16_t>(std::min<uint32_t>(b, 0xFFFF))));
    }
    case EM_SETSEL: SetSel(h, *s, static_cast<long>(static_cast<intptr_t>(wParam)), static_cast<long>(lParam)); return 0;
    case EM_REPLACESEL: {
      bool canUndo = wParam != 0;
      Replace(h, *s, lParam ? reinterpret_cast<const char*>(lParam) : "", false, canUndo);
      return 0;
    }
    case EM_GETMODIFY: return s->modified ? 1 : 0;
    case EM_SETMODIFY: s->modified = wParam != 0; return 0;
    case EM_SETREADONLY: {
      uint32_t style = StyleOf(h);
      // The style bit is the only record of the read-only state; the key, paste and paint code
      // reads it again each time.
      SetWindowLongPtr(h, GWL_STYLE, wParam ? (style | ES_READONLY) : (style & ~ES_READONLY));
      InvalidateRect(h, nullptr, true);
      ChangedControl(h, ControlChange::kReadOnly);
      return 1;
    }
    case EM_SETPASSWORDCHAR: {
      // The stored character is what masks the painted text and blocks copying; the style bit is
      // kept in step with it.
      s->passwordChar = static_cast<char>(wParam);
      uint32_t style = StyleOf(h);
      SetWindowLongPtr(h, GWL_STYLE, wParam ? (style | ES_PASSWORD) : (style & ~ES_PASSWORD));
      InvalidateRect(h, nullptr, true);
      ChangedControl(h, ControlChange::kReadOnly);
      return 0;
    }
    case EM_GETPASSWORDCHAR: return static_cast<unsigned char>(s->passwordChar);
    case EM_GETLINECOUNT: return Multi(h) ? static_cast<LResult>(LineStarts(TextOf(h)).size()) : 1;
    case EM_LINEINDEX: {
      std::string text = TextOf(h);
      auto starts = LineStarts(text);
      long line = static_cast<long>(static_cast<intptr_t>(wParam));
      // A negative line number asks for the line that holds the caret.
      if (line < 0) line = LineOf(text, s->caret);
      if (static_cast<size_t>(line) >= starts.size()) return -1;
      return static_cast<LResult>(starts[line]);
    }
    case EM_LINELENGTH: {
      std::string text = TextOf(h);
      long index = static_cast<long>(static_cast<intptr_t>(wParam));
      if (index < 0) return static_cast<LResult>(text.size() - (SelEnd(*s) - SelStart(*s)));
      auto starts = LineStarts(text);
      return static_cast<LResult>(LineLength(text, starts[LineOf(text, static_cast<size_t>(index))]));
    }
    case EM_LINEFROMCHAR: {
      std::string text = TextOf(h);
      long index = static_cast<long>(static_cast<intptr_t>(wParam));
      return LineOf(text, index < 0 ? s->caret : static_cast<size_t>(index));
    }
    case EM_GETLINE: {
      std::string text = TextOf(h);
      auto starts = LineStarts(text);
      if (wParam >= starts.size() || !lParam) return 0;
      char* buffer = reinterpret_cast<char*>(lParam);
      uint16_t size;
      // The caller passes the buffer's size in its first two bytes, so it must be read before the
      // copy overwrites them. memcpy is used because a char buffer need not be aligned for a
      // 16-bit read.
      std::memcpy(&size, buffer, sizeof size);
      size_t len = std::min<size_t>(LineLength(text, starts[wParam]), size);
      std::memcpy(buffer, text.data() + starts[wParam], len);
      return static_cast<LResult>(len);  // not NUL-terminated, as the system's EM_GETLINE
    }
    case EM_GETFIRSTVISIBLELINE: return s->firstLine;
    case EM_LINESCROLL: {
      int lines = static_cast<int>(LineStarts(TextOf(h)).size());
      // The scroll amount is signed, and the clamp keeps at least the last line in view.
      s->firstLine = std::clamp(s->firstLine + static_cast<int>(lParam), 0, std::max(0, lines - 1));
      InvalidateRect(h, nullptr, true);
      return 1;
    }
    case EM_SCROLLCARET: return 1;
    case EM_CANUNDO: return s->canUndo ? 1 : 0;
    case EM_UNDO:
    case WM_UNDO: {
      if (!s->canUndo) return 0;
      std::string now = TextOf(h);
      StoreWindowText(h, s->undo);
      // The replaced text becomes the new undo text and canUndo stays set, so a second undo brings
      // the change back.
      s->undo = now;
      s->anchor = s->caret = TextOf(h).size();
      s->modified = true;
      Command(h, EN_CHANGE);
      SelectionChanged(h);
      return 1;
    }
    case EM_EMPTYUNDOBUFFER: s->canUndo = false; s->undo.clear(); return 0;
    case EM_SETMARGINS:
      if (wParam & 1) s->leftMargin = LOWORD(static_cast<uintptr_t>(lParam));
      if (wParam & 2) s->rightMargin = HIWORD(static_cast<uintptr_t>(lParam));
      InvalidateRect(h, nullptr, true);
      return 0;
    case EM_GETMARGINS: return MAKELRESULT(static_cast<uint16_t>(s->leftMargin), static_cast<uint16_t>(s->rightMargin));
    case EM_GETRECT: {
      if (lParam) *reinterpret_cast<Rect*>(lParam) = ClientRect(h).Inflate(-1, 0);
      return 0;
    }
    case EM_POSFROMCHAR: {
      std::string text = TextOf(h);
      TextMetric tm = MetricsOf(h);
      size_t index = std::min<size_t>(wParam, text.size());
      int line = LineOf(text, index);
      size_t col = index - LineStarts(text)[line];
      // Uses the average width for each byte, as EM_CHARFROMPOS does in reverse: margin 1, column
      // 3 and width 7 give x = 22.
      return MAKELRESULT(static_cast<uint16_t>(s->leftMargin + static_cast<int>(col) * tm.tmAveCharWidth),
                         static_cast<uint16_t>((line - s->firstLine) * tm.tmHeight));
    }
    case EM_CHARFROMPOS: {
      Point p = PointOf(lParam);
      std::string text = TextOf(h);
      TextMetric tm = MetricsOf(h);
      auto starts = LineStarts(text);
      // The inner max avoids a division by zero for a font without height, and the clamp sends
      // points above or below the text to the nearest line.
      int line = std::clamp(Multi(h) ? s->firstLine + p.y / std::max(1, tm.tmHeight) : 0, 0,
                            static_cast<int>(starts.size()) - 1);
      // Adding half a width picks the nearest gap between characters: with margin 1 and width 8, x
      // = 12 gives 15 / 8 = 1 and x = 14 gives 17 / 8 = 2.
      size_t col = static_cast<size_t>(std::max(0, (p.x - s->leftMargin + tm.tmAveCharWidth / 2) / std::max(1, tm.tmAveCharWidth)));
      size_t index = starts[line] + std::min(col, LineLength(text, starts[line]));
      return MAKELRESULT(static_cast<uint16_t>(index), static_cast<uint16_t>(line));
    }
    case EM_SETTABSTOPS: return 1;
    case EM_SCROLL: return 0;
    case WM_CHAR: Char(h, *s, static_cast<unsigned char>(wParam)); return 0;
    case WM_KEYDOWN: KeyDown(h, *s, static_cast<uint32_t>(wParam)); return 0;
    case WM_COPY: {
      if (s->passwordChar) return 0;  // a password never leaves its edit
      std::string text = TextOf(h);
      if (SelEnd(*s) > SelStart(*s)) SetClipboardText(text.substr(SelStart(*s), SelEnd(*s) - SelStart(*s)));
      return 0;
    }
    case WM_CUT:
      // The password test is needed here too: WM_COPY would copy nothing, and Replace would then
      // delete text that never reached the clipboard.
      if (s->passwordChar || (StyleOf(h) & ES_READONLY)) return 0;
      SendMessage(h, WM_COPY, 0, 0);
      Replace(h, *s, "", false, true);
      return 0;
    case WM_CLEAR:
      if (StyleOf(h) & ES_READONLY) return 0;
      Replace(h, *s, "", false, true);
      return 0;
    case WM_PASTE: {
      if (StyleOf(h) & ES_READONLY) return 0;
      std::string clip = GetClipboardText();
      // A paste with any other character is refused whole, not filtered: "12a" inserts nothing.
      // Replace does not look at ES_NUMBER, so the test has to be made here.
      if ((StyleOf(h) & ES_NUMBER) && clip.find_first_not_of("0123456789") != std::string::npos) {
        MessageBeep(0xFFFFFFFFu);
        return 0;
      }
      Replace(h, *s, clip, false, true);
      return 0;
    }
    case WM_LBUTTONDOWN: {
      if (GetFocus() != h) SetFocus(h);
      LResult pos = SendMessage(h, EM_CHARFROMPOS, 0, lParam);
      // With Shift held the anchor stays, so the click extends the selection to the clicked
      // position.
      MoveCaret(h, *s, LOWORD(static_cast<uintptr_t>(pos)), (wParam & MK_SHIFT) != 0);
      return 0;
    }
    case WM_LBUTTONDBLCLK: SetSel(h, *s, 0, -1); return 0;
    case WM_GETDLGCODE: {
      LResult code = DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS;
      auto* msg = reinterpret_cast<Message*>(lParam);
      // The message pointer may be null, so it is tested before use. Return is claimed only with
      // ES_WANTRETURN; otherwise a dialog can use it for its default button.
      if (Multi(h) && msg && msg->message == WM_KEYDOWN && msg->wParam == VK_RETURN && (StyleOf(h) & ES_WANTRETURN))
        code |= DLGC_WANTALLKEYS;
      return code;
    }
    case WM_SETFOCUS:
      s->focused = true;
      // The selection highlight depends on `focused`, so gaining or losing focus needs a repaint.
      InvalidateRect(h, nullptr, false);
      Command(h, EN_SETFOCUS);
      return 0;
    case WM_KILLFOCUS:
      s->focused = false;
      InvalidateRect(h, nullptr, false);
      Command(h, EN_KILLFOCUS);
      return 0;
    case WM_ENABLE: InvalidateRect(h, nullptr, true); return 0;
    case WM_PAINT: Paint(h, *s); return 0;
    // Paint fills the whole client area itself, so reporting the background as erased avoids
    // filling it twice.
    case WM_ERASEBKGND: return 1;
    default: return DefWindowProc(h, m, wParam, lParam);
  }
}

}  // namespace platform::detail
