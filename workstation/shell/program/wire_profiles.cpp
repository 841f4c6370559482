/*
 * Gives the profile windows their access to the settings in force and registers the functions that
 * create them. The pages read the current colours, columns and alerts through hooks, and hand back
 * changed tables that are written into Frame().loading.profiles, the state shared with the windows
 * that draw from it. Open windows are then told by message where they have to read again. The
 * queue status window is served here too, with a snapshot of the host link's counters.
 */
#include "workstation/shell/program/wire_profiles.h"

#include <cstring>

#include "platform/window/message_loop.h"
#include "platform/window/messages.h"
#include "workstation/admin/profiles/alerts_profile_window.h"
#include "workstation/admin/profiles/client_profile_window.h"
#include "workstation/admin/profiles/profiles_state.h"
#include "workstation/admin/profiles/colour_profile_window.h"
#include "workstation/admin/profiles/column_profile_window.h"
#include "workstation/market/master_text.h"
#include "workstation/market/profile_master_files.h"
#include "workstation/market/scrip_master_state.h"
#include "workstation/market/watch/row_actions.h"
#include "workstation/market/watch/watch_state.h"
#include "workstation/admin/profiles/printer_font_window.h"
#include "workstation/admin/profiles/profiles_window.h"
#include "workstation/admin/profiles/release_notes_window.h"
#include "workstation/admin/settings/queue_status_window.h"
#include "workstation/admin/trades/admin_trade_view.h"
#include "workstation/shell/hostlink/host_link_state.h"
#include "workstation/orders/entry/order_entry_state.h"
#include "workstation/orders/fields/order_entry_controls.h"
#include "workstation/shell/frame/child_windows.h"
#include "workstation/shell/frame/frame_state.h"
#include "workstation/shell/frame/main_commands.h"
#include "workstation/trades/files/trade_slips.h"

namespace {

// Other threads and Zelm move these words; the window only shows them.
uint32_t Relaxed(const uint32_t& word) { return __atomic_load_n(&word, __ATOMIC_RELAXED); }

// Collects the counters one by one without a lock, so the values may come from slightly different
// moments. That is enough for display, but differences between them must not steer the queues.
QueuePositions ReadQueuePositions() {
  const HostLinkState& link = HostLink();
  QueuePositions p;
  // Without a mapped header the first two positions keep their defaults, and the rest is still
  // filled in.
  if (const ipc::UshmqHeader* header = link.umsHeader) {
    p.zelmWrite = Relaxed(header->nextWrite);
    p.collectorRead = Relaxed(header->nextRead);
  }
  p.collectorToOther = Relaxed(link.ouqWrite);
  p.collectorToTrades = Relaxed(link.tuqWrite);
  p.tradeRead = Relaxed(link.tuqRead);
  p.tradeToPaint = Relaxed(link.puqWrite);
  p.otherRead = Relaxed(link.ouqReadCount);
  p.paintRead = Relaxed(link.puqRead);
  const AdminTradeViewState& admin = AdminTradeView();
  // The administrator's figures need both an open admin trade view and trader id 0 or 200; trader
  // 200 with that view closed gets the ordinary set.
  p.administrator = admin.window != 0 && (link.traderId == 0 || link.traderId == 200);
  if (p.administrator) {
    p.adminViewRecords = uint32_t(admin.store.size());
    p.adminQueued = uint32_t(link.collector.toAdminTuq.load(std::memory_order_relaxed));
  }
  return p;
}

// Returns a copy of the 10 by 10 table, so editing it changes nothing on screen until
// PutColoursInForce writes it back.
ColourTable ColoursInForce() {
  ColourTable table{};
  const auto& cells = Frame().loading.profiles.colourTable;
  for (size_t r = 0; r < 10; ++r)
    for (size_t c = 0; c < 10; ++c) table[r][c] = cells[r][c];
  return table;
}

// The windows that draw with the table take their colours from it again.
void PutColoursInForce(const ColourTable& table) {
  auto& cells = Frame().loading.profiles.colourTable;
  for (size_t r = 0; r < 10; ++r)
    for (size_t c = 0; c < 10; ++c) cells[r][c] = table[r][c];
  // Each window has its own message number. They are sent after the 100 cells are stored, because
  // a window told earlier would take up old colours; windows that are not open are passed over.
  const std::pair<std::string_view, uint32_t> told[] = {{"TRADESINFO", 1978}, {"TOUCHLINE", 1979},
                                                        {"PENDINGORDERS", 1980}, {"NEWSTOPLOSS", 1982},
                                                        {"DETAILS", 1983}, {"TNSALES", 2195}};
  for (const auto& [name, message] : told)
    if (const platform::Hwnd window = ChildWindow(name); window != 0) platform::SendMessage(window, message, 0, 0);
}

// WINDOW.MAS and COLUMN.MAS as the page opens them: read again, aside from
// the masters in force.
ProfileMasterState FreshMasters() {
  // Loading into a local state keeps the columns and counts in use untouched while the profile
  // page is filled.
  ProfileMasterState fresh;
  LoadWindowMaster(ScripMaster(), fresh);
  LoadColumnMaster(ScripMaster(), fresh);
  // Set to zero after the loads and before the counting, so that nothing left in the field is
  // added to the result.
  fresh.touchlineColumnCount = 0;
  CountColumnsPerWindow(fresh);
  return fresh;
}

void WireColumnProfile() {
  ColumnProfileHooks& c = ColumnProfileSeams();
  c.windowNames = [] {
    const ProfileMasterState fresh = FreshMasters();
    std::vector<std::string> names;
    // The last counted row is left out: a count of 6 gives the names of rows 0 to 4, and a count
    // of 0 or 1 gives an empty list.
    for (int i = 0; i + 1 < fresh.windowMasterCount; ++i) {
      const auto& name = fresh.windowMaster[size_t(i)].Name;
      names.emplace_back(name, strnlen(name, sizeof name));
    }
    return names;
  };
  c.touchlineCaptions = [] {
    const ProfileMasterState fresh = FreshMasters();
    std::vector<std::string> captions;
    // The second test keeps the index inside the column table even if the count should be larger
    // than kColumnMasterRows.
    for (int i = 0; i < fresh.touchlineColumnCount && i < kColumnMasterRows; ++i)
{
      const auto& caption = fresh.columnMaster[size_t(i)].Caption;
      captions.emplace_back(caption, strnlen(caption, sizeof caption));
    }
    return captions;
  };
  c.activeColumns = [] {
    const auto& active = Frame().loading.profiles.touchlineColumns;
    return std::vector<uint16_t>(active.begin(), active.end());
  };
  c.storeColumns = [](const TouchlineColumnList& slots) {
    auto& active = Frame().loading.profiles.touchlineColumns;
    // The active list has a fixed length, so the slots that remain are filled with 0xFFFF. Three
    // chosen columns leave slot 3 and those after it at 0xFFFF; slots beyond the list's length are
    // ignored.
    for (size_t i = 0; i < active.size(); ++i) active[i] = i < slots.size() ? slots[i] : 0xFFFF;
    // g_bColumnWidthsReset: the old widths are not written back this run.
    Watch().columnOrderSuppressed = true;
  };
}

void WireAlertsProfile() {
  AlertsProfileHooks& a = AlertsProfileSeams();
  a.scripIds = [] {
    std::vector<std::string> ids;
    for (const ScripMasterRecord& scrip : ScripMaster().scripMaster) ids.emplace_back(TextOf(scrip.ScripId));
    return ids;
  };
  // The lambda returns by value, so the page works on its own copy of the rows. Edits take effect
  // when putAlertsInForce replaces the whole list.
  a.alertsInForce = [] { return Frame().loading.profiles.alertsInfo; };
  // The ticker's price alert check and the order deletion hold this table.
  a.putAlertsInForce = [](const std::vector<AlertsInfoRecord>& rows) { Frame().loading.profiles.alertsInfo = rows; };
}

}  // namespace

// Installs callbacks and creators without opening a window; each handle is looked up when a
// callback runs.
void WireProfiles() {
  WireColumnProfile();
  // After the market watch's "Save &Profile..": the scrip profiling window saves
  // the list it shows (9224 with lParam 1) and the column page shows the new order.
  RowActions().profileSaved = [] {
    if (const platform::Hwnd scrips = ChildWindow("NEWSCRIPPROFILE"); scrips != 0)
      platform::SendMessage(scrips, platform::WM_COMMAND, 9224, 1);
    RefreshColumnProfilePage();
  };
  WireAlertsProfile();
  ColourProfileSeams().coloursInForce = ColoursInForce;
  ColourProfileSeams().putColoursInForce = PutColoursInForce;
  SetChildWindowCreator("STATSTIC", CreateQueueStatusWindow);
  QueueStatus().positions = ReadQueuePositions;
  SetChildWindowCreator("CLIENTPROFILE", CreateClientProfilingWindow);
  SetChildWindowCreator("PROFILES", CreateProfilesWindow);
  SetChildWindowCreator("FONTBOX", CreatePrinterFontWindow);
  // The creator has to return a handle for the frame to keep, so it is asked for after the
  // creation call, whose own result is not used.
  SetChildWindowCreator("RELEASE", [](platform::Hwnd mainWindow) {
    CreateReleaseNoteWindow(mainWindow);
    return ReleaseNoteWindow();
  });
  ProfilesHooks& h = Profiles();
  h.childWindow = [](std::string_view name) { return ChildWindow(name); };
  // Lets the profile windows drop their entry from the frame's list by name, the counterpart of
  // the lookup above.
  h.forgetChildWindow = [](std::string_view name) { ForgetChildWindow(name); };
  h.checkToolbarButton = MainToolbarCheck;
  h.enableToolbarButton = MainToolbarEnable;
  h.printerDc = [] { return TradeSlips().printer.get(); };
  // Hands out the address of the frame's own font and not a copy, so later changes to that font
  // are seen through the pointer.
  h.selectedPrinterFont = [] { return &Frame().printerFont; };
  h.printerFontStored = [] { return Frame().printerFontChosen != 0; };
  h.userFile = [] { return Frame().userFilePath.string(); };
  // The order entry holds its own filled client list, so after the short client list is applied it
  // is told to fill it again; a closed window needs no message.
  h.clientsApplied = [] {
    if (const platform::Hwnd entry = OrderEntryWindow().window; entry != 0)
      platform::SendMessage(entry, kOrderEntryRefillClientsMessage, 0, 0);
  };
}
