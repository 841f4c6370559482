/*
 * Runs the dialog in which the three market watch profiles are edited, from its template at the
 * bottom to its window procedure. The rows live in the shared profiling state as indices into the
 * scrip master. Both lists are virtual and fetch each cell's text from those rows, so a command
 * changes the state first and then refreshes the list. Messages enter through the dialog
 * procedure, which passes commands and notifications to the functions above it. Setup on
 * WM_INITDIALOG must come first, because it stores the window handle and the master and profile
 * pointers that the other functions use.
 */
#include "workstation/marketinfo/profiling/scrip_profile_window.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

#include "ipc/private_messages.h"
#include "platform/files/atomic_rewrite.h"
#include "platform/window/beep.h"
#include "platform/window/common_dialogs.h"
#include "platform/window/controls/basic.h"
#include "platform/window/controls/listview.h"
#include "platform/window/dialog.h"
#include "platform/window/imagelist.h"
#include "platform/window/menu.h"
#include "platform/window/message_box.h"
#include "platform/window/message_loop.h"
#include "platform/window/messages.h"
#include "platform/window/paint.h"
#include "platform/window/resources.h"
#include "platform/window/styles.h"
#include "platform/window/window.h"
#include "workstation/admin/profiles/profiles_state.h"
#include "workstation/admin/profiles/profiles_window.h"
#include "workstation/derivatives/reference_price.h"
#include "workstation/market/scrip_master_state.h"
#include "workstation/market/watch/display_files.h"
#include "workstation/market/watch/sort.h"
#include "workstation/market/watch/touchline_window.h"
#include "workstation/market/watch/watch_profiles.h"
#include "workstation/market/watch/watch_state.h"
#include "workstation/marketinfo/profiling/dynamic_profiles.h"
#include "workstation/marketinfo/profiling/profile_editing.h"
#include "workstation/marketinfo/profiling/profile_files.h"
#include "workstation/marketinfo/profiling/profiling_cells.h"
#include "workstation/marketinfo/profiling/profiling_window_internal.h"
#include "workstation/marketinfo/profiling/scrip_sets.h"
#include "workstation/shell/hostlink/host_link_state.h"
#include "workstation/shell/ui/file_dialogs.h"
#include "workstation/shell/ui/owner_drawn.h"
#include "workstation/shell/ui/window_positions.h"

using namespace platform;

namespace {

constexpr const char* kCaption = "SCRIP  PROFILING";
// The key under which the window's position is restored at setup and saved on WM_DESTROY; both
// calls must use the same one.
constexpr const char* kPositionName = "NEWSCRIPPROFILE";
// Control ids in the touchline window, not in this one. Like kMwButtons, the array is indexed by
// profile - 1.
constexpr int kTouchlineProfileButtons[3] = {8037, 8038, 8039};
constexpr int kMwButtons[3] = {kProfile1Button, kProfile2Button, kProfile3Button};

// Stored as the first step of Initialise and zeroed on WM_DESTROY. The helpers reach every control
// through it, so it must be set before any of them runs.
Hwnd gWindow = 0;
// Sort arrow images: [0] belongs to the available list, [1] to the profiled list. Created in
// Initialise and destroyed on WM_DESTROY.
HImageList gImages[2] = {0, 0};

ScripProfilingState& S() { return ScripProfiling(); }
ListView Available() { return ListView(GetDlgItem(gWindow, kAvailableList)); }
ListView Profiled() { return ListView(GetDlgItem(gWindow, kProfiledList)); }

std::filesystem::path ProfileFolder() { return Watch().profileFolder; }

// True when the profile edited here is also the one the market watch displays. Apply then has to
// reload the watch as well.
bool ShownByWatch() { return Watch().activeProfile == S().selected; }

void Populated() { SetDlgItemText(gWindow, kPopulatedText, std::to_string(S().profiled.size())); }

// The profile the window edits, where the market watch and its sort read it.
void PublishSelected() {
  // With a selection of 1 to 3 exactly one flag is set: selecting 2 gives false, true, false. Call
  // it again after each change of the selection, since the flags are a copy.
  ProfilingWindowState& p = ProfilingWindow();
  for (int n = 1; n <= 3; ++n) p.shows[size_t(n - 1)] = S().selected == n;
}

// Puts a name on this window's button and, if the touchline window exists, on its button too.
// Takes a profile from 1 to 3; anything else would index outside the arrays.
void ShowName(int profile, const std::string& name) {
  SetDlgItemText(gWindow, kMwButtons[profile - 1], name);
  WatchState& w = Watch();
  // The buttons get the whole name, but this stored copy is cut to kProfileNameLength. It is the
  // copy that SaveMarketWatchProfile hands to SaveProfileNames.
  w.profileNames[size_t(profile - 1)] = name.substr(0, kProfileNameLength);
  if (w.window) SetDlgItemText(w.window, kTouchlineProfileButtons[profile - 1], name);
}

// First step of most commands: removes the last reply and the search text. Add leaves it out,
// because clearing the search text also drops the selection that Add is about to read.
void CommonStart() {
  profiling::Status("");
  profiling::ClearScripSearch();
  SetDlgItemText(gWindow, kSelectAllButton, "Se&lect All");
}

// Closes a command that has disabled the buttons. Every return after EnableProfilingButtons(false)
// has to pass through here, or the buttons stay grey.
void EndCommand() {
  profiling::EnableProfilingButtons(true);
  // Must follow the general enabling, which turns Search on too. With any entry but the first
  // chosen in the scrip set combo, Search goes off again.
  if (ComboBox(GetDlgItem(gWindow, kScripSetCombo)).CurSel() > 0) EnableWindow(GetDlgItem(gWindow, kSearchButton), false);
}

// Used when the profiled rows or their selection have changed, so that the button no longer refers
// to a row chosen earlier.
void DynamicButtonOff() {
  SetDlgItemText(gWindow, kMarkDynamicButton, "Mark Dynamic");
  EnableWindow(GetDlgItem(gWindow, kMarkDynamicButton), false);
}

// Makes profile n the one being edited. It does nothing if n is already loaded, so a caller that
// needs a reload of the same profile must call ForgetLoadedProfile first, as Apply does.
void Switch(int n) {
  if (LoadedProfile() == n) return;
  CommonStart();
  DynamicButtonOff();
  // The other two buttons return to their committed names, which drops a loaded but uncommitted
  // name from view. Going to 2, for example, rewrites buttons 1 and 3 and leaves 2 alone.
  for (int p = 1; p <= 3; ++p)
    if (p != n) ShowName(p, S().committedNames[size_t(p - 1)]);
  SwitchProfile(S(), n);
  // Reads the selection from the state, so it has to come after SwitchProfile.
  PublishSelected();
  Profiled().Select(-1, false);
  profiling::ResetSortArrows(2);
  profiling::RefreshProfiled();
  // The three buttons are owner-drawn, so all of them are repainted here, the one left as well as
  // the one entered.
  for (int id : kMwButtons) InvalidateRect(GetDlgItem(gWindow, id), nullptr, true);
  Populated();
  SetFocus(Profiled().Handle());
}

// Adds the scrips selected in the available list to the profiled rows. The selection in the
// profiled list is passed along as well, so both selections are read before the refresh.
void Add() {
  profiling::Status("Please Wait...");
  profiling::EnableProfilingButtons(false);
  const ListView available = Available();
  // Two different cases share this exit: an empty list and a list with nothing selected. The text
  // tells them apart, and EndCommand gives the buttons back.
  if (S().available.empty() || available.SelectedCount() == 0) {
    profiling::Status(S().available.empty() ? "No Scrips present to Add" : "No Scrips selected to Add");
    available.Select(-1, false);
    MessageBeep(MB_OK);
    EndCommand();
    return;
  }
  const AddOutcome out = AddScrips(S(), available.SelectedItems(), Profiled().SelectedItems());
  if (out.alreadyPresent > 0) profiling::Status("The scrip is already ADDED");
  if (out.added > 0) profiling::ResetSortArrows(2);
  profiling::RefreshProfiled();
  // A negative row means there is nothing to select. Otherwise the old selection is cleared first,
  // so that exactly this one row ends up selected.
  if (out.selectedRow >= 0) {
    Profiled().Select(-1, false);
    Profiled().Select(out.selectedRow, true);
  }
  Populated();
  profiling::Status(out.status);
  SetFocus(GetDlgItem(gWindow, kAddButton));
  EndCommand();
}

// Removes the selected rows from the profiled list. The checks for an empty list and an empty
// selection return before any state is changed.
void Remove() {
  CommonStart();
  const ListView list = Profiled();
  if (S().profiled.empty()) {
    profiling::Status("No Scrips Present to remove");
    MessageBeep(MB_OK);
    return;
  }
  const std::vector<int> rows = list.SelectedItems();
  if (rows.empty()) {
    profiling::Status("No Scrip Selected to remove");
    MessageBeep(MB_OK);
    return;
  }
  // Has to be worked out before RemoveScrips shrinks the list. With 3 rows and all 3 selected it
  // is true and the beep follows; measured afterwards, it would compare 3 with 0.
  const bool all = rows.size() == S().profiled.size();
  const int removed = RemoveScrips(S(), rows);
  // A virtual list remembers its selection by row number, so without this the scrips that move up
  // into the removed rows would appear selected.
  list.Select(-1, false);
  profiling::ResetSortArrows(2);
  profiling::RefreshProfiled();
  Populated();
  SetFocus(GetDlgItem(gWindow, kRemoveButton));
  char text[48];
  std::snprintf(text, sizeof text, "Deleted Count: %d", removed);
  if (removed > 0) profiling::Status(text);
  if (all) MessageBeep(MB_OK);
  DynamicButtonOff();
}

// Needs no selection. The count returned by RemoveAllScrips decides the reply, so an already empty
// list is reported after the call and not checked beforehand.
void RemoveAll() {
  CommonStart();
  profiling::EnableProfilingButtons(false);
  const int removed = RemoveAllScrips(S());
  profiling::ResetSortArrows(2);
  profiling::RefreshProfiled();
  EndCommand();
  Available().Select(-1, false);
  Populated();
  if (removed == 0) {
    profiling::Status("No Scrips Present to remove");
    MessageBeep(MB_OK);
  } else {
    char text[48];
    std::snprintf(text, sizeof text, "Deleted Count: %d", removed);
    profiling::Status(text);
  }
}

// Puts the edited rows into effect without writing the profile's file; saving is a separate
// command. If the watch shows this profile, its list is reloaded and its window told to refill. An
// empty profile is refused.
void Apply() {
  profiling::Status("");
  profiling::EnableProfilingButtons(false);
  if (S().profiled.empty()) {
    profiling::Status("ERROR! NO SCRIPS TO BE PROFILED");
    EndCommand();
    return;
  }
  // Both hooks may be unset. The pinned scrip code then becomes 0 and the ranking an empty list,
  // and the profile is applied all the same.
  S().pinnedScripCode = Watch().hooks.logonScripCode.Available() ? Watch().hooks.logonScripCode() : 0;
  const std::vector<int32_t> ranked =
      Watch().hooks.rankedScrips.Available() ? Watch().hooks.rankedScrips() : std::vector<int32_t>{};
  const bool shown = ShownByWatch();
  ApplyProfile(S(), shown, ranked);
  if (shown) {
    // The list has to be reloaded before the message goes out: SendMessage returns only after the
    // watch has handled it, so the refill already sees the new rows.
    ReloadActiveWatchList(S(), Watch().activeProfile);
    if (Watch().window) SendMessage(Watch().window, kTouchlineRefill, 0, 0);
  }
  profiling::Status("SCRIP PROFILE CHANGED");
  // A name taken from a loaded file is only pending until here. Applying commits it, after which
  // Switch shows it instead of the earlier name.
  if (S().pendingName) {
    const int n = S().selected;
    S().committedNames[size_t(n - 1)] = S().pendingNames[size_t(n - 1)];
    ShowName(n, S().committedNames[size_t(n - 1)]);
  }
  RebuildSelectedProfileList(S());
  // Profile 1 is read in again from its source. Without ForgetLoadedProfile, Switch(1) would
  // return at once because 1 is already loaded.
  if (S().selected == 1) {
    ForgetLoadedProfile();
    Switch(1);
    // Repeated because Switch starts with CommonStart, which clears the reply set above.
    profiling::Status("SCRIP PROFILE CHANGED");
  }
  EndCommand();
  ResetTouchlineSort(2);
}

void Box(std::string_view text, uint32_t type = MB_OK) { MessageBox(gWindow, text, kCaption, type); }

// Writes a market watch profile, its name and the dynamic profiles to disk. A source of 1 means
// the market watch asked, and its active profile is saved; any other value saves the profile
// edited here. A button click carries the control's handle and the logon code sends 0, so both
// take the second way.
void SaveMarketWatchProfile(LParam source) {
  CommonStart();
  ScripProfilingState& s = S();
  const bool fromWatch = source == 1;
  const int watchProfile = Watch().activeProfile;
  const int profile = fromWatch ? watchProfile : s.selected;
  // The number is used as profile - 1 in the arrays below, so a watch that shows none of the three
  // ends here.
  if (profile < 1 || profile > 3) return;
  if (fromWatch) {
    // The market watch has written its rows, in its order, into its list of the profile it shows.
    if (s.selected == watchProfile) {
      FillProfiledFromProfile(s, watchProfile);
      profiling::RefreshProfiled();
      Populated();
    } else {
      // The window is editing another profile, so its rows are not refilled; the profile lists are
      // rebuilt because the count and the text below come from them.
      RebuildAllProfileLists(s);
    }
  }
  // A save for the watch counts the profile's list, a save from this window the rows on show. Zero
  // stops here, before the buttons are disabled, which is why that return needs no EndCommand.
  const int count = int(fromWatch ? s.profileLists[size_t(profile - 1)].count : int32_t(s.profiled.size()));
  if (count == 0) {
    Box("No Scrips present to Save", MB_ICONSTOP | MB_SYSTEMMODAL);
    return;
  }
  profiling::EnableProfilingButtons(false);
  // The order on show has not reached the other lists yet. It is copied to the working list, the
  // selected profile's list and the active watch list before the text for the file is made from
  // them.
  if (s.resorted) {
    WorkingListFromProfiled(s);
    s.profileLists[size_t(s.selected - 1)].rows = s.working.rows;
    s.profileLists[size_t(s.selected - 1)].count = s.working.count;
    std::vector<int32_t>& active = ActiveWatchList(s);
    // Stops at the shorter list and never grows the watch's: 5 rows against 3 places copies the
    // first 3.
    for (size_t r = 0; r < s.profiled.size() && r < active.size(); ++r) active[r] = s.profiled[r];
    s.resorted = false;
  }
  const std::string text = fromWatch ? ProfileListText(s.profileLists[size_t(profile - 1)]) : WorkingListText(s);
  // If the file cannot be replaced, the function leaves before the name is committed and the
  // dynamic profiles are written, so a pending name stays pending.
  if (platform::ReplaceFileContents(MarketWatchFile(ProfileFolder(), profile), text) != platform::ReplaceOutcome::kReplaced) {
    Box("Failure finding specified file");
    EndCommand();
    return;
  }
  const int n = s.selected;
  s.committedNames[size_t(n - 1)] = s.pendingNames[size_t(n - 1)];
  ShowName(n, s.committedNames[size_t(n - 1)]);
  s.pendingName = false;
  // Writes the names held by the watch, which ShowName has just updated. The two calls must stay
  // in this order.
  SaveProfileNames(Watch().profileNames);
  s.loading = false;
  s.dynamicSelection = {n == 1, n == 2, n == 3};
  const std::array<bool, 3> written = SaveDynamicProfiles(s, ProfileFolder());
  // The three results are independent, so each profile that could not be written gets its own
  // message.
  for (int p = 1; p <= 3; ++p)
    if (!written[size_t(p - 1)]) {
      MessageBox(GetWindow(gWindow, GW_OWNER), kDynamicFileError[p - 1], "SCRIP PROFILING", MB_ICONSTOP | MB_SYSTEMMODAL);
    }
  SetFocus(gWindow);
  if (!fromWatch) RebuildSelectedProfileList(s);
  EndCommand();
}

// Writes the rows to a file the user picks. It commits no name and does not touch the profile's
// own market watch file. Cancelling the dialog only restores focus and buttons.
void SaveProfileAs() {
  CommonStart();
  if (S().profiled.empty()) {
    Box("No Scrips present to Save", MB_ICONSTOP | MB_SYSTEMMODAL);
    MessageBeep(MB_OK);
    return;
  }
  profiling::EnableProfilingButtons(false);
  // The file dialog runs its own message loop, so this window can still be asked to close
  // meanwhile. ShowOrHide reads this flag to hand over its refusal text, so it must be true for
  // exactly as long as the dialog is up.
  ProfileFileDialogOpen() = true;
  const std::optional<std::string> path = ChooseSaveFileByFilter(gWindow, kScripProfileFilterKind);
  ProfileFileDialogOpen() = false;
  if (path && !path->empty()) {
    // The name is checked before anything is written. A false result from WriteUserProfileFile is
    // reported as an attempt on a protected file.
    if (!SaveAsNameAllowed(*path)) {
      Box("Profile name should NOT be\nGreater than\n35 characters.");
    } else if (!WriteUserProfileFile(*path, WorkingListText(S()))) {
      Box("Cannot replace Exchange Provided SPR Files.\nSpecify some different name and save the file");
    } else {
      profiling::ResetSortArrows(2);
      S().profiledSort = ListSortState{};
      profiling::Status("ScripPro saved in file: " + *path);
    }
  }
  SetFocus(gWindow);
  EndCommand();
}

// Replaces the rows of the selected profile with those of a file. The current rows stay until the
// file has opened and its name has been accepted, so a cancelled or rejected load loses nothing. A
// successful load leaves the loading flag set; SaveMarketWatchProfile clears it.
void LoadProfileFile() {
  CommonStart();
  ScripProfilingState& s = S();
  s.loading = true;
  profiling::EnableProfilingButtons(false);
  EnableWindow(GetDlgItem(gWindow, kScripSetCombo), false);
  ProfileFileDialogOpen() = true;
  const std::optional<std::string> path = ChooseLoadFile(gWindow, kScripProfileFilterKind);
  ProfileFileDialogOpen() = false;
  // Shared by all exits. The scrip set combo is not among the controls EndCommand enables, so it
  // has to be turned on here.
  auto end = [] {
    EnableWindow(GetDlgItem(gWindow, kScripSetCombo), true);
    SetFocus(gWindow);
    EndCommand();
  };
  if (!path || path->empty()) {
    s.loading = false;
    end();
    return;
  }
  std::ifstream in(*path, std::ios::binary);
  if (!in) {
    Box("Failure finding specified file");
    end();
    return;
  }
  std::string stem;
  // Gives the profile name to show and fills stem for the reply at the end. No name means the file
  // is not accepted as a profile.
  const std::optional<std::string> name = LoadedProfileName(*path, s.selected, stem);
  if (!name) {
    Box("Invalid File Format.\nPlease load the correct file.", MB_ICONSTOP | MB_SYSTEMMODAL);
    end();
    return;
  }
  std::stringstream bytes;
  bytes << in.rdbuf();
  // Pending only: Apply or a default save commits it, while a switch to another profile puts the
  // committed name back on the button.
  s.pendingNames[size_t(s.selected - 1)] = *name;
  s.pendingName = true;
  ShowName(s.selected, *name);
  RemoveProfiledScrip(s, -1);
  ReadProfileIntoWorkingList(s, bytes.str());
  Profiled().Select(-1, false);
  profiling::ResetSortArrows(2);
  s.profiledSort = ListSortState{};
  profiling::RefreshProfiled();
  DynamicButtonOff();
  Populated();
  if (!stem.empty()) profiling::Status(stem + " Loaded, Existing Scrip(s) Removed");
  end();
}

// Toggles each selected row separately. Every non-empty reply overwrites the one before, so after
// several rows the last one remains on the status line.
void MarkDynamic() {
  for (int row : Profiled().SelectedItems()) {
    if (size_t(row) >= S().profiled.size()) break;
    const std::string text = ToggleDynamicContract(S(), S().profiled[size_t(row)], profiling::ReferencePrice);
    if (!text.empty()) profiling::Status(text);
  }
  profiling::UpdateDynamicButton();
  profiling::RefreshProfiled();
  SetFocus(GetDlgItem(gWindow, kMarkDynamicButton));
}

// Works as a toggle on the number of selected rows, and the button's caption names what the next
// click will do. The search text is cleared first because that itself can drop the selection
// counted below.
void SelectAll() {
  profiling::ClearScripSearch();
  const ListView list = Available();
  const int n = int(S().available.size());
  char text[64];
  if (n == 0) {
    SetDlgItemText(gWindow, kSelectAllButton, "Se&lect All");
    profiling::Status("No Scrips present");
    SetFocus(GetDlgItem(gWindow, kSelectAllButton));
  } else if (list.SelectedCount() == n) {
    std::snprintf(text, sizeof text, "%ld Scrip(s) deselected", long(n));
    profiling::Status(text);
    list.Select(-1, false);
    SetDlgItemText(gWindow, kSelectAllButton, "Se&lect All");
    SetFocus(GetDlgItem(gWindow, kSelectAllButton));
  } else {
    std::snprintf(text, sizeof text, "%ld Scrip(s) selected", long(n));
    profiling::Status(text);
    list.Select(-1, true);
    list.SetFocusedItem(0);
    SetDlgItemText(gWindow, kSelectAllButton, "Dese&lect All");
    SetFocus(list.Handle());
  }
}

// Each change of the "Scrip ID / Code" text: the first scrip of the master
// that begins with it, selected in the available list.
void ScripSearch() {
  profiling::Status("");
  SetDlgItemText(gWindow, kSelectAllButton, "Se&lect All");
  // At most 40 characters count. Spaces at both ends are then dropped, and a text with nothing
  // left ends the search with the selection cleared.
  std::string text = GetDlgItemText(gWindow, kScripSearchEdit).substr(0, 40);
  const ListView list = Available();
  list.Select(-1, false);
  while (!text.empty() && text.back() == ' ') text.pop_back();
  while (!text.empty() && text.front() == ' ') text.erase(text.begin());
  if (text.empty()) return;
  // Digits, with or without %, are compared with the scrip code and anything else with the scrip
  // id. "500" therefore finds code 500325, while "50A" looks for an id beginning with 50A.
  const bool code = text.find_first_not_of("0123456789%") == std::string::npos;
  // Where each scrip stands in the available list, made once per change.
  std::unordered_map<int32_t, int> rowOf;
  rowOf.reserve(S().available.size());
  // The index turns a master position into a list row without searching the list for each match.
  // If a scrip stood there twice, emplace would keep its first row.
  for (size_t r = 0; r < S().available.size(); ++r) rowOf.emplace(S().available[r], int(r));
  const ScripStore& master = S().master->scripMaster;
  // The master's order decides, not the list's. A match that is not in the available list is
  // passed over and the walk goes on, so the message below appears only if no listed scrip
  // matches.
  for (size_t i = 0; i < master.size(); ++i) {
    const ScripMasterRecord& r = master[i];
    // rfind from position 0 can only match at the start, which makes it a prefix test. strnlen
    // limits the id to its array, so an id that fills it without a terminator is not read past the
    // end.
    const bool match = code ? std::to_string(int32_t(r.ScripCode)).rfind(text, 0) == 0
                            : std::string_view(r.ScripId, strnlen(r.ScripId, sizeof r.ScripId)).rfind(text, 0) == 0;
    if (!match) continue;
    const auto row = rowOf.find(int32_t(i));
    if (row == rowOf.end()) continue;
    list.Select(row->second, true);
    list.SetFocusedItem(row->second);
    list.EnsureVisible(row->second);
    return;
  }
  profiling::Status("No Record Found");
}

// Hands over the refusal text only while a file dialog is open and this window is visible; in
// other cases the text is empty. When the call reports true, the status line is cleared and the
// first filter gets the focus.
void ShowOrHide(Hwnd w) {
  const bool dialogUp = FileDialogShown() || ProfileFileDialogOpen();
  if (ShowOrHideProfileEditor(w, dialogUp && IsWindowVisible(w) ? "Load/Save File window open.Cannot close window." : "")) {
    profiling::Status("");
    SetFocus(GetDlgItem(w, kSegmentCombo));
  }
}

// Gives the focus to the next visible window below this one before hiding, so the keyboard is not
// left with a hidden window. Does nothing if the window is already hidden, so Escape cannot bring
// it up.
void Escape(Hwnd w) {
  if (!IsWindowVisible(w)) return;
  for (Hwnd next = GetWindow(w, GW_HWNDNEXT); next != 0; next = GetWindow(next, GW_HWNDNEXT))
    if (IsWindowVisible(next)) {
      SetFocus(next);
      break;
    }
  ShowOrHide(w);
}

// Supplies the text of one cell on demand, since the lists store none themselves. The row number
// is checked because a list may still ask for an old row after the vector has shrunk and before
// its count is updated.
intptr_t CellText(LParam lParam, bool profiledList) {
  auto* info = reinterpret_cast<NmLvDispInfo*>(lParam);
  if (!WantsItemText(info->item)) return 1;
  const std::vector<int32_t>& rows = profiledList ? S().profiled : S().available;
  const int at = info->item.iItem;
  if (at < 0 || size_t(at) >= rows.size()) return 1;
  SetCallbackText(info->item, ProfilingCellText(S(), rows[size_t(at)], info->item.iSubItem, profiledList,
                                                profiling::ReferencePrice));
  return 1;
}

intptr_t RowTip(LParam lParam, bool profiledList) {
  auto* tip = reinterpret_cast<NmLvGetInfoTip*>(lParam);
  const std::vector<int32_t>& rows = profiledList ? S().profiled : S().available;
  if (!tip->pszText || tip->cchTextMax <= 0 || tip->iItem < 0 || size_t(tip->iItem) >= rows.size()) return 0;
  const std::string text = ProfilingRowTip(S(), rows[size_t(tip->iItem)]);
  // The buffer size includes the terminator. With room for 80 and a text of 100 characters, 79 are
  // copied and the null goes into place 79.
  const size_t n = std::min(text.size(), size_t(tip->cchTextMax - 1));
  std::memcpy(tip->pszText, text.data(), n);
  tip->pszText[n] = '\0';
  return 0;
}

// Handles notifications from the two lists only, told apart by control id. Sorting numbers them 1
// for available and 2 for profiled, the same numbers ResetSortArrows takes.
intptr_t Notify(Hwnd, LParam lParam) {
  const auto* header = reinterpret_cast<const NmHdr*>(lParam);
  if (!header) return 0;
  const bool profiledList = header->idFrom == uintptr_t(kProfiledList);
  if (!profiledList && header->idFrom != uintptr_t(kAvailableList)) return 0;
  if (header->code == LVN_GETDISPINFO) return CellText(lParam, profiledList);
  if (header->code == LVN_GETINFOTIP) return RowTip(lParam, profiledList);
  if (header->code == LVN_COLUMNCLICK) {
    profiling::SortList(profiledList ? 2 : 1, reinterpret_cast<const NmListView*>(lParam)->iSubItem);
    return 0;
  }
  if (header->code == NM_CLICK) {
    if (profiledList) profiling::UpdateDynamicButton();
    else profiling::UpdateSelectAllCaption();
    return 0;
  }
  // Rows can be dragged only in the profiled list, where the user sets the order; a drag in the
  // available list is ignored.
  if (header->code == LVN_BEGINDRAG && profiledList) {
    profiling::BeginDrag(reinterpret_cast<const NmListView*>(lParam)->iItem);
    return 0;
  }
  return 0;
}

void AutosizeColumns() {
  for (const ListView list : {Available(), Profiled()})
    for (int c = 0; c < list.ColumnCount(); ++c) list.SetColumnWidth(c, LVSCW_AUTOSIZE_USEHEADER);
}

// The available list's equity scrips and profile 1's rows in the profiled list.
void FillProfilingLists(ScripProfilingState& s) {
  Available().SetItemCount(int(s.available.size()));
  FillProfiledFromProfile(s, 1);
  profiling::RefreshProfiled();
}

// Fills the state, the columns, the names and both lists, in that order. The window handle comes
// first because the list helpers depend on it. It returns false if the watch has no profiles yet,
// before anything is built.
bool Initialise(Hwnd w) {
  gWindow = w;
  ScripProfilingState& s = S();
  s.master = &ScripMaster();
  s.profiles = Watch().profiles;
  if (!s.profiles) return false;
  if (!AllocateProfileLists(s)) MessageBox(0, "Scrip Master : Memory Allocation Failure", "Error", MB_OK | MB_ICONSTOP);
  const struct {
    const char* header;
    int width;
    int format;
  } columns[] = {{"Sc Id", 120, LVCFMT_LEFT},       {"Sc Cd", 80, LVCFMT_RIGHT},     {"Sc Grp", 50, LVCFMT_LEFT},
                 {"Exp Date", 90, LVCFMT_RIGHT},    {"Strike Price", 55, LVCFMT_RIGHT}, {"Moneyness", 70, LVCFMT_LEFT},
                 {"Period", 70, LVCFMT_LEFT},       {"Type", 70, LVCFMT_LEFT}};
  const uint32_t extended = LVS_EX_GRIDLINES | LVS_EX_HEADERDRAGDROP | LVS_EX_FULLROWSELECT | LVS_EX_INFOTIP;
  int listNumber = 0;
  for (const ListView list : {Available(), Profiled()}) {
    list.SetExtendedStyle(extended, extended);
    gImages[listNumber] = ImageList_Create(8, 10, ILC_COLOR, 2, 0);
    // If both icons load, image 0 is the up arrow and image 1 the down arrow, so the order of the
    // names matters.
    for (const char* name : {"UP_COL_ARROW", "DOWN_COL_ARROW"})
      if (const HIcon icon = LoadIcon(0, name); icon != 0) ImageList_AddIcon(gImages[listNumber], icon);
    list.SetImageList(gImages[listNumber], LVSIL_SMALL);
    // The available list stops after Moneyness; only the profiled list also has Period and Type.
    // Cell text is requested by column number, so the order in the table above must match the cell
    // text code.
    const int count = listNumber == 0 ? 6 : 8;
    for (int c = 0; c < count; ++c)
      if (list.InsertColumn(c, columns[c].header, columns[c].width, columns[c].format) < 0) return true;
    ++listNumber;
  }
  s.selected = 1;
  PublishSelected();
  RebuildAllProfileLists(s);
  // All flags are cleared before those of profile 1 are set, so that no mark from an earlier
  // window remains.
  for (ScripMasterRecord& r : s.master->scripMaster) r.InMarketWatch = 0;
  for (int32_t index : ProfileIndexList(s, 1)) {
    // The first index outside the master is taken as the end of the list: in 4, 9, -1, 7 only
    // scrips 4 and 9 are marked.
    if (index < 0 || index >= TotalScrips(s)) break;
    s.master->scripMaster[size_t(index)].InMarketWatch = 1;
  }
  // Without a names file the buttons read "MW # 1" to "MW # 3". Committed and pending names start
  // equal, so no name is waiting to be saved.
  const bool namesFile = std::filesystem::exists(ProfileFolder() / kProfileNamesFile);
  for (int p = 1; p <= 3; ++p) {
    const std::string name = namesFile ? TouchlineDisplay().buttonCaptions[size_t(p - 1)] : "MW # " + std::to_string(p);
    s.committedNames[size_t(p - 1)] = s.pendingNames[size_t(p - 1)] = name;
    SetDlgItemText(w, kMwButtons[p - 1], name);
  }
  // With 1, a click on the first button does nothing because the profile counts as loaded. With 0,
  // the first Switch(1) runs in full.
  LoadedProfile() = namesFile ? 1 : 0;
  // The available list starts with the equity scrips, the profiled list with profile 1.
  s.available = EquityScripList(*s.master);
  FillProfilingLists(s);
  TrimSystemMenu(w);
  RestoreWindowPosition(kPositionName, w);
  char text[48];
  std::snprintf(text, sizeof text, "%d - Equity", int(s.available.size()));
  SetDlgItemText(w, kExistingText, text);
  Populated();
  Available().Select(-1, false);
  profiling::InitialiseFilters(w);
  profiling::InstallBehaviours(w);
  s.availableSort = s.profiledSort = ListSortState{};
  s.resorted = s.pendingName = false;
  // Added after TrimSystemMenu has run, so the trimming does not affect these two entries.
  if (const HMenu menu = GetSystemMenu(w, false); menu != 0) {
    AppendMenu(menu, MF_SEPARATOR, 0, "");
    AppendMenu(menu, MF_STRING, kAutosizeColumnsCommand, "Autosize Columns");
    DrawMenuBar(w);
  }
  for (int p = 1; p <= 3; ++p) profiling::AddProfileButtonTooltip(GetDlgItem(w, kMwButtons[p - 1]), p);
  // Published last, so that code looking the window up here finds it completely set up.
  ProfilingWindow().window = w;
  return true;
}

// Returns whether the command was handled; ids not listed go to the filters. lParam matters only
// to the default save, which reads from it who asked.
bool Command(Hwnd w, int id, int code, LParam lParam) {
  switch (id) {
    case kProfile1Button: case kProfileKey1: Switch(1); return true;
    case kProfile2Button: case kProfileKey2: Switch(2); return true;
    case kProfile3Button: case kProfileKey3: Switch(3); return true;
    case kAddButton: Add(); return true;
    case kAddAllButton:
      profiling::Status("");
      profiling::ClearScripSearch();
      if (AddAllScrips(S())) {
        RemoveProfiledScrip(S(), -1);
        profiling::ResetSortArrows(2);
        DynamicButtonOff();
        Available().Select(-1, false);
        profiling::RefreshProfiled();
        Populated();
        profiling::Status("All Scrips added");
      } else {
        profiling::Status("No Scrips present to Add");
        MessageBeep(MB_OK);
      }
      return true;
    case kRemoveButton: Remove(); return true;
    case kRemoveAllButton: RemoveAll(); return true;
    case kApplyButton: Apply(); return true;
    case kSaveDefButton: SaveMarketWatchProfile(lParam); return true;
    case kSaveAsButton: SaveProfileAs(); return true;
    case kLoadButton: LoadProfileFile(); return true;
    case kMarkDynamicButton: MarkDynamic(); return true;
    case kSelectAllButton: SelectAll(); return true;
    case kScripSearchEdit:
      // Also raised when the program itself changes the text, so clearing the search box runs
      // ScripSearch with an empty text.
      if (code == EN_CHANGE) ScripSearch();
      return true;
    case kStatusLine:
      if (code == EN_SETFOCUS) profiling::Status("");
      return true;
    case IDCANCEL: Escape(w); return true;
    case int(kTouchlineIgnoredCommand): return true;
    default: return profiling::HandleFilterCommand(w, id, code);
  }
}

intptr_t ScripProfileDlgProc(Hwnd w, uint32_t message, WParam wParam, LParam lParam) {
  switch (message) {
    case WM_INITDIALOG: Initialise(w); return 1;
    case WM_NOTIFY: return Notify(w, lParam);
    case WM_COMMAND: return Command(w, LOWORD(wParam), HIWORD(wParam), lParam) ? 1 : 0;
    // Closing goes through ShowOrHide and does not destroy the window, so its state survives and
    // CreateScripProfileWindow returns the same window later.
    case WM_CLOSE: ShowOrHide(w); return 1;
    case WM_MOUSEACTIVATE:
      BringWindowToTop(w);
      SetFocus(w);
      return 0;
    case WM_DRAWITEM: profiling::DrawOwnerItem(*reinterpret_cast<const DrawItemStruct*>(lParam)); return 1;
    case WM_SYSCOMMAND:
      if ((wParam & 0xFFF0) == (kAutosizeColumnsCommand & 0xFFF0) && wParam == kAutosizeColumnsCommand) {
        AutosizeColumns();
        return 1;
      }
      // Leaves moving, sizing, closing and the other system commands to the dialog's default
      // handling.
      return 0;
    case WM_DESTROY:
      for (HImageList& images : gImages) {
        if (images) ImageList_Destroy(images);
        images = 0;
      }
      // The position can still be read here, as the window exists until this message has been
      // handled.
      SaveWindowPosition(kPositionName, w);
      // Both handles are cleared only if they refer to this window, so the end of one window
      // cannot erase the handle of another.
      if (ProfilingWindow().window == w) ProfilingWindow().window = 0;
      if (gWindow == w) gWindow = 0;
      return 1;
    default:
      if (message == ipc::AM_SHOW_HIDE) {
        ShowOrHide(w);
        return 1;
      }
      return 0;
  }
}

}  // namespace

namespace profiling {

Hwnd Window() { return gWindow; }
void Status(std::string_view text) { SetDlgItemText(gWindow, kStatusLine, text); }
void SetExisting(std::string_view text) { SetDlgItemText(gWindow, kExistingText, text); }

void ShowAvailable(std::vector<int32_t> rows) {
  // The rows are replaced before the count is set, because the list may ask CellText for any row
  // below the new count.
  S().available = std::move(rows);
  const ListView list = Available();
  // Painting is held back while selection, count and arrows change, so no half-changed list
  // appears. It must be turned on again before the repaint is requested at the end.
  SendMessage(list.Handle(), WM_SETREDRAW, 0, 0);
  list.Select(-1, false);
  list.SetItemCount(int(S().available.size()));
  S().availableSort = ListSortState{};
  ResetSortArrows(1);
  SetDlgItemText(gWindow, kSelectAllButton, "Se&lect All");
  SendMessage(list.Handle(), WM_SETREDRAW, 1, 0);
  InvalidateRect(list.Handle(), nullptr, true);
}

// Has to follow every change of the profiled rows. The list holds only a count, so setting that
// and repainting is enough to show new contents.
void RefreshProfiled() {
  const ListView list = Profiled();
  list.SetItemCount(int(S().profiled.size()));
  InvalidateRect(list.Handle(), nullptr, true);
}

// Select All, the profile buttons and the filter combos, among them the scrip set combo, are not
// in this group. Enabling also moves the focus to the window, since the button just clicked may
// have been disabled while it held the focus.
void EnableProfilingButtons(bool enable) {
  for (int id : {kAddButton, kAddAllButton, kRemoveButton, kRemoveAllButton, kLoadButton, kSaveAsButton, kSaveDefButton,
                 kApplyButton, kSearchButton, kDefaultButton, kScripSearchEdit})
    EnableWindow(GetDlgItem(gWindow, id), enable);
  if (enable) SetFocus(gWindow);
}

void ClearScripSearch() {
  // Writes only if there is text, because a write raises EN_CHANGE. That runs ScripSearch, which
  // clears the status line and the available list's selection.
  if (!GetDlgItemText(gWindow, kScripSearchEdit).empty()) SetDlgItemText(gWindow, kScripSearchEdit, "");
}

int32_t ReferencePrice(int32_t scripCode) { return GetReferencePrice(scripCode); }

}  // namespace profiling

ScripProfileHooks& ScripProfileSeams() {
  static ScripProfileHooks hooks;
  return hooks;
}

// Only one such window exists at a time. The handle is checked with IsWindow as well, and a new
// window stores its own handle during WM_INITDIALOG, before CreateDialog returns.
Hwnd CreateScripProfileWindow(Hwnd mainWindow) {
  if (gWindow != 0 && IsWindow(gWindow)) return gWindow;
  return CreateDialog(NEWSCRIPPROFILE, mainWindow, ScripProfileDlgProc);
}

Hwnd ScripProfileWindow() { return gWindow; }

int SelectedScripProfile() { return S().selected; }

void OpenMoneynessForWorkspaceShow() {
  if (gWindow != 0 && IsWindow(gWindow)) profiling::OpenMoneynessForWorkspaceShow(gWindow);
}

void RemoveProfiledScripOfWatch(int32_t index) {
  RemoveProfiledScrip(S(), index);
}

// Reads the dynamic profiles once the scrip data is there. The master and profile pointers are set
// by Initialise, so a call before the window was created is only logged.
void LoadDynamicProfilesAtLogon() {
  ScripProfilingState& s = S();
  if (!s.master || !s.profiles || !s.dynamic || (*s.dynamic)[0].rows.empty()) {
    HostLinkLog("scrip profiling: no dynamic tables, the dynamic profiles are not read");
    return;
  }
  const DynamicPassOutcome out = LoadDynamicProfiles(s, ProfileFolder(), profiling::ReferencePrice);
  HostLinkLog("scrip profiling: dynamic profiles read, " + std::to_string((*s.dynamic)[0].count) + " " +
              std::to_string((*s.dynamic)[1].count) + " " + std::to_string((*s.dynamic)[2].count) + " rows kept");
  for (int p = 1; p <= 3; ++p)
    if (out.saveFailed[size_t(p - 1)])
      MessageBox(GetWindow(gWindow, GW_OWNER), kDynamicFileError[p - 1], "SCRIP PROFILING", MB_ICONSTOP | MB_SYSTEMMODAL);
  // A profile that lost an expired contract is saved once, after the pass.
  if (!gWindow) return;
  // Profile 1 is reloaded for the watch, switched to and then saved. SendMessage finishes each
  // command before the next, so the save finds profile 1 selected, and its lParam of 0 makes it
  // save that profile.
  if (out.expired[0]) {
    ReloadActiveWatchList(s, 1);
    ForgetLoadedProfile();
    SendMessage(gWindow, WM_COMMAND, kProfile1Button, 0);
    SendMessage(gWindow, WM_COMMAND, kSaveDefButton, 0);
  } else if (out.expired[1] || out.expired[2]) {
    // No switch is made for profiles 2 and 3. The one save command is enough for both, as it also
    // writes the dynamic profiles of all three.
    ForgetLoadedProfile();
    SendMessage(gWindow, WM_COMMAND, kSaveDefButton, 0);
  }
}

namespace {

constexpr uint32_t kDrop = CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP;
// The asset combos are owner-drawn; their entries are painted through WM_DRAWITEM.
constexpr uint32_t kOwnerDrop = CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED | WS_VSCROLL | WS_TABSTOP;
// LVS_OWNERDATA makes the lists ask for their text, which CellText relies on. LVS_SHOWSELALWAYS
// keeps the selection visible while the focus is on a button such as Add.
constexpr uint32_t kReportList = LVS_REPORT | LVS_OWNERDATA | LVS_SHOWSELALWAYS | WS_BORDER | WS_TABSTOP;

// Lists the controls in dialog units. Their order is also the tab order, so a new control belongs
// where the user should reach it. The currency combos share the rectangles of the ordinary product
// and asset combos and start hidden, so only one of each pair should be visible at a time.
std::vector<DialogItem> Items() {
  std::vector<DialogItem> items = {
      dlg::GroupBox("Filters", -1, {4, 2, 352, 76}),
      dlg::LText("Seg:", -1, {8, 14, 18, 8}),
      dlg::ComboBox(kSegmentCombo, {28, 12, 62, 90}, kDrop),
      dlg::LText("Scrip", -1, {94, 10, 20, 8}),
      dlg::LText("Grp:", -1, {94, 18, 20, 8}),
      dlg::ComboBox(kGroupCombo, {116, 12, 40, 90}, kDrop | CBS_SORT),
      dlg::LText("Product", -1, {160, 10, 28, 8}),
      dlg::LText("Typ:", -1, {160, 18, 28, 8}),
      dlg::ComboBox(kProductCombo, {190, 12, 70, 90}, kDrop),
      dlg::Hidden(dlg::ComboBox(kCurrencyProductCombo, {190, 12, 70, 90}, kDrop)),
      dlg::LText("Asset:", -1, {264, 14, 22, 8}),
      dlg::Disabled(dlg::ComboBox(kAssetCombo, {288, 12, 64, 120}, kOwnerDrop)),
      dlg::Hidden(dlg::ComboBox(kCurrencyAssetCombo, {288, 12, 64, 120}, kOwnerDrop)),
      dlg::LText("Opt", kOptionTypeLabel, {8, 30, 18, 8}),
      dlg::LText("Typ:", -1, {8, 38, 18, 8}),
      dlg::ComboBox(kOptionTypeCombo, {28, 32, 62, 90}, kDrop),
      dlg::LText("Exp", -1, {94, 30, 20, 8}),
      dlg::LText("Prd:", -1, {94, 38, 20, 8}),
      dlg::ComboBox(kPeriodCombo, {116, 32, 56, 90}, kDrop),
      dlg::LText("Exp", -1, {176, 30, 20, 8}),
      dlg::LText("Date:", -1, {176, 38, 20, 8}),
      dlg::ComboBox(kExpiryCombo, {196, 32, 64, 120}, kDrop),
      dlg::LText("Strike", -1, {264, 30, 22, 8}),
      dlg::LText("Price:", -1, {264, 38, 22, 8}),
      dlg::ComboBox(kStrikeCombo, {288, 32, 64, 120}, kDrop),
      dlg::GroupBox("Moneyness:", -1, {8, 48, 150, 26}),
      dlg::LText("ATM:", -1, {12, 60, 18, 8}),
      dlg::CheckBox(" ", kAtmBox, {30, 59, 10, 10}),
      dlg::LText("ITM:", -1, {46, 60, 16, 8}),
      dlg::EditText(kItmEdit, {62, 58, 36, 12}, ES_AUTOHSCROLL | ES_NUMBER),
      dlg::LText("OTM:", -1, {102, 60, 18, 8}),
      dlg::EditText(kOtmEdit, {120, 58, 34, 12}, ES_AUTOHSCROLL | ES_NUMBER),
      dlg::PushButton("S&earch", kSearchButton, {164, 56, 44, 14}),
      dlg::PushButton("De&fault", kDefaultButton, {212, 56, 44, 14}),
      dlg::LText("Scrip Set:", -1, {260, 48, 40, 8}),
      dlg::ComboBox(kScripSetCombo, {260, 58, 92, 120}, kDrop),
      dlg::Hidden(dlg::OwnerDrawButton("IPO Scrips", kIpoButton, {0, 0, 40, 12})),
      dlg::Hidden(dlg::OwnerDrawButton("Spread Scrips", kSpreadButton, {0, 0, 40, 12})),
      dlg::Hidden(dlg::OwnerDrawButton("Inactive Scrips", kInactiveButton, {0, 0, 40, 12})),
      dlg::GroupBox("Scrip / Series List", -1, {4, 80, 352, 96}),
      dlg::LText("Scrip ID / Code:", -1, {8, 90, 56, 8}),
      dlg::EditText(kScripSearchEdit, {66, 88, 70, 12}, ES_UPPERCASE | ES_AUTOHSCROLL),
      dlg::LText("Existing Scrips:", -1, {142, 90, 56, 8}),
      dlg::LText("", kExistingText, {200, 90, 150, 8}),
      dlg::ListView(kAvailableList, {8, 102, 300, 72}, kReportList),
      dlg::Hidden(dlg::Disabled(dlg::PushButton("Add All", kAddAllButton, {312, 138, 40, 14}))),
      dlg::PushButton("Se&lect All", kSelectAllButton, {312, 102, 40, 14}),
      dlg::PushButton("&Add", kAddButton, {312, 120, 40, 14}),
      dlg::GroupBox("User Profile", -1, {4, 178, 352, 106}),
      dlg::OwnerDrawButton("MW # 1", kProfile1Button, {8, 188, 50, 14}),
      dlg::OwnerDrawButton("MW # 2", kProfile2Button, {60, 188, 50, 14}),
      dlg::OwnerDrawButton("MW # 3", kProfile3Button, {112, 188, 50, 14}),
      dlg::Hidden(dlg::PushButton("Profile&1", kProfileKey1, {0, 0, 10, 10})),
      dlg::Hidden(dlg::PushButton("Profile&2", kProfileKey2, {0, 0, 10, 10})),
      dlg::Hidden(dlg::PushButton("Profile&3", kProfileKey3, {0, 0, 10, 10})),
      dlg::LText("Populated Scrips:", -1, {170, 191, 60, 8}),
      dlg::LText("", kPopulatedText, {232, 191, 40, 8}),
      dlg::ListView(kProfiledList, {8, 206, 300, 74}, kReportList),
      dlg::Hidden(dlg::Disabled(dlg::PushButton("Mark Dynamic", kMarkDynamicButton, {312, 240, 40, 20}, BS_MULTILINE))),
      dlg::PushButton("&Remove", kRemoveButton, {312, 206, 40, 14}),
      dlg::PushButton("Re&move All", kRemoveAllButton, {312, 222, 40, 14}),
      dlg::PushButton("L&oad", kLoadButton, {8, 287, 40, 14}),
      dlg::PushButton("&Save As", kSaveAsButton, {50, 287, 40, 14}),
      dlg::PushButton("Save &Def", kSaveDefButton, {92, 287, 40, 14}),
      dlg::PushButton("A&pply", kApplyButton, {134, 287, 40, 14}),
      dlg::LText("Reply", -1, {180, 290, 20, 8}),
      dlg::EditText(kStatusLine, {202, 288, 154, 12}, ES_READONLY | ES_AUTOHSCROLL),
  };
  // Lists of the template that nothing fills.
  for (int id : {9255, 9212, 9213, 9239, 9240, 9241, 9242, 9243, 9244, 9245, 9246, 9247, 9248, 9249, 9250, 9251, 9252})
    items.push_back(dlg::Hidden(dlg::ComboBox(id, {0, 0, 10, 10}, kDrop)));
  return items;
}

}  // namespace

// Built when the program starts, so Items must not depend on state that is filled later.
// WS_VISIBLE is absent, so the dialog is created hidden and appears only when shown. Sizes are in
// dialog units, which scale with the font named here: another font resizes the whole layout.
const DialogTemplate NEWSCRIPPROFILE{"NEWSCRIPPROFILE",
                                     "Scrip Profiling",
                                     WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | DS_SETFONT,
                                     DlgRect{0, 0, 360, 303},
                                     DialogFont{"System", 10},
                                     Items()};
