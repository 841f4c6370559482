/*
 * Finds windows of other processes, sends them messages or input, and reads their state back. Find
 * narrows a freshly fetched window list to one entry; Usable adds the shown-and-enabled check for
 * SetText, Press and WaitWindow, while the other actions go through Input. Rows and DumpText work
 * differently: they ask the program to write a dump file and then read it. Failures share one
 * error string, which a later failure overwrites and a success leaves alone, so it has meaning
 * only right after a failed call.
 */
#include "testing/driver/driver.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "platform/kernel/process_channel.h"
#include "platform/window/input.h"
#include "platform/window/message_loop.h"
#include "platform/window/messages.h"
#include "platform/window/styles.h"

namespace testdriver {
namespace {

// A title ending in '*' names every caption that starts with the rest, blanks
// before it aside: a window that shows figures in its caption (" Order Entry
// EQX -  Buy Limit: ...") is still found by its name.
bool TitleFits(const std::string& caption, const std::string& title) {
  // Without the '*' the match is exact, leading blanks included: " Order Entry EQX" fits "Order
  // Entry*" but not "Order Entry". A lone "*" leaves an empty name, which fits every caption.
  if (title.empty() || title.back() != '*') return caption == title;
  const std::string_view name(title.data(), title.size() - 1);
  std::string_view shown(caption);
  while (!shown.empty() && shown.front() == ' ') shown.remove_prefix(1);
  // substr stops at the caption's end, so a caption shorter than the name compares unequal instead
  // of being read out of range.
  return shown.substr(0, name.size()) == name;
}

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using platform::ProgramInput;
using platform::ProgramInputResult;

// How long one message to the program may take to be answered.
constexpr uint32_t kSendTimeoutMs = 10'000;
// How long the program may take to write a dump it was asked for.
constexpr auto kDumpWait = 10s;
constexpr auto kPollStep = 50ms;

bool SameNoCase(std::string_view a, std::string_view b) {
  // The sizes are compared first because this form of std::equal takes no end for b and would run
  // past a shorter one.
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           // tolower is undefined for a negative char, hence the casts for bytes above 0x7F.
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

// Rows compares this string with the dump's "hwnd" field, so digits, case and padding all matter:
// 0x1A2B becomes "0x00001A2B".
std::string Hex(uint32_t v) {
  char b[16];
  std::snprintf(b, sizeof b, "0x%08X", v);
  return b;
}

// The class is checked as well as the bit, since the low style bits mean different things in
// different window classes.
bool IsPasswordEdit(const Window& w) {
  return SameNoCase(w.className, "Edit") && (w.style & platform::ES_PASSWORD) != 0;
}

// A file that cannot be opened gives an empty string, not an error.
std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The kernel keeps at most 15 characters of this name. It is empty when the process is gone.
// DumpText builds the dump's path from it.
std::string ProgramNameOf(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/comm");
  std::string name;
  std::getline(in, name);
  return name;
}

// Base 16 accepts an optional "0x", so "0x000000FF" gives 255; text without hex digits gives 0.
uint32_t ColorValue(const std::string& text) { return static_cast<uint32_t>(std::strtoul(text.c_str(), nullptr, 16)); }

}  // namespace

std::string Describe(const Target& t) {
  std::string out = t.title.empty() ? std::string("a window") : "\"" + t.title + "\"";
  if (!t.className.empty()) out += " (class " + t.className + ")";
  if (t.control) out += " control " + std::to_string(t.control);
  return out;
}

Driver::Driver(pid_t pid, std::string inspectFolder) : pid_(pid), inspectFolder_(std::move(inspectFolder)) {
  // A folder passed by the caller wins over the environment; with neither, it stays empty and
  // DumpText refuses to run.
  if (inspectFolder_.empty()) {
    const char* folder = std::getenv("KDP_INSPECT");
    if (folder) inspectFolder_ = folder;
  }
  platform::ProcessChannel::Instance().Start();
}

// Returns false so that a bool method can record the reason and leave in one statement.
bool Driver::Fail(std::string why) {
  error_ = std::move(why);
  return false;
}

// A program that gives no window list is skipped, so an empty result does not tell which one
// failed. The order within a program is kept, because Find relies on controls following their
// top-level window.
std::vector<Window> Driver::Windows() {
  std::vector<Window> out;
  std::vector<pid_t> programs = pid_ ? std::vector<pid_t>{pid_} : platform::WindowPrograms();
  for (pid_t pid : programs) {
    auto windows = platform::ProgramWindows(pid);
    if (!windows) continue;
    for (platform::ProgramWindowEntry& e : *windows) {
      Window w;
      static_cast<platform::ProgramWindowEntry&>(w) = std::move(e);
      w.pid = pid;
      out.push_back(std::move(w));
    }
  }
  return out;
}

// First collects the top-level windows that fit, then looks for the control inside each of them.
// The result is a copy of the entry as it was when the list was fetched; it does not follow later
// changes.
std::optional<Window> Driver::Find(const Target& t) {
  std::vector<Window> all = Windows();
  if (all.empty()) {
    Fail(pid_ ? "process " + std::to_string(pid_) +
                    " does not answer for its windows (gone, or not a program of this namespace and user)"
              : std::string("no program of this namespace answers for its windows"));
    return std::nullopt;
  }
  // The top-level windows that fit, shown ones first (a hidden box of the
  // same caption often waits behind the one on the screen).
  std::vector<size_t> tops;
  for (size_t i = 0; i < all.size(); ++i) {
    const Window& w = all[i];
    if (w.depth != 0) continue;
    if (!t.title.empty() && !TitleFits(w.text, t.title)) continue;
    if (!t.className.empty() && !SameNoCase(w.className, t.className)) continue;
    tops.push_back(i);
  }
  // The sort is stable, so windows that are equally visible keep the order in which they were
  // listed, and repeated calls choose alike.
  std::stable_sort(tops.begin(), tops.end(), [&](size_t a, size_t b) { return all[a].visible > all[b].visible; });
  if (tops.empty()) {
    Fail("no window " + Describe({t.title, t.className, 0}));
    return std::nullopt;
  }
  if (t.control == 0) return all[tops.front()];
  std::optional<Window> hidden;
  for (size_t top : tops) {
    // A top-level window's controls run up to the next entry of depth 0. With depths 0, 1, 2, 0
    // the first window owns indexes 1 and 2, and the scan stops at 3.
    for (size_t i = top + 1; i < all.size() && all[i].depth > 0; ++i) {
      if (all[i].id != t.control) continue;
      if (all[i].visible) return all[i];
      // The first hidden match is only a fallback: the search goes on, as a later window of the
      // same description may show the control.
      if (!hidden) hidden = all[i];
    }
  }
  if (!hidden) {
    std::string which;
    // There is at least one top-level window here, so the bracket closed below has been opened, as
    // in: has no control 7 ("A", "B").
    for (size_t top : tops) which += (which.empty() ? " (" : ", ") + ("\"" + all[top].text + "\"");
    Fail(Describe({t.title, t.className, 0}) + " has no control " + std::to_string(t.control) + which + ")");
  }
  return hidden;
}

// SetText and Press address the window handle directly, so the states that would stop a person are
// checked here. The check is of a snapshot: the window can still change before the message
// arrives.
std::optional<Window> Driver::Usable(const Target& t) {
  std::optional<Window> w = Find(t);
  if (!w) return std::nullopt;
  if (!w->visible) {
    Fail(Describe(t) + " is not shown");
    return std::nullopt;
  }
  if (!w->enabled) {
    Fail(Describe(t) + " is disabled");
    return std::nullopt;
  }
  return w;
}

bool Driver::SetText(const Target& t, std::string_view text) {
  std::optional<Window> w = Usable(t);
  if (!w) return false;
  // WM_SETTEXT takes a pointer to text ending in a zero byte, which a string_view does not
  // promise.
  std::string copy(text);
  platform::LResult r = 0;
  // Sent and waited for, not posted, because the pointer refers to a local buffer that is wiped
  // and freed when this method returns.
  const bool sent = platform::SendMessageTimeout(w->hwnd, platform::WM_SETTEXT, 0,
                                                 reinterpret_cast<platform::LParam>(copy.c_str()), 0, kSendTimeoutMs, &r);
  // The text may be a password: no copy stays behind.
  std::fill(copy.begin(), copy.end(), '\0');
  if (!sent) return Fail("the program did not take the text for " + Describe(t));
  return true;
}

bool Driver::Press(const Target& t) {
  std::optional<Window> w = Usable(t);
  if (!w) return false;
  // Posting returns without waiting for the handler, so a button that opens a modal box does not
  // hold the caller up.
  if (!platform::PostMessage(w->hwnd, platform::BM_CLICK, 0, 0)) return Fail("the press did not reach " + Describe(t));
  return true;
}

// The common path of the input actions. It uses Find, not Usable, so a hidden or disabled target
// is still passed on and the platform's result decides. The meaning of index depends on the input:
// a command, a key code, a row or an item.
bool Driver::Input(const Target& t, ProgramInput input, int index, uint32_t modifiers, std::string_view text) {
  std::optional<Window> w = Find(t);
  if (!w) return false;
  const ProgramInputResult r = platform::SendProgramInput(w->hwnd, input, index, modifiers, text);
  if (r == ProgramInputResult::kDone) return true;
  return Fail(Describe(t) + ": " + platform::ProgramInputResultText(r));
}

bool Driver::Click(const Target& t) { return Input(t, ProgramInput::kClick, 0, 0); }
bool Driver::Command(const Target& t, int command) { return Input(t, ProgramInput::kChooseMenuItem, command, 0); }
bool Driver::ClickToolbarButton(const Target& t, int command) {
  return Input(t, ProgramInput::kClickToolbarButton, command, 0);
}
bool Driver::Key(const Target& t, uint32_t vk, uint32_t modifiers) {
  return Input(t, ProgramInput::kPressKey, static_cast<int>(vk), modifiers);
}
bool Driver::Type(const Target& t, std::string_view text) { return Input(t, ProgramInput::kTypeText, 0, 0, text); }
bool Driver::SelectRow(const Target& t, int row, uint32_t modifiers) {
  return Input(t, ProgramInput::kClickListRow, row, modifiers);
}
bool Driver::DoubleClickRow(const Target& t, int row) { return Input(t, ProgramInput::kDoubleClickListRow, row, 0); }
bool Driver::Choose(const Target& t, int index) { return Input(t, ProgramInput::kChooseItem, index, 0); }
bool Driver::Close(const Target& t) { return Input(t, ProgramInput::kClickCloseBox, 0, 0); }
bool Driver::RightClick(const Target& t, int row) { return Input(t, ProgramInput::kRightClick, row, 0); }
bool Driver::RightPress(const Target& t, int row) { return Input(t, ProgramInput::kRightButtonDown, row, 0); }
bool Driver::RightRelease(const Target& t, int row) { return Input(t, ProgramInput::kRightButtonUp, row, 0); }

std::optional<std::string> Driver::Text(const Target& t) {
  std::optional<Window> w = Find(t);
  if (!w) return std::nullopt;
  // A password is never read back in the clear.
  if (IsPasswordEdit(*w)) return w->text;
  // The buffer is as large as the channel's biggest payload, and its full size goes along as the
  // limit for the answer.
  std::string buffer(platform::ProcessChannel::kMaxPayload, '\0');
  platform::LResult n = 0;
  if (!platform::SendMessageTimeout(w->hwnd, platform::WM_GETTEXT, buffer.size(),
                                    reinterpret_cast<platform::LParam>(buffer.data()), 0, kSendTimeoutMs, &n)) {
    Fail("the program did not answer for the text of " + Describe(t));
    return std::nullopt;
  }
  // Cuts the buffer at the first zero byte. An empty text is thus an empty string, while nullopt
  // is kept for failure.
  buffer.resize(std::strlen(buffer.c_str()));
  return buffer;
}

std::optional<bool> Driver::Enabled(const Target& t) {
  std::optional<Window> w = Find(t);
  if (!w) return std::nullopt;
  return w->enabled;
}

std::optional<bool> Driver::Visible(const Target& t) {
  std::optional<Window> w = Find(t);
  if (!w) return std::nullopt;
  return w->visible;
}

// The process comes from the target's window if one is named, else from the driver's own pid, else
// from the only program with windows. With pid 0 and two programs running, the choice is open and
// the call fails.
std::optional<std::string> Driver::DumpText(const Target& t) {
  pid_t pid = pid_;
  if (!t.title.empty() || !t.className.empty()) {
    std::optional<Window> w = Find(t);
    if (!w) return std::nullopt;
    pid = w->pid;
  }
  if (pid == 0) {
    std::vector<pid_t> programs = platform::WindowPrograms();
    if (programs.size() != 1) {
      Fail("name the program (--pid): " + std::to_string(programs.size()) + " programs make windows here");
      return std::nullopt;
    }
    pid = programs.front();
  }
  if (inspectFolder_.empty()) {
    Fail("no dump folder: the program must run with KDP_INSPECT, and the driver be told the folder");
    return std::nullopt;
  }
  const std::string path = platform::InspectDumpPath(inspectFolder_, ProgramNameOf(pid), pid);
  std::error_code ignored;
  // The old dump must go before the request, since the loop below takes the file's existence as
  // proof of a new one. The error code absorbs the case of no old file.
  fs::remove(path, ignored);
  const auto end = std::chrono::steady_clock::now() + kDumpWait;
  // A program still loading does not catch the request yet: it is asked again.
  bool asked = false;
  // Asks in each pass until one request is accepted, then only looks for the file. With 50 ms
  // steps and a 10 s limit that is at most about 200 passes.
  while (std::chrono::steady_clock::now() < end) {
    if (!asked) asked = platform::RequestInspection(pid);
    if (asked && fs::exists(path)) return ReadAll(path);
    std::this_thread::sleep_for(kPollStep);
  }
  Fail(asked ? "process " + std::to_string(pid) + " wrote no dump in " + inspectFolder_
             : "process " + std::to_string(pid) + " takes no dump requests");
  return std::nullopt;
}

// Joins two sources: the window list gives the list's handle, and the dump gives the rows recorded
// under that handle. Each call therefore costs a complete dump.
std::optional<std::vector<Row>> Driver::Rows(const Target& t) {
  std::optional<Window> w = Find(t);
  if (!w) return std::nullopt;
  // The control is left out because the dump covers the whole program; the window only serves to
  // find the process.
  std::optional<std::string> dump = DumpText({t.title, t.className, 0});
  if (!dump) return std::nullopt;
  std::vector<platform::InspectRecord> records = platform::ParseInspectDump(*dump);
  const std::string handle = Hex(w->hwnd);
  auto it = std::find_if(records.begin(), records.end(),
                         [&](const platform::InspectRecord& r) { return r.kind == "window" && r.Field("hwnd") == handle; });
  if (it == records.end()) {
    Fail(Describe(t) + " is not in the program's dump");
    return std::nullopt;
  }
  const int depth = it->depth;
  std::vector<Row> rows;
  // Records are nested by depth. For a list at depth 2, those at depth 3 are its rows, deeper ones
  // are passed over, and the next at depth 2 or less ends the list.
  for (++it; it != records.end() && it->depth > depth; ++it) {
    if (it->depth != depth + 1 || (it->kind != "row" && it->kind != "item")) continue;
    Row row;
    row.index = std::atoi(it->Field("index").c_str());
    row.selected = it->Field("selected") == "1";
    row.focused = it->Field("focused") == "1";
    // A list view's row, or an owner-drawn list box's item: cells as drawn.
    if (it->kind == "row" || it->fields.count("cells")) {
      row.cells = platform::InspectList(it->Field("cells"));
      for (const std::string& c : platform::InspectList(it->Field("fg"))) row.textColors.push_back(ColorValue(c));
      for (const std::string& c : platform::InspectList(it->Field("bg"))) row.backColors.push_back(ColorValue(c));
    } else {
      row.cells = {it->Field("text")};
    }
    rows.push_back(std::move(row));
  }
  return rows;
}

// The text is read before the clock is checked, so even a limit of 0 gets one look. A window that
// does not exist yet is not a failure until the time is up.
bool Driver::WaitText(const Target& t, std::string_view text, std::chrono::milliseconds limit) {
  const auto end = std::chrono::steady_clock::now() + limit;
  std::string last;
  bool seen = false;
  for (;;) {
    if (std::optional<std::string> now = Text(t)) {
      if (*now == text) return true;
      last = *now;
      seen = true;
    }
    if (std::chrono::steady_clock::now() >= end) break;
    std::this_thread::sleep_for(kPollStep);
  }
  // If the text was read at least once, the last reading replaces whatever error a failed lookup
  // left behind.
  if (seen) return Fail(Describe(t) + " reads \"" + last + "\"");
  return false;  // Error() says why the window was not found
}

bool Driver::WaitWindow(const Target& t, std::chrono::milliseconds limit) {
  const auto end = std::chrono::steady_clock::now() + limit;
  for (;;) {
    // On a timeout nothing is added: the error is the one from the last failed Usable, such as "is
    // disabled".
    if (Usable(t)) return true;
    if (std::chrono::steady_clock::now() >= end) return false;
    std::this_thread::sleep_for(kPollStep);
  }
}

// Strips modifier words from the front, then tries the named keys, the function keys and single
// letters or digits. On failure *vk is untouched, but *modifiers has been reset and may hold the
// words read so far.
bool ParseKey(std::string_view name, uint32_t* vk, uint32_t* modifiers) {
  *modifiers = 0;
  for (;;) {
    const size_t plus = name.find('+');
    // A '+' at the very end is part of the key, not a separator. "Ctrl++" leaves "+" as the name,
    // which no rule below accepts.
    if (plus == std::string_view::npos || plus + 1 == name.size()) break;
    const std::string_view word = name.substr(0, plus);
    if (SameNoCase(word, "Ctrl") || SameNoCase(word, "Control")) {
      *modifiers |= platform::kControl;
    } else if (SameNoCase(word, "Shift")) {
      *modifiers |= platform::kShift;
    } else if (SameNoCase(word, "Alt")) {
      *modifiers |= platform::kAlt;
    } else {
      return false;
    }
    name.remove_prefix(plus + 1);
  }
  static const struct {
    const char* name;
    uint32_t vk;
  } kNames[] = {{"Enter", platform::VK_RETURN}, {"Return", platform::VK_RETURN}, {"Esc", platform::VK_ESCAPE},
                {"Escape", platform::VK_ESCAPE}, {"Tab", platform::VK_TAB},     {"Space", platform::VK_SPACE},
                {"Back", platform::VK_BACK},    {"Backspace", platform::VK_BACK}, {"Del", platform::VK_DELETE},
                {"Delete", platform::VK_DELETE}, {"Ins", platform::VK_INSERT},  {"Insert", platform::VK_INSERT},
                {"Home", platform::VK_HOME},    {"End", platform::VK_END},      {"PgUp", platform::VK_PRIOR},
                {"PageUp", platform::VK_PRIOR}, {"PgDn", platform::VK_NEXT},    {"PageDown", platform::VK_NEXT},
                {"Up", platform::VK_UP},        {"Down", platform::VK_DOWN},    {"Left", platform::VK_LEFT},
                {"Right", platform::VK_RIGHT}};
  for (const auto& k : kNames) {
    if (SameNoCase(name, k.name)) {
      *vk = k.vk;
      return true;
    }
  }
  // The length check leaves a lone "F" to the letter rule below.
  if (name.size() >= 2 && (name[0] == 'F' || name[0] == 'f')) {
    int n = 0;
    for (char c : name.substr(1)) {
      if (!std::isdigit(static_cast<unsigned char>(c))) return false;
      n = n * 10 + (c - '0');
      // Testing inside the loop keeps n small, so a long run of digits cannot overflow it. "F24"
      // passes with n = 24, and "F0" fails at the check after the loop.
      if (n > 24) return false;
    }
    if (n < 1) return false;
    *vk = platform::VK_F1 + static_cast<uint32_t>(n - 1);
    return true;
  }
  // Virtual-key codes of letters and digits equal their upper-case ASCII codes, so "a" and "A"
  // both give 0x41.
  if (name.size() == 1 && std::isalnum(static_cast<unsigned char>(name[0]))) {
    *vk = static_cast<uint32_t>(std::toupper(static_cast<unsigned char>(name[0])));
    return true;
  }
  return false;
}

}  // namespace testdriver
