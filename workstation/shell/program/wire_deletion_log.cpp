// The administrator's deletion log in the real workstation: its store made at
// start-up, its files below the installation folder, and the pending-order
// window's query (1311) and download end (1520 while the kind is 51) through
// the host link.
#include <cstring>
#include <string>

#include "common/exchange_clock.h"
#include "platform/files/install_path.h"
#include "platform/window/message_box.h"
#include "workstation/admin/deletionlog/admin_deletion_log.h"
#include "workstation/admin/deletionlog/admin_pending_orders.h"
#include "workstation/market/scrip_lookups.h"
#include "workstation/market/scrip_master_state.h"
#include "workstation/shell/frame/frame_state.h"
#include "workstation/shell/hostlink/host_link_state.h"
#include "workstation/shell/hostlink/other_ums_dispatcher.h"
#include "workstation/shell/hostlink/request_path.h"
#include "workstation/shell/logon/logon_state.h"
#include "workstation/shell/program/wire_admin_trades.h"
#include "workstation/shell/ui/save_file_chooser.h"
#include "workstation/trades/files/trade_file_records.h"
#include "workstation/trades/pipeline/trade_booking.h"
#include "ipc/ums_queue.h"

namespace {

constexpr int kPendingOrdersSaveKind = 21;
constexpr int kDeletionLogFolderMode = 2;
constexpr int kQueryConversionKind = 1311;

bool ScripIdOf(int32_t code, std::string& id) {
  // An unknown code returns false and leaves the caller's id untouched.
  const ScripMasterRecord* scrip = ScripAt(FindScripByCode(code));
  if (!scrip) return false;
  // The read stops at the field's width, because a name that fills the field need not end in a
  // null. Trailing spaces then go: "ABC   " becomes "ABC", and an all-blank field becomes empty.
  id.assign(scrip->ScripId, strnlen(scrip->ScripId, sizeof scrip->ScripId));
  while (!id.empty() && id.back() == ' ') id.pop_back();
  return true;
}

TradeFileSession HeaderSession() {
  TradeFileSession s;
  // The clock is read once, so the date and time parts belong to the same moment even when
  // midnight passes in between.
  const ExchangeDateTime now = ExchangeNow();
  s.memberId = HostLink().memberId;
  s.traderId = HostLink().traderId;
  s.day = uint8_t(now.day), s.month = uint8_t(now.month);
  // The year is split to fit two bytes: 2024 is stored as century 20 and year 24.
  s.century = uint8_t(now.year / 100), s.year = uint8_t(now.year % 100);
  s.hour = uint8_t(now.hour), s.minute = uint8_t(now.minute), s.second = uint8_t(now.second);
  return s;
}

}  // namespace

void WireDeletionLog() {
  AdminDeletionLogServices& d = AdminDeletionLog().services;
  d.scripId = ScripIdOf;
  d.showBox = [](std::string_view text, std::string_view caption) {
    // The main window is looked up when the box is shown, so wiring does not need it to exist yet.
    platform::MessageBox(Frame().mainWindow, text, caption, platform::MB_OK | platform::MB_ICONSTOP);
  };
  d.log = [](const std::string& line) { HostLinkLog(line); };
  d.session = HeaderSession;
  d.installFolder = [] { return platform::InstallationFolder(); };
  // A failed allocation is only logged and wiring goes on, so the pending-order services below are
  // set either way.
  if (!AllocAdminDeletionLog()) HostLinkLog("deletion log: the store could not be made");

  AdminPendingOrderServices& p = AdminPendingOrders().services;
  p.sendRequest = [](const void* request, int length, platform::Hwnd owner) {
    // The service carries no kind of its own; every pending-order query is sent under 1311.
    return SendHostRequest(request, length, kQueryConversionKind, owner);
  };
  p.showBox = [](platform::Hwnd owner, std::string_view text, std::string_view caption, uint32_t type) {
    // A box without an owner falls back to the main window, which keeps it attached to the
    // program.
    return platform::MessageBox(owner ? owner : Frame().mainWindow, text, caption, type);
  };
  p.subTraderId = [] { return Logon().subTraderId; };
  p.setPersonalDownloadKind = SetPersonalDownloadKind;
  p.receivedCount = [] { return HostLink().adminPendingOrderTotal; };
  p.chooseSaveFile = [](platform::Hwnd owner) {
    std::string path;
    // The chooser writes into the path, and an empty string goes back when it wrote nothing.
    ChooseSaveFile(owner, kPendingOrdersSaveKind, path, kDeletionLogFolderMode);
    return path;
  };
  p.log = [](const std::string& line) { HostLinkLog(line); };
  HostLink().hooks.endAdminPendingOrderDownload = [](const uint8_t* message) {
    // The hook receives only a pointer, so the length is given as the fixed queue message size.
    // Whoever calls it must pass a buffer of at least that many bytes.
    EndAdminPendingOrderDownload(message, ipc::kUmsMessageSize);
  };
}
