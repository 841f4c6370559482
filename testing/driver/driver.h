// The window driver of the end-to-end roads: from a test process (or the
// shell, through kdp-drive) it finds a running program's windows by title,
// class and control id and works them as a person would, through the window
// messages the platform carries between the programs of a namespace
// (platform/window/cross_process.h):
//
//   testdriver::Driver driver(kdpPid);            // 0: every program of the namespace
//   driver.WaitWindow({"System Access", "", 154}, 45s);
//   driver.SetText({"System Access", "", 153}, password);  // WM_SETTEXT
//   driver.Press({"System Access", "", 154});             // BM_CLICK, posted
//   driver.Key({"Order Entry"}, platform::VK_F2);          // to the focus in that window
//   driver.DoubleClickRow({"Market Watch", "", 1200}, 3);   // the list's own notifications
//   driver.RightPress({"Clearing House Entry", "", 2004}, 0); // held: its popup can be read
//
// Actions are posted to the program, which acts on them through its own
// message loop: a press answers once the click is on its way, and a road
// waits for what the program shows next (WaitText, WaitWindow). Texts,
// enabled states and focus come from the program's window table; list rows
// and their cell colours (owner-drawn ones too) from its inspection dump (KDP_INSPECT, SIGUSR1:
// platform/window/inspect.h), which the program must have been started with.
//
// A password edit reads back masked. Texts the driver sets are never logged
// nor kept.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/window/cross_process.h"
#include "platform/window/inspect.h"

namespace testdriver {

// Which window: a top-level window by its caption and/or class, and one of
// its controls (at any depth) by its id. Visible windows are preferred over
// hidden ones of the same description.
struct Target {
  Target() = default;
  Target(std::string title, int control = 0) : title(std::move(title)), control(control) {}  // NOLINT: {"Box", 154}
  Target(std::string title, std::string className, int control)
      : title(std::move(title)), className(std::move(className)), control(control) {}

  std::string title;      // the exact caption, or its start (blanks before it aside) followed by '*'; empty: any
  std::string className;  // case-blind; empty: any
  int control = 0;        // a control's id; 0: the top-level window itself
};
std::string Describe(const Target& target);

struct Window : platform::ProgramWindowEntry {
  pid_t pid = 0;
};

// A list's row as the program shows it: the cells in display order, with the
// colours they are drawn in (COLORREF, 0x00BBGGRR). A list box's or combo
// box's item is a row of one cell without colours; an owner-drawn one's
// cells are the texts its owner draws, in the order drawn, with their
// colours (the row's own: drawn neither selected nor focused).
struct Row {
  int index = 0;
  bool selected = false;
  bool focused = false;
  std::vector<std::string> cells;
  std::vector<uint32_t> textColors;
  std::vector<uint32_t> backColors;
};

class Driver {
 public:
  // `pid` 0 drives every program of the namespace (KDP_NAMESPACE); the dumps
  // are read from `inspectFolder` (default: KDP_INSPECT).
  explicit Driver(pid_t pid = 0, std::string inspectFolder = {});

  // Every window of the program(s), each top-level window followed by its controls.
  std::vector<Window> Windows();
  std::optional<Window> Find(const Target& target);

  // Actions: true when the input is on its way; false with Error() otherwise
  // (no such window, disabled, no such row, the program did not answer).
  bool SetText(const Target& field, std::string_view text);     // WM_SETTEXT
  bool Press(const Target& button);                             // BM_CLICK
  bool Click(const Target& window);                             // a click in its middle (a field takes the focus)
  bool Command(const Target& window, int command);              // a menu, toolbar or accelerator command
  bool ClickToolbarButton(const Target& toolbar, int command);  // the button itself, clicked
  bool Key(const Target& window, uint32_t virtualKey, uint32_t modifiers = 0);
  bool Type(const Target& window, std::string_view text);
  bool SelectRow(const Target& list, int row, uint32_t modifiers = 0);
  bool DoubleClickRow(const Target& list, int row);
  bool Choose(const Target& control, int index);  // combo box, list box or tab item
  bool Close(const Target& window);               // the frame's close box
  // The right button in the window's middle or, with `row` >= 0, on that row
  // of a list view or list box: a click (WM_RBUTTONDOWN, WM_RBUTTONUP,
  // WM_CONTEXTMENU; a list view's NM_RCLICK), or pressed and held (what a
  // window shows only while the button is down stays up to be read), then
  // let go there.
  bool RightClick(const Target& window, int row = -1);
  bool RightPress(const Target& window, int row = -1);
  bool RightRelease(const Target& window, int row = -1);

  // Reading back; nullopt with Error() when there is no such window.
  std::optional<std::string> Text(const Target& target);
  std::optional<bool> Enabled(const Target& target);
  std::optional<bool> Visible(const Target& target);
  // Rows of a list view (or items of a list box or combo box), from a fresh dump.
  std::optional<std::vector<Row>> Rows(const Target& list);
  // A fresh inspection dump of the program that owns `target`'s window (or of
  // the driven program when `target` is empty), as text.
  std::optional<std::string> DumpText(const Target& target = {});

  // Waits (polling, real time) until the text is `text`, or the window is
  // shown and enabled; false with Error() saying what was seen last.
  bool WaitText(const Target& target, std::string_view text, std::chrono::milliseconds limit);
  bool WaitWindow(const Target& target, std::chrono::milliseconds limit);

  const std::string& Error() const { return error_; }

 private:
  bool Input(const Target& target, platform::ProgramInput input, int index, uint32_t modifiers,
             std::string_view text = {});
  bool Fail(std::string why);
  std::optional<Window> Usable(const Target& target);

  pid_t pid_;
  std::string inspectFolder_;
  std::string error_;
};

// "F5", "Enter", "Esc", "Tab", "Ctrl+Shift+F3", "Alt+X", "Down", "PgDn", "A".
bool ParseKey(std::string_view name, uint32_t* virtualKey, uint32_t* modifiers);

}  // namespace testdriver
