/*
 * Connects the settlement actions to the rest of the program without making them depend on it. A
 * host object is filled with small callbacks that forward to the window, list, menu and FTP
 * functions, and a hook is installed through which the menu dispatcher runs an action. Control
 * goes from the hook into the action, from there through the callbacks back into the program, and
 * a failure text returns the same way. The callbacks read the shared program state when they are
 * called, not when they are made.
 */
#include "yemra/settlement/wire/wire_settlement.h"

#include <string>

#include "yemra/hosts/download_hosts.h"
#include "yemra/lists/download_lists.h"
#include "yemra/menu/menu_file.h"
#include "yemra/settlement/settlement_actions.h"
#include "yemra/shell/main_box_ops.h"
#include "yemra/shell/window_calls.h"
#include "yemra/shell/yemra_state.h"
#include "yemra/shell/yemra_windows.h"
#include "yemra/transfers/ftp_transfers.h"

namespace fs = std::filesystem;

namespace yemra {
namespace {

// Any mode other than text is transferred as binary.
int TransferType(platform::FtpMode mode) { return mode == platform::FtpMode::kText ? kTextTransfer : kBinaryTransfer; }

SettlementHost ProgramHost() {
  SettlementHost host;
  host.onWindowThread = [](const std::function<void()>& work) { OnWindowThread(work); };
  host.status = [](std::string_view text) { SetStatusLine(text); };
  host.driveFolder = [](char letter) { return DriveFolder(letter, Yemra().workingFolder); };
  host.settlementDownload = [] { return Yemra().downloadType == DownloadType::kSettlement; };
  host.privateHost = [] { return Yemra().privateHost; };
  host.setMainHostConnected = [](bool connected) { Yemra().mainHostConnected = connected; };
  // The connect function reports only success or failure here; its text is picked up from the
  // program state and handed back through the parameter.
  host.connectSettlementFtp = [](std::string_view address, std::string_view user, std::string_view password,
                                 std::string& failureText) {
    if (ConnectSettlementFtp(address, user, password)) return true;
    failureText = Yemra().failureText;
    return false;
  };
  host.changeFolder = [](const std::string& folder) {
    YemraState& s = Yemra();
    // Without an FTP session the answer is false, so a folder change before a connect fails
    // instead of dereferencing null.
    return s.ftp && s.ftp->ChangeFolder(folder).ok();
  };
  host.fetch = [](platform::FtpMode mode, std::string& remote, const fs::path& local, std::string_view display) {
    return FtpFetchFile(TransferType(mode), remote, local, display);
  };
  host.fetchWithProgress = [](platform::FtpMode mode, std::string& remote, const fs::path& local,
                              std::string_view display) {
    return FtpFetchWithProgress(TransferType(mode), remote, local, display);
  };
  host.expandFile = [](const fs::path& from, const fs::path& to) { ExpandFile(from, to); };
  host.createFolder = [](const fs::path& folder) { return CreateFolder(folder); };
  host.recordFailedFile = [](std::string_view name) { RecordFailedFile(name); };
  host.recordDownloadedFile = [](std::string_view name, const fs::path& local) { RecordDownloadedFile(name, local); };
  // The submenu is opened first, then filled from the file, then shown. If it cannot be opened,
  // the file is not read and the current menu stays as it is.
  host.openSubmenu = [](const fs::path& menuFile, std::string& failureText) {
    if (!OpenSubmenu()) {
      failureText = Yemra().failureText;
      return false;
    }
    LoadMenuFile(menuFile);
    ShowCurrentMenu();
    return true;
  };
  host.runSettlementList = [](const fs::path& list, const fs::path& folder) { RunSettlementList(list, folder); };
  host.runMemberList = [](const fs::path& list, const fs::path& folder, std::string_view broker) {
    RunMemberList(list, folder, broker);
  };
  return host;
}

}  // namespace

void WireSettlementActions() {
  // Being static, the context outlives this call, and the hook can use it without capturing it.
  // Whatever an action leaves in it is still there for the next one.
  static SettlementContext context{ProgramHost(), {}, {}, {}};
  // The password server's waits end when the program asks its download to stop.
  context.link.stop = &Yemra().stopRequested;
  Yemra().hooks.settlementAction = [](int code, std::string& remote, std::string& local, int) {
    // The owner is read at each run because the main window may be created after the wiring.
    context.host.owner = Yemra().mainWindow;
    const bool ok = RunSettlementAction(code, remote, local, context);
    // The program's text is replaced only on failure; a successful action leaves it alone.
    if (!ok) Yemra().failureText = context.failureText;
    return ok;
  };
}

}  // namespace yemra
