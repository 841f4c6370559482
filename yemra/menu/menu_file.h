// The remote download menu: what yemra offers is a menu file the host
// serves ("MENUDATA", "SETTMENU"), one item a line:
//   remote name | local name | action code | caption
// ";" starts a comment; an empty line or the end of the file ends the menu;
// a line of exactly three fields ends it too and is no item.
//
// "menu.dat" is filtered into "menufile.dat" for the site's network: a line
// of three or more dot-separated parts whose second part starts with another
// network number than the main host's is dropped.
//
// The table holds 20 menus of 50 items; menu n + 1 is the submenu opened
// from menu n. What does not fit is refused (a text for the status line),
// never written past the table; a line longer than a menu line may be, or a
// field longer than its slot, is refused whole, never cut or split.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace yemra {

inline constexpr size_t kMenuCount = 20;
inline constexpr size_t kMenuEntries = 50;
inline constexpr size_t kMenuLineChars = 199;    // a menu line, its line end included
inline constexpr size_t kFilterLineChars = 149;  // a "menu.dat" line while filtering
inline constexpr size_t kRemoteNameChars = 19;
inline constexpr size_t kLocalNameChars = 29;
inline constexpr size_t kCaptionChars = 49;
inline constexpr size_t kCaptionShown = 30;

struct MenuEntry {
  std::string remote;   // field 1
  std::string local;    // field 2 (for some codes a host address)
  int32_t action = 0;   // field 3
  std::string caption;  // field 4 without its line end
};

using Menu = std::vector<MenuEntry>;
using MenuTable = std::array<Menu, kMenuCount>;

// The network number of a dotted address: its second part read as a decimal
// number; -1 when there is no second part (it then matches nothing).
int NetworkNumber(std::string_view address);

struct MenuParse {
  Menu entries;
  std::vector<std::string> problems;  // one status text per refused line
};

// The lines of `text` that "menufile.dat" keeps for a host of network
// `network` (line ends kept), and refused lines' texts.
struct MenuFilter {
  std::string kept;
  std::vector<std::string> problems;
};
MenuFilter FilterMenuText(std::string_view text, int network);

// The items of a menu file's text.
MenuParse ParseMenuText(std::string_view text);

// The status text for a list of problems ("" when there are none).
std::string ProblemsText(const std::vector<std::string>& problems);

// `FilterMenuFile`: writes `WorkingFolder` + "menufile.dat" from `menuPath`
// for `hostAddress` and sets `CurrentMenu` to 0. Boxes on failure.
void FilterMenuFile(const std::filesystem::path& menuPath, std::string_view hostAddress);

// `LoadMenuFile`: fills menu `CurrentMenu` from the file. Refused lines
// leave their text on the status line.
void LoadMenuFile(const std::filesystem::path& path);

// Opens the next menu for a submenu; false, with `FailureText` set, when the
// table has no further menu.
bool OpenSubmenu();

// `ShowCurrentMenu`: back at the main menu it reconnects to the main host
// when another host is connected; refills list 1005.
void ShowCurrentMenu();

// BACK (button 1007 or Backspace in a submenu).
void GoBack();

}  // namespace yemra
