// The filter controls of the scrip profiling window: what each choice
// enables and refills, "S&earch", "De&fault" and the scrip sets.
#include <cstdio>

#include "platform/window/controls/basic.h"
#include "platform/window/dialog.h"
#include "platform/window/messages.h"
#include "platform/window/styles.h"
#include "platform/window/window.h"
#include "workstation/market/master_text.h"
#include "workstation/market/scrip_master_state.h"
#include "workstation/marketinfo/profiling/contract_search.h"
#include "workstation/marketinfo/profiling/profiling_window_internal.h"
#include "workstation/marketinfo/profiling/scrip_profile_window.h"
#include "workstation/marketinfo/profiling/scrip_sets.h"

using namespace platform;

namespace profiling {
namespace {

// Item data of the " ALL" row in both asset combos. AssetRow narrows it to int32_t, where it
// becomes -1, so it fails every `row >= 0` test.
constexpr uintptr_t kAllItem = uintptr_t(-1);

// The remembered choices: a handler acts only on a change.
struct Remembered {
  // `segment` starts at 1 because InitialiseFilters and DefaultFilters select item 1 of the
  // segment combo. `product` serves both product combos, equity and currency. ShowSet initialises
  // this struct by position, so a new or moved field has to be matched there.
  int segment = 1, group = 0, product = 0, optionType = 0, asset = 0, currencyAsset = 0, period = 0, scripSet = 0;
};
Remembered gChoice;

ComboBox Combo(Hwnd w, int id) { return ComboBox(GetDlgItem(w, id)); }
void Enable(Hwnd w, int id, bool on) { EnableWindow(GetDlgItem(w, id), on); }
void Show(Hwnd w, int id, bool on) { ShowWindow(GetDlgItem(w, id), on ? SW_SHOW : SW_HIDE); }

// Leaves the first item selected, unlike FillTexts, after which the caller has to select one
// itself.
void Fill(Hwnd w, int id, const std::vector<std::string_view>& items) {
  const ComboBox box = Combo(w, id);
  box.Reset();
  for (std::string_view item : items) box.AddString(item);
  box.SetCurSel(0);
}

void FillTexts(Hwnd w, int id, const std::vector<std::string>& items, bool allOnTop) {
  const ComboBox box = Combo(w, id);
  box.Reset();
  if (allOnTop) box.AddString(" ALL");
  for (const std::string& item : items) box.AddString(item);
}

// With no selection the result is the empty string. That equals none of the names the handlers
// compare with, so they take their plain branch.
std::string Selected(Hwnd w, int id) {
  const ComboBox box = Combo(w, id);
  const int at = box.CurSel();
  return at < 0 ? std::string() : box.Text(at);
}

const ScripMasterState& Master() { return ScripMaster(); }

// The chosen equity-derivative asset row, -1 for " ALL".
int32_t AssetRow(Hwnd w, int id) {
  // The table row comes from the item data and not from the item's position, because a product can
  // narrow the list. With rows {5, 9} filled in, item 2 yields row 9. No selection and " ALL" both
  // give -1.
  const ComboBox box = Combo(w, id);
  const int at = box.CurSel();
  return at < 0 ? -1 : int32_t(intptr_t(box.ItemData(at)));
}

// Gives -1 for " ALL" as well as for a row outside the table, the same value Product passes to
// DerivativeExpiryItems when no asset is chosen.
int32_t AssetCode(Hwnd w) {
  const int32_t row = AssetRow(w, kAssetCombo);
  return row < 0 || size_t(row) >= Master().dervScripSearch.size() ? -1 : int32_t(Master().dervScripSearch[size_t(row)].AssetCode);
}

// The combo id decides which table the row indexes: dervScripSearch for kAssetCombo,
// currencyUnderlyings for any other. The fallback text keeps its leading blank, like the " ALL"
// entries of the other combos.
std::string AssetName(Hwnd w, int id) {
  const int32_t row = AssetRow(w, id);
  if (id == kAssetCombo) {
    if (row < 0 || size_t(row) >= Master().dervScripSearch.size()) return " ALL";
    return std::string(TextOf(Master().dervScripSearch[size_t(row)].Name));
  }
  if (row < 0 || size_t(row) >= Master().currencyUnderlyings.size()) return " ALL";
  return std::string(TextOf(Master().currencyUnderlyings[size_t(row)].UnderlyingName));
}

// Items carry only row numbers, with kAllItem first, so rows[0] is item 1.
void FillAssets(Hwnd w, const std::vector<int32_t>& rows) {
  const ComboBox box = Combo(w, kAssetCombo);
  box.Reset();
  box.AddData(kAllItem);
  for (int32_t row : rows) box.AddData(uintptr_t(row));
  box.SetCurSel(0);
}

void FillAllAssets(Hwnd w) {
  std::vector<int32_t> rows;
  for (size_t i = 0; i < Master().dervScripSearch.size(); ++i) rows.push_back(int32_t(i));
  FillAssets(w, rows);
}

void FillCurrencyAssets(Hwnd w) {
  const ComboBox box = Combo(w, kCurrencyAssetCombo);
  box.Reset();
  box.AddData(kAllItem);
  for (size_t i = 0; i < Master().currencyUnderlyings.size(); ++i) box.AddData(uintptr_t(i));
  box.SetCurSel(0);
}

// Selects the first real date when there is one: two dates make three items and item 1 is chosen.
// With no dates only " ALL" remains, at item 0.
void FillDates(Hwnd w, const std::vector<std::string>& dates) {
  FillTexts(w, kExpiryCombo, dates, true);
  Combo(w, kExpiryCombo).SetCurSel(dates.empty() ? 0 : 1);
}

// Returns 0 for " ALL" and for no selection. The currency callers turn that 0 into 'A'; the equity
// ones pass it on unchanged.
char PeriodLetterOf(const std::string& period) {
  if (period == "Weekly") return 'W';
  if (period == "Monthly") return 'M';
  if (period == "Quarterly") return 'Q';
  if (period == "Half Yearly") return 'H';
  return 0;
}

bool OptionProduct(const std::string& product) { return product == "Index Option" || product == "Stock Option"; }

void StrikeToAll(Hwnd w) { Combo(w, kStrikeCombo).SetCurSel(0); }

// Puts everything back to the first item and disables all the dependent combos before the branch
// enables those of the new segment, so nothing of the former segment stays usable. Any text but
// the two named ones takes the last branch, where only the group combo is enabled.
void Segment(Hwnd w) {
  const std::string segment = Selected(w, kSegmentCombo);
  SetDlgItemText(w, kOptionTypeLabel, "Opt");
  for (int id : {kGroupCombo, kPeriodCombo, kExpiryCombo, kStrikeCombo, kOptionTypeCombo, kProductCombo,
                 kCurrencyProductCombo})
    Combo(w, id).SetCurSel(0);
  ResetMoneyness(w);
  for (int id : {kProductCombo, kCurrencyProductCombo, kAssetCombo, kCurrencyAssetCombo, kOptionTypeCombo, kPeriodCombo,
                 kExpiryCombo, kStrikeCombo})
    Enable(w, id, false);
  if (segment == "DERIVATIVE") {
    Enable(w, kGroupCombo, false);
    Enable(w, kProductCombo, true);
    Enable(w, kAssetCombo, true);
    Show(w, kProductCombo, true), Show(w, kAssetCombo, true);
    Show(w, kCurrencyProductCombo, false), Show(w, kCurrencyAssetCombo, false);
    // A product may have narrowed the asset combo to its own rows. The product is back at its
    // first item here, so the whole table is listed again.
    FillAllAssets(w);
    Combo(w, kCurrencyAssetCombo).SetCurSel(0);
  } else if (segment == "CURRENCY") {
    Enable(w, kGroupCombo, false);
    Enable(w, kCurrencyProductCombo, true);
    Enable(w, kCurrencyAssetCombo, true);
    Show(w, kCurrencyProductCombo, true), Show(w, kCurrencyAssetCombo, true);
    Show(w, kProductCombo, false), Show(w, kAssetCombo, false);
    FillCurrencyAssets(w);
    Combo(w, kAssetCombo).SetCurSel(0);
  } else {
    Enable(w, kGroupCombo, true);
    Show(w, kProductCombo, true);
    Show(w, kCurrencyProductCombo, false);
    Combo(w, kAssetCombo).SetCurSel(0);
    Combo(w, kCurrencyAssetCombo).SetCurSel(0);
  }
}

// A product's choice: its asset combo, the option or future type list and
// its label, the period ("Monthly" for options) and the expiry dates enabled.
void ProductControls(Hwnd w, int assetCombo, bool option, bool future) {
  Enable(w, assetCombo, true);
  Enable(w, kOptionTypeCombo, option || future);
  Enable(w, kPeriodCombo, option);
  Enable(w, kExpiryCombo, option || future);
  SetDlgItemText(w, kOptionTypeLabel, future ? "Fut" : "Opt");
  // Fill also moves the selection to the first type, so an earlier type choice does not survive a
  // change of product.
  Fill(w, kOptionTypeCombo, future ? kFutureTypeItems : kOptionTypeItems);
  Combo(w, kPeriodCombo).SetCurSel(option ? 2 : 0);
  // Kept in step with the selection made above, so that Changed compares the user's next period
  // choice with what the combo shows and not with an older choice.
  gChoice.period = option ? 2 : 0;
}

void Product(Hwnd w) {
  const std::string product = Selected(w, kProductCombo);
  const bool option = OptionProduct(product), future = product == "Index Future" || product == "Stock Future";
  // This must still be the product chosen before. HandleFilterCommand puts the old value back for
  // the length of this call for that reason.
  const int previous = gChoice.product;
  ProductControls(w, kAssetCombo, option, future);
  // Going between stock futures and stock options keeps the asset items as they are. The numbers 3
  // and 4 are positions in the product combo, so they depend on the order of kProductItems. The
  // selection returns to " ALL" either way.
  const bool keepAssets = (product == "Stock Future" && previous == 4) || (product == "Stock Option" && previous == 3);
  if (product == " ALL") FillAllAssets(w);
  else if (!keepAssets) FillAssets(w, ProductAssetRows(Master(), product));
  Combo(w, kAssetCombo).SetCurSel(0);
  // The -1 asks for the dates of all assets. 'M' agrees with the monthly period that
  // ProductControls has just selected for options, while futures pass no period.
  FillDates(w, product == " ALL" ? std::vector<std::string>{}
                                 : DerivativeExpiryItems(Master(), product, -1, option ? 'M' : 0));
  StrikeToAll(w);
  // Strikes belong to a single asset, so the combo stays disabled until Asset finds a row chosen
  // for an option product.
  Enable(w, kStrikeCombo, false);
  ResetMoneyness(w);
}

void CurrencyProduct(Hwnd w) {
  const std::string product = Selected(w, kCurrencyProductCombo);
  const bool option = product == "Option", future = product == "Future";
  ProductControls(w, kCurrencyAssetCombo, option, future);
  FillCurrencyAssets(w);
  if (option) {
    std::vector<std::string> dates = FillCurrencyExpiryList(Master(), 'M', " ALL");
    // The first entry goes because FillDates puts its own " ALL" on top. The erase relies on the
    // list having at least one entry.
    dates.erase(dates.begin());
    FillDates(w, dates);
  } else {
    // Futures get no dates at this point. Asset fills them once an underlying is picked, since
    // ProductControls has left the expiry combo enabled.
    FillDates(w, {});
  }
  StrikeToAll(w);
  Enable(w, kStrikeCombo, false);
  ResetMoneyness(w);
}

// Serves both asset combos; the id decides which product combo, table and expiry source go with
// it. The moneyness controls are closed first and opened again only for one chosen asset of an
// option product while logged on.
void Asset(Hwnd w, int id) {
  const bool currency = id == kCurrencyAssetCombo;
  const int32_t row = AssetRow(w, id);
  const std::string product = Selected(w, currency ? kCurrencyProductCombo : kProductCombo);
  const bool option = currency ? product == "Option" : OptionProduct(product);
  ResetMoneyness(w);
  Enable(w, kStrikeCombo, row >= 0 && option);
  // Available() is asked before the call, so the callback is only invoked when there is one.
  if (row >= 0 && option && ScripProfileSeams().loggedOn.Available() && ScripProfileSeams().loggedOn())
    for (int m : {kAtmBox, kItmEdit, kOtmEdit}) Enable(w, m, true);
  // ProductControls enables the expiry combo only for an option or a future. When it is disabled
  // there are no dates or strikes to refill.
  if (!IsWindowEnabled(GetDlgItem(w, kExpiryCombo))) return;
  const char period = option ? PeriodLetterOf(Selected(w, kPeriodCombo)) : 0;
  if (currency) {
    std::vector<std::string> dates = FillCurrencyExpiryList(Master(), period ? period : 'A', AssetName(w, id));
    dates.erase(dates.begin());
    FillDates(w, dates);
    if (row >= 0 && option) {
      const int32_t asset = Master().currencyUnderlyings[size_t(row)].AssetCode;
      FillTexts(w, kStrikeCombo, StrikeItems(Master(), asset, period, true), true);
    }
  } else {
    if (!option) Combo(w, kPeriodCombo).SetCurSel(0);
    FillDates(w, DerivativeExpiryItems(Master(), product, AssetCode(w), period));
    if (row >= 0 && option) FillTexts(w, kStrikeCombo, StrikeItems(Master(), AssetCode(w), period, false), true);
  }
  // FillTexts leaves the strike combo without a selection, so " ALL" is selected after the refill.
  StrikeToAll(w);
}

// Refills the expiry dates for the chosen period. Equity options have dates looked up only for "
// ALL", weekly and monthly; quarterly and half yearly leave the list empty and so lead to the
// status text below.
void Period(Hwnd w) {
  const std::string period = Selected(w, kPeriodCombo);
  const char letter = PeriodLetterOf(period);
  std::vector<std::string> dates;
  if (Selected(w, kSegmentCombo) == "CURRENCY") {
    dates = FillCurrencyExpiryList(Master(), letter ? letter : 'A', AssetName(w, kCurrencyAssetCombo));
    dates.erase(dates.begin());
  } else if (OptionProduct(Selected(w, kProductCombo)) && (letter == 0 || letter == 'W' || letter == 'M')) {
    dates = DerivativeExpiryItems(Master(), Selected(w, kProductCombo), AssetCode(w), letter);
  }
  FillDates(w, dates);
  // FillDates has selected the first date if there was one. With no particular period the expiry
  // goes back to " ALL".
  if (letter == 0) {
    Combo(w, kExpiryCombo).SetCurSel(0);
  } else if (dates.empty()) {
    static const char* const kNoExpiry[] = {"No Weekly Expiry Present For the Selection",
                                            "No Monthly Expiry Present For the Selection",
                                            "No Quarterly Expiry Present For the Selection",
                                            "No Half Yearly Expiry Present For the Selection"};
    const int at = Combo(w, kPeriodCombo).CurSel();
    // Item 0 is " ALL", hence the shift by one: with item 3 chosen and no dates, kNoExpiry[2], the
    // quarterly text, is shown.
    if (at >= 1 && at <= 4) Status(kNoExpiry[at - 1]);
    Combo(w, kExpiryCombo).SetCurSel(0);
  }
}

// Collects the texts of all the filter controls into SearchFilters and hands them to
// SearchContracts. The profiling buttons are disabled for the length of the search and enabled
// after either outcome.
void Search(Hwnd w) {
  Enable(w, kSearchButton, false);
  EnableProfilingButtons(false);
  ClearScripSearch();
  Combo(w, kScripSetCombo).SetCurSel(0);
  // Set together with the combo. Otherwise picking the set shown before the search would look
  // unchanged to ScripSetChoice and do nothing.
  gChoice.scripSet = 0;
  SearchFilters f;
  f.segment = Selected(w, kSegmentCombo);
  f.group = Selected(w, kGroupCombo);
  f.product = Selected(w, kProductCombo);
  f.currencyProduct = Selected(w, kCurrencyProductCombo);
  f.optionType = Selected(w, kOptionTypeCombo);
  f.asset = AssetName(w, kAssetCombo);
  f.currencyAsset = AssetName(w, kCurrencyAssetCombo);
  f.period = Selected(w, kPeriodCombo);
  f.expiryDate = Selected(w, kExpiryCombo);
  f.strike = Selected(w, kStrikeCombo);
  // At most 19 characters of each moneyness edit take part in the search.
  f.itm = GetDlgItemText(w, kItmEdit).substr(0, 19);
  f.otm = GetDlgItemText(w, kOtmEdit).substr(0, 19);
  f.atm = IsDlgButtonChecked(w, kAtmBox) == BST_CHECKED;
  Status("Please wait...");
  SearchResult result = SearchContracts(Master(), f, ReferencePrice);
  // With keepList the rows on show stay as they are; only the status changes and the text of the
  // existing count is emptied.
  if (result.keepList) {
    Status(result.status);
    SetExisting("");
  } else {
    ShowAvailable(std::move(result.rows));
    Status(result.status);
    SetExisting(result.existing);
  }
  EnableProfilingButtons(true);
}

// Shows a fixed set in place of a search. The filters and both buttons stay disabled afterwards;
// DefaultFilters enables them again, reached through the first item of the scrip set combo.
void ShowSet(Hwnd w, const ScripSet& set) {
  for (int id : {kSegmentCombo, kGroupCombo, kProductCombo, kCurrencyProductCombo, kAssetCombo, kCurrencyAssetCombo,
                 kOptionTypeCombo, kPeriodCombo, kExpiryCombo, kStrikeCombo, kSearchButton, kDefaultButton}) {
    Enable(w, id, false);
    Combo(w, id).SetCurSel(0);
  }
  Combo(w, kSegmentCombo).SetCurSel(1);
  // All choices go back to their start except the scrip set, which is the one now on show and has
  // to stay remembered.
  gChoice = Remembered{1, 0, 0, 0, 0, 0, 0, gChoice.scripSet};
  ResetMoneyness(w);
  EnableProfilingButtons(false);
  std::vector<int32_t> rows = ScripSetRows(Master(), set);
  // Counted before the rows are moved into ShowAvailable, as the vector cannot be relied on
  // afterwards.
  const int n = int(rows.size());
  ShowAvailable(std::move(rows));
  EnableProfilingButtons(true);
  // Comes after EnableProfilingButtons(true), so the search button ends disabled whatever that
  // call does to it.
  Enable(w, kSearchButton, false);
  char text[96];
  // The set's own texts serve as the format strings. Each may take no more than the one int
  // passed, and anything past 95 characters is cut.
  std::snprintf(text, sizeof text, set.existing, n);
  SetExisting(text);
  std::snprintf(text, sizeof text, set.status, n);
  Status(text);
}

void ScripSetChoice(Hwnd w) {
  const int at = Combo(w, kScripSetCombo).CurSel();
  if (at == gChoice.scripSet) return;
  gChoice.scripSet = at;
  ClearScripSearch();
  Status("");
  SetDlgItemText(w, kOptionTypeLabel, "Opt");
  // The first item, or no selection, means no set: the filters return to their defaults and the
  // equity list is shown.
  if (at <= 0) {
    DefaultFilters(w);
    return;
  }
  // The set is found by the item's text, so the combo's items and the names FindScripSet knows
  // have to agree. An unknown name shows no new list.
  if (const ScripSet* set = FindScripSet(Selected(w, kScripSetCombo))) ShowSet(w, *set);
}

// Acts when the combo's choice differs from the remembered one.
bool Changed(int& remembered, Hwnd w, int id) {
  // Stores the new choice as a side effect. Callers therefore test for CBN_SELCHANGE first, so
  // that other notifications leave the remembered value alone.
  const int at = Combo(w, id).CurSel();
  if (at == remembered) return false;
  remembered = at;
  return true;
}

}  // namespace

// Clears the three moneyness controls and also disables them. Code that wants them usable enables
// them after this call, never before.
void ResetMoneyness(Hwnd w) {
  CheckDlgButton(w, kAtmBox, BST_UNCHECKED);
  SetDlgItemText(w, kItmEdit, "");
  SetDlgItemText(w, kOtmEdit, "");
  for (int id : {kAtmBox, kItmEdit, kOtmEdit}) Enable(w, id, false);
}

// Tells the segment by which product combo is visible, so the window itself has to be on show for
// a currency to be recognised. Unlike Asset it does not ask whether the user is logged on.
void OpenMoneynessForWorkspaceShow(Hwnd w) {
  const bool currency = IsWindowVisible(GetDlgItem(w, kCurrencyProductCombo));
  const std::string product = Selected(w, currency ? kCurrencyProductCombo : kProductCombo);
  const bool option = currency ? product == "Option" : OptionProduct(product);
  if (!option || AssetRow(w, currency ? kCurrencyAssetCombo : kAssetCombo) < 0) return;
  ResetMoneyness(w);
  for (int id : {kAtmBox, kItmEdit, kOtmEdit}) Enable(w, id, true);
}

void InitialiseFilters(Hwnd w) {
  gChoice = Remembered{};
  Fill(w, kSegmentCombo, kSegmentItems);
  Fill(w, kProductCombo, kProductItems);
  Fill(w, kCurrencyProductCombo, kCurrencyProductItems);
  Fill(w, kOptionTypeCombo, kOptionTypeItems);
  Fill(w, kPeriodCombo, kPeriodItems);
  Fill(w, kScripSetCombo, kScripSetItems);
  FillTexts(w, kGroupCombo, ScripGroupItems(Master()), false);
  FillTexts(w, kExpiryCombo, {}, true);
  FillTexts(w, kStrikeCombo, {}, true);
  FillAllAssets(w);
  FillCurrencyAssets(w);
  // These three were filled by FillTexts, which selects nothing.
  for (int id : {kGroupCombo, kExpiryCombo, kStrikeCombo}) Combo(w, id).SetCurSel(0);
  // Fill has selected item 0; item 1 is what a fresh Remembered holds for the segment.
  Combo(w, kSegmentCombo).SetCurSel(1);
  for (int id : {kProductCombo, kAssetCombo, kPeriodCombo, kExpiryCombo, kStrikeCombo, kOptionTypeCombo,
                 kCurrencyProductCombo, kCurrencyAssetCombo})
    Enable(w, id, false);
  Show(w, kCurrencyProductCombo, false);
  Show(w, kCurrencyAssetCombo, false);
  ResetMoneyness(w);
}

// Serves the default button, the first scrip set item and the three set buttons. It enables the
// segment and group combos again after ShowSet has disabled them, and replaces the available list
// with the equity scrips.
void DefaultFilters(Hwnd w) {
  Status("");
  ClearScripSearch();
  for (int id : {kSearchButton, kSegmentCombo, kGroupCombo}) Enable(w, id, true);
  for (int id : {kProductCombo, kAssetCombo, kPeriodCombo, kExpiryCombo, kStrikeCombo, kOptionTypeCombo,
                 kCurrencyProductCombo, kCurrencyAssetCombo})
    Enable(w, id, false);
  Enable(w, kDefaultButton, true);
  Show(w, kProductCombo, true), Show(w, kAssetCombo, true);
  Show(w, kCurrencyProductCombo, false), Show(w, kCurrencyAssetCombo, false);
  ResetMoneyness(w);
  SetDlgItemText(w, kOptionTypeLabel, "Opt");
  for (int id : {kProductCombo, kGroupCombo, kAssetCombo, kPeriodCombo, kExpiryCombo, kStrikeCombo, kOptionTypeCombo,
                 kCurrencyAssetCombo, kScripSetCombo})
    Combo(w, id).SetCurSel(0);
  Combo(w, kSegmentCombo).SetCurSel(1);
  // Follows the selections above, so that the remembered choices and the combos agree: segment 1,
  // scrip set 0.
  gChoice = Remembered{};
  std::vector<int32_t> equity = EquityScripList(Master());
  const int n = int(equity.size());
  ShowAvailable(std::move(equity));
  char text[48];
  std::snprintf(text, sizeof text, "%d - Equity", n);
  SetExisting(text);
  Status("Default Segment Type Selected..");
}

// Returns true for each control handled here, even when the notification is one it ignores, and
// false for other ids so the caller can deal with them.
bool HandleFilterCommand(Hwnd w, int id, int code) {
  const bool selection = code == CBN_SELCHANGE;
  switch (id) {
    case kSegmentCombo:
      if (selection && Changed(gChoice.segment, w, id)) ClearScripSearch(), Segment(w);
      return true;
    case kProductCombo: {
      if (!selection) return true;
      const int previous = gChoice.product;
      if (!Changed(gChoice.product, w, id)) return true;
      ClearScripSearch();
      const int now = gChoice.product;
      // Changed has already stored the new choice, but Product compares against the former one.
      // The old value is put back for the call and the new one stored after it.
      gChoice.product = previous;
      Product(w);
      gChoice.product = now;
      return true;
    }
    case kCurrencyProductCombo:
      if (selection && Changed(gChoice.product, w, id)) ClearScripSearch(), CurrencyProduct(w);
      return true;
    case kAssetCombo:
      // Acts on each selection, even of the item already chosen; the position is stored but not
      // compared.
      if (selection) ClearScripSearch(), gChoice.asset = Combo(w, id).CurSel(), Asset(w, id);
      return true;
    case kCurrencyAssetCombo:
      if (selection) ClearScripSearch(), gChoice.currencyAsset = Combo(w, id).CurSel(), Asset(w, id);
      return true;
    case kPeriodCombo:
      if (selection && Changed(gChoice.period, w, id)) ClearScripSearch(), Period(w);
      return true;
    case kStrikeCombo:
      if (!selection) return true;
      ClearScripSearch();
      if (Combo(w, id).CurSel() > 0) {
        // ResetMoneyness empties the edits one by one, which can raise EN_CHANGE. While the other
        // edit still holds text, that handler moves the strike to " ALL", so the choice is saved
        // here and selected again below.
        const int at = Combo(w, id).CurSel();
        ResetMoneyness(w);
        if (ScripProfileSeams().loggedOn.Available() && ScripProfileSeams().loggedOn())
          for (int m : {kAtmBox, kItmEdit, kOtmEdit}) Enable(w, m, true);
        Combo(w, id).SetCurSel(at);
      }
      return true;
    case kAtmBox:
      ClearScripSearch();
      // At-the-money and a fixed strike exclude each other; the box wins when it is touched.
      StrikeToAll(w);
      return true;
    case kItmEdit: case kOtmEdit:
      if (code != EN_CHANGE) return true;
      ClearScripSearch();
      // Only an edit holding text displaces a chosen strike. Emptying both leaves the strike
      // alone.
      if ((!GetDlgItemText(w, kItmEdit).empty() || !GetDlgItemText(w, kOtmEdit).empty()) &&
          Combo(w, kStrikeCombo).CurSel() > 0)
        StrikeToAll(w);
      return true;
    case kOptionTypeCombo:
      // Nothing else depends on the type; Search reads it from the combo.
      if (selection) gChoice.optionType = Combo(w, id).CurSel();
      return true;
    case kGroupCombo:
      if (selection) {
        gChoice.group = Combo(w, id).CurSel();
        SetFocus(GetDlgItem(w, id));
        Status("");
      }
      return true;
    case kSearchButton: Search(w); return true;
    case kDefaultButton: DefaultFilters(w); return true;
    case kScripSetCombo:
      if (selection) ScripSetChoice(w);
      return true;
    case kSpreadButton: case kIpoButton: case kInactiveButton: {
      DefaultFilters(w);
      Combo(w, kScripSetCombo).SetCurSel(0);
      // Remembered as no set, so that any set picked from the combo afterwards counts as a change.
      // ShowSet carries this 0 over.
      gChoice.scripSet = 0;
      const char* name = id == kSpreadButton ? "All Spreads" : (id == kIpoButton ? "IPO Scrips" : "Inactive Scrips");
      if (const ScripSet* set = FindScripSet(name)) ShowSet(w, *set);
      return true;
    }
    default: return false;
  }
}

}  // namespace profiling
