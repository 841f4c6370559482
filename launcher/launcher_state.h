// The run state of `KDP Launcher`: one dialog, one run, one connection. The
// system keeps these as globals of the dialog; they are gathered here and
// reached through Launcher(), so a test can start from a fresh one.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "common/named_hook.h"
#include "platform/window/types.h"

namespace launcher {

// The master kinds: one small integer names what is being downloaded.
enum MasterKind : int {
  kEquityKind = 0,
  kEquityDetailKind = 1,
  kDerivativesKind = 2,
  kVersionKind = 3,
  kBasketKind = 4,
  kSprKind = 5,
  kInformationKind = 6,
  kCurrencyKind = 7,
  kDpFileKind = 8,
};
inline constexpr int kKindCount = 9;

// Controls of `KDPLAUNCHER`.
inline constexpr int kMemberIdEdit = 1046;
inline constexpr int kTraderIdEdit = 1048;
inline constexpr int kPasswordEdit = 1002;
inline constexpr int kSkipDownloadBox = 1006;
inline constexpr int kLoginButton = 1041;
inline constexpr int kOnlyDownloadButton = 1042;
inline constexpr int kCheckFilesButton = 1059;
inline constexpr int kStopButton = 1044;
inline constexpr int kReplyLine = 1047;
inline constexpr int kLoginDetailsLabel = 1055;
inline constexpr int kVersionList = 1045;
inline constexpr int kAvailableVersionLabel = 1052;
inline constexpr int kNewVersionBitmap = 1054;
inline constexpr int kCurrentVersionText = 1036;
inline constexpr int kBasketSchedule = 1039;
inline constexpr int kSprSchedule = 1040;
inline constexpr int kBasketNowBox = 1037;
inline constexpr int kSprNowBox = 1038;
inline constexpr int kBasketStatus = 1021;
inline constexpr int kSprStatus = 1022;

// One master row of the dialog (kinds 0, 1, 8, 2, 7).
struct MasterRow {
  int kind;
  const char* label;
  int downloadBox;
  int statusField;
  int datedField;
  int clearBox;
};
inline constexpr std::array<MasterRow, 5> kMasterRows{{
    {kEquityKind, "Equity", 1003, 1013, 1016, 1034},
    {kEquityDetailKind, "Detail Equity", 1004, 1014, 1025, 1049},
    {kDpFileKind, "DP File", 1061, 1056, 1057, 1050},
    {kDerivativesKind, "Derivatives", 1005, 1015, 1018, 1062},
    {kCurrencyKind, "Currency", 1058, 1017, 1019, 1043},
}};
const MasterRow* RowOfKind(int kind);

// Capacities of the tables the server's files fill.
inline constexpr size_t kTableCapacity = 1000;
inline constexpr size_t kRemoteNameCapacity = 1023;
inline constexpr size_t kMenuCount = 20;
inline constexpr size_t kMenuEntryCount = 50;

// One line of "DWNDINFO".
struct DownloadInfoEntry {
  std::string remoteName;  // 1
  std::string localName;   // 2
  std::string text;        // 3, kept
  char flag4 = 0;          // 4, kept
  int32_t fileCount = 0;   // 5
  int32_t mode = 0;        // 6: a download mode, or a category code 1000-7000
  char flag = 0;           // 7: 'C' compulsory
  int32_t version = 0;     // 8: -1 for files fetched on every run
  int32_t baseVersion = 0; // 9: -1 any
};

// One line of "UI_" + member id.
struct MemberUploadEntry {
  int32_t traderId = 0;
  std::string remoteName;
  std::string localName;
  std::string folder;
  int32_t datedName = 0;
  int32_t namingKind = 0;
  int32_t kept = 0;
  int32_t mode = 0;
};

// One line of "DI_" + member id.
struct MemberDownloadEntry {
  int32_t traderId = 0;
  std::string remoteName;
  std::string localName;
  std::string folder;
  int32_t stamp = 0;
  int32_t mode = 0;
};

// One entry of a remote menu (mode 2 of the dispatcher).
struct MenuEntry {
  std::string remoteName;  // 128
  std::string localPath;   // "\Master files\" + local name, 128
  int32_t action = 0;
  std::string caption;     // 54
};

// What the sequence reads from the dialog before a run.
struct DialogChoices {
  bool skipDownload = false;
  std::array<bool, kKindCount> download{};
  std::array<bool, kKindCount> clear{};
  int basketSchedule = 0;
  int sprSchedule = 0;
  bool basketNow = false;
  bool sprNow = false;
};

// The file transfers the launcher asks of its server connection; the real one
// is FTP (launcher_link.cpp), a test may put its own in.
class LauncherConnection {
 public:
  virtual ~LauncherConnection() = default;
  // Text (mode 1) or binary (mode 0) fetch of `remote` into `local`, replacing it.
  virtual bool Get(int mode, const std::string& remote, const std::filesystem::path& local) = 0;
  virtual bool Put(int mode, const std::filesystem::path& local, const std::string& remote) = 0;
  // Stops a transfer under way (from another thread).
  virtual void Cancel() = 0;
};

// How the launcher reaches its server and starts the workstation; the program
// sets the real ones (launcher_main.cpp), tests their own.
struct LauncherHooks {
  // Connects to `host`; null when it does not answer.
  NamedHook<std::unique_ptr<LauncherConnection>(const std::string& host)> connect{"LauncherHooks::connect"};
  // Starts the workstation "kdp.exe" with "./Narv.ini"; true when it started.
  NamedHook<bool(const std::filesystem::path& installFolder, const std::string& file)> startWorkstation{"LauncherHooks::startWorkstation"};
};

struct LauncherState {
  std::filesystem::path installFolder;
  std::filesystem::path newrels;
  platform::Hwnd dialog = 0;
  bool ready = false;
  bool running = false;  // a run is under way (inputs disabled)
  DialogChoices choices;

  // Per kind: date of the last download ("01/01/1900" never) and days since.
  std::array<std::string, kKindCount> lastDate{};
  std::array<int, kKindCount> daysSince{};
  // Files listed per kind by the download information (equity, detail and DP
  // share kEquityKind's), and the running count of files fetched.
  std::array<int32_t, kKindCount> listedCount{};
  int32_t fetchedCount = 0;

  int32_t currentVersion = 0;
  std::string currentVersionText;  // as read, for static 1036
  std::string fileToStart;

  // The ids last read (settings at start, the edits after the field checks).
  std::string memberId;
  std::string traderId;
  std::string password;  // held for the run only, wiped once handed over

  std::vector<DownloadInfoEntry> downloadInfo;
  std::vector<MemberUploadEntry> uploads;
  std::vector<MemberDownloadEntry> memberDownloads;
  std::vector<std::vector<MenuEntry>> menus;

  std::unique_ptr<LauncherConnection> connection;
  std::ofstream log;
  bool logOpen = false;
  std::vector<std::string> capacityNotes;  // capacity texts logged once each

  LauncherHooks hooks;
};

LauncherState& Launcher();
// A fresh state (tests); the hooks are kept.
void ResetLauncher();

// Paths under the install folder.
std::filesystem::path InstallPath(std::string_view relative);
std::string UserSettingsFile();  // ".\Profile\KDP.ini"
std::string SiteSettingsFile();  // ".\Narv.ini"

}  // namespace launcher
