/*
 * Runs the save dialogs from a fixed table of file kinds. A kind's row gives the filter, from
 * which the default extension is cut, and its folder rule together with the mode gives the
 * starting folder. The folder texts and the trading date sit in one block behind Settings(), which
 * SetSaveFileInstallFolder and SetSaveFileTradingDate have to fill before a dialog opens; until
 * then the folders are empty and the date is all zeros. ChooseUserFolderFile shares only the
 * folder lookup and takes its filter and dialog block from the helpers in file_dialogs.h.
 */
#include "workstation/shell/ui/save_file_chooser.h"

#include <array>
#include <cstdio>
#include <system_error>
#include <vector>

#include "common/exchange_clock.h"
#include "platform/files/install_path.h"
#include "platform/window/common_dialogs.h"
#include "workstation/shell/ui/file_dialogs.h"

namespace {

// Values of SaveFileKind::folder. Only kByMode lets the caller's mode count; the other two settle
// the folder by themselves.
constexpr int kByMode = 0, kInstallFolder = 1, kNoFolder = 2;

// Rows are found by their kind number, not by position: 8 and 25 are absent, so kind 9 already
// sits at index 8. The string ids are no key either, since kinds 12 and 28 share 54 and kinds 13
// and 27 share 55.
constexpr SaveFileKind kKinds[] = {
    {0, 40, "Data Files(*.SAV)|*.SAV|", "LoadString For Touchline save Failed", kByMode},
    {1, 44, "Data Files(*.ORD)|*.ORD|", "LoadString For Fully Executed Orders save Failed", kByMode},
    {2, 45, "Data Files(*.UPD)|*.UPD|", "LoadString For 6A7A Records save Failed", kByMode},
    {3, 46, "Data Files(*.NUP)|*.NUP|", "LoadString For 6A7A Records save Failed", kByMode},
    {4, 47, "Data Files(*.ORD)|*.ORD|", "LoadString For Normal Trade Orders save Failed", kByMode},
    {5, 48, "Data Files(*.ORD)|*.ORD|", "LoadString For Oddlot Trade Orders save Failed", kByMode},
    {6, 49, "Data Files(*.TRD)|*.TRD|", "LoadString For Traders' Limits save Failed", kByMode},
    {7, 50, "Data Files(*.TSL)|*.TSL|", "LoadString For Scripwise Limits save Failed", kByMode},
    {9, 52, "Data Files (*.CSP)|*.CSP|", "LoadString For Client-scrip wise NetPosition  save Failed", kByMode},
    {10, 53, "Data Files (*.SCP)|*.SCP|", "LoadString For Scrip-Client wise NetPosition  save Failed", kByMode},
    {11, 58, "Data Files(*.REJ)|*.REJ|", "LoadString For Batch Confirmation 6A7A save Failed", kByMode},
    {12, 54, "Conf Files(*.CON)|*.CON|", "LoadString For Custodian confirmed save Failed", kByMode},
    {13, 55, "Unconf Files(*.UNC)|*.UNC|", "LoadString For Custodian Unconfirmed save Failed", kByMode},
    {14, 56, "All Files(*.ALL)|*.ALL|", "LoadString For Custodian All save Failed", kByMode},
    {15, 60, "Alert Files(*.apr)|*.apr|", "LoadString For Alerts Profile Failed", kInstallFolder},
    {16, 59, "Colour Files(*.cpr)|*.cpr|", "LoadString For Colours Profile Failed", kInstallFolder},
    {17, 61, "Column Files(*.clp)|*.clp|", "LoadString For Columns Profile Failed", kInstallFolder},
    {18, 62, "Data Files (*.IND)|*.IND|", "LoadString For Index Failed", kNoFolder},
    {19, 2258, "Data Files(*.SDC)|*SDC|", "LoadString For CH View Data Failed", kInstallFolder},
    {20, 1891, "Data Files(*.ADM)|*.ADM|", "LoadString For Admin Trades Failed", kNoFolder},
    {21, 2608, "Basket Order(*.BKT)|*.BKT|", "LoadString For Basket Orders save Failed", kByMode},
    {22, 2311, "Data Files(*.SDT)|*.SDT|", "LoadString For Admin SD Trades Failed", kByMode},
    {23, 2318, "Hourly Stats files(*.hrs)|*.hrs|", "LoadString For Hourly Statistics Failed", kByMode},
    {24, 2319, "Reg. User files(*.urg)|*.urg|", "LoadString For Client Registration Failed", kByMode},
    {26, 34, "Data Files(*.DOT)|*.DOT|", "LoadString For Return Orders Save Failed", kByMode},
    {27, 55, "Unconf Files(*.UNC)|*.UNC|", "LoadString For Custodian Unconfirm save Failed", kByMode},
    {28, 54, "Conf Files(*.CON)|*.CON|", "LoadString For Custodian Confirm save Failed", kByMode},
    {29, 8014, "Data Files(*.CSV)|*.CSV|", "LoadString For Open Position save Failed", kByMode},
    {30, 8015, "Data Files(*.CSV)|*.CSV|", "LoadString For Option Exercise save Failed", kByMode},
    {31, 8043, "Data Files(*.CSV)|*.CSV|", "LoadString For TradeRectification Failed", kByMode},
    {32, 9090, "Data Files(*.CSV)|*.CSV|", "LoadString For Stoploss Order Save Failed", kByMode},
    {33, 9306, "Data Files(*.CSV)|*.CSV|", "LoadString For Risk/Limit Monitoring Save Failed", kByMode},
};

struct ChooserSettings {
  std::string installFolder;
  std::array<std::string, 3> modeFolders;  // modes 1, 2, 3
  int day = 0, month = 0, year = 0;
};

// The block is built on first use, so the setters and the dialogs can be called without depending
// on the order in which static objects are constructed.
ChooserSettings& Settings() {
  static ChooserSettings settings;
  return settings;
}

}  // namespace

const SaveFileKind* FindSaveFileKind(int kind) {
  for (const SaveFileKind& k : kKinds)
    if (k.kind == kind) return &k;
  return nullptr;
}

std::string SaveFileDefaultExtension(std::string_view filter) { return FilterDefaultExtension(filter); }

std::string ChooseUserFolderFile(platform::Hwnd owner, int command, int filter) {
  constexpr int kUserFolderMode = 2;
  if (!LoadFileFilter(filter)) return {};
  FileDialogBlock block;
  FillOpenFileName(command, block);
  // Without an owner, the one FillOpenFileName left in the block stays.
  if (owner) block.ofn.hwndOwner = owner;
  // Kind 0 is passed only because its row goes by mode; mode 2 then picks modeFolders[1], the User
  // folder. The text needs a name of its own because the block keeps a bare pointer to it while
  // the dialog runs.
  const std::string folder = SaveFileStartFolder(0, kUserFolderMode);
  block.ofn.lpstrInitialDir = folder.c_str();
  const bool chosen = command == kLoadFileCommand ? platform::GetOpenFileName(&block.ofn)
                                                  : platform::GetSaveFileName(&block.ofn);
  // Cancelling and failing both return false; the extended error code is what tells them apart,
  // being 0 after a plain cancel.
  if (!chosen) {
    ShowFileDialogError(platform::CommDlgExtendedError());
    return {};
  }
  return ChosenFileName(block);
}

// A kind without a row is not refused here but goes by mode, as the kByMode rows do. Mode 1 reads
// modeFolders[0] and mode 3 reads modeFolders[2]; a mode outside 1 to 3 gives the empty text.
std::string SaveFileStartFolder(int kind, int mode) {
  const SaveFileKind* k = FindSaveFileKind(kind);
  const ChooserSettings& s = Settings();
  if (k && k->folder == kInstallFolder) return s.installFolder;
  if (k && k->folder == kNoFolder) return {};
  if (mode < 1 || mode > 3) return {};
  return s.modeFolders[static_cast<size_t>(mode - 1)];
}

std::string RiskMonitorSaveName(int day, int month, int year, int hour, int minute, int second) {
  char name[64];
  // The remainders keep each part to two digits: 5 March 2024 at 09:07:03 gives
  // "RM_050324_090703".
  std::snprintf(name, sizeof name, "%s_%02d%02d%02d_%02d%02d%02d", "RM", day % 100, month % 100, year % 100,
                hour % 100, minute % 100, second % 100);
  return name;
}

void SetSaveFileInstallFolder(const std::filesystem::path& folder) {
  ChooserSettings& s = Settings();
  s.installFolder = folder.string();
  const char* names[] = {"Export", "User", "Profile"};
  for (size_t i = 0; i < 3; ++i) {
    // Each text is cleared before the test for an empty folder, so passing an empty folder removes
    // all three earlier texts and creates nothing on disk.
    s.modeFolders[i].clear();
    if (folder.empty()) continue;
    // The installation spells "Profile" as "PROFILE": the folder text takes
    // the spelling on disk, so the dialog opens the folder that is there.
    const platform::ResolvedPath resolved =
        platform::ResolveInstallPath(names[i], platform::PathOrigin::kSystem, folder);
    // When the name does not resolve, the plain joined path is used, so that the next step has a
    // folder to create.
    const std::filesystem::path path = resolved.ok() ? resolved.path : folder / names[i];
    std::error_code ignored;
    // A failure to create the folder is ignored and the text is stored all the same, so a stored
    // folder is no proof that it exists.
    std::filesystem::create_directories(path, ignored);
    s.modeFolders[i] = path.string();
  }
}

void SetSaveFileTradingDate(int day, int month, int year) {
  Settings().day = day;
  Settings().month = month;
  Settings().year = year;
}

void ChooseSaveFile(platform::Hwnd owner, int kind, std::string& path, int mode) {
  // Emptied before anything can return, so each early exit below reads as "nothing chosen" to the
  // caller.
  path.clear();
  const std::string start = SaveFileStartFolder(kind, mode);
  const SaveFileKind* k = FindSaveFileKind(kind);
  if (!k) return;  // no caller passes a kind without a string
  // The dialog structure holds only pointers to filter, extension, file and title, so all of them
  // must stay alive and unchanged until GetSaveFileName returns.
  const std::string filter = MakeDialogFilter(k->filter);
  const std::string extension = SaveFileDefaultExtension(k->filter);

  // 256 is kSaveFilePathMax plus the closing zero, so a path of exactly 255 characters still fits.
  std::vector<char> file(256, '\0');
  std::vector<char> title(256, '\0');
  // Only this kind opens with a proposed name: its date is the stored trading date, its time the
  // current exchange time. For the others the zeroed buffer leaves the name blank.
  if (kind == 33) {
    const ExchangeDateTime now = ExchangeNow();
    const ChooserSettings& s = Settings();
    const std::string name = RiskMonitorSaveName(s.day, s.month, s.year, now.hour, now.minute, now.second);
    std::snprintf(file.data(), file.size(), "%s", name.c_str());
  }
  platform::OpenFileName ofn;
  ofn.hwndOwner = owner;
  ofn.lpstrFilter = filter.c_str();
  ofn.nFilterIndex = 1;
  ofn.lpstrFile = file.data();
  ofn.nMaxFile = static_cast<uint32_t>(file.size());
  ofn.lpstrFileTitle = title.data();
  ofn.nMaxFileTitle = static_cast<uint32_t>(title.size());
  ofn.lpstrInitialDir = start.empty() ? nullptr : start.c_str();
  ofn.lpstrDefExt = extension.empty() ? nullptr : extension.c_str();
  ofn.Flags = platform::OFN_OVERWRITEPROMPT | platform::OFN_HIDEREADONLY | platform::OFN_PATHMUSTEXIST;
  // A path the buffer cannot take whole makes the dialog fail: nothing is
  // chosen, never a shorter (other) name.
  if (!platform::GetSaveFileName(&ofn)) return;
  const std::string chosen(file.data());
  // The 256-byte buffer already keeps to this limit; the test upholds it for callers should the
  // buffer ever grow.
  if (chosen.size() > kSaveFilePathMax) return;
  path = chosen;
}
