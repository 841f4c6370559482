// The option position window (OPTIONEXCERCISE, "More &Windows" item "Option
// &Position"), the administrator's pending-order deletion window (ADMINORDDEL,
// command 1407 on an administrator terminal) and the client-wise exposure
// window (CLIENTWISE, item "Client&wise Exposure") in the real workstation:
// their requests through the host link, the scrip master's contracts, the save
// and load dialogs and the toolbar buttons; the frame keeps their handles
// under their template names, where the dispatchers send their answers.
#include <cstring>
#include <optional>
#include <string>

#include "platform/window/beep.h"
#include "platform/window/message_box.h"
#include "workstation/derivatives/reference_price.h"
#include "workstation/dormant/adminorders/admin_order_delete_window.h"
#include "workstation/dormant/exposure/client_exposure_window.h"
#include "workstation/dormant/options/option_position_window.h"
#include "workstation/limits/member/capital_requests.h"
#include "workstation/market/contract_masters.h"
#include "workstation/market/scrip_lookups.h"
#include "workstation/market/scrip_master_state.h"
#include "workstation/shell/frame/dormant_windows.h"
#include "workstation/shell/hostlink/host_link_state.h"
#include "workstation/shell/hostlink/request_path.h"
#include "workstation/shell/logon/logon_state.h"
#include "workstation/shell/session/session_state.h"
#include "workstation/shell/ui/file_dialogs.h"
#include "workstation/shell/ui/save_file_chooser.h"
#include "workstation/shell/ui/toolbar.h"
#include "workstation/shell/program/wire_scrip_texts.h"

namespace {

// Folder mode for SaveFile, which both save dialogs in these windows go through.
constexpr int kListsFolderMode = 2;
constexpr int kOptionExerciseLoadFilter = 20;
constexpr int kExposureSaveKind = 30;

// A contract as the option window reads it. Stock options are exercised any
// day ('A'), index options on their expiry date only ('E').
std::optional<OptionContract> ContractOf(int32_t code) {
  const ScripMasterRecord* r = ScripRecordOfCode(code);
  if (!r) return std::nullopt;
  OptionContract c;
  c.kind = r->Segment;
  c.seriesId = TrimmedField(r->ScripId, sizeof r->ScripId);
  c.displayName = TrimmedField(r->DisplayName, sizeof r->DisplayName);
  c.marketLot = r->MarketLot;
  c.strikePrice = r->StrikePrice;
  c.underlyingCode = r->UnderlyingCode;
  // Any class other than 'S' and 'I' gives 'N', so a contract that is neither a stock nor an index
  // option is still returned and can be told apart by its style.
  c.optionStyle = r->ContractClass == 'S' ? 'A' : r->ContractClass == 'I' ? 'E' : 'N';
  c.expiry = TrimmedField(r->RecordDate, sizeof r->RecordDate);
  // The underlying's name is looked up by asset code in the derivative search list, and the first
  // match wins even if later records carry the same code.
  for (const ScripSearchRecord& s : ScripMaster().dervScripSearch) {
    if (s.AssetCode != r->UnderlyingCode) continue;
    c.underlyingName = TrimmedField(s.Name, sizeof s.Name);
    break;
  }
  // The contract's own underlying name is the fallback, both when no search record matched and
  // when the matching one had a blank name.
  if (c.underlyingName.empty()) c.underlyingName = TrimmedField(r->UnderlyingName, sizeof r->UnderlyingName);
  return c;
}

int ListsBox(platform::Hwnd owner, std::string_view text, std::string_view caption, uint32_t type) {
  // Without an owner the box belongs to the main window, so it still blocks that window instead of
  // floating free.
  return platform::MessageBox(owner ? owner : HostLink().mainWindow, text, caption, type);
}

void ListsToMessageScreen(int32_t number, const uint8_t* message, int length) {
  if (message) ForwardReplyToMessageScreen(number, message, length);
}

// Returns the path as ChooseSaveFile left it, which is an empty string when that call did not fill
// it in.
std::string SaveFile(platform::Hwnd owner, int kind) {
  std::string path;
  ChooseSaveFile(owner, kind, path, kListsFolderMode);
  return path;
}

// On false the caller's id is left untouched, so it must not be read as the scrip's id unless the
// result was true.
bool ListsScripIdOf(int32_t code, std::string& id) {
  const ScripMasterRecord* r = ScripRecordOfCode(code);
  if (!r) return false;
  id = TrimmedField(r->ScripId, sizeof r->ScripId);
  return true;
}

// The spread map entry's fourth word names a record whose spread pricing flag is 1.
bool SpreadPriced(int32_t code) {
  const ScripMasterState& master = ScripMaster();
  // Two steps lead to the answer: the code gives a map entry, and the entry's SpreadIndex gives
  // the record with the flag. Both indexes are checked against their own table, and a miss at
  // either step means not spread priced.
  const int32_t entry = FindSpreadMapEntry(master, code);
  if (entry < 0 || size_t(entry) >= master.spreadMap.size()) return false;
  const int32_t index = master.spreadMap[size_t(entry)].SpreadIndex;
  // The order of the conditions matters, as the record is read last, after its index has proved
  // valid. A SpreadIndex of -1 stops at the first test and gives false.
  return index >= 0 && size_t(index) < master.scripMaster.size() && master.scripMaster[size_t(index)].SpreadFlag == 1;
}

}  // namespace

// Connects the option position window to the session, the host link and the scrip master through
// callbacks that look values up when called, so a changed market status or trading date is seen
// without wiring again.
void WireDormantOptionPosition() {
  OptionPositionServices& v = OptionPosition().services;
  v.sendRequest = [](const void* request, int length, int kind, platform::Hwnd owner) {
    return SendHostRequest(request, length, kind, owner);
  };
  v.subTraderId = [] { return Logon().subTraderId; };
  v.contract = ContractOf;
  v.referencePrice = [](int32_t code) { return GetReferencePrice(code); };
  v.marketSession = [] { return Session().marketStatus; };
  v.tradingDate = [] { return Session().isoDate; };
  v.showBox = ListsBox;
  v.chooseSaveFile = SaveFile;
  v.chooseLoadFile = [](platform::Hwnd owner) {
    // A dialog without a chosen file gives no value, which becomes an empty string here. Load and
    // save thus report it to the window in the same form.
    return ChooseLoadFile(owner, kOptionExerciseLoadFilter).value_or(std::string());
  };
  v.toMessageScreen = ListsToMessageScreen;
  v.workspaceStepDone = [] { HostLink().workspaceLoadAck.Set(); };
  v.mainWindow = [] { return HostLink().mainWindow; };
  v.log = [](const std::string& line) { HostLinkLog(line); };
  // Must carry the same name as the registration below, or the frame would keep the handle of a
  // destroyed window.
  v.destroyed = [] { ForgetChildWindow("OPTIONEXCERCISE"); };
  AddDormantWindow({{"OPTIONEXCERCISE", "Open Position", "CreateOptionPositionWindow"},
                    [](platform::Hwnd mainWindow) { return CreateOptionPositionWindow(mainWindow); },
                    "Option &Position"});
}

// Connects the pending-order deletion window. Unknown scrip codes are answered in two ways:
// scripDisplay gives an empty text, while scripId returns false and leaves its output alone.
void WireDormantAdminOrderDelete() {
  AdminOrderDeleteServices& v = AdminOrderDeleteWindow().services;
  v.toMessageScreen = ListsToMessageScreen;
  v.beep = [] { platform::MessageBeep(0xFFFFFFFF); };
  v.toolbarButton = [](bool pressed, bool enabled) {
    CheckToolbarButton(kAdminOrderToolbarButton, pressed);
    EnableToolbarButton(kAdminOrderToolbarButton, enabled);
  };
  v.scripDisplay = [](int32_t code) {
    const ScripMasterRecord* r = ScripRecordOfCode(code);
    return r ? TrimmedField(r->DisplayName, sizeof r->DisplayName) : std::string();
  };
  v.spreadPriced = SpreadPriced;
  v.marketPhase = [] { return Session().marketStatus; };
  v.scripId = ListsScripIdOf;
  v.mainWindow = [] { return HostLink().mainWindow; };
  v.destroyed = [] { ForgetChildWindow("ADMINORDDEL"); };
  // Its opener is command 1407 (F4) on an administrator terminal.
  AddDormantWindow({{"ADMINORDDEL", "Admin Pending Order", "CreateAdminOrderDeleteWindow"},
                    [](platform::Hwnd) {
                      // The creator takes no parent here, so the main window handed in is unused
                      // and the new handle is read back from the window's state.
                      CreateAdminOrderDeleteWindow();
                      return AdminOrderDeleteWindow().window;
                    },
                    ""});
}

// Connects the exposure window, whose requests share the capital information path with other parts
// of the workstation. The route and the busy mark below are therefore common state and not the
// window's own.
void WireDormantClientExposure() {
  ClientExposureServices& v = ClientExposure().services;
  v.sendRequest = [](const void* request, int length, int kind, platform::Hwnd owner) {
    return SendHostRequest(request, length, kind, owner);
  };
  v.subTraderId = [] { return Logon().subTraderId; };
  v.memberId = [] { return HostLink().memberId; };
  // Names this window as the one that asked, so that capital information is routed here. It has to
  // be set before the answer arrives.
  v.routeCapitalInfoHere = [] { SetCapitalInfoRequester(kCapitalRouteClientWise); };
  // Reads the flag in CapitalRequests, so a request started elsewhere through that state makes
  // this window busy too.
  v.requestBusy = [] { return CapitalRequests().requestInProgress; };
  // Writes that same shared flag. Whoever sets it must clear it again when the request ends or
  // fails, or every reader of the flag goes on seeing a request in progress.
  v.setRequestBusy = [](bool busy) { CapitalRequests().requestInProgress = busy; };
  v.toolbarButton = [](bool pressed, bool enabled) {
    CheckToolbarButton(kExposureToolbarButton, pressed);
    EnableToolbarButton(kExposureToolbarButton, enabled);
  };
  v.showBox = ListsBox;
  // Fixes the save kind for this window, so the window itself passes just the owner.
  v.chooseSaveFile = [](platform::Hwnd owner) { return SaveFile(owner, kExposureSaveKind); };
  v.toMessageScreen = ListsToMessageScreen;
  v.mainWindow = [] { return HostLink().mainWindow; };
  v.destroyed = [] { ForgetChildWindow("CLIENTWISE"); };
  AddDormantWindow({{"CLIENTWISE", "ClientWise Limit", "CreateClientExposureWindow"},
                    [](platform::Hwnd) { return CreateClientExposureWindow(); }, "Client&wise Exposure"});
}
