// The broker's 6A7A windows: the single entry (ENTRY6A7A, with its
// non-updatable view) for a category-0 trader and the administrator's view
// (6A7AADMIN) on an administrator terminal, both opened by command 1438;
// their requests through the host link, the toolbar's button 1438, the
// scrip master, the settlement numbers, the save and load dialogs.
#include <string>
#include <utility>

#include "common/exchange_clock.h"
#include "workstation/auctions/custodial/custodial_records.h"
#include "workstation/dormant/custodial6a7a/admin_6a7a_view.h"
#include "workstation/dormant/custodial6a7a/entry_6a7a_window.h"
#include "workstation/market/scrip_lookups.h"
#include "workstation/market/scrip_master_state.h"
#include "workstation/shell/frame/child_windows.h"
#include "workstation/shell/frame/dormant_windows.h"
#include "workstation/shell/hostlink/host_link_state.h"
#include "workstation/shell/hostlink/request_path.h"
#include "workstation/shell/logon/logon_state.h"
#include "workstation/shell/program/wire_custodial.h"
#include "workstation/shell/session/session_state.h"
#include "workstation/shell/ui/save_file_chooser.h"
#include "workstation/shell/ui/toolbar.h"

namespace {

// Passed to ChooseSaveFile as its folder mode, while the batch filter below goes to the load
// dialog.
constexpr int k6A7AFolderMode = 2;
constexpr int kBatch6A7AFilter = 16;  // "Data Files(*.UID)|*.UID|"
constexpr int kToolbarButton = 1438;

// Gathers what the 6A7A windows need to know about a scrip. A code the master does not hold, or an
// index outside it, gives nullopt rather than empty facts.
std::optional<Scrip6A7AFacts> Scrip6A7AFactsOf(int32_t scripCode) {
  const int32_t i = FindScripByCode(scripCode);
  const auto& master = ScripMaster().scripMaster;
  if (i < 0 || size_t(i) >= master.size()) return std::nullopt;
  const ScripMasterRecord& r = master[size_t(i)];
  Scrip6A7AFacts facts;
  facts.marketLot = r.MarketLot;
  // The group is stripped of blanks at both ends so that it can be compared directly: " B "
  // becomes "B". The scrip id below gets no such trimming here.
  std::string group = FieldText(r.Group);
  while (!group.empty() && group.back() == ' ') group.pop_back();
  while (!group.empty() && group.front() == ' ') group.erase(0, 1);
  facts.group = group;
  facts.scripId = FieldText(r.ScripId);
  return facts;
}

// `CurrentSettlementNumbers`: the day's settlement for scrip codes below
// 400,000 and the one for the codes from 400,000.
std::pair<int16_t, int16_t> CurrentSettlementNumbers() {
  const SettlementDay& d = Session().settlement;
  return {d.settlementNumber, d.settlementNumberCopy};
}

// The entry window and the administrator's view share this one service table, so a change here
// reaches both. The destroyed callback is given the window's name for that reason.
void Wire6A7AServices() {
  SixASevenServices& v = SixASevenWindowServices();
  v.sendRequest = [](const void* request, int length, int kind, platform::Hwnd owner) {
    return SendHostRequest(request, length, kind, owner);
  };
  v.subTraderId = [] { return Logon().subTraderId; };
  v.memberId = [] { return HostLink().memberId; };
  v.settlementNumber = [](int32_t scripCode) {
    const auto [below, from] = CurrentSettlementNumbers();
    // The boundary belongs to the upper range: 399999 takes the first number of the pair and
    // 400000 the second.
    return scripCode < 400000 ? below : from;
  };
  v.scrip = Scrip6A7AFactsOf;
  v.toolbarButton = [](bool pressed, bool enabled) {
    CheckToolbarButton(kToolbarButton, pressed);
    EnableToolbarButton(kToolbarButton, enabled);
  };
  v.toMessageScreen = [](uint32_t number, const void* message, size_t length) {
    if (message) ForwardReplyToMessageScreen(int32_t(number), message, int(length));
  };
  v.workspaceStepDone = [] { HostLink().workspaceLoadAck.Set(); };
  v.chooseSaveFile = [](platform::Hwnd owner, int kind) {
    std::string path;
    // The path starts empty and is returned as ChooseSaveFile left it; the call's own result is
    // not used.
    ChooseSaveFile(owner, kind, path, k6A7AFolderMode);
    return path;
  };
  v.chooseBatchFile = [](platform::Hwnd owner) { return ChooseUserFolderLoadFile(owner, kBatch6A7AFilter); };
  // The five values are told apart by position alone: day, month, year, hour, minute. Changing the
  // order would compile and silently mix them up.
  v.now = [] {
    const ExchangeDateTime t = ExchangeNow();
    return std::array<int, 5>{t.day, t.month, t.year, t.hour, t.minute};
  };
  // Copies the tab's state into the host link's marks, where code outside the window can read it.
  v.firstTabShown = [](bool shown) { HostLink().marks.entry6A7AFirstTab = shown; };
  v.log = [](const std::string& line) { HostLinkLog(line); };
  v.destroyed = [](std::string_view name) { ForgetChildWindow(name); };
}

}  // namespace

// Both windows are registered without a menu text, since a command opens them.
void WireDormantCustodial6A7A() {
  Wire6A7AServices();
  AddDormantWindow({{"ENTRY6A7A", "6A / 7A Entry", "Create6A7AEntryWindow"},
                    [](platform::Hwnd mainWindow) {
                      // The handle is read from the window's state after creation, so the creator
                      // must have stored it there by the time it returns. The administrator's view
                      // below follows the same pattern.
                      Create6A7AEntryWindow(mainWindow);
                      return Entry6A7AWindow().window;
                    },
                    {}});
  AddDormantWindow({{"6A7AADMIN", "6A7A Admin View", "Create6A7AAdminView"},
                    [](platform::Hwnd mainWindow) {
                      Create6A7AAdminView(mainWindow);
                      return Admin6A7A().window;
                    },
                    {}});
}
