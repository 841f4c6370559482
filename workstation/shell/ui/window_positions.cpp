/*
 * Stores and restores window rectangles as text in an ini file whose path is kept in the shared UI
 * state. SetWndPosPath has to run first: while the path is empty, saving and restoring do nothing
 * and still report success. A restore reads the text, parses it into a rectangle, applies the size
 * rules for that window name and then moves the window. A save writes the same four numbers back
 * from the window's current screen rectangle.
 */
#include "workstation/shell/ui/window_positions.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "common/ini_file.h"
#include "platform/files/install_path.h"
#include "platform/window/window.h"
#include "workstation/shell/hostlink/host_link_state.h"
#include "workstation/shell/ui/ui_paths.h"
#include "workstation/shell/ui/ui_state.h"

using namespace platform;

namespace {

// A decimal number as the system converts it (blanks, sign, digits); none
// when it does not fit a 32-bit coordinate.
std::optional<int> Number(std::string_view field) {
  // Parsing stops at the first character that is not a digit, so "12 7" gives 12, and a field
  // without digits gives 0.
  size_t i = 0;
  while (i < field.size() && field[i] == ' ') ++i;
  bool negative = false;
  if (i < field.size() && field[i] == '-') {
    negative = true;
    ++i;
  }
  int64_t value = 0;
  for (; i < field.size() && std::isdigit(static_cast<unsigned char>(field[i])); ++i) {
    value = value * 10 + (field[i] - '0');
    // Checked after each digit, so the 64-bit value cannot overflow however long the field is. The
    // sign is applied later, which also refuses -2147483648.
    if (value > INT32_MAX) return std::nullopt;
  }
  return static_cast<int>(negative ? -value : value);
}

}  // namespace

void SetWndPosPath() { SetWndPosPath(InstallationFolder()); }

void SetWndPosPath(const std::filesystem::path& workingFolder) {
  std::string& path = WorkstationUi().wndPosPath;
  // Cleared before the attempt, so that a failure leaves no path from an earlier call.
  path.clear();
  // Both parts are looked up in any letter case. The folder itself is not created here, so the
  // path stays empty when it is missing.
  std::filesystem::path file = EntryIgnoringCase(EntryIgnoringCase(workingFolder, "Profile"), "WndPos.ini");
  {
    std::ifstream existing(file);
    if (existing) {
      path = file.string();
      return;
    }
  }
  // Opening for output truncates the file, so this is reached only when it could not be opened for
  // reading.
  std::ofstream created(file);
  if (created) path = file.string();
}

const std::string& WndPosPath() { return WorkstationUi().wndPosPath; }

std::optional<Rect> ParseWndPosition(std::string_view value) {
  if (value == kNoWndPosition) return std::nullopt;
  // The marker value stands for "not given": "1,2,3" leaves the fourth number at -5555 and is
  // refused below.
  int numbers[4] = {-5555, -5555, -5555, -5555};
  size_t index = 0;
  size_t start = 0;
  while (true) {
    size_t comma = value.find(',', start);
    std::string_view field = value.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start);
    for (char c : field)
      if (c != ' ' && c != '-' && !std::isdigit(static_cast<unsigned char>(c))) return std::nullopt;
    std::optional<int> number = Number(field);
    if (!number) return std::nullopt;
    // Fields past the fourth must still be well formed, but their values are dropped.
    if (index < 4) numbers[index] = *number;
    ++index;
    if (comma == std::string_view::npos) break;
    start = comma + 1;
  }
  for (int number : numbers)
    if (number == -5555) return std::nullopt;
  // Width and height become edges: "10,20,300,200" gives right 310 and bottom 220.
  return Rect{numbers[0], numbers[1], numbers[0] + numbers[2], numbers[1] + numbers[3]};
}

void ApplyWindowSizeRules(std::string_view windowName, int& width, int& height) {
  // A minimum only raises a value: 500 by 200 becomes 613 by 200. The two scrip detail windows
  // further down ignore the stored size altogether.
  if (SameNameIgnoringCase(windowName, "FastOrderEntry")) {
    width = std::max(width, 613);
    height = std::max(height, 134);
  } else if (SameNameIgnoringCase(windowName, "FASTOECONFIG")) {
    width = std::max(width, 294);
    height = std::max(height, 399);
  } else if (SameNameIgnoringCase(windowName, "AdvScripDetails")) {
    width = 611;
    height = 224;
    WorkstationUi().advScripDetailsWidth = width;
    WorkstationUi().advScripDetailsHeight = height;
  } else if (SameNameIgnoringCase(windowName, "AdvFontScripDetails")) {
    width = 808;
    height = 266;
  }
}

int RestoreWindowPosition(std::string_view windowName, Hwnd hwnd) {
  const std::string& path = WndPosPath();
  if (path.empty()) return 1;
  // Room for any sensible value; one that fills it was cut and is not trusted.
  std::vector<char> value(1024);
  std::string section(windowName);
  ReadIniValue(section.c_str(), std::string(kWndPositionKey).c_str(), std::string(kNoWndPosition).c_str(), value.data(),
               static_cast<int32_t>(value.size()), path.c_str());
  std::string text(value.data());
  if (text.size() + 1 >= value.size()) return 0;
  std::optional<Rect> stored = ParseWndPosition(text);
  if (!stored) return 0;
  Rect current;
  if (!GetWindowRect(hwnd, &current)) return 0;
  Hwnd mainWindow = HostLink().mainWindow;
  Rect mainClient;
  if (mainWindow && !GetClientRect(mainWindow, &mainClient)) return 0;
  int width = stored->Width();
  int height = stored->Height();
  ApplyWindowSizeRules(windowName, width, height);
  // The file holds screen coordinates; a child window is placed in its parent's.
  Point corner{stored->left, stored->top};
  if ((GetWindowStyle(hwnd) & WS_CHILD) && GetParent(hwnd)) ScreenToClient(GetParent(hwnd), &corner);
  // With SWP_NOZORDER the insert-after argument of 0 is ignored and the stacking order is kept.
  return SetWindowPos(hwnd, 0, corner.x, corner.y, width, height, SWP_NOZORDER) ? 1 : 0;
}

int SaveWindowPosition(std::string_view windowName, Hwnd hwnd) {
  const std::string& path = WndPosPath();
  if (path.empty()) return 1;
  Rect rect;
  if (!GetWindowRect(hwnd, &rect)) return 0;
  // Four 32-bit numbers of up to 11 characters, three commas and the terminator need at most 48
  // bytes.
  char value[64];
  std::snprintf(value, sizeof value, "%ld,%ld,%ld,%ld", static_cast<long>(rect.left), static_cast<long>(rect.top),
                static_cast<long>(rect.Width()), static_cast<long>(rect.Height()));
  std::string section(windowName);
  return WriteIniValue(section.c_str(), std::string(kWndPositionKey).c_str(), value, path.c_str());
}
