// kdp-drive: the window driver from a shell, for scripted roads and for a
// person finding out what a program shows. See the usage text below.
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "platform/window/input.h"
#include "testing/driver/driver.h"

namespace {

// Printed word for word on standard output for --help and on standard error after a usage mistake.
// A verb is a branch in main, so adding or changing one means editing both places.
constexpr const char* kUsage = R"(usage: kdp-drive [OPTIONS] VERB ARGUMENTS...

Drives the windows of a running program of the namespace (KDP_NAMESPACE) from
outside, as a person would, through the window messages the programs carry.

  WINDOW  a top-level window's exact caption ("" for any, with --class)
  ID      a control's id in that window (0: the window itself)

Options:
  --pid N          drive process N only (default: every program of the namespace)
  --namespace NS   the namespace (sets KDP_NAMESPACE)
  --class NAME     WINDOW must be of this window class
  --inspect DIR    the folder of the program's KDP_INSPECT dumps (default: KDP_INSPECT)
  --timeout-ms N   how long wait-text and wait-window wait (default 10000)

Verbs:
  windows                        every window: pid, handle, class, id, shown, enabled, focus, text
  text WINDOW [ID]               prints the text (a password edit's is masked)
  enabled WINDOW [ID]            prints 1 or 0
  visible WINDOW [ID]            prints 1 or 0
  set-text WINDOW ID TEXT        sets a field's text (WM_SETTEXT); TEXT "-" reads one
                                 line from standard input, so a password stays out of
                                 the process list
  type WINDOW [ID] TEXT          types TEXT key by key to the focus ("-": standard input)
  press WINDOW ID                presses a button (BM_CLICK)
  click WINDOW [ID]              clicks in its middle (a field takes the focus so)
  command WINDOW COMMAND         a menu, toolbar or accelerator command (WM_COMMAND to
                                 the window; refused when its menu item is grayed)
  toolbar WINDOW ID COMMAND      clicks button COMMAND of toolbar ID
  key WINDOW [ID] KEY            presses KEY to the focus in WINDOW: F1..F24, Enter, Esc,
                                 Tab, Space, Back, Del, Ins, Home, End, PgUp, PgDn, Up,
                                 Down, Left, Right, a letter or digit; with Ctrl+,
                                 Shift+, Alt+ before it
  select-row WINDOW ID ROW [MOD] clicks row ROW (from 0) of a list view or list box;
                                 MOD Ctrl adds the row to the selection, Shift extends it
  double-click-row WINDOW ID ROW double-clicks it
  choose WINDOW ID INDEX         picks item INDEX of a combo box, list box or tab control
  close WINDOW                   clicks the window's close box
  right-click WINDOW [ID [ROW]]  a right click in its middle, or on row ROW of a list
                                 view or list box (WM_RBUTTONDOWN/UP, WM_CONTEXTMENU)
  right-press WINDOW [ID [ROW]]  the right button pressed there and held: what the
                                 window shows only meanwhile can be read
  right-release WINDOW [ID [ROW]] and let go there
  rows WINDOW ID                 prints the rows of a list: index, selected, the cells
                                 tab-separated, then fg= and bg= (COLORREF per cell);
                                 an owner-drawn list box's rows are the texts its
                                 window draws; needs the program's dump folder
  wait-text WINDOW ID TEXT       waits until the text is TEXT
  wait-window WINDOW [ID]        waits until it is shown and enabled
  dump                           prints the program's inspection dump

Exit status: 0 done, 1 failed (why on standard error), 2 wrong usage.
)";

// Returns the exit status so that main can report and leave in one statement.
int Usage(const std::string& why) {
  std::fprintf(stderr, "kdp-drive: %s\n\n%s", why.c_str(), kUsage);
  return 2;
}

// Base 0 follows C notation: "1200" and "0x4B0" are equal, and "010" is 8. The whole text must be
// used up, so "12a" is refused, though *value has been written by then.
bool Number(const std::string& text, long* value) {
  if (text.empty()) return false;
  char* end = nullptr;
  *value = std::strtol(text.c_str(), &end, 0);
  return end && *end == '\0';
}

// TEXT "-" comes from standard input (one line, its end of line dropped).
std::string TextArgument(const std::string& argument) {
  if (argument != "-") return argument;
  std::string line;
  std::getline(std::cin, line);
  // getline has removed the '\n'; this drops the '\r' of a Windows line end. At the end of input
  // the result is an empty text.
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return line;
}

std::string Hex(uint32_t v) {
  char b[16];
  std::snprintf(b, sizeof b, "0x%08X", v);
  return b;
}

}  // namespace

// One pass over the arguments separates options from words, then the first word selects a branch.
// Each branch checks its arguments before it calls the driver, so status 2 means that nothing was
// sent to a program, and status 1 that the driver call failed. Options are recognised at any
// position, even after the verb.
int main(int argc, char** argv) {
  pid_t pid = 0;
  std::string className, inspect;
  long timeoutMs = 10'000;
  std::vector<std::string> words;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    // Moves i on to the value, so the loop does not see it again as a word. An option that comes
    // last has no value and gives nullopt.
    auto value = [&]() -> std::optional<std::string> {
      if (i + 1 >= argc) return std::nullopt;
      return std::string(argv[++i]);
    };
    if (a == "--help" || a == "-h") {
      std::fputs(kUsage, stdout);
      return 0;
    }
    if (a == "--pid" || a == "--namespace" || a == "--class" || a == "--inspect" || a == "--timeout-ms") {
      std::optional<std::string> v = value();
      if (!v) return Usage(a + " needs a value");
      long n = 0;
      if (a == "--pid") {
        // Zero is refused because the driver reads pid 0 as every program; leaving the option out
        // is the way to ask for that.
        if (!Number(*v, &n) || n <= 0) return Usage("--pid needs a process id");
        pid = static_cast<pid_t>(n);
      } else if (a == "--timeout-ms") {
        // Zero is allowed: the wait verbs then look once and do not sleep.
        if (!Number(*v, &n) || n < 0) return Usage("--timeout-ms needs milliseconds");
        timeoutMs = n;
      } else if (a == "--namespace") {
        // This has to be in the environment before the driver is built below, since its
        // constructor starts the process channel.
        setenv("KDP_NAMESPACE", v->c_str(), 1);
      } else if (a == "--class") {
        className = *v;
      } else {
        inspect = *v;
      }
      continue;
    }
    // Whatever is not a known option lands here, so "-" and negative numbers pass through as
    // arguments, and so does a mistyped option.
    words.push_back(a);
  }
  if (words.empty()) return Usage("no verb");
  const std::string verb = words.front();
  // The verb is left out, so args[0] is the window and args[1], where a verb takes one, the
  // control's id.
  const std::vector<std::string> args(words.begin() + 1, words.end());
  const auto limit = std::chrono::milliseconds(timeoutMs);

  // An empty folder makes the driver fall back to KDP_INSPECT.
  testdriver::Driver driver(pid, inspect);
  // withId is the position of the id within args. If it lies past the end, the control stays 0 and
  // the window itself is meant; callers without an id pass 99 for that. The class from --class
  // always goes along.
  auto target = [&](size_t withId) {
    testdriver::Target t{args.empty() ? std::string() : args[0], className, 0};
    long id = 0;
    if (withId < args.size() && Number(args[withId], &id)) t.control = static_cast<int>(id);
    return t;
  };
  auto count = [&](size_t low, size_t high) { return args.size() >= low && args.size() <= high; };
  // Reads the driver's stored error, so it must run right after the call that failed, before
  // another one replaces the reason.
  auto fail = [&]() {
    std::fprintf(stderr, "kdp-drive %s: %s\n", verb.c_str(), driver.Error().c_str());
    return 1;
  };
  // Checks and parses in one step. Branches that only need the check ignore n, as target parses
  // the id again.
  auto numberAt = [&](size_t at, long* n) { return at < args.size() && Number(args[at], n); };
  long n = 0;

  if (verb == "windows") {
    if (!count(0, 0)) return Usage("windows takes no arguments");
    const std::vector<testdriver::Window> all = driver.Windows();
    // The comma operator drops fprintf's count and makes the exit status 1.
    if (all.empty()) return std::fprintf(stderr, "kdp-drive windows: no program answers\n"), 1;
    for (const testdriver::Window& w : all) {
      // Two blanks per level of depth put controls visibly under their window: a control at depth
      // 2 is indented by four.
      std::printf("%d %s %s%s id=%d shown=%d enabled=%d focus=%d \"%s\"\n", static_cast<int>(w.pid), Hex(w.hwnd).c_str(),
                  std::string(static_cast<size_t>(w.depth) * 2, ' ').c_str(), w.className.c_str(), w.id, w.visible ? 1 : 0,
                  w.enabled ? 1 : 0, w.focused ? 1 : 0, w.text.c_str());
    }
    return 0;
  }
  if (verb == "text" || verb == "enabled" || verb == "visible") {
    if (!count(1, 2) || (args.size() == 2 && !numberAt(1, &n))) return Usage(verb + " WINDOW [ID]");
    const testdriver::Target t = target(1);
    if (verb == "text") {
      std::optional<std::string> text = driver.Text(t);
      if (!text) return fail();
      std::printf("%s\n", text->c_str());
      return 0;
    }
    std::optional<bool> state = verb == "enabled" ? driver.Enabled(t) : driver.Visible(t);
    if (!state) return fail();
    std::printf("%d\n", *state ? 1 : 0);
    return 0;
  }
  if (verb == "set-text") {
    if (!count(3, 3) || !numberAt(1, &n)) return Usage("set-text WINDOW ID TEXT");
    // Read only after the arguments were accepted, so a usage mistake does not leave the program
    // waiting on standard input.
    std::string text = TextArgument(args[2]);
    const bool ok = driver.SetText(target(1), text);
    // The text may be a password, so this copy is overwritten once the driver has finished with
    // it.
    std::fill(text.begin(), text.end(), '\0');
    return ok ? 0 : fail();
  }
  if (verb == "type") {
    if (!count(2, 3) || (args.size() == 3 && !numberAt(1, &n))) return Usage("type WINDOW [ID] TEXT");
    std::string text = TextArgument(args.back());
    // With two arguments the second is the text. If target(1) were used for "type Box 154", the
    // 154 would be taken for a control's id; 99 keeps the control at 0.
    const bool ok = driver.Type(target(args.size() == 3 ? 1 : 99), text);
    std::fill(text.begin(), text.end(), '\0');
    return ok ? 0 : fail();
  }
  if (verb == "press") {
    if (!count(2, 2) || !numberAt(1, &n)) return Usage("press WINDOW ID");
    return driver.Press(target(1)) ? 0 : fail();
  }
  if (verb == "click") {
    if (!count(1, 2) || (args.size() == 2 && !numberAt(1, &n))) return Usage("click WINDOW [ID]");
    return driver.Click(target(1)) ? 0 : fail();
  }
  if (verb == "command") {
    if (!count(2, 2) || !numberAt(1, &n)) return Usage("command WINDOW COMMAND");
    // The number here is the command, not a control's id, so the target must not read it.
    return driver.Command(target(99), static_cast<int>(n)) ? 0 : fail();
  }
  if (verb == "toolbar") {
    // Both checks write to n from left to right, so it ends up holding COMMAND; target(1) fetches
    // the toolbar's id separately.
    if (!count(3, 3) || !numberAt(1, &n) || !numberAt(2, &n)) return Usage("toolbar WINDOW ID COMMAND");
    return driver.ClickToolbarButton(target(1), static_cast<int>(n)) ? 0 : fail();
  }
  if (verb == "key") {
    if (!count(2, 3) || (args.size() == 3 && !numberAt(1, &n))) return Usage("key WINDOW [ID] KEY");
    uint32_t vk = 0, modifiers = 0;
    // The key is parsed before any window is looked up, so an unknown name is a usage mistake. As
    // with type, a lone digit such as "key Box 5" is the key and not an id.
    if (!testdriver::ParseKey(args.back(), &vk, &modifiers)) return Usage("no such key: " + args.back());
    return driver.Key(target(args.size() == 3 ? 1 : 99), vk, modifiers) ? 0 : fail();
  }
  // Only the form with a modifier is handled here. Three arguments, or a wrong count, fall through
  // to the shared branch below.
  if (verb == "select-row" && args.size() == 4) {
    // The click's modifiers as a key's: "Ctrl", "Shift" or "Ctrl+Shift".
    uint32_t vk = 0, modifiers = 0;
    // ParseKey wants a key after the modifiers, so "+A" completes the name: "Ctrl" becomes
    // "Ctrl+A" and the key code is thrown away. "Alt" parses too, and is refused by the mask.
    if (!numberAt(1, &n) || !numberAt(2, &n) || !testdriver::ParseKey(args[3] + "+A", &vk, &modifiers) ||
        (modifiers & ~(platform::kControl | platform::kShift)) != 0)
      return Usage("select-row WINDOW ID ROW [Ctrl|Shift|Ctrl+Shift]");
    return driver.SelectRow(target(1), static_cast<int>(n), modifiers) ? 0 : fail();
  }
  if (verb == "select-row" || verb == "double-click-row" || verb == "choose") {
    // The row or item is checked last, so n holds it afterwards and not the id.
    if (!count(3, 3) || !numberAt(1, &n) || !numberAt(2, &n)) return Usage(verb + " WINDOW ID " + (verb == "choose" ? "INDEX" : "ROW"));
    const testdriver::Target t = target(1);
    const int index = static_cast<int>(n);
    const bool ok = verb == "select-row" ? driver.SelectRow(t, index)
                    : verb == "choose"   ? driver.Choose(t, index)
                                         : driver.DoubleClickRow(t, index);
    return ok ? 0 : fail();
  }
  if (verb == "right-click" || verb == "right-press" || verb == "right-release") {
    // -1 stands for the middle of the window. The row has its own variable because n receives the
    // id.
    long row = -1;
    if (!count(1, 3) || (args.size() >= 2 && !numberAt(1, &n)) || (args.size() == 3 && !numberAt(2, &row)))
      return Usage(verb + " WINDOW [ID [ROW]]");
    const testdriver::Target t = target(1);
    const int at = static_cast<int>(row);
    const bool ok = verb == "right-click"   ? driver.RightClick(t, at)
                    : verb == "right-press" ? driver.RightPress(t, at)
                                            : driver.RightRelease(t, at);
    return ok ? 0 : fail();
  }
  if (verb == "close") {
    if (!count(1, 1)) return Usage("close WINDOW");
    return driver.Close(target(99)) ? 0 : fail();
  }
  if (verb == "rows") {
    if (!count(2, 2) || !numberAt(1, &n)) return Usage("rows WINDOW ID");
    std::optional<std::vector<testdriver::Row>> rows = driver.Rows(target(1));
    if (!rows) return fail();
    for (const testdriver::Row& r : *rows) {
      // A selected row 3 starts with "3 *" and others with " -" after the number; every cell then
      // follows a tab, so an empty cell still keeps its column.
      std::string line = std::to_string(r.index) + (r.selected ? " *" : " -");
      for (const std::string& c : r.cells) line += "\t" + c;
      // Plain list box and combo box items carry no colours, and their lines end with the text.
      if (!r.textColors.empty()) {
        line += "\tfg=";
        for (size_t k = 0; k < r.textColors.size(); ++k) line += (k ? "," : "") + Hex(r.textColors[k]);
        line += " bg=";
        for (size_t k = 0; k < r.backColors.size(); ++k) line += (k ? "," : "") + Hex(r.backColors[k]);
      }
      std::printf("%s\n", line.c_str());
    }
    return 0;
  }
  if (verb == "wait-text") {
    if (!count(3, 3) || !numberAt(1, &n)) return Usage("wait-text WINDOW ID TEXT");
    // TEXT is compared exactly and taken as it stands: "-" means a dash here, not standard input.
    return driver.WaitText(target(1), args[2], limit) ? 0 : fail();
  }
  if (verb == "wait-window") {
    if (!count(1, 2) || (args.size() == 2 && !numberAt(1, &n))) return Usage("wait-window WINDOW [ID]");
    return driver.WaitWindow(target(1), limit) ? 0 : fail();
  }
  if (verb == "dump") {
    if (!count(0, 0)) return Usage("dump takes no arguments");
    // The target is empty, so --class plays no part; when several programs have windows, --pid
    // must name one.
    std::optional<std::string> dump = driver.DumpText();
    if (!dump) return fail();
    // Written by size and without an added line end, so the output matches the dump byte for byte.
    std::fwrite(dump->data(), 1, dump->size(), stdout);
    return 0;
  }
  return Usage("no such verb: " + verb);
}
