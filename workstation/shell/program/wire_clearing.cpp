/*
 * Hands the clearing windows their way to the rest of the workstation: a set of callbacks in the
 * Clearing() services, and five window creators registered by name. Wiring only stores these
 * functions. Each callback looks up the log-on, the host link or the scrip master when it is
 * called, so it works with the values of that moment, not those of start-up. A new service follows
 * the same pattern: assign it here and read the shared state inside the lambda.
 */
#include "workstation/shell/program/wire_clearing.h"

#include <string>

#include "workstation/auctions/clearing/clearing_entry_window.h"
#include "workstation/auctions/clearing/clearing_services.h"
#include "workstation/auctions/clearing/clearing_view_window.h"
#include "workstation/auctions/clearing/demat_detail_window.h"
#include "workstation/auctions/clearing/demat_window.h"
#include "workstation/market/scrip_lookups.h"
#include "workstation/market/scrip_master_state.h"
#include "workstation/shell/frame/child_windows.h"
#include "workstation/shell/hostlink/host_link_state.h"
#include "workstation/shell/hostlink/request_path.h"
#include "workstation/shell/logon/logon_state.h"
#include "workstation/shell/ui/file_dialogs.h"
#include "workstation/shell/ui/save_file_chooser.h"
#include "workstation/shell/ui/toolbar.h"
#include "workstation/shell/program/wire_scrip_texts.h"

namespace {

constexpr int kClearingFileFilter = 11;  // "Data Files(*.SDT)|*.SDT|"
constexpr int kViewSaveKind = 19;        // "Data Files(*.SDC)|*SDC|", from the installation folder
constexpr int kDematToolbarButton = 1431;

// A file dialog of the ".SDT" filter (433 load, 436 save) from the User folder.
std::string ChooseBatchFile(platform::Hwnd owner, int command) {
  return ChooseUserFolderFile(owner, command, kClearingFileFilter);
}

}  // namespace

void WireClearing() {
  ClearingServices& v = Clearing();
  v.sendRequest = [](const void* request, int length, int kind, platform::Hwnd owner) {
    return SendHostRequest(request, length, kind, owner);
  };
  v.subTraderId = [] { return Logon().subTraderId; };
  v.toMessageScreen = [](int32_t code, const void* message, size_t length) {
    // A null message is dropped here, so the message screen is handed only replies that have bytes
    // behind them.
    if (message) ForwardReplyToMessageScreen(code, message, int(length));
  };
  v.chooseBatchLoadFile = [](platform::Hwnd owner) { return ChooseBatchFile(owner, kLoadFileCommand); };
  v.chooseBatchSaveFile = [](platform::Hwnd owner) { return ChooseBatchFile(owner, kSaveFileCommand); };
  v.chooseViewSaveFile = [](platform::Hwnd owner) {
    std::string path;
    // The path starts empty and goes back as the chooser left it, so the caller sees an empty
    // string when no name was written.
    ChooseSaveFile(owner, kViewSaveKind, path, 0);
    return path;
  };
  v.findScrip = [](int32_t scripCode) -> std::optional<ClearingScrip> {
    const int32_t i = FindScripByCode(scripCode);
    const auto& master = ScripMaster().scripMaster;
    // An index outside the table gives no scrip: with 3 records, 0 to 2 are read, while -1 and 3
    // return nullopt.
    if (i < 0 || size_t(i) >= master.size()) return std::nullopt;
    const auto& r = master[size_t(i)];
    ClearingScrip scrip;
    // The size comes from the record's own field, so it follows the layout if the field's width
    // changes.
    scrip.scripId = TrimmedField(r.ScripId, sizeof r.ScripId);
    scrip.name = TrimmedField(r.ScripName, sizeof r.ScripName);
    scrip.tradingUnit = r.MarketLot;
    return scrip;
  };
  // The toolbar carries no button 1431: its state is kept for a toolbar that has one.
  v.dematToolbarButton = [](bool pressed, bool enabled) {
    CheckToolbarButton(kDematToolbarButton, pressed);
    EnableToolbarButton(kDematToolbarButton, enabled);
  };
  v.createWindow = [](std::string_view name) { return CreateChildWindow(name); };
  v.forgetWindow = [](std::string_view name) { ForgetChildWindow(name); };
  v.workspaceStepDone = [] { HostLink().workspaceLoadAck.Set(); };
  v.log = [](const std::string& line) { HostLinkLog(line); };
  // These strings are the keys the windows are known by; createWindow and forgetWindow above pass
  // such names on, so the spelling must match on both sides.
  SetChildWindowCreator("CHENTRY", CreateClearingHouseEntryWindow);
  SetChildWindowCreator("SDEPCHVIEW", CreateChViewWindow);
  SetChildWindowCreator("DEMATBRK", CreateDematBreakupWindow);
  SetChildWindowCreator("DETAILDMBRK", CreateDetailDematBreakupWindow);
  SetChildWindowCreator("LOADFILEDLG", CreateChLoadErrorsWindow);
}
