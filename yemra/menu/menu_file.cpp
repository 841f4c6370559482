/*
 * Turns the text of menu files into the rows of list 1005 and keeps track of which nested menu is
 * on show. Load and show both work on the slot that currentMenu names, so a submenu needs
 * OpenSubmenu first, then LoadMenuFile, then ShowCurrentMenu. FilterMenuFile prepares the top
 * menu's file and puts the index back to 0. Texts about refused lines wait in menuNotice until
 * ShowCurrentMenu puts them on the status line and clears them.
 */
#include "yemra/menu/menu_file.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "platform/window/dialog.h"
#include "platform/window/message_box.h"
#include "platform/window/message_loop.h"
#include "platform/window/messages.h"
#include "platform/window/styles.h"
#include "platform/window/window.h"
#include "yemra/hosts/download_hosts.h"
#include "yemra/shell/line_fields.h"
#include "yemra/shell/main_box_ops.h"
#include "yemra/shell/window_calls.h"
#include "yemra/shell/yemra_ids.h"
#include "yemra/shell/yemra_state.h"

namespace yemra {
namespace {

bool IsEmptyLine(std::string_view line) { return WithoutLineEnd(line).empty(); }

// A file that does not open gives an empty string, just as an empty file does, so callers must
// look at `opened` to tell them apart. Binary mode leaves the line ends as they are in the file.
std::string Slurp(const std::filesystem::path& path, bool* opened) {
  std::ifstream in(path, std::ios::binary);
  *opened = static_cast<bool>(in);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

}  // namespace

int NetworkNumber(std::string_view address) {
  const size_t dot = address.find('.');
  if (dot == std::string_view::npos) return -1;
  return std::atoi(std::string(address.substr(dot + 1)).c_str());
}

MenuFilter FilterMenuText(std::string_view text, int network) {
  MenuFilter filter;
  for (const std::string& line : LinesWithEnds(text)) {
    if (IsEmptyLine(line)) break;
    if (line[0] == ';') continue;
    if (WithoutLineEnd(line).size() > kFilterLineChars) {
      filter.problems.push_back("Menu Line Too Long : " + WithoutLineEnd(line).substr(0, 19));
      continue;
    }
    const std::vector<std::string> parts = SplitFields(WithoutLineEnd(line), '.');
    // The split runs over the whole line, not just its first field. With network 7, "A.7.X" stays
    // and "A.8.X" goes, while "A.B" has two parts and stays for every network.
    if (parts.size() >= 3 && std::atoi(parts[1].c_str()) != network) continue;
    filter.kept += line;
  }
  return filter;
}

MenuParse ParseMenuText(std::string_view text) {
  MenuParse parse;
  for (const std::string& line : LinesWithEnds(text)) {
    // An empty line ends the menu, also right after comments.
    if (IsEmptyLine(line)) break;
    if (line[0] == ';') continue;
    const std::string body = WithoutLineEnd(line);
    const std::string head = body.substr(0, kRemoteNameChars);
    if (body.size() > kMenuLineChars) {
      parse.problems.push_back("Menu Line Too Long : " + head);
      continue;
    }
    const std::vector<std::string> fields = SplitFields(body, '|');
    // Tested before the field lengths, so "a|b|1" stops the parse even when one of its fields is
    // too long. "a|b" is still an item, with action 0 and no caption, and fields after the fourth
    // are ignored.
    if (fields.size() == 3) break;
    MenuEntry entry;
    entry.remote = fields[0];
    if (fields.size() > 1) entry.local = fields[1];
    if (fields.size() > 2) entry.action = std::atoi(fields[2].c_str());
    if (fields.size() > 3) entry.caption = fields[3];
    if (entry.remote.size() > kRemoteNameChars || entry.local.size() > kLocalNameChars ||
        entry.caption.size() > kCaptionChars) {
      parse.problems.push_back("Menu Item Too Long : " + head);
      continue;
    }
    // Breaking here rather than skipping gives one notice for the whole remainder instead of one
    // for each line after the fiftieth item.
    if (parse.entries.size() >= kMenuEntries) {
      parse.problems.push_back("Menu Full : Items After 50 Not Shown");
      break;
    }
    parse.entries.push_back(std::move(entry));
  }
  return parse;
}

// Three problems give the first text followed by " (and 2 more)", which keeps the notice to one
// line.
std::string ProblemsText(const std::vector<std::string>& problems) {
  if (problems.empty()) return {};
  std::string text = problems.front();
  if (problems.size() > 1) text += " (and " + std::to_string(problems.size() - 1) + " more)";
  return text;
}

void FilterMenuFile(const std::filesystem::path& menuPath, std::string_view hostAddress) {
  YemraState& s = Yemra();
  bool opened = false;
  // Read before the output is opened, because opening with trunc empties menufile.dat: a menu that
  // cannot be read leaves the old file as it was.
  const std::string text = Slurp(menuPath, &opened);
  if (!opened) {
    platform::MessageBox(s.mainWindow, "error opening menu.dat", "", platform::MB_OK);
    return;
  }
  std::ofstream out(s.workingFolder / "menufile.dat", std::ios::binary | std::ios::trunc);
  if (!out) {
    platform::MessageBox(s.mainWindow, "Error opening menufile", "", platform::MB_OK);
    return;
  }
  const MenuFilter filter = FilterMenuText(text, NetworkNumber(hostAddress));
  out << filter.kept;
  // Buffered bytes may not reach the file until a flush; without it a failed write would go
  // unnoticed by the test below.
  out.flush();
  if (!out) platform::MessageBox(s.mainWindow, "Error in writing", "", platform::MB_OK);
  s.menuNotice = ProblemsText(filter.problems);
  s.currentMenu = 0;
}

void LoadMenuFile(const std::filesystem::path& path) {
  YemraState& s = Yemra();
  bool opened = false;
  const std::string text = Slurp(path, &opened);
  // Reading and parsing stay on the calling thread. The lambda borrows `parse` and `opened` from
  // this frame, so it has to have run before this function returns.
  MenuParse parse = ParseMenuText(text);
  // The table is what the window thread draws list 1005 from: it changes there.
  OnWindowThread([&] {
    Menu& menu = s.menus[static_cast<size_t>(s.currentMenu)];
    // Cleared before the open check, so a failed load leaves an empty menu and not the rows of an
    // earlier one.
    menu.clear();
    if (!opened) {
      platform::MessageBox(s.mainWindow, "file open fails", "", platform::MB_OK);
      return;
    }
    menu = std::move(parse.entries);
    // Set only when there is something to report, so a notice left by FilterMenuFile outlives a
    // load without problems.
    if (!parse.problems.empty()) s.menuNotice = ProblemsText(parse.problems);
  });
}

bool OpenSubmenu() {
  YemraState& s = Yemra();
  // From index 18 the step leads to 19, the last slot; from 19 it is refused and the index stays
  // put.
  if (static_cast<size_t>(s.currentMenu) + 1 >= kMenuCount) {
    s.failureText = "Menus Nested Too Deep : Submenu Not Opened";
    return false;
  }
  OnWindowThread([&s] { ++s.currentMenu; });
  return true;
}

void ShowCurrentMenu() {
  YemraState& s = Yemra();
  if (s.currentMenu == 0) {
    // Only menu 0 needs the main host. When the connection fails, the list and the BACK button
    // stay as they are.
    if (!s.mainHostConnected && !ConnectMainHost()) return;
    EnableBack(false);
  } else {
    EnableBack(true);
  }
  OnWindowThread([&s] {
    const size_t count = s.menus[static_cast<size_t>(s.currentMenu)].size();
    if (const platform::Hwnd box = s.mainBox) {
      platform::SendDlgItemMessage(box, kMenuList, platform::LB_RESETCONTENT, 0, 0);
      // The row's index is passed where a string would go; the text is looked up in the table when
      // the row is drawn.
      for (size_t i = 0; i < count; ++i)
        platform::SendDlgItemMessage(box, kMenuList, platform::LB_ADDSTRING, 0, static_cast<platform::LParam>(i));
    }
    // A refused line's text stays in sight until the next menu is shown.
    SetStatusLine(s.menuNotice.empty() ? "Double Click To Download Files" : s.menuNotice);
    s.menuNotice.clear();
  });
}

void GoBack() {
  YemraState& s = Yemra();
  if (s.currentMenu == 0) return;
  SetStatusLine("Connecting To Main Host ..Please Wait");
  // The index must drop first, because ShowCurrentMenu shows the menu it names. Going from 1 to 0
  // may start a connection, hence the status text set beforehand.
  --s.currentMenu;
  ShowCurrentMenu();
  SetStatusLine("Double click to download files");
  FocusMenuList();
}

}  // namespace yemra
