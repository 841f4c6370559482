// The settlement menu actions (codes 3 to 8 and 10 of the menu dispatcher):
// action 3 logs the broker in (SETTLBOX, the password server, the settlement
// FTP log-in) and opens the settlement menu the host serves; the others fetch
// the settlement files whose names they build from the values the settlement
// boxes asked for once.
//
// The settlement host's folders:
//   /usr1/setl            menu and list files
//   /usr1/setl/othdata    files of the "othdata" lists (action 5)
//   /usr1/setl/setlrels   files of the "setlrels" lists (action 10)
//   /usr1/setl/member/mbr<broker>   the member's own files; the current folder
//                         after action 3 and between the actions
//
// The actions run on the download thread. What they need of the rest of the
// program (transfers, the menu, the lists, MAINBOX's bookkeeping and the
// window thread that shows their boxes) comes in a SettlementHost, so the
// program binds its own pieces and a test binds a bare FTP client.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include "common/named_hook.h"
#include "platform/ftp/ftp_client.h"
#include "platform/window/types.h"
#include "yemra/settlement/settlement_client.h"

namespace yemra {

inline constexpr char kSetlHostFolder[] = "/usr1/setl";
inline constexpr char kOthdataHostFolder[] = "/usr1/setl/othdata";
inline constexpr char kSetlrelsHostFolder[] = "/usr1/setl/setlrels";
inline constexpr char kMemberHostFolders[] = "/usr1/setl/member/";

inline constexpr char kPathDoesNotExist[] = " : Path Does Not Exist ! Download Failed";
inline constexpr char kPasswordVerificationFailed[] = "Password Verification Failed :";
inline constexpr char kDoubleClickToDownload[] = "Double click to download files";
inline constexpr char kDownloadingFiles[] = "Downloading Files....Please Wait.";

// The values the settlement boxes ask for, kept for the whole run.
struct SettlementValues {
  std::filesystem::path settlementFolder;         // `SettlementFolder`: the SETTLBOX drive's "setlrels"
  std::string brokerNumber;                       // `BrokerNumber`
  std::string settlementPassword;                 // `SettlementPassword`, wiped once scrambled
  std::string memberLogin;                        // "mbr" + broker number
  std::string memberFolder;                       // `MemberFolder` on the host
  bool loginConfirmed = false;                    // SETTLBOX's OK, cleared by Cancel
  bool setlDriveRequest = false;                  // set by action 3, cleared by action 6
  std::filesystem::path setlFolder;               // `SetlFolder`: the SETTLDRIVE drive's "setl"
  std::string settlementNumber, settlementGroup;  // SEBOX
  std::string group, month, day;                  // GRPBOX
  std::string passwordServer;                     // where log-ins and CHNGPASS ask
};

// What the actions use of the program. Every member must be set.
struct SettlementHost {
  platform::Hwnd owner = 0;  // the main window: owner of the boxes
  // Runs a box on the window thread and waits for it (the window thread keeps
  // serving MAINBOX inside the box's own loop).
  NamedHook<void(const std::function<void()>&)> onWindowThread{"SettlementHost::onWindowThread"};
  NamedHook<void(std::string_view)> status{"SettlementHost::status"};
  // The folder a drive letter stands for.
  NamedHook<std::filesystem::path(char)> driveFolder{"SettlementHost::driveFolder"};
  // DRIVEBOX chose SETTLEMENT: the password server is `privateHost`, not the
  // entry's address.
  NamedHook<bool()> settlementDownload{"SettlementHost::settlementDownload"};
  NamedHook<std::string()> privateHost{"SettlementHost::privateHost"};
  // `MainHostConnected` of the host connection.
  NamedHook<void(bool)> setMainHostConnected{"SettlementHost::setMainHostConnected"};
  // `ConnectSettlementFtp`: false with the failure text set.
  NamedHook<bool(std::string_view address, std::string_view user, std::string_view password,
                     std::string& failureText)>
      connectSettlementFtp{"SettlementHost::connectSettlementFtp"};
  NamedHook<bool(const std::string& hostFolder)> changeFolder{"SettlementHost::changeFolder"};
  // `FtpFetchFile` and `FtpFetchWithProgress` (the remote name comes back in
  // upper case).
  NamedHook<bool(platform::FtpMode, std::string&remote, const std::filesystem::path&local,
                     std::string_view display)>
      fetch{"SettlementHost::fetch"}, fetchWithProgress{"SettlementHost::fetchWithProgress"};
  NamedHook<void(const std::filesystem::path& from, const std::filesystem::path& to)> expandFile{"SettlementHost::expandFile"};
  NamedHook<bool(const std::filesystem::path&)> createFolder{"SettlementHost::createFolder"};
  NamedHook<void(std::string_view)> recordFailedFile{"SettlementHost::recordFailedFile"};
  NamedHook<void(std::string_view, const std::filesystem::path&)> recordDownloadedFile{"SettlementHost::recordDownloadedFile"};
  // The next menu from a menu file, shown (false with the failure text when
  // the menu table has no room).
  NamedHook<bool(const std::filesystem::path& menuFile, std::string& failureText)> openSubmenu{"SettlementHost::openSubmenu"};
  NamedHook<void(const std::filesystem::path& list, const std::filesystem::path& folder)> runSettlementList{"SettlementHost::runSettlementList"};
  NamedHook<void(const std::filesystem::path& list, const std::filesystem::path& folder,
                     std::string_view brokerNumber)>
      runMemberList{"SettlementHost::runMemberList"};
};

struct SettlementContext {
  SettlementHost host;
  SettlementValues values;
  SettlementLink link;
  std::string failureText;  // `FailureText` of the last failed action
};

// True for the action codes this file carries out.
bool IsSettlementAction(int code);

// One settlement action for the menu entry's remote name R and local name L
// (for action 3 L is the settlement host's address). Both may be extended as
// the action builds its names. False with `failureText` set on failure.
bool RunSettlementAction(int code, std::string& remote, std::string& local, SettlementContext& context);

// The member log-in and `MemberFolder` of a broker number ("123" ->
// "mbr123", "/usr1/setl/member/mbr123").
std::string MemberLogin(std::string_view brokerNumber);
std::string MemberFolder(std::string_view brokerNumber);

// Action 7's names: R + day + month (+ group unless R is "VA") + "." +
// broker; L + day + month + "." + broker.
void DatedGroupNames(std::string& remote, std::string& local, const SettlementValues& values);

// Wipes the secrets the context still holds (at the end of the run).
void WipeSettlementContext(SettlementContext& context);

}  // namespace yemra
