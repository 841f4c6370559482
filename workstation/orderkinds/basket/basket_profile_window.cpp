/*
 * Runs the dialog in which a user picks scrips of an existing basket, optionally gives them
 * weightages, and saves the result as a basket of their own. Choosing a basket fills the left list
 * with indices into its entries; adding copies such an index to the right list, and each change
 * there recalculates the weights. Saving appends a record to the basket table and updates the
 * lists of this window and Basket Entry. The item data only has meaning for the selected basket,
 * so both scrip lists and the weights are emptied whenever the selection changes. Closing merely
 * hides the window; user baskets are written when it is destroyed.
 */
#include "workstation/orderkinds/basket/basket_profile_window.h"

#include <cctype>
#include <cstdio>
#include <cstring>

#include "ipc/private_messages.h"
#include "platform/window/beep.h"
#include "platform/window/canvas.h"
#include "platform/window/controls/basic.h"
#include "platform/window/dialog.h"
#include "platform/window/gdi.h"
#include "platform/window/message_box.h"
#include "platform/window/message_loop.h"
#include "platform/window/messages.h"
#include "platform/window/paint.h"
#include "platform/window/styles.h"
#include "platform/window/timer.h"
#include "workstation/market/scrip_lookups.h"
#include "workstation/market/scrip_master_state.h"
#include "workstation/orderkinds/basket/basket_build.h"
#include "workstation/orderkinds/basket/basket_dialog_parts.h"
#include "workstation/orderkinds/basket/basket_entry_checks.h"
#include "workstation/orderkinds/basket/basket_entry_window.h"
#include "workstation/orderkinds/basket/basket_order_store.h"
#include "workstation/orderkinds/basket/basket_table.h"
#include "workstation/orderkinds/basket/basket_type_ahead.h"
#include "workstation/shell/ui/owner_drawn.h"
#include "workstation/shell/ui/window_positions.h"

using namespace platform;

namespace {

// One state for the single profile window; ResetBasketProfileWindow replaces it, so references to
// it must not outlive a reset.
BasketProfileState* g_profile = new BasketProfileState;

constexpr const char* kProfilePositionName = "BasketProfile";
constexpr const char* kSelectAll = "Select A&ll";
constexpr const char* kDeselectAll = "Deselect A&ll";
constexpr int kItemHeight = 20;
constexpr ColorRef kBlue = RGB(0, 0, 255);
constexpr ColorRef kRed = RGB(255, 0, 0);
constexpr ColorRef kProfileWhite = RGB(255, 255, 255);
constexpr ColorRef kDarkRed = RGB(160, 0, 0);
constexpr ColorRef kLightYellow = RGB(255, 255, 200);

BasketProfileState& P() { return *g_profile; }

// There is one reply line and each text replaces the last. Commands clear it at their start so
// that an old answer does not seem to belong to the new action.
void ProfileStatus(Hwnd dialog, std::string_view text, int beeps = 0) {
  SetDlgItemText(dialog, kProfileReply, text);
  BasketBeeps(beeps);
}

// Looked up by index on each call instead of being kept as a pointer, because the basket table may
// move when it grows.
const BasketMasterRecord* Selected() { return BasketAt(P().selectedBasket); }

// nullptr when the code is unknown or its index lies outside the scrip master, so callers can look
// up codes of outdated baskets.
const ScripMasterRecord* ScripOfCode(int32_t scripCode) {
  const int32_t index = FindScripByCode(scripCode);
  const auto& master = ScripMaster().scripMaster;
  return index >= 0 && size_t(index) < master.size() ? &master[size_t(index)] : nullptr;
}

std::string ScripIdOf(int32_t scripCode) {
  const ScripMasterRecord* s = ScripOfCode(scripCode);
  return s ? std::string(BasketText(s->ScripId)) : std::string();
}

// Reads the item data of every row in display order. An error count of -1 runs the loop zero times
// and gives an empty result.
std::vector<int32_t> Items(Hwnd dialog, int id) {
  const LResult count = SendBasketControl(dialog, id, LB_GETCOUNT);
  std::vector<int32_t> items;
  for (LResult i = 0; i < count; ++i) items.push_back(int32_t(SendBasketControl(dialog, id, LB_GETITEMDATA, WParam(i))));
  return items;
}

// Returns list positions, not item data. They go stale as soon as a row is deleted, and an error
// count gives an empty vector.
std::vector<int> SelectedItems(Hwnd dialog, int id) {
  const LResult count = SendBasketControl(dialog, id, LB_GETSELCOUNT);
  std::vector<int> items(count > 0 ? size_t(count) : 0);
  if (!items.empty()) SendBasketControl(dialog, id, LB_GETSELITEMS, WParam(items.size()), LParam(items.data()));
  return items;
}

// The basket pointer and index value are renewed before each calculation, since the table may have
// moved and the index may have changed. The right list must already show the change, because the
// profiled entries are read back from it; `entry` is the scrip just added or removed.
int Recalculate(Hwnd dialog, int32_t entry) {
  BasketProfileState& p = P();
  p.weights.basket = Selected();
  p.weights.morval = BasketBuild().hooks.morvalValue();
  const std::vector<int32_t> profiled = ProfiledEntries(dialog);
  return RecalculateBasketWeights(p.weights, profiled, entry, BasketTouchlineOf);
}

// Without user weights the shares make up the whole by definition, so a fixed 100.00 is shown
// instead of a sum.
void ShowTotal(Hwnd dialog) {
  if (!P().weighted) {
    SetDlgItemText(dialog, kProfileTotalWeightage, "100.00");
    return;
  }
  SetDlgItemText(dialog, kProfileTotalWeightage, TwoDecimals(ProfiledWeightageTotal(P().weights, ProfiledEntries(dialog))));
}

// The button's caption is also the only memory of what its next click does; SelectAll reads it
// back.
void SetSelectAllCaption(Hwnd dialog, bool allSelected) {
  SetDlgItemText(dialog, kProfileSelectAll, allSelected ? kDeselectAll : kSelectAll);
}

// Selection change of the basket list: the basket's scrips listed, its base basket and value shown.
void SelectProfileBasket(Hwnd dialog) {
  BasketProfileState& p = P();
  ProfileStatus(dialog, "");
  SetDlgItemText(dialog, kProfileWeightage, "");
  SetDlgItemText(dialog, kProfileTotalWeightage, "");
  const LResult position = SendBasketControl(dialog, kProfileBasketList, CB_GETCURSEL);
  // Without a selection the basket is null and the function leaves before it touches the
  // remembered selection or the scrip lists.
  const BasketMasterRecord* b =
      position >= 0 ? BasketAt(int32_t(SendBasketControl(dialog, kProfileBasketList, CB_GETITEMDATA, WParam(position)))) : nullptr;
  if (!b) {
    ProfileStatus(dialog, "Selection cannot be made");
    return;
  }
  p.selectedPosition = int32_t(position);
  // Must be set before any scrip is added below: the list sorts while it fills, and
  // CompareProfileItems reads the entries of the selected basket.
  p.selectedBasket = int32_t(SendBasketControl(dialog, kProfileBasketList, CB_GETITEMDATA, WParam(position)));
  SendBasketControl(dialog, kProfileBasketScrips, LB_RESETCONTENT);
  SendBasketControl(dialog, kProfiledScrips, LB_RESETCONTENT);
  SetSelectAllCaption(dialog, false);
  // Stays empty when no basket in the table has the base id; the status text then shows only the
  // value.
  std::string baseName;
  for (int32_t i = 0; i < BasketCount(); ++i)
    if (BasketAt(i)->BasketId == b->BaseBasketId) {
      baseName = std::string(BasketText(BasketAt(i)->Name));
      break;
    }
  char text[96];
  // The index value is held in hundredths, hence the division: 500,000 with a multiplier of 2 is
  // shown as 10000.00.
  std::snprintf(text, sizeof text, " %s   of value Rs %.2f ", baseName.c_str(),
                double(BasketBuild().hooks.morvalValue()) * b->IndexMultiplier / 100.0);
  SetDlgItemText(dialog, kProfileBasketStatus, text);
  const int16_t scrips = BoundedScripCount(*b);
  // A user-weighted basket stores pairs, the scrip code at the even entry and its weight times
  // 10,000 at the odd one. Its fourth scrip (s = 3) is therefore entry 6, and a value of 125,000
  // in entry 7 adds 12.5 to the total. Other baskets have one entry per scrip.
  const int step = b->UserWeighted ? 2 : 1;
  double total = 0;
  for (int s = 0; s < scrips; ++s) {
    if (SendBasketControl(dialog, kProfileBasketScrips, LB_ADDSTRING, 0, LParam(s * step)) < 0) {
      ProfileStatus(dialog, "cannot add scrip code in list box");
      return;
    }
    if (b->UserWeighted) total += double(b->Entries[2 * s + 1].value) / 10000.0;
  }
  if (b->UserWeighted) {
    std::snprintf(text, sizeof text, "Weightage profiled by user. Total weightage=%0.2f", total);
    ProfileStatus(dialog, text);
  }
  p.weighted = b->UserWeighted != 0;
  // The weight table is indexed by basket entry, so figures of the previous basket would otherwise
  // show up against unrelated scrips.
  p.weights.Clear();
  p.weights.basket = b;
}

// Setting the selection by message sends no CBN_SELCHANGE, so the work of a selection change is
// called directly.
void SelectProfileBasketAt(Hwnd dialog, LResult position) {
  SendBasketControl(dialog, kProfileBasketList, CB_SETCURSEL, WParam(position));
  SelectProfileBasket(dialog);
}

// This window's basket list from the table; with `entryToo` the user baskets also into Basket Entry's.
void FillBasketLists(Hwnd dialog, bool entryToo) {
  // Item data is the index in the basket table. Deleted baskets keep their index there but get no
  // row, so list positions and table indices differ.
  SendBasketControl(dialog, kProfileBasketList, CB_RESETCONTENT);
  for (int32_t i = 0; i < BasketCount(); ++i) {
    const BasketMasterRecord& b = *BasketAt(i);
    if (b.Deleted) continue;
    if (SendBasketControl(dialog, kProfileBasketList, CB_ADDSTRING, 0, LParam(i)) < 0)
      ProfileStatus(dialog, "error occured while populating basket ids");
    if (entryToo && !IsSystemBasket(b) && !AddBasketToEntryList(i))
      ProfileStatus(dialog, "error occured while populating basket ids in basket order entry window");
  }
}

// wParam 0 toggles the window, 1 loads the user baskets and refills the lists without changing
// visibility, and other values do both. In all three cases the first basket is selected again at
// the end, which discards scrips picked so far.
void ShowOrHideProfile(Hwnd dialog, WParam wParam) {
  BasketProfileState& p = P();
  // Until the system baskets are loaded the command goes through Basket Entry, which loads them.
  if (wParam == 0 && (!BasketEntryWindow().systemBasketsLoaded || Baskets().reloadSystemBaskets)) {
    if (const Hwnd entry = BasketEntryWindow().window) {
      // A hidden Basket Entry is sent its own show command; a visible one is only brought to the
      // front. This window stays as it is either way.
      if (!IsWindowVisible(entry)) SendMessage(entry, ipc::AM_SHOW_WINDOW, 2, 0);
      else BringWindowToTop(entry);
    }
    return;
  }
  if (wParam != 1) {
    if (IsWindowVisible(dialog)) {
      ShowWindow(dialog, SW_HIDE);
      p.hooks.toolbarButton(false);
    } else {
      ShowWindow(dialog, SW_SHOW);
      BringWindowToTop(dialog);
      p.hooks.toolbarButton(true);
    }
  }
  if (wParam != 0) {
    ProfileStatus(dialog, "");
    const int loaded = LoadUserBaskets();
    if (loaded == 0) BasketBox(0, "BasketBuffer not populated", "Error", MB_OK);
    if (loaded == 2) BasketBox(0, "Basketmaster not opened", "Error", MB_OK);
    FillBasketLists(dialog, true);
  }
  SelectProfileBasketAt(dialog, 0);
  // The column titles are painted as one owner-drawn item. Emptying the list first keeps repeated
  // calls from adding a second title row.
  SendBasketControl(dialog, kProfileHeader, LB_RESETCONTENT);
  SendBasketControl(dialog, kProfileHeader, LB_ADDSTRING, 0, 0);
}

bool Profiled(Hwnd dialog, int32_t entry) {
  for (int32_t item : ProfiledEntries(dialog))
    if (item == entry) return true;
  return false;
}

void AddScrips(Hwnd dialog) {
  ProfileStatus(dialog, "");
  const size_t chosen = SelectedItems(dialog, kProfileBasketScrips).size();
  if (chosen == 0) {
    ProfileStatus(dialog, "Select some scrips from basket");
    return;
  }
  // Each pass handles the first scrip still selected and then deselects it: with 2, 5 and 7
  // selected the passes take 2, 5 and 7. The number of passes is fixed beforehand, so the loop
  // ends even if a deselection fails.
  for (size_t n = 0; n < chosen; ++n) {
    const std::vector<int> selected = SelectedItems(dialog, kProfileBasketScrips);
    if (selected.empty()) break;
    const int item = selected.front();
    const int32_t entry = int32_t(SendBasketControl(dialog, kProfileBasketScrips, LB_GETITEMDATA, WParam(item)));
    if (Profiled(dialog, entry)) {
      ProfileStatus(dialog, "Already selected");
    } else if (SendBasketControl(dialog, kProfiledScrips, LB_GETCOUNT) >= kProfiledScripsMax) {
      ProfileStatus(dialog, "Total Scrips Profiled exceeds Max Limit 60");
      break;
    } else if (SendBasketControl(dialog, kProfiledScrips, LB_ADDSTRING, 0, LParam(entry)) < 0) {
      ProfileStatus(dialog, "Scrip cannot be added to list box");
      break;
    } else {
      // Comes after the row was added, because the calculation takes its scrips from the right
      // list. The whole list is then redrawn, as one more scrip can change the figures of the
      // others.
      if (!Recalculate(dialog, entry)) ProfileStatus(dialog, "Weightage not calculated");
      InvalidateRect(GetDlgItem(dialog, kProfiledScrips), nullptr, true);
    }
    // Also needed for a scrip that was already profiled; otherwise the next pass would find the
    // same one first again.
    SendBasketControl(dialog, kProfileBasketScrips, LB_SETSEL, 0, LParam(item));
  }
  ShowTotal(dialog);
  // An index of -1 addresses every row, which also clears what an early break left selected.
  SendBasketControl(dialog, kProfileBasketScrips, LB_SETSEL, 0, -1);
  SetSelectAllCaption(dialog, false);
}

void Remove(Hwnd dialog) {
  ProfileStatus(dialog, "");
  const size_t chosen = SelectedItems(dialog, kProfiledScrips).size();
  if (chosen == 0) {
    ProfileStatus(dialog, "Select some scrips from basket made by you");
    return;
  }
  for (size_t n = 0; n < chosen; ++n) {
    // Read anew in each pass because deleting shifts the rows below: with 1 and 3 selected, the
    // second one stands at 2 once the first is gone.
    const std::vector<int> selected = SelectedItems(dialog, kProfiledScrips);
    if (selected.empty()) break;
    // The entry has to be fetched before the row is deleted, as its item data goes with it and the
    // recalculation needs it.
    const LResult entry = SendBasketControl(dialog, kProfiledScrips, LB_GETITEMDATA, WParam(selected.front()));
    if (entry == LB_ERR) {
      ProfileStatus(dialog, "cannot select items from right list box");
      break;
    }
    if (SendBasketControl(dialog, kProfiledScrips, LB_DELETESTRING, WParam(selected.front())) < 0) {
      ProfileStatus(dialog, "Scrip not deleted from list box");
      break;
    }
    if (!Recalculate(dialog, int32_t(entry))) ProfileStatus(dialog, "Weightage not calculated properly after removal");
    InvalidateRect(GetDlgItem(dialog, kProfiledScrips), nullptr, true);
  }
  ShowTotal(dialog);
}

void RemoveAll(Hwnd dialog) {
  ProfileStatus(dialog, "");
  if (SendBasketControl(dialog, kProfiledScrips, LB_GETCOUNT) <= 0) {
    ProfileStatus(dialog, "No scrip present in List box");
    return;
  }
  SetDlgItemText(dialog, kProfileWeightage, "");
  SendBasketControl(dialog, kProfiledScrips, LB_RESETCONTENT);
  if (SendBasketControl(dialog, kProfiledScrips, LB_GETCOUNT) != 0) {
    ProfileStatus(dialog, "cannot remove from right list box");
    return;
  }
  const BasketMasterRecord* b = Selected();
  // Editing a weightage turns weighting on even for a basket without user weights. Emptying the
  // list takes this back to what the selected basket itself is.
  P().weighted = b && b->UserWeighted;
  SetDlgItemText(dialog, kProfileTotalWeightage, "");
}

void SelectAll(Hwnd dialog) {
  // Compares the full caption including its ampersand, so the same constant must be used wherever
  // the caption is set.
  const bool select = GetDlgItemText(dialog, kProfileSelectAll) == kSelectAll;
  SendBasketControl(dialog, kProfileBasketScrips, LB_SETSEL, select ? 1 : 0, -1);
  // Selecting by message sends no LBN_SELCHANGE, so BasketScripsSelectionChanged does not run and
  // the caption is switched here.
  SetSelectAllCaption(dialog, select);
}

void BasketScripsSelectionChanged(Hwnd dialog) {
  const LResult count = SendBasketControl(dialog, kProfileBasketScrips, LB_GETCOUNT);
  // The count is tested first because an empty list has 0 of 0 rows selected and would otherwise
  // offer to deselect.
  SetSelectAllCaption(dialog, count > 0 && SendBasketControl(dialog, kProfileBasketScrips, LB_GETSELCOUNT) == count);
}

void ProfiledSelectionChanged(Hwnd dialog) {
  ProfileStatus(dialog, "");
  // The field can show one weightage only, so it is emptied for no selection as well as for
  // several.
  if (SendBasketControl(dialog, kProfiledScrips, LB_GETSELCOUNT) != 1) {
    SetDlgItemText(dialog, kProfileWeightage, "");
    return;
  }
  const LResult caret = SendBasketControl(dialog, kProfiledScrips, LB_GETCARETINDEX);
  const LResult entry = SendBasketControl(dialog, kProfiledScrips, LB_GETITEMDATA, WParam(caret));
  // Stops LB_ERR, which is negative, and indices past the weight table before they are used as a
  // subscript.
  if (entry < 0 || entry >= protocol::kBasketScripsMax) return;
  SetDlgItemText(dialog, kProfileWeightage, TwoDecimals(P().weights.table[size_t(entry)].weightage));
}

void EditWeightage(Hwnd dialog) {
  BasketProfileState& p = P();
  ProfileStatus(dialog, "");
  const std::vector<int> selected = SelectedItems(dialog, kProfiledScrips);
  if (selected.size() != 1) {
    ProfileStatus(dialog, selected.empty() ? "No Record Selected" : "Multiple Record Selected", 2);
    return;
  }
  const LResult entry = SendBasketControl(dialog, kProfiledScrips, LB_GETITEMDATA, WParam(selected.front()));
  if (entry < 0 || entry >= protocol::kBasketScripsMax) return;
  ProfiledScripEntry& e = p.weights.table[size_t(entry)];
  // The current weightage is passed along with the typed text. An empty refusal means that
  // check.value may be used; otherwise the refusal also says whether to clear the field and how
  // often to beep.
  const ProfileCheck check = ReadEditedWeightage(GetDlgItemText(dialog, kProfileWeightage), e.weightage);
  if (!check.refusal.empty()) {
    ProfileStatus(dialog, check.refusal, check.beeps);
    if (check.clearField) {
      SetDlgItemText(dialog, kProfileWeightage, "");
      SetFocus(GetDlgItem(dialog, kProfileWeightage));
    }
    return;
  }
  // A single edit makes the whole profile user-weighted, so the total is summed from now on and
  // saving checks the weights.
  p.weighted = true;
  const BasketMasterRecord* b = Selected();
  const TouchlineRecord* row = b ? BasketTouchlineOf(b->Entries[entry].scripCode) : nullptr;
  e.scripCode = b ? b->Entries[entry].scripCode : 0;
  e.weightage = check.value;
  // The quantity is worked out from the edited weightage, the index value and the scrip's rate.
  // Without a basket or a touchline row there is no rate, and 0 is stored.
  e.approximateQty = b && row ? ApproximateBasketQuantity(b->IndexMultiplier, e.weightage,
                                                          BasketBuild().hooks.morvalValue(), ProfileScripRate(*row))
                              : 0;
  InvalidateRect(GetDlgItem(dialog, kProfiledScrips), nullptr, true);
  // The edited row is selected and focused again so that the keyboard can go on from it.
  SendBasketControl(dialog, kProfiledScrips, LB_SETSEL, 1, LParam(selected.front()));
  SetFocus(GetDlgItem(dialog, kProfiledScrips));
  SetDlgItemText(dialog, kProfileWeightage, "");
  ProfileStatus(dialog, "Weightage : Added Successfully");
  ShowTotal(dialog);
}

// Everything but Yes counts as a refusal, including a box that could not be shown.
bool Ask(Hwnd dialog, std::string_view text, std::string_view caption, uint32_t type) {
  return BasketBox(dialog, text, caption, type) == IDYES;
}

// Finds the row by table index, since names need not tell baskets apart. It stops after the
// deletion because the later positions have shifted.
void RemoveFromProfileList(Hwnd dialog, int32_t index) {
  const LResult items = SendBasketControl(dialog, kProfileBasketList, CB_GETCOUNT);
  for (LResult item = 0; item < items; ++item)
    if (int32_t(SendBasketControl(dialog, kProfileBasketList, CB_GETITEMDATA, WParam(item))) == index) {
      SendBasketControl(dialog, kProfileBasketList, CB_DELETESTRING, WParam(item));
      return;
    }
}

// Overwriting does not edit the old record: that one is flagged as deleted and a new one is
// appended, so the indices of all other baskets stay valid for both windows.
void SaveBasket(Hwnd dialog) {
  BasketProfileState& p = P();
  ProfileStatus(dialog, "");
  std::vector<int32_t> profiled = ProfiledEntries(dialog);
  if (profiled.empty()) {
    ProfileStatus(dialog, "No Item in List box , Please select some items");
    return;
  }
  if (p.weighted) {
    const ProfileCheck check = CheckWeightedSave(p.weights, profiled, ScripIdOf);
    if (!check.refusal.empty()) {
      ProfileStatus(dialog, check.refusal, check.beeps);
      return;
    }
  }
  std::string name = GetDlgItemText(dialog, kProfileBasketName);
  // The edit control's limit of 8 restrains typing only, so the length is bounded again here, and
  // the name check, the lookup and the new record all get the same text.
  if (name.size() > 19) name.resize(19);
  if (const std::string refusal = CheckProfiledBasketName(name); !refusal.empty()) {
    ProfileStatus(dialog, refusal);
    return;
  }
  const int32_t existing = FindBasketNamed(name);
  if (existing >= 0) {
    // Baskets with ids up to 999 are refused outright; from 1000 on the user is asked whether to
    // overwrite.
    if (BasketAt(existing)->BasketId < 1000) {
      ProfileStatus(dialog, "This Name is not allowed");
      return;
    }
    // The second button is the default, so pressing Enter without reading does not overwrite.
    if (!Ask(dialog, "This Basket Already Exists  \n Do you Want to Overwrite this basket ?", "Message",
             MB_YESNO | MB_DEFBUTTON2 | MB_ICONQUESTION)) {
      ProfileStatus(dialog, "Please specify another name");
      return;
    }
  }
  // Also guards the copy of the selected basket further down, which dereferences Selected()
  // without another test.
  if (SendBasketControl(dialog, kProfileBasketList, CB_GETCURSEL) < 0 || !Selected()) {
    ProfileStatus(dialog, "Combo box cannot be read");
    return;
  }
  if (existing >= 0) {
    RemoveFromProfileList(dialog, existing);
    RemoveBasketFromEntryList(existing);
    BasketAt(existing)->Deleted = 1;
  } else if (!Ask(dialog, "Do you Want to Create a new Basket ?", "Message", MB_YESNO | MB_ICONQUESTION)) {
    return;
  }
  // The selected basket is copied before the table grows: growing may move it.
  const BasketMasterRecord base = *Selected();
  if (CountDerivedBaskets(base.BaseBasketId) > 1000) {
    ProfileStatus(dialog, "More than 1000 baskets can not be profiled from same base basket");
    return;
  }
  BasketMasterRecord made;
  // The record is completed in a local variable first, so a failed append leaves no half-filled
  // basket in the table.
  FillProfiledBasket(made, base, name, profiled, p.weighted, p.weights);
  BasketMasterRecord* slot = AppendBasket();
  if (!slot) {
    ProfileStatus(dialog, "Global realloc failed");
    return;
  }
  *slot = made;
  // AppendBasket puts the record at the end, so the last index is the new basket's.
  const int32_t index = BasketCount() - 1;
  // Taken again because the append may have moved the table and left the old pointer dangling.
  p.weights.basket = Selected();
  const LResult at = SendBasketControl(dialog, kProfileBasketList, CB_ADDSTRING, 0, LParam(index));
  if (at < 0) ProfileStatus(dialog, "couldn't add this basket to combo box ");
  if (!AddBasketToEntryList(index)) ProfileStatus(dialog, "couldn't add this basket in Basket Entry Window ");
  // The overwritten basket's row is gone and may have been the selected one, so its successor is
  // selected. A basket under a new name leaves the present selection alone.
  if (existing >= 0 && at >= 0) SelectProfileBasketAt(dialog, at);
  ProfileStatus(dialog, "a new basket created successfully");
  SetDlgItemText(dialog, kProfileBasketName, "");
}

void DeleteProfileBasket(Hwnd dialog) {
  ProfileStatus(dialog, "");
  BasketMasterRecord* b = BasketAt(P().selectedBasket);
  // The index can be out of range before anything was selected, so null is refused together with
  // the system baskets.
  if (!b || IsSystemBasket(*b)) {
    ProfileStatus(dialog, "System defined baskets cannot be deleted!");
    return;
  }
  if (!Ask(dialog, "Are you sure , you want to delete this profiled basket", "Alert", MB_YESNO)) return;
  SendBasketControl(dialog, kProfileBasketScrips, LB_RESETCONTENT);
  SendBasketControl(dialog, kProfiledScrips, LB_RESETCONTENT);
  // Both removals go by the selected index and therefore must come before the reselection at the
  // end, which replaces it.
  RemoveFromProfileList(dialog, P().selectedBasket);
  RemoveBasketFromEntryList(P().selectedBasket);
  // The record stays in the table, flagged, so that later baskets keep their indices.
  b->Deleted = 1;
  SelectFirstEntryBasket();
  SelectProfileBasketAt(dialog, 0);
}

// The window is only hidden and keeps its lists; the toolbar button is released so that it
// matches.
void Close(Hwnd dialog) {
  ShowWindow(dialog, SW_HIDE);
  P().hooks.toolbarButton(false);
}

void ProfileCommand(Hwnd dialog, int id, int code) {
  switch (id) {
    case kProfileBasketList:
      // List controls send notifications for focus and other events under the same id, so the code
      // is checked before the scrips are reloaded.
      if (code == CBN_SELCHANGE) SelectProfileBasket(dialog);
      return;
    case kProfileBasketScrips:
      if (code == LBN_SELCHANGE) BasketScripsSelectionChanged(dialog);
      return;
    case kProfiledScrips:
      if (code == LBN_SELCHANGE) ProfiledSelectionChanged(dialog);
      return;
    case kProfileAddScrips: AddScrips(dialog); return;
    case kProfileSelectAll: SelectAll(dialog); return;
    case kProfileRemove: Remove(dialog); return;
    case kProfileRemoveAll: RemoveAll(dialog); return;
    case kProfileSaveBasket: SaveBasket(dialog); return;
    case kProfileDeleteBasket: DeleteProfileBasket(dialog); return;
    case kProfileEditWeightage: EditWeightage(dialog); return;
    case kProfileClose:
      ProfileStatus(dialog, "");
      Close(dialog);
      return;
    case IDCANCEL:
      // Escape also arrives here. A hidden dialog ignores it, so focus is not moved for a window
      // the user cannot see.
      if (!IsWindowVisible(dialog)) return;
      if (const Hwnd next = GetWindow(dialog, GW_HWNDNEXT)) SetFocus(next);
      Close(dialog);
      return;
    default: return;
  }
}

// ---- drawing ----

void Cell(Hdc dc, const Rect& row, int left, int right, const std::string& text, uint32_t align) {
  Rect cell = row;
  cell.left = row.left + left;
  cell.right = row.left + right;
  DrawText(dc, text, &cell, align | DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
}

void FillRow(const DrawItemStruct& item, ColorRef colour) {
  HBrush brush = CreateSolidBrush(colour);
  FillRect(item.hDC, &item.rcItem, brush);
  DeleteObject(brush);
  SetBkMode(item.hDC, TRANSPARENT);
}

// Empty for a missing basket, an entry out of range or an unknown scrip; the drawing code treats
// an empty name as a row without text.
std::string DisplayNameOfEntry(int32_t entry) {
  const BasketMasterRecord* b = Selected();
  if (!b || entry < 0 || entry >= protocol::kBasketScripsMax) return {};
  const ScripMasterRecord* s = ScripOfCode(b->Entries[entry].scripCode);
  return s ? std::string(BasketText(s->DisplayName)) : std::string();
}

void Frames(const DrawItemStruct& item) {
  if (item.itemState & ODS_SELECTED) DrawItemSelection(item, 0);
  if (item.itemState & ODS_FOCUS) DrawItemFocus(item, -1);
}

void DrawProfileItem(const DrawItemStruct& item) {
  if (!item.hDC) return;
  // Three columns of one unit each: with a unit of 90 the titles take 10 to 80, 80 to 200 and 200
  // to 280, and the profiled rows 5 to 95, 95 to 185 and 185 to 275.
  const int w = P().columnUnit;
  switch (item.CtlID) {
    case kProfileHeader:
      FillRow(item, kProfileWhite);
      SetTextColor(item.hDC, kBlue);
      Cell(item.hDC, item.rcItem, 10, w - 10, " ScripCode ", DT_LEFT);
      Cell(item.hDC, item.rcItem, w - 10, 2 * w + 20, " ApproximateQty ", DT_CENTER);
      Cell(item.hDC, item.rcItem, 2 * w + 20, 3 * w + 10, " Weightage ", DT_CENTER);
      return;
    case kProfileBasketList: {
      const BasketMasterRecord* b = BasketAt(int32_t(item.itemData));
      if (item.itemID == 0xFFFFFFFFu || !b) return;
      FillRow(item, kProfileWhite);
      std::string text = " " + std::string(BasketText(b->Name));
      PadString(text, ' ', 12);
      Rect r = item.rcItem;
      DrawText(item.hDC, text, &r, DT_LEFT | DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
      // The frame follows the remembered table index and not the item's own selected state, so the
      // basket whose scrips are listed stays marked while the user moves through the open list.
      // Dark red marks a user-weighted basket, blue another.
      if (int32_t(item.itemData) == P().selectedBasket) {
        const ColorRef frame = b->UserWeighted ? kDarkRed : kBlue;
        DrawSelectionInColour(item, -1, frame);
        DrawFocusInColour(item, -1, b->UserWeighted ? kDarkRed : kProfileWhite);
      }
      return;
    }
    case kProfileBasketScrips: {
      if (item.itemID == 0xFFFFFFFFu) return;
      FillRow(item, kLightYellow);
      const std::string name = DisplayNameOfEntry(int32_t(item.itemData));
      if (name.empty()) return;
      SetTextColor(item.hDC, kBlue);
      Cell(item.hDC, item.rcItem, 10, w + 30, name, DT_LEFT);
      Frames(item);
      return;
    }
    case kProfiledScrips: {
      if (item.itemID == 0xFFFFFFFFu) return;
      FillRow(item, kLightYellow);
      const auto entry = int32_t(item.itemData);
      const std::string name = DisplayNameOfEntry(entry);
      // A negative entry has already given an empty name, so the upper bound is all that is left
      // to test before the subscript.
      if (name.empty() || entry >= protocol::kBasketScripsMax) return;
      const ProfiledScripEntry& e = P().weights.table[size_t(entry)];
      SetTextColor(item.hDC, kRed);
      Cell(item.hDC, item.rcItem, 5, w + 5, name, DT_LEFT);
      Cell(item.hDC, item.rcItem, w + 5, 2 * w + 5, std::to_string(e.approximateQty), DT_CENTER);
      char weight[32] = "0";
      // A weightage of 12.5 reads "12.50 %", while a zero keeps the plain "0". The percent sign is
      // passed as an argument so that it is not taken as a format.
      if (e.weightage != 0) std::snprintf(weight, sizeof weight, "%.2f %s", e.weightage, "%");
      Cell(item.hDC, item.rcItem, 2 * w + 5, 3 * w + 5, weight, DT_CENTER);
      Frames(item);
      return;
    }
    default: return;
  }
}

// Both scrip lists go by the scrip master's scrip id.
int CompareProfileItems(const CompareItemStruct& c) {
  const BasketMasterRecord* b = Selected();
  if (!b) return 0;
  auto scripOf = [b](uintptr_t entry) {
    // The item data is compared unsigned, so a negative value becomes huge and fails the same
    // bound as one that is too large.
    return entry < uintptr_t(protocol::kBasketScripsMax) ? ScripOfCode(b->Entries[entry].scripCode) : nullptr;
  };
  const ScripMasterRecord* one = scripOf(c.itemData1);
  const ScripMasterRecord* two = scripOf(c.itemData2);
  if (!one || !two) return 0;
  // Sorts by scrip id although the rows show the display name, so the visible order need not be
  // alphabetical.
  const int order = std::memcmp(one->ScripId, two->ScripId, sizeof one->ScripId);
  return order < 0 ? -1 : order > 0 ? 1 : 0;
}

void InitDialog(Hwnd dialog) {
  BasketProfileState& p = P();
  ShowWindow(dialog, SW_HIDE);
  // The original procedure is kept because the type-ahead procedure passes on every message it
  // does not handle itself.
  p.basketListProc = SubclassWindow(GetDlgItem(dialog, kProfileBasketList), BasketProfileTypeAheadProc);
  SendBasketControl(dialog, kProfileBasketName, EM_LIMITTEXT, 8, 0);
  if (const Hdc dc = GetDC(dialog)) {
    TextMetric metrics;
    // Column positions scale with the dialog's font: an average width of 6 gives a unit of 90. If
    // the metrics cannot be read, the unit keeps its earlier value.
    if (GetTextMetrics(dc, &metrics) && metrics.tmAveCharWidth > 0) p.columnUnit = 15 * metrics.tmAveCharWidth;
    else BasketBox(dialog, "GetTextMetric Falied", "error", MB_OK);
    ReleaseDC(dialog, dc);
  }
  p.weighted = false;
  RestoreWindowPosition(kProfilePositionName, dialog);
}

void Destroy(Hwnd dialog) {
  // User baskets are written only here, so closing the window does not save them; without a basket
  // table nothing is written.
  if (Baskets().exists && !SaveUserBaskets())
    BasketBox(0, "Basket Master was not prepared properly \n Your today's profiled baskets will be lost", "Error", MB_OK);
  SaveWindowPosition(kProfilePositionName, dialog);
  // Clears the handle only if it is still this dialog's, so a window created in the meantime stays
  // registered.
  if (P().window == dialog) P().window = 0;
}

std::vector<DialogItem> ProfileItems() {
  // Owner-drawn lists without LBS_HASSTRINGS hold plain numbers, and LBS_SORT makes them ask for
  // the order through WM_COMPAREITEM. The basket combo box has no sort style and stays in table
  // order.
  const uint32_t scripList = LBS_OWNERDRAWFIXED | LBS_SORT | LBS_MULTIPLESEL | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT |
                             WS_VSCROLL | WS_BORDER | WS_TABSTOP;
  return {
      dlg::LText("BasketIds:", -1, {6, 8, 40, 8}),
      dlg::ComboBox(kProfileBasketList, {48, 6, 70, 120}, CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED | WS_VSCROLL | WS_TABSTOP),
      dlg::LText("BasketStatus:", -1, {124, 8, 46, 8}),
      dlg::EditText(kProfileBasketStatus, {172, 6, 150, 12}, ES_READONLY | ES_AUTOHSCROLL),
      dlg::ListBox(kProfileBasketScrips, {6, 24, 96, 150}, scripList),
      dlg::ListBox(kProfileHeader, {150, 24, 172, 12}, LBS_OWNERDRAWFIXED | LBS_NOINTEGRALHEIGHT),
      dlg::ListBox(kProfiledScrips, {150, 38, 172, 136}, scripList),
      dlg::PushButton("&Delete Basket", kProfileDeleteBasket, {106, 24, 40, 14}),
      dlg::PushButton("&Add Scrips", kProfileAddScrips, {106, 42, 40, 14}),
      dlg::PushButton(kSelectAll, kProfileSelectAll, {106, 60, 40, 14}),
      dlg::PushButton("&Remove", kProfileRemove, {106, 78, 40, 14}),
      dlg::PushButton("Remo&ve All", kProfileRemoveAll, {106, 96, 40, 14}),
      dlg::EditText(kProfileWeightage, {106, 116, 28, 12}, ES_AUTOHSCROLL | WS_TABSTOP),
      dlg::LText("%", -1, {136, 118, 8, 8}),
      dlg::PushButton("Edit &Weightage", kProfileEditWeightage, {106, 132, 40, 14}),
      dlg::LText("Total Weightage", -1, {150, 180, 56, 8}),
      dlg::EditText(kProfileTotalWeightage, {208, 178, 40, 12}, ES_READONLY),
      dlg::LText("Basket Name:", -1, {6, 182, 46, 8}),
      dlg::EditText(kProfileBasketName, {54, 180, 60, 12}, ES_UPPERCASE | ES_AUTOHSCROLL | WS_TABSTOP),
      dlg::PushButton("&Save Basket", kProfileSaveBasket, {6, 198, 50, 14}),
      dlg::PushButton("&Close", kProfileClose, {272, 198, 50, 14}),
      dlg::LText("Reply:", -1, {6, 218, 24, 8}),
      dlg::EditText(kProfileReply, {32, 216, 290, 12}, ES_READONLY | ES_AUTOHSCROLL),
  };
}

}  // namespace

BasketProfileState& BasketProfileWindow() { return *g_profile; }
void ResetBasketProfileWindow() {
  delete g_profile;
  g_profile = new BasketProfileState;
}

// Gives the entries in the sorted order of the list, not in the order in which they were added.
std::vector<int32_t> ProfiledEntries(Hwnd dialog) { return Items(dialog, kProfiledScrips); }

void RefillProfileBasketList() {
  const Hwnd dialog = BasketProfileWindow().window;
  if (!dialog) return;
  // Basket Entry's list is left alone here, so its baskets are not entered a second time.
  FillBasketLists(dialog, false);
  SelectProfileBasketAt(dialog, 0);
}

const DialogTemplate BASKETPROFILE{"BASKETPROFILE",
                                   "PROFILE YOUR BASKETS",
                                   WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT,
                                   DlgRect{0, 0, 328, 234},
                                   DialogFont{"Arial", 8},
                                   ProfileItems()};

Hwnd CreateBasketProfileWindow(Hwnd mainWindow) {
  const Hwnd w = CreateDialog(BASKETPROFILE, mainWindow, BasketProfileProc);
  // WM_INITDIALOG is handled inside CreateDialog, before this assignment, so code that runs then
  // must use its dialog argument and not the stored handle.
  BasketProfileWindow().window = w;
  return w;
}

LResult BasketProfileTypeAheadProc(Hwnd list, uint32_t message, WParam wParam, LParam lParam) {
  BasketProfileState& p = P();
  if (message == WM_CHAR) {
    // When the helper returns false the key is swallowed without a search. No character reaches
    // the combo box, whose own search cannot work on owner-drawn numbers.
    if (!AddTypeAheadCharacter(p.typeAhead, list, kProfileTypeAheadTimer, wParam)) return 0;
    // Every record in table order, deleted ones too: a later basket is still found.
    for (int32_t i = 0; i < BasketCount(); ++i) {
      // A case-sensitive prefix match: "AB" finds "ABC" but not "Abc", and a name shorter than the
      // typed text never matches.
      if (BasketText(BasketAt(i)->Name).substr(0, p.typeAhead.size()) != p.typeAhead) continue;
      // A deleted basket has no row to select, so the search moves on to the next match.
      if (!SelectBasketItem(list, i)) continue;
      SelectProfileBasket(GetParent(list));
      return 0;
    }
    return 0;
  }
  // When the timer fires the typed text is dropped, so the next key begins a new search.
  if (message == WM_TIMER && wParam == kProfileTypeAheadTimer) {
    EndBasketTypeAhead(p.typeAhead, list, kProfileTypeAheadTimer);
    return 0;
  }
  return p.basketListProc ? CallWindowProc(p.basketListProc, list, message, wParam, lParam)
                          : DefWindowProc(list, message, wParam, lParam);
}

intptr_t BasketProfileProc(Hwnd dialog, uint32_t message, WParam wParam, LParam lParam) {
  switch (message) {
    case WM_INITDIALOG: InitDialog(dialog); return 1;
    case ipc::AM_SHOW_WINDOW: ShowOrHideProfile(dialog, wParam); return 1;
    case WM_COMMAND: ProfileCommand(dialog, LOWORD(wParam), HIWORD(wParam)); return 1;
    case WM_CLOSE: Close(dialog); return 1;
    case WM_MEASUREITEM:
      // Every owner-drawn control of the dialog gets the same row height.
      if (auto* m = reinterpret_cast<MeasureItemStruct*>(lParam)) m->itemHeight = kItemHeight;
      return 1;
    case WM_DRAWITEM:
      if (lParam) DrawProfileItem(*reinterpret_cast<const DrawItemStruct*>(lParam));
      return 1;
    case WM_COMPAREITEM:
      // For this message a dialog procedure's return value is itself the comparison result, so 0
      // means equal here, not unhandled.
      return lParam ? CompareProfileItems(*reinterpret_cast<const CompareItemStruct*>(lParam)) : 0;
    case WM_MOUSEACTIVATE:
      BringWindowToTop(dialog);
      SetFocus(GetDlgItem(dialog, kProfileBasketList));
      return 0;
    case WM_DESTROY: Destroy(dialog); return 0;
    default: return 0;
  }
}
