// IP-address control and date-time picker.
#include "platform/window/controls/fields.h"

#include <cctype>
#include <cstdio>

#include "platform/window/beep.h"
#include "platform/window/detail/builtin_procs.h"
#include "platform/window/detail/control_util.h"

namespace platform {
namespace detail {

// Two window procedures, one for a four-field IP address entry and one for a date and time entry,
// followed by thin wrappers that drive them through SendMessage. Each procedure keeps its state in
// a struct fetched by StateOf and mirrors that state into the window text through StoreWindowText,
// so state changes first and text follows. User input passes through a validating step (IpCommit
// for addresses, AcceptTime for dates) before the parent is notified. The set messages a program
// sends update state and text but do not go through the parent-notifying helpers IpChanged and
// DateChanged.
void StoreWindowText(Hwnd hwnd, std::string_view text);

namespace {

// ---- IP address ----------------------------------------------------------------

struct IpState : ControlData {
  // While digits are being typed this holds the raw number, which may lie outside low..high until
  // IpCommit clamps it.
  int value[4] = {-1, -1, -1, -1};  // -1: blank
  int low[4] = {0, 0, 0, 0};
  int high[4] = {255, 255, 255, 255};
  // Index 0..3 of the field that receives keystrokes. IpCommit writes to this field, so pending
  // digits have to be committed before it moves.
  int field = 0;
  std::string typing;  // digits typed into the current field
  bool advanced = false;  // the field was entered by typing its third digit before
};

// Joins the fields with dots and leaves blank ones empty: 10, blank, 0, 1 gives "10..0.1" and four
// blanks give "...". ParseIp accepts both forms, so the stored text can be read back.
std::string IpText(const IpState& s) {
  std::string out;
  for (int i = 0; i < 4; ++i) {
    if (i) out += '.';
    if (s.value[i] >= 0) out += std::to_string(s.value[i]);
  }
  return out;
}

// Publishes a field's value after the state has been updated. The text is stored before the parent
// is told, so a handler that reads the window text finds the new address.
void IpChanged(Hwnd h, IpState& s, int field) {
  StoreWindowText(h, IpText(s));
  NmIpAddress nm;
  nm.iField = field;
  nm.iValue = s.value[field];
  NotifyParent(h, IPN_FIELDCHANGED, nm);
  // The system's control forwards its fields' EN_CHANGE as its own.
  Command(h, EN_CHANGE);
  InvalidateRect(h, nullptr, true);
  ChangedControl(h, ControlChange::kValue);
}

// Ends typing in the current field: the digits become a number, are clamped to that field's range
// and are reported. With nothing typed it returns without notifying, so callers may run it before
// each move of the field or focus.
void IpCommit(Hwnd h, IpState& s) {
  if (s.typing.empty()) return;
  int v = std::stoi(s.typing);
  // Cleared before IpChanged calls out to the parent; a commit that is reached again during that
  // notification then finds nothing to do.
  s.typing.clear();
  if (v < s.low[s.field] || v > s.high[s.field]) {
    // Out of range: the nearest allowed value, with a beep (no box that would wait).
    v = std::clamp(v, s.low[s.field], s.high[s.field]);
    MessageBeep(MB_ICONEXCLAMATION);
  }
  s.value[s.field] = v;
  IpChanged(h, s, s.field);
}

// Requires exactly four dot-separated parts of at most three digits, each no greater than 255; an
// empty part becomes -1. On failure out may be partly written, which is why WM_SETTEXT parses into
// a local array first.
bool ParseIp(std::string_view text, int out[4]) {
  int field = 0;
  std::string digits;
  // Runs one step past the last character so that the end of the text closes the fourth part just
  // as a dot closes the others.
  for (size_t i = 0; i <= text.size(); ++i) {
    if (i == text.size() || text[i] == '.') {
      // Tested before the write and the conversion: a fifth part would land outside out, and the
      // three-digit limit keeps std::stoi from overflowing.
      if (field > 3 || digits.size() > 3) return false;
      out[field++] = digits.empty() ? -1 : std::stoi(digits);
      if (out[field - 1] > 255) return false;
      digits.clear();
      continue;
    }
    if (!std::isdigit(static_cast<unsigned char>(text[i]))) return false;
    digits += text[i];
  }
  return field == 4;
}

// ---- Date and time picker -----------------------------------------------------

struct DateState : ControlData {
  // Keeps the last accepted time even while none is set, so DTM_GETSYSTEMTIME still fills in a
  // date next to GDT_NONE.
  SystemTime time;
  bool none = false;
  SystemTime min{1601, 1, 0, 1, 0, 0, 0, 0};
  SystemTime max{9999, 12, 0, 31, 23, 59, 59, 0};
  // min and max are compared in AcceptTime only when their flag is set. Without it they are just
  // the values that DTM_GETRANGE copies out.
  bool hasMin = false, hasMax = false;
  std::string format;
  int field = 0;  // 0 day, 1 month, 2 year (time: 0 hour, 1 minute, 2 second)
};

// Returns 0 for Sunday to 6 for Saturday, the order of the days table in FormatTime. January and
// February count as part of the previous year so that the leap day falls at its end. For 1 January
// 2000, y becomes 1999 and 1999 + 499 - 19 + 4 + 0 + 1 = 2484, which leaves 6, a Saturday.
int DayOfWeek(int y, int m, int d) {
  static const int t[] = {0, 3, 2, 5, 0, 3, 5, 1, 4, 6, 2, 4};
  if (m < 3) y -= 1;
  return (y + y / 4 - y / 100 + y / 400 + t[m - 1] + d) % 7;
}

// Packs a time into one number that sorts chronologically. Each multiplier exceeds the largest
// valid value of the part added next (13 for months, 32 for days), so a smaller unit cannot spill
// into a larger one. Weekday and milliseconds are left out and do not affect range checks.
int64_t Key(const SystemTime& t) {
  return ((((static_cast<int64_t>(t.wYear) * 13 + t.wMonth) * 32 + t.wDay) * 24 + t.wHour) * 60 + t.wMinute) * 60 + t.wSecond;
}

std::string Two(int v) {
  char b[8];
  std::snprintf(b, sizeof b, "%02d", v);
  return b;
}

// Expands a picture string by runs of equal letters, the run length choosing the form: for 5
// March, "d" gives 5, "dd" gives 05, "MMM" gives Mar and "MMMM" gives March. Letters with no
// meaning here, and punctuation, are copied as they stand.
std::string FormatTime(const SystemTime& t, std::string_view fmt) {
  static const char* months[] = {"January", "February", "March", "April", "May", "June", "July",
                                 "August", "September", "October", "November", "December"};
  static const char* days[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
  std::string out;
  for (size_t i = 0; i < fmt.size();) {
    char c = fmt[i];
    // Text in single quotes is copied literally, so letters such as d or m can appear in the
    // output. A missing closing quote takes the rest of the string.
    if (c == '\'') {
      size_t end = fmt.find('\'', i + 1);
      if (end == std::string_view::npos) end = fmt.size();
      out += fmt.substr(i + 1, end - i - 1);
      i = end + 1;
      continue;
    }
    size_t n = 1;
    while (i + n < fmt.size() && fmt[i + n] == c) ++n;
    // Keeps the index into months within bounds even for a time whose month is 0.
    int month = std::clamp<int>(t.wMonth, 1, 12);
    switch (c) {
      case 'd':
        if (n == 1) out += std::to_string(t.wDay);
        else if (n == 2) out += Two(t.wDay);
        else if (n == 3) out += std::string(days[t.wDayOfWeek % 7]).substr(0, 3);
        else out += days[t.wDayOfWeek % 7];
        break;
      case 'M':
        if (n == 1) out += std::to_string(t.wMonth);
        else if (n == 2) out += Two(t.wMonth);
        else if (n == 3) out += std::string(months[month - 1]).substr(0, 3);
        else out += months[month - 1];
        break;
      case 'y':
        if (n <= 2) out += Two(t.wYear % 100);
        else out += std::to_string(t.wYear);
        break;
      // Maps 0..23 to a 12-hour clock: hour 0 gives 11 % 12 + 1 = 12, and hour 13 gives 24 % 12 +
      // 1 = 1.
      case 'h': out += n == 1 ? std::to_string((t.wHour + 11) % 12 + 1) : Two((t.wHour + 11) % 12 + 1); break;
      case 'H': out += n == 1 ? std::to_string(t.wHour) : Two(t.wHour); break;
      case 'm': out += n == 1 ? std::to_string(t.wMinute) : Two(t.wMinute); break;
      case 's': out += n == 1 ? std::to_string(t.wSecond) : Two(t.wSecond); break;
      case 't': out += n == 1 ? (t.wHour < 12 ? "A" : "P") : (t.wHour < 12 ? "AM" : "PM"); break;
      default: out.append(n, c);
    }
    i += n;
  }
  return out;
}

std::string DefaultFormat(Hwnd h) {
  uint32_t style = StyleOf(h);
  // DTS_TIMEFORMAT consists of more than one bit and shares one with another style, so the whole
  // mask is compared; a plain non-zero test would also match that other style.
  if ((style & DTS_TIMEFORMAT) == DTS_TIMEFORMAT) return "HH:mm:ss";
  if (style & DTS_LONGDATEFORMAT) return "dddd, dd MMMM yyyy";
  return "dd/MM/yyyy";
}

// Rebuilds the window text from the state. WM_PAINT draws that text and not the state, so each
// change to time, none or format has to be followed by this call.
void ShowDate(Hwnd h, DateState& s) {
  StoreWindowText(h, s.none ? std::string() : FormatTime(s.time, s.format.empty() ? DefaultFormat(h) : s.format));
  InvalidateRect(h, nullptr, true);
  ChangedControl(h, ControlChange::kValue);
}

// The gate through which the picker's time is changed. A time that is invalid or outside an active
// limit returns false and leaves the state untouched; otherwise the weekday is recomputed, so a
// caller's wDayOfWeek is ignored, and none is cleared. Showing and notifying are left to the
// caller.
bool AcceptTime(DateState& s, const SystemTime& t) {
  if (!IsValidDate(t.wYear, t.wMonth, t.wDay) || t.wHour > 23 || t.wMinute > 59 || t.wSecond > 59) return false;
  if (s.hasMin && Key(t) < Key(s.min)) return false;
  if (s.hasMax && Key(t) > Key(s.max)) return false;
  s.time = t;
  s.time.wDayOfWeek = static_cast<uint16_t>(DayOfWeek(t.wYear, t.wMonth, t.wDay));
  s.none = false;
  return true;
}

void DateChanged(Hwnd h, DateState& s) {
  ShowDate(h, s);
  NmDateTimeChange nm;
  nm.dwFlags = s.none ? static_cast<uint32_t>(GDT_NONE) : static_cast<uint32_t>(GDT_VALID);
  nm.st = s.time;
  NotifyParent(h, DTN_DATETIMECHANGE, nm);
}

// Needs a month of 1..12, since it indexes the table directly; IsValidDate checks that before
// calling. Leap years follow the Gregorian rule: 2000 has 29 days in February, 1900 has 28.
int DaysIn(int year, int month) {
  static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month == 2 && ((year % 4 == 0 && year % 100 != 0) || year % 400 == 0)) return 29;
  return days[month - 1];
}

// Moves the selected field by delta, which is 1 or -1 from the arrow keys. Fields wrap without
// carrying into their neighbours, except the year, which stops at 1601 and 9999. The result goes
// through AcceptTime, so a step beyond an active limit changes nothing and sends no notification.
void Step(Hwnd h, DateState& s, int delta) {
  SystemTime t = s.time;
  bool time = (StyleOf(h) & DTS_TIMEFORMAT) == DTS_TIMEFORMAT;
  if (time) {
    // Adding the modulus first keeps the operand from going negative: hour 0 with delta -1 gives
    // 23 % 24 = 23.
    if (s.field == 0) t.wHour = static_cast<uint16_t>((t.wHour + 24 + delta) % 24);
    if (s.field == 1) t.wMinute = static_cast<uint16_t>((t.wMinute + 60 + delta) % 60);
    if (s.field == 2) t.wSecond = static_cast<uint16_t>((t.wSecond + 60 + delta) % 60);
  } else {
    // Works on a zero-based day. On 31 January, +1 gives (30 + 31 + 1) % 31 + 1 = 1, still in
    // January.
    if (s.field == 0) t.wDay = static_cast<uint16_t>((t.wDay - 1 + DaysIn(t.wYear, t.wMonth) + delta) % DaysIn(t.wYear, t.wMonth) + 1);
    if (s.field == 1) {
      t.wMonth = static_cast<uint16_t>((t.wMonth - 1 + 12 + delta) % 12 + 1);
      // The day is cut to the new month's length, or 31 March stepped to April would be rejected
      // by AcceptTime. It becomes 30 April.
      t.wDay = static_cast<uint16_t>(std::min<int>(t.wDay, DaysIn(t.wYear, t.wMonth)));
    }
    if (s.field == 2) {
      t.wYear = static_cast<uint16_t>(std::clamp(t.wYear + delta, 1601, 9999));
      // Needed for 29 February, which becomes 28 February when the new year is not a leap year.
      t.wDay = static_cast<uint16_t>(std::min<int>(t.wDay, DaysIn(t.wYear, t.wMonth)));
    }
  }
  if (AcceptTime(s, t)) DateChanged(h, s);
}

}  // namespace

LResult IpAddressProc(Hwnd h, uint32_t m, WParam wParam, LParam lParam) {
  auto* s = StateOf<IpState>(h);
  if (!s) return DefWindowProc(h, m, wParam, lParam);
  switch (m) {
    case WM_CREATE: StoreWindowText(h, IpText(*s)); return 0;
    case IPM_SETADDRESS: {
      uint32_t a = static_cast<uint32_t>(lParam);
      s->value[0] = FIRST_IPADDRESS(a);
      s->value[1] = SECOND_IPADDRESS(a);
      s->value[2] = THIRD_IPADDRESS(a);
      s->value[3] = FOURTH_IPADDRESS(a);
      s->typing.clear();
      StoreWindowText(h, IpText(*s));
      InvalidateRect(h, nullptr, true);
      ChangedControl(h, ControlChange::kValue);
      return 1;
    }
    // Packs the fields with the first in the highest byte and blanks as 0, and returns how many
    // are filled. 10, blank, 0, 1 gives 0x0A000001 and a result of 3, so the count is what tells a
    // blank from a zero.
    case IPM_GETADDRESS: {
      int filled = 0;
      uint32_t a = 0;
      for (int i = 0; i < 4; ++i) {
        if (s->value[i] >= 0) ++filled;
        a = (a << 8) | static_cast<uint32_t>(std::max(s->value[i], 0));
      }
      if (lParam) *reinterpret_cast<uint32_t*>(lParam) = a;
      return filled;
    }
    case IPM_CLEARADDRESS:
      for (int& v : s->value) v = -1;
      s->typing.clear();
      StoreWindowText(h, IpText(*s));
      InvalidateRect(h, nullptr, true);
      ChangedControl(h, ControlChange::kValue);
      return 0;
    case IPM_ISBLANK: {
      for (int v : s->value)
        if (v >= 0) return 0;
      return 1;
    }
    // The low byte of lParam is the minimum and the next byte the maximum. The current value is
    // not clamped here; the range is applied when typed digits are committed.
    case IPM_SETRANGE: {
      int f = static_cast<int>(wParam);
      if (f < 0 || f > 3) return 0;
      s->low[f] = static_cast<int>(lParam & 0xFF);
      s->high[f] = static_cast<int>((lParam >> 8) & 0xFF);
      return 1;
    }
    case IPM_SETFOCUS:
      // Committed before the field changes, otherwise the pending digits would be stored in the
      // newly selected field.
      IpCommit(h, *s);
      s->field = std::clamp(static_cast<int>(wParam), 0, 3);
      if (GetFocus() != h) SetFocus(h);
      return 0;
    case WM_SETTEXT: {
      int parsed[4];
      // Text that does not parse leaves the address as it was. An empty string has one part
      // instead of four and is rejected, while "..." blanks the fields.
      if (!ParseIp(lParam ? reinterpret_cast<const char*>(lParam) : "", parsed)) return 0;
      for (int i = 0; i < 4; ++i) s->value[i] = parsed[i];
      StoreWindowText(h, IpText(*s));
      InvalidateRect(h, nullptr, true);
      ChangedControl(h, ControlChange::kValue);
      return 1;
    }
    case WM_CHAR: {
      char c = static_cast<char>(wParam);
      if (std::isdigit(static_cast<unsigned char>(c))) {
        s->typing += c;
        // The partial number is visible to IPM_GETADDRESS at once, but range check and parent
        // notification wait for the commit.
        s->value[s->field] = std::stoi(s->typing);
        StoreWindowText(h, IpText(*s));
        s->advanced = false;
        // Three digits fill a field, so it is committed and the next one selected. In the last
        // field the selection stays, and a further digit starts a new number there.
        if (s->typing.size() == 3) {
          IpCommit(h, *s);
          if (s->field < 3) {
            ++s->field;
            s->advanced = true;
          }
        }
      } else if (c == '.' || c == ' ') {
        // A dot after a full field only confirms the move already made.
        if (s->advanced) {
          s->advanced = false;
          return 0;
        }
        IpCommit(h, *s);
        if (s->field < 3) ++s->field;
      } else if (c == '\b') {
        // Backspace works in stages: it removes the last typed digit, or blanks a field whose
        // number is already committed, or steps back from a blank field to the previous one.
        if (!s->typing.empty()) {
          s->typing.pop_back();
          s->value[s->field] = s->typing.empty() ? -1 : std::stoi(s->typing);
        } else if (s->value[s->field] >= 0) {
          s->value[s->field] = -1;
        } else if (s->field > 0) {
          --s->field;
        }
        IpChanged(h, *s, s->field);
      } else if (static_cast<unsigned char>(c) >= 32) {
        MessageBeep(0xFFFFFFFFu);
      }
      return 0;
    }
    case WM_KEYDOWN:
      if (wParam == VK_LEFT && s->field > 0) {
        IpCommit(h, *s);
        --s->field;
      } else if (wParam == VK_RIGHT && s->field < 3) {
        IpCommit(h, *s);
        ++s->field;
      }
      return 0;
    // The commit comes first, so a parent that reads the address on EN_KILLFOCUS gets the clamped
    // value.
    case WM_KILLFOCUS: IpCommit(h, *s); Command(h, EN_KILLFOCUS); return 0;
    case WM_SETFOCUS: Command(h, EN_SETFOCUS); return 0;
    case WM_LBUTTONDOWN: {
      int width = std::max(1, ClientRect(h).Width());
      IpCommit(h, *s);
      // Splits the width into four equal parts: with a width of 200, x = 120 gives 480 / 200 =
      // field 2.
      s->field = std::clamp(PointOf(lParam).x * 4 / width, 0, 3);
      if (GetFocus() != h) SetFocus(h);
      return 0;
    }
    case WM_GETDLGCODE: return DLGC_WANTCHARS | DLGC_WANTARROWS;
    case WM_PAINT: {
      PaintStruct ps;
      Hdc dc = BeginPaint(h, &ps);
      Rect c = ClientRect(h);
      SelectControlFont(h, dc);
      dc->FillRect(c, CtlColor(h, WM_CTLCOLOREDIT, dc));
      dc->SetBkMode(TRANSPARENT);
      int w = c.Width() / 4;
      for (int i = 0; i < 4; ++i) {
        Rect r{c.left + i * w, c.top, c.left + (i + 1) * w, c.bottom};
        std::string text = s->value[i] >= 0 ? std::to_string(s->value[i]) : std::string();
        dc->DrawText(text, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
        if (i < 3) {
          Rect dot{r.right - 3, c.top, r.right + 3, c.bottom};
          dc->DrawText(".", &dot, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
        }
      }
      EndPaint(h, &ps);
      return 0;
    }
    case WM_ERASEBKGND: return 1;
    default: return DefWindowProc(h, m, wParam, lParam);
  }
}

LResult DateTimeProc(Hwnd h, uint32_t m, WParam wParam, LParam lParam) {
  auto* s = StateOf<DateState>(h);
  if (!s) return DefWindowProc(h, m, wParam, lParam);
  switch (m) {
    case WM_CREATE: {
      // Today on the program's clock would tie the model to the hour; the
      // picker starts on a fixed valid date until the program sets one.
      SystemTime t{2000, 1, 0, 1, 0, 0, 0, 0};
      // Goes through AcceptTime so that the weekday, given as 0 here, is computed for the long
      // date format.
      AcceptTime(*s, t);
      ShowDate(h, *s);
      return 0;
    }
    case DTM_GETSYSTEMTIME:
      if (lParam) *reinterpret_cast<SystemTime*>(lParam) = s->time;
      return s->none ? GDT_NONE : GDT_VALID;
    case DTM_SETSYSTEMTIME: {
      if (wParam == static_cast<WParam>(GDT_NONE)) {
        // The empty state is refused unless the window has the DTS_SHOWNONE style.
        if (!(StyleOf(h) & DTS_SHOWNONE)) return 0;
        s->none = true;
        ShowDate(h, *s);
        return 1;
      }
      if (!lParam || !AcceptTime(*s, *reinterpret_cast<const SystemTime*>(lParam))) return 0;
      ShowDate(h, *s);
      return 1;
    }
    case DTM_GETRANGE: {
      auto* r = reinterpret_cast<SystemTime*>(lParam);
      if (r) {
        r[0] = s->min;
        r[1] = s->max;
      }
      return (s->hasMin ? GDTR_MIN : 0) | (s->hasMax ? GDTR_MAX : 0);
    }
    case DTM_SETRANGE: {
      // An array of two times, minimum then maximum. A limit whose flag is absent is switched off
      // but keeps its old value.
      auto* r = reinterpret_cast<const SystemTime*>(lParam);
      s->hasMin = (wParam & GDTR_MIN) && r;
      s->hasMax = (wParam & GDTR_MAX) && r;
      if (s->hasMin) s->min = r[0];
      if (s->hasMax) s->max = r[1];
      return 1;
    }
    case DTM_SETFORMAT:
      s->format = lParam ? reinterpret_cast<const char*>(lParam) : "";
      ShowDate(h, *s);
      return 1;
    case DTM_SETMCCOLOR:
    case DTM_GETMCCOLOR: return 0;
    // Sets the time as if the user had picked it: unlike DTM_SETSYSTEMTIME, it notifies the parent
    // on success and beeps on refusal. wParam holds the year above bit 16, then month and day in
    // one byte each; lParam holds hour, minute and second in its three low bytes.
    case kSetDateMessage: {
      SystemTime t;
      t.wYear = static_cast<uint16_t>(wParam >> 16);
      t.wMonth = static_cast<uint16_t>((wParam >> 8) & 0xFF);
      t.wDay = static_cast<uint16_t>(wParam & 0xFF);
      t.wHour = static_cast<uint16_t>((lParam >> 16) & 0xFF);
      t.wMinute = static_cast<uint16_t>((lParam >> 8) & 0xFF);
      t.wSecond = static_cast<uint16_t>(lParam & 0xFF);
      if (AcceptTime(*s, t)) {
        DateChanged(h, *s);
      } else {
        MessageBeep(0xFFFFFFFFu);
      }
      return 0;
    }
    case WM_KEYDOWN:
      switch (wParam) {
        case VK_UP: Step(h, *s, 1); break;
        case VK_DOWN: Step(h, *s, -1); break;
        case VK_LEFT: s->field = std::max(0, s->field - 1); break;
        case VK_RIGHT: s->field = std::min(2, s->field + 1); break;
        default: break;
      }
      return 0;
    case WM_LBUTTONDOWN:
      if (GetFocus() != h) SetFocus(h);
      return 0;
    case WM_GETDLGCODE: return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_PAINT: {
      PaintStruct ps;
      Hdc dc = BeginPaint(h, &ps);
      Rect c = ClientRect(h);
      SelectControlFont(h, dc);
      dc->FillRect(c, CtlColor(h, WM_CTLCOLOREDIT, dc));
      dc->SetBkMode(TRANSPARENT);
      Rect r = c.Inflate(-2, 0);
      dc->DrawText(GetWindowText(h), &r, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
      EndPaint(h, &ps);
      return 0;
    }
    case WM_ERASEBKGND: return 1;
    default: return DefWindowProc(h, m, wParam, lParam);
  }
}

}  // namespace detail

// Accepts the years 1601 to 9999. The month test has to precede DaysIn, which uses the month as a
// table index.
bool IsValidDate(int year, int month, int day) {
  if (year < 1601 || year > 9999 || month < 1 || month > 12 || day < 1) return false;
  return day <= detail::DaysIn(year, month);
}

void IpAddressControl::Set(uint32_t address) const { SendMessage(hwnd_, IPM_SETADDRESS, 0, static_cast<LParam>(address)); }
int IpAddressControl::Get(uint32_t* address) const {
  return static_cast<int>(SendMessage(hwnd_, IPM_GETADDRESS, 0, reinterpret_cast<LParam>(address)));
}
bool IpAddressControl::IsBlank() const { return SendMessage(hwnd_, IPM_ISBLANK, 0, 0) != 0; }
void IpAddressControl::Clear() const { SendMessage(hwnd_, IPM_CLEARADDRESS, 0, 0); }

bool DatePicker::Set(const SystemTime& time) const {
  return SendMessage(hwnd_, DTM_SETSYSTEMTIME, static_cast<WParam>(GDT_VALID), reinterpret_cast<LParam>(&time)) != 0;
}
bool DatePicker::SetNone() const { return SendMessage(hwnd_, DTM_SETSYSTEMTIME, static_cast<WParam>(GDT_NONE), 0) != 0; }
LResult DatePicker::Get(SystemTime* time) const {
  return SendMessage(hwnd_, DTM_GETSYSTEMTIME, 0, reinterpret_cast<LParam>(time));
}
bool DatePicker::SetFormat(std::string_view format) const {
  // The message carries a bare char pointer and a string_view need not end in a null, hence the
  // copy. It can go when this returns, because the handler assigns the text to its own string. An
  // empty format brings back the default of the window's style.
  std::string copy(format);
  return SendMessage(hwnd_, DTM_SETFORMAT, 0, reinterpret_cast<LParam>(copy.c_str())) != 0;
}

}  // namespace platform
