/*
 * Keeps the market watch's font, profile names and column order in files under the profile folder
 * and applies them to the window. The font has two copies in the shared display state: the dialog
 * edits `choosing`, and `inUse` is what the list shows and what is saved. Fonts and names are
 * fixed-size binary records, so reader and writer must agree on their sizes. The column order is
 * text and is accepted only when it fits the columns the list has at that moment.
 */
#include "workstation/market/watch/display_files.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>

#include "platform/window/common_dialogs.h"
#include "platform/window/controls/listview.h"
#include "platform/window/dialog.h"
#include "platform/window/message_loop.h"
#include "platform/window/messages.h"
#include "platform/window/paint.h"
#include "platform/window/window.h"
#include "workstation/market/watch/movers.h"
#include "workstation/shell/hostlink/host_link_state.h"
#include "workstation/market/watch/watch_state.h"

using platform::ListView;
using platform::LogFont;

namespace {

constexpr int kProfileButtons[3] = {8037, 8038, 8039};

std::filesystem::path ProfileFile(const char* name) { return Watch().profileFolder / name; }

LogFont SystemFontRecord() {
  LogFont font;
  platform::GetObject(platform::GetStockObject(platform::SYSTEM_FONT), sizeof font, &font);
  // The last byte is forced to NUL, so the face name is terminated whatever was filled in.
  font.lfFaceName[sizeof font.lfFaceName - 1] = '\0';
  return font;
}

void GiveListFont(platform::HFont font) {
  if (Watch().list) platform::SendMessage(Watch().list, platform::WM_SETFONT, static_cast<platform::WParam>(font), 1);
}

void UseFont(const LogFont& font) {
  TouchlineDisplayState& d = TouchlineDisplay();
  d.inUse = font;
  d.inUse.lfFaceName[sizeof d.inUse.lfFaceName - 1] = '\0';
  const platform::HFont old = d.font;
  d.font = platform::CreateFontIndirect(&d.inUse);
  GiveListFont(d.font);
  // The old font is deleted only after the list has been given the new one, so the list is not
  // left with a deleted handle.
  if (old) platform::DeleteObject(old);
}

}  // namespace

TouchlineDisplayState& TouchlineDisplay() {
  static TouchlineDisplayState state;
  return state;
}
void ResetTouchlineDisplay() { TouchlineDisplay() = TouchlineDisplayState{}; }

void ReadTouchlineFont(platform::Hwnd) {
  TouchlineDisplayState& d = TouchlineDisplay();
  LogFont font = SystemFontRecord();
  std::ifstream in(ProfileFile(kTouchlineFontFile), std::ios::binary);
  if (in) {
    LogFont stored;
    // A short file is no font record: the system font stays.
    if (in.read(reinterpret_cast<char*>(&stored), sizeof stored) && in.gcount() == sizeof stored) font = stored;
  }
  UseFont(font);
  // The font dialog starts from `choosing`, so it opens on the font in use.
  d.choosing = d.inUse;
}

void ReadProfileNames(platform::Hwnd window) {
  TouchlineDisplayState& d = TouchlineDisplay();
  WatchState& w = Watch();
  std::array<std::string, 3> captions{"MW # 1", "MW # 2", "MW # 3"};
  std::array<std::string, 3> names = captions;
  std::ifstream in(ProfileFile(kProfileNamesFile), std::ios::binary);
  if (in) {
    for (size_t i = 0; i < 3; ++i) {
      char field[kProfileNameField] = {};
      // A file that ends early keeps the default captions for the remaining profiles; the names
      // read before stay.
      if (!in.read(field, sizeof field)) break;
      captions[i] = std::string(field, strnlen(field, sizeof field));
      // The button shows the whole stored caption, while the watch state holds the name cut to
      // kProfileNameLength.
      names[i] = captions[i].substr(0, kProfileNameLength);
    }
  }
  for (size_t i = 0; i < 3; ++i) {
    d.buttonCaptions[i] = captions[i];
    w.profileNames[i] = names[i];
    if (window) platform::SetDlgItemText(window, kProfileButtons[i], captions[i]);
  }
}

// Lays out three fields of kProfileNameField bytes, as ReadProfileNames reads them. Each name is
// cut one byte short of its field, so a NUL remains, and replacing equal lengths keeps the total
// size fixed.
std::string ProfileNamesBytes(const std::array<std::string, 3>& names) {
  std::string bytes(3 * kProfileNameField, '\0');
  for (size_t i = 0; i < 3; ++i)
    bytes.replace(i * kProfileNameField, std::min(names[i].size(), size_t(kProfileNameField - 1)), names[i], 0,
                  std::min(names[i].size(), size_t(kProfileNameField - 1)));
  return bytes;
}

bool SaveProfileNames(const std::array<std::string, 3>& names) {
  const std::filesystem::path file = ProfileFile(kProfileNamesFile);
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  const std::string bytes = ProfileNamesBytes(names);
  out.write(bytes.data(), std::streamsize(bytes.size()));
  // Closed before the test, so that an error in writing out the buffered bytes is noticed too.
  out.close();
  if (out) return true;
  HostLinkLog("market watch: the profile names could not be written to " + file.string());
  return false;
}

// The dialog edits `choosing` directly; `inUse` changes only when OnTouchlineFontButton copies it
// after an OK.
int ChooseTouchlineFont() {
  TouchlineDisplayState& d = TouchlineDisplay();
  platform::ChooseFontInfo info;
  info.hwndOwner = Watch().window;
  info.lpLogFont = &d.choosing;
  info.Flags = platform::CF_SCREENFONTS | platform::CF_INITTOLOGFONTSTRUCT;
  const bool ok = platform::ChooseFont(&info);
  d.choosing.lfFaceName[sizeof d.choosing.lfFaceName - 1] = '\0';
  return ok ? 1 : 0;
}

void ApplyTouchlineFont() {
  WatchState& w = Watch();
  UseFont(TouchlineDisplay().inUse);
  if (!w.list) return;
  // Redrawing is held back while the view is filled again and must be switched on at the end, or
  // the list would stay frozen.
  platform::SendMessage(w.list, platform::WM_SETREDRAW, 0, 0);
  if (w.moversView) {
    MarketMovers().freshFill = true;
    BuildMarketMovers();
  } else if (w.activeProfile >= 1 && w.activeProfile <= 3 && w.window) {
    const int profile = w.activeProfile;
    // Cleared before the button's command is sent, so the command does not find this profile
    // already active. The copy in `profile` picks the button: 2 sends 8038.
    w.activeProfile = 0;
    platform::SendMessage(w.window, platform::WM_COMMAND, static_cast<platform::WParam>(kProfileButtons[profile - 1]), 0);
  }
  platform::SendMessage(w.list, platform::WM_SETREDRAW, 1, 0);
}

void SaveTouchlineFont() {
  std::ofstream out(ProfileFile(kTouchlineFontFile), std::ios::binary | std::ios::trunc);
  const LogFont& font = TouchlineDisplay().inUse;
  out.write(reinterpret_cast<const char*>(&font), sizeof font);
}

void OnTouchlineFontButton() {
  if (!ChooseTouchlineFont()) return;
  TouchlineDisplay().inUse = TouchlineDisplay().choosing;
  ApplyTouchlineFont();
  SaveTouchlineFont();
}

void SaveColumnOrder() {
  const std::filesystem::path path = ProfileFile(kColumnOrderFile);
  std::error_code error;
  // The suppression only prevents creating the file; one that exists is still rewritten.
  if (!std::filesystem::exists(path, error) && Watch().columnOrderSuppressed) return;
  std::string line;
  // Every entry is followed by a bar, so the order 2, 0, 1 is written as "2|0|1|".
  for (int column : TouchlineDisplay().columnOrder) line += std::to_string(column) + "|";
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << line;
}

int ReadColumnOrder() {
  std::ifstream in(ProfileFile(kColumnOrderFile), std::ios::binary);
  if (!in) return 0;
  char buffer[100] = {};
  in.getline(buffer, sizeof buffer);  // at most 99 characters
  std::vector<int> order;
  const char* at = buffer;
  // "2|0|1|" yields 2, 0, 1: the last bar leads to the terminating NUL, which ends the loop
  // without an extra entry.
  while (*at && *at != '\r' && *at != '\n') {
    const char* bar = std::strchr(at, '|');
    const std::string entry(at, bar ? static_cast<size_t>(bar - at) : std::strlen(at));
    // Text that is no number becomes 0, so the check for repeated positions below has to catch it.
    order.push_back(std::atoi(entry.c_str()));
    if (!bar) break;
    at = bar + 1;
  }
  // Only a permutation of the list's column positions is an order.
  const int columns = Watch().list ? ListView(Watch().list).ColumnCount() : static_cast<int>(order.size());
  // Without a list the entry count is compared with itself, and only an empty order is refused
  // here.
  if (static_cast<int>(order.size()) != columns || columns == 0) return 0;
  std::vector<bool> seen(order.size(), false);
  for (int c : order) {
    if (c < 0 || c >= columns || seen[static_cast<size_t>(c)]) return 0;
    seen[static_cast<size_t>(c)] = true;
  }
  // Stored only after all checks, so a refused file leaves the order held before.
  TouchlineDisplay().columnOrder = order;
  return 1;
}

void StoreTouchlineColumnOrder() {
  if (!Watch().list) return;
  TouchlineDisplay().columnOrder = ListView(Watch().list).ColumnOrder();
  SaveColumnOrder();
}

// Call it once the list has its columns, since the file is checked against their count. With three
// columns "2|0|1|" is applied, while "0|0|1|" or "1|0|" returns false.
bool RestoreTouchlineColumnOrder() {
  if (!Watch().list || !ReadColumnOrder()) return false;
  return ListView(Watch().list).SetColumnOrder(TouchlineDisplay().columnOrder);
}
