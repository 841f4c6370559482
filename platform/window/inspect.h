// A program's screen as text: every window with its class, caption,
// visibility and state, control texts and states, list rows, menus. End-to-end
// tests read a real program's windows this way.
//
// With KDP_INSPECT naming a folder, a program writes the dump when asked:
// SIGUSR1 (RequestInspection(pid) sends it) makes it write
// "<folder>/<program>.<pid>.inspect" (written aside and renamed, so a reader
// never sees half a dump; each request replaces the last). The service starts
// with the program's first window. Each GUI thread describes its own windows
// on its own thread (sent work, so a thread in a modal box answers too); a
// thread that does not answer within two seconds is named as such.
//
// Format: one record a line, indented two blanks per level under its window:
//
//   kdp-inspect version=1 pid=4242 program="kdp" windows=3 cursor="arrow"
//   window hwnd=0x00100001 class="NARVWndClass" text="NARV" id=0 visible=1 enabled=1 rect=0,0,1280,1024 ...
//     window hwnd=0x00100002 class="Button" text="Logi&n" id=154 ... check=0 pushed=0
//     window hwnd=... class="SysListView32" ... rows=20 columns=2 top=0 focused=3 selected=3
//       column index=0 text=" Scrip ID" width=100 order=0 sort=up
//       row index=0 data=17 selected=0 focused=0 cells="ABB","123.45" fg=0x00000000,0x000000FF bg=0x00FFFFFF,0x00FFFFFF
//   menu item id=143 text="S&ave..." flags=checked,grayed
//   section name="unset hooks" items=1
//     item index=0 text="SessionHooks::enableLockCommand"
//
// Sections follow the windows: lists a program adds of its own state
// (AddInspectSection), which this layer writes without knowing what they mean.
//
// A record is a word and key=value fields; text values are double-quoted with
// \" \\ \n \t escapes; lists are comma-separated. Password edits show their
// text masked. A row's fg and bg are its cells' text and background colours
// (COLORREF, 0x00BBGGRR) in the cells' order. An owner-drawn list box's or
// combo box's item carries cells, fg and bg too: the texts its owner draws,
// in the order drawn, with their colours (controls/drawn_cells.h).
// ParseInspectDump reads it back.
#pragma once

#include <sys/types.h>

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/window/types.h"

namespace platform {

struct InspectRecord {
  int depth = 0;
  std::string kind;  // "kdp-inspect", "window", "column", "row", "item", "menu", "thread"
  std::map<std::string, std::string> fields;
  std::string Field(const std::string& key) const {
    auto it = fields.find(key);
    return it == fields.end() ? std::string() : it->second;
  }
};

// The dump of this process's windows (every thread's). Rows of a list are
// listed up to `maxRows` each.
std::string InspectDump(int maxRows = 1000);
std::vector<InspectRecord> ParseInspectDump(std::string_view text);
// Splits a list value ("a","b" or 1,2,3) into its items, unquoted.
std::vector<std::string> InspectList(std::string_view value);

// Adds a section to every later dump: a "section" record named `name`, then
// one "item" record per text `items` answers. `items` runs on the thread that
// writes the dump, so it must be safe there. A name added again replaces its
// section; an empty `items` removes it.
void AddInspectSection(std::string name, std::function<std::vector<std::string>()> items);

// Starts the KDP_INSPECT service (done by the first window; idempotent).
void StartInspectionService();
// Writes the dump file now (what SIGUSR1 asks for); false when KDP_INSPECT is unset.
bool WriteInspectDump();
// Asks process `pid` for its dump; false when the signal could not be sent or
// the process does not catch it yet (still starting: the signal would end it).
bool RequestInspection(pid_t pid);
// The file a process's dump goes to in `folder`.
std::string InspectDumpPath(std::string_view folder, std::string_view program, pid_t pid);

}  // namespace platform
