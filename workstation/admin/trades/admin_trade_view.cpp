#include "workstation/admin/trades/admin_trade_view.h"

#include <memory>
#include <string>

#include "ipc/private_messages.h"
#include "ipc/ums_queue.h"
#include "platform/window/message_loop.h"
#include "platform/window/messages.h"
#include "platform/window/window.h"
#include "platform/window/window_class.h"
#include "protocol/admin_trades.h"
#include "protocol/byte_reader.h"
#include "workstation/admin/trades/admin_trade_pages.h"
#include "workstation/shell/hostlink/host_link_state.h"
#include "workstation/shell/hostlink/reply_routing.h"

namespace {

constexpr const char* kClassName = "KdpAdminTradeView";
constexpr uint32_t kDownloadAnswer = 2000;   // the 50004 reply
constexpr uint32_t kDownloadEnd = 2002;      // 50005
constexpr uint32_t kOnlineNotice = 2003;     // 50010 outside the administrator state
constexpr uint32_t kDownloadPage = 2156;     // 50004 pages
constexpr platform::WParam kRiskMonitorCommand = 9307;
// Posted to itself at its creation: handled once the log-on that created it
// has set the toolbar up (which disables 9307 for the view to enable).
constexpr uint32_t kLogonDone = 0x8000 + 2001;

AdminTradeViewServices DefaultServices() {
  AdminTradeViewServices v;
  v.mainWindow = [] { return platform::Hwnd{0}; };
  v.isAdministratorTerminal = [] { return false; };
  v.sendRequest = [](const void*, int, platform::Hwnd) { return -1; };
  v.book = [](AdminTradeRecord&) -> const TradeRecord* { return nullptr; };
  v.tradeToPnl = [](const TradeRecord&, int32_t) {};
  v.buildRiskTables = [] { return false; };
  v.nextQueuedTrade = [](uint8_t*) { return false; };
  v.setDownloadOver = [](bool) {};
  v.log = [](const std::string&) {};
  v.rebuildClientPositions = [] {};
  v.enableRiskMonitorButton = [] {};
  v.resumeRiskMonitor = [] {
    if (const platform::Hwnd main = AdminTradeView().services.mainWindow())
      platform::PostMessage(main, platform::WM_COMMAND, kRiskMonitorCommand, 0);
  };
  return v;
}

std::unique_ptr<AdminTradeViewState>& Pointer() {
  static auto state = [] {
    auto s = std::make_unique<AdminTradeViewState>();
    s->services = DefaultServices();
    return s;
  }();
  return state;
}

// Tells the waiting risk monitor command that the trades are in (or failed).
void ResumeRiskMonitor() {
  AdminTradeViewState& s = AdminTradeView();
  if (!s.riskMonitorWaits) return;
  s.riskMonitorWaits = false;
  s.services.resumeRiskMonitor();
}

void MarkDownloadOver() {
  AdminTradeViewState& s = AdminTradeView();
  s.downloading = false;
  s.downloadOver = true;
  s.services.setDownloadOver(true);
}

platform::LResult ViewProc(platform::Hwnd hwnd, uint32_t message, platform::WParam wParam, platform::LParam lParam) {
  const auto* data = reinterpret_cast<const uint8_t*>(lParam);
  switch (message) {
    case kDownloadAnswer:
      if (data) TakeAdminTradeDownloadAnswer(data);
      return 0;
    case kDownloadPage:
    case kOnlineNotice:
      if (data) TakeAdminTradeMessage(data, ipc::kUmsMessageSize);
      return 0;
    case kDownloadEnd:
      EndAdminTradeDownload();
      return 0;
    case kLogonDone:
      AdminTradeView().services.enableRiskMonitorButton();
      return 0;
    case ipc::AM_ADMIN_TUQ_READY:
      TakeQueuedAdminTrades();
      return 0;
    case platform::WM_DESTROY:
      if (AdminTradeView().window == hwnd) {
        AdminTradeView().window = 0;
        RegisterReceiver(kAdminTradesReceiver, 0);
      }
      return 0;
    default:
      return platform::DefWindowProc(hwnd, message, wParam, lParam);
  }
}

}  // namespace

AdminTradeViewState& AdminTradeView() { return *Pointer(); }

void ResetAdminTradeView() {
  auto fresh = std::make_unique<AdminTradeViewState>();
  fresh->services = DefaultServices();
  Pointer() = std::move(fresh);
}

platform::Hwnd CreateAdminTradeView(platform::Hwnd owner) {
  AdminTradeViewState& s = AdminTradeView();
  if (s.window && platform::IsWindow(s.window)) return s.window;
  static bool registered = false;
  if (!registered) {
    platform::WndClass wc;
    wc.lpfnWndProc = ViewProc;
    wc.lpszClassName = kClassName;
    registered = platform::RegisterClass(wc) != 0;
  }
  s.window = platform::CreateWindow(kClassName, "Admin", platform::WS_POPUP, 0, 0, 0, 0, owner, 0, 0, nullptr);
  if (!s.window) return 0;
  RegisterReceiver(kAdminTradesReceiver, s.window);
  s.services.rebuildClientPositions();
  platform::PostMessage(s.window, kLogonDone, 0, 0);
  return s.window;
}

bool AdminTradesPending() {
  AdminTradeViewState& s = AdminTradeView();
  if (s.skipDownloadOnce) {
    s.skipDownloadOnce = false;
    return false;
  }
  return s.reload;
}

void StartAdminTradeDownloadForRiskMonitor() {
  AdminTradeViewState& s = AdminTradeView();
  if (!s.window) CreateAdminTradeView(s.services.mainWindow());
  s.riskMonitorWaits = true;
  if (s.downloading) return;  // the running download ends it
  if (!SendAdminTradeDownload()) {
    s.skipDownloadOnce = true;
    ResumeRiskMonitor();
  }
}

bool SendAdminTradeDownload() {
  AdminTradeViewState& s = AdminTradeView();
  protocol::AdminTradeDownloadRequestRecord request{protocol::code::kAdminTradeDownloadRecord,
                                                    kAdminTradeEquitySubKind, {}};
  if (s.services.sendRequest(&request, int(sizeof request), s.window) < 0) {
    s.services.log("admin trade download: the request could not be queued");
    return false;
  }
  s.downloading = true;
  s.downloadOver = false;
  s.services.setDownloadOver(false);
  return true;
}

void TakeAdminTradeDownloadAnswer(const uint8_t* reply) {
  AdminTradeViewState& s = AdminTradeView();
  const int16_t status = int16_t(protocol::LoadLe16(reply + 4));
  if (status == 0) return;  // "Admin trade download initiated": the pages follow
  s.services.log("admin trade download failed: status " + std::to_string(status));
  MarkDownloadOver();
  s.reload = true;
  if (s.riskMonitorWaits) s.skipDownloadOnce = true;
  TakeQueuedAdminTrades();
  ResumeRiskMonitor();
}

int32_t TakeAdminTradeMessage(const uint8_t* message, size_t length) {
  AdminTradeViewState& s = AdminTradeView();
  std::string error;
  std::optional<std::vector<AdminTradeRecord>> records = ReadAdminTradeMessage(message, length, error);
  if (!records) {
    ++s.refused;
    s.services.log(error);
    return 0;
  }
  int32_t added = 0;
  for (AdminTradeRecord& r : *records) {
    // A trade collected online while the download ran may come in a page too.
    if (!s.known.emplace(int32_t(r.traderId), int32_t(r.scripCode), uint32_t(r.tradeNumber), r.side).second) continue;
    s.store.push_back(r);
    ++added;
    const TradeRecord* booked = s.services.book(s.store.back());
    if (!booked) {
      ++s.unbooked;
      s.services.log("admin trade " + std::to_string(r.tradeNumber) + " of scrip " + std::to_string(r.scripCode) +
                     " not booked");
      continue;
    }
    s.services.tradeToPnl(*booked, r.traderId);
  }
  if (added > 0) ProcessAdminTradePages();
  return added;
}

void EndAdminTradeDownload() {
  AdminTradeViewState& s = AdminTradeView();
  MarkDownloadOver();
  s.reload = false;
  TakeQueuedAdminTrades();
  ResumeRiskMonitor();
}

int32_t TakeQueuedAdminTrades() {
  AdminTradeViewState& s = AdminTradeView();
  if (!s.downloadOver) return 0;
  int32_t added = 0;
  uint8_t message[ipc::kUmsMessageSize];
  // Bounded: the queue holds at most what the collector put in before this call.
  for (int guard = 0; guard < 1'000'000 && s.services.nextQueuedTrade(message); ++guard) {
    const int32_t code = int32_t(protocol::LoadLe32(message));
    if (code != protocol::code::kAdminTradeNotice2) {
      s.services.log("admin trade view: queued message " + std::to_string(code) + " is not a trade: dropped");
      continue;
    }
    added += TakeAdminTradeMessage(message, sizeof message);
  }
  return added;
}

void ProcessAdminTradePages() {
  AdminTradeViewState& s = AdminTradeView();
  if (!s.services.isAdministratorTerminal()) return;
  s.services.buildRiskTables();
}
