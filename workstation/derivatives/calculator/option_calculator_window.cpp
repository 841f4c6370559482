/*
 * Runs the option calculator dialog, from filling its lists to showing a priced call row and put
 * row. Everything works on the one state behind OptionCalculator(), whose window handle is set at
 * WM_INITDIALOG and is 0 again after WM_DESTROY. Inputs are either typed or loaded from a contract
 * of the scrip master; CalculatorInputsByHand tells which, and decides where the LTP column and
 * the status line come from. Loading writes the edits first and then sends the Calculate command,
 * so both ways end in the same calculation, which reads its values back from the edits.
 */
#include "workstation/derivatives/calculator/option_calculator_window.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cmath>
#include <cstring>

#include "ipc/private_messages.h"
#include "platform/window/beep.h"
#include "platform/window/controls/basic.h"
#include "platform/window/controls/fields.h"
#include "platform/window/controls/listview.h"
#include "platform/window/dialog.h"
#include "platform/window/messages.h"
#include "platform/window/styles.h"
#include "platform/window/timer.h"
#include "platform/window/window.h"
#include "platform/window/window_class.h"
#include "common/exchange_clock.h"
#include "workstation/derivatives/reference_price.h"
#include "workstation/market/market_data_tables.h"
#include "workstation/market/master_text.h"
#include "workstation/market/scrip_lookups.h"
#include "workstation/market/scrip_master_state.h"
#include "workstation/shell/ui/control_tooltip.h"
#include "workstation/shell/ui/owner_drawn.h"
#include "workstation/shell/ui/window_positions.h"

using namespace platform;

// The two asset boxes share one rectangle and the currency box starts hidden;
// ShowCalculatorAssetCombo swaps them when the segment changes.
const DialogTemplate OPTIONCALCULATOR{
    "OPTIONCALCULATOR",
    "Option Calculator",
    WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | DS_SETFONT,
    DlgRect{0, 0, 372, 232},
    DialogFont{"Arial", 8},
    {dlg::GroupBox("Input", -1, {4, 2, 364, 118}),
     dlg::LText("Segment", -1, {10, 14, 50, 10}), dlg::ComboBox(kCalcSegment, {64, 12, 80, 60}),
     dlg::LText("Asset", -1, {150, 14, 30, 10}),
     dlg::ComboBox(kCalcDerivativeAsset, {184, 12, 120, 140}, CBS_DROPDOWNLIST | WS_VSCROLL),
     dlg::Hidden(dlg::ComboBox(kCalcCurrencyAsset, {184, 12, 120, 140}, CBS_DROPDOWNLIST | WS_VSCROLL)),
     dlg::LText("Strike Price", -1, {10, 30, 50, 10}), dlg::EditText(kCalcStrike, {64, 28, 80, 12}),
     dlg::LText("Expiry Date", -1, {150, 30, 40, 10}),
     dlg::Control("", kCalcExpiry, DATETIMEPICK_CLASS, WS_TABSTOP, {194, 28, 70, 12}),
     dlg::RadioButton("Volatility", kCalcVolatilityMode, {10, 46, 50, 10}, WS_GROUP),
     dlg::EditText(kCalcVolatility, {64, 44, 80, 12}),
     dlg::RadioButton("Premium", kCalcPremiumMode, {150, 46, 40, 10}),
     dlg::LText("Call", -1, {194, 46, 16, 10}), dlg::EditText(kCalcCallPremium, {212, 44, 60, 12}),
     dlg::LText("Put", -1, {276, 46, 16, 10}), dlg::EditText(kCalcPutPremium, {294, 44, 60, 12}),
     dlg::LText("Spot Price", -1, {10, 62, 50, 10}), dlg::EditText(kCalcSpot, {64, 60, 80, 12}),
     dlg::LText("Interest Rate", -1, {150, 62, 44, 10}), dlg::EditText(kCalcInterestRate, {194, 60, 50, 12}),
     dlg::PushButton("&Save Int Rate", kCalcSaveRate, {250, 60, 56, 12}),
     dlg::LText("Dividend Yield", -1, {10, 78, 50, 10}), dlg::EditText(kCalcDividendYield, {64, 76, 80, 12}),
     dlg::LText("Style", -1, {150, 78, 30, 10}), dlg::ComboBox(kCalcStyle, {194, 76, 50, 60}),
     dlg::LText("Time", -1, {250, 78, 20, 10}), dlg::Disabled(dlg::EditText(kCalcTime, {272, 76, 50, 12})),
     dlg::DefPushButton("C&alculate", kCalcCalculate, {300, 98, 60, 14}),
     dlg::LText("Note: If Spot Price is not available then close price is taken into consideration for calculation",
                -1, {10, 96, 284, 20}),
     dlg::GroupBox("Output", -1, {4, 122, 364, 74}),
     dlg::ListView(kCalcOutput, {8, 134, 356, 58}, LVS_REPORT | LVS_SINGLESEL | WS_BORDER),
     dlg::CText("?", kCalcHelp, {350, 200, 14, 12}, SS_NOTIFY),
     dlg::Control("", kCalcStatus, WC_EDIT, ES_READONLY | ES_AUTOHSCROLL | WS_BORDER, {4, 200, 340, 12})}};

namespace {

constexpr const char* kPositionName = "OPTIONCAL";
// Window property of each asset box that keeps the procedure it had before AssetBoxProc took over.
constexpr const char* kOldProc = "CalcOldProc";
// Once the prefix has this many characters, further ones go straight to the box until the timer
// empties it.
constexpr size_t kTypeAheadLength = 39;
// Column 0 names the row, columns 1 to 7 take the seven cells of a CalculatorRow in order, and
// column 8 is filled separately by Calculate.
constexpr ListColumnSpec kColumns[] = {{"Type", 40, true},  {"Volatility", 50, true}, {"Premium", 60, true},
                                       {"Delta", 60, true}, {"Gamma", 60, true},      {"Theta", 60, true},
                                       {"Vega", 60, true},  {"Rho", 60, true},        {"LTP", 50, true}};
// These edits are rewritten with two decimals when they lose the focus.
constexpr int kNumberEdits[] = {kCalcStrike,   kCalcSpot,       kCalcInterestRate, kCalcDividendYield,
                                kCalcVolatility, kCalcCallPremium, kCalcPutPremium};

OptionCalculatorState& State() { return OptionCalculator(); }
Hwnd Window() { return State().window; }
Hwnd Item(int id) { return GetDlgItem(Window(), id); }
std::string Text(int id, size_t limit = 24) { return GetDlgItemText(Window(), id).substr(0, limit); }
void SetText(int id, std::string_view text) { SetDlgItemText(Window(), id, text); }
void Status(std::string_view text) { SetText(kCalcStatus, text); }
ListView Output() { return ListView(Item(kCalcOutput)); }

std::string Format(const char* format, double value) {
  char text[64];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

// No selection (-1) counts as the derivative segment, so callers get 0 or 1 and nothing else.
int Segment() { return ComboBox(Item(kCalcSegment)).CurSel() == 1 ? 1 : 0; }
int AssetBox(int segment) { return segment == 1 ? kCalcCurrencyAsset : kCalcDerivativeAsset; }

// Returns the asset's table row stored as item data, not its position in the box; -1 when nothing
// is selected.
int32_t SelectedAsset(int segment) {
  const ComboBox box(Item(AssetBox(segment)));
  const int at = box.CurSel();
  return at < 0 ? -1 : int32_t(box.ItemData(at));
}

}  // namespace

// A row outside the table, including the -1 of an empty selection, gives an empty name.
std::string DerivativeAssetName(int segment, int32_t row) {
  const ScripMasterState& m = ScripMaster();
  if (segment == 1) {
    if (row < 0 || size_t(row) >= m.currencyUnderlyings.size()) return {};
    return std::string(TextOf(m.currencyUnderlyings[size_t(row)].UnderlyingName));
  }
  if (row < 0 || size_t(row) >= m.dervScripSearch.size()) return {};
  return std::string(TextOf(m.dervScripSearch[size_t(row)].Name));
}

// Passes -1 through: a row outside the table has no asset id, and callers test the result for
// that.
int32_t DerivativeAssetId(int segment, int32_t row) {
  const ScripMasterState& m = ScripMaster();
  if (segment == 1)
    return row >= 0 && size_t(row) < m.currencyUnderlyings.size() ? int32_t(m.currencyUnderlyings[size_t(row)].AssetCode)
                                                                    : -1;
  return row >= 0 && size_t(row) < m.dervScripSearch.size() ? int32_t(m.dervScripSearch[size_t(row)].AssetCode) : -1;
}

// Returns the rate as stored, in ten-thousandths (callers divide by 10000), and 0 when the asset
// has no entry.
int32_t ReferenceRateOf(int32_t assetId) {
  for (const ReferenceRateEntry& e : ScripMaster().referenceRates)
    if (int32_t(e.AssetCode) == assetId) return int32_t(e.Rate);
  return 0;
}

// Each item carries its table row as data, which SelectedAsset and ItemOfRow depend on. Refilling
// drops the selection, so the caller has to choose an item again.
void FillDerivativeAssetBox(Hwnd handle, int segment) {
  const ComboBox box(handle);
  box.Reset();
  const ScripMasterState& m = ScripMaster();
  const size_t rows = segment == 1 ? m.currencyUnderlyings.size() : m.dervScripSearch.size();
  for (size_t r = 0; r < rows; ++r) {
    const int at = box.AddString(DerivativeAssetName(segment, int32_t(r)));
    if (at >= 0) box.SetItemData(at, r);
  }
}

namespace {

void FillAssetBox(int segment) { FillDerivativeAssetBox(Item(AssetBox(segment)), segment); }

// The box's item of asset row `row`, or -1.
int ItemOfRow(const ComboBox& box, int32_t row) {
  for (int i = 0; i < box.Count(); ++i)
    if (int32_t(box.ItemData(i)) == row) return i;
  return -1;
}

void ShowTime() {
  const ExchangeDateTime now = ExchangeNow();
  char text[16];
  std::snprintf(text, sizeof text, "%02d:%02d:%02d", now.hour, now.minute, now.second);
  SetText(kCalcTime, text);
}

// Without the hook the rate counts as 0. A zero shows as "0.0", while 6.5 shows as "6.50".
void ShowStoredInterestRate() {
  const double rate = State().hooks.storedInterestRate.Available() ? State().hooks.storedInterestRate() : 0.0;
  SetText(kCalcInterestRate, rate == 0 ? std::string("0.0") : Format("%.02f", rate));
}

// Column 0 holds "Call" and "Put", so callers start at 1 to keep the row names.
void EmptyOutput(int firstColumn) {
  const ListView list = Output();
  for (int row = 0; row < 2; ++row)
    for (int c = firstColumn; c < 9; ++c) list.SetItemText(row, c, "");
}

void SetMode(bool premium) {
  // The two modes' ids have the dividend yield's edit between them.
  CheckDlgButton(Window(), kCalcVolatilityMode, premium ? BST_UNCHECKED : BST_CHECKED);
  CheckDlgButton(Window(), kCalcPremiumMode, premium ? BST_CHECKED : BST_UNCHECKED);
  // Just the edits of the chosen mode are open; the checks of Calculate skip those of the other
  // mode in the same way.
  EnableWindow(Item(kCalcVolatility), !premium);
  EnableWindow(Item(kCalcCallPremium), premium);
  EnableWindow(Item(kCalcPutPremium), premium);
}

bool PremiumMode() { return IsDlgButtonChecked(Window(), kCalcPremiumMode) != 0; }

// Resets the inputs when the asset really changed. It is reached from typing and from every
// notification of the box, so the remembered row stops repeats from wiping what was entered. While
// a contract is being loaded CalculatorInputsByHand is false, and the focus moving to the box
// cannot clear the loaded values.
void AssetChanged(int segment) {
  OptionCalculatorState& s = State();
  const int32_t row = SelectedAsset(segment);
  int32_t& last = segment == 1 ? s.lastCurrencyAsset : s.lastDerivativeAsset;
  if (row < 0 || row == last || !s.CalculatorInputsByHand) return;
  ResetCalculatorInputs();
  ShowAssetSpotPrice();
  last = row;
}

// Shared procedure of both asset boxes. A selection made here by typing raises no CBN_SELCHANGE,
// so AssetChanged is called directly; the character then still goes on to the box's former
// procedure. Only the timer message that empties the prefix is swallowed.
LResult AssetBoxProc(Hwnd box, uint32_t message, WParam wParam, LParam lParam) {
  const auto old = reinterpret_cast<WndProc>(GetProp(box, kOldProc));
  if (message == WM_CHAR) Status("");
  const TypeAheadResult r = TypeAheadMessage(State().typeAhead, box, message, wParam);
  if (r == TypeAheadResult::kHandled) return 0;
  if (r == TypeAheadResult::kSelected) AssetChanged(GetDlgCtrlID(box) == kCalcCurrencyAsset ? 1 : 0);
  return old ? CallWindowProc(old, box, message, wParam, lParam) : DefWindowProc(box, message, wParam, lParam);
}

// Returns false and leaves the three values alone when the picker holds no valid date.
bool ExpiryDate(int& year, int& month, int& day) {
  SystemTime t;
  if (DatePicker(Item(kCalcExpiry)).Get(&t) != GDT_VALID) return false;
  year = t.wYear;
  month = t.wMonth;
  day = t.wDay;
  return true;
}

// Takes "YYYY-MM-DD" by position: "2024-03-28" gives 2024, 3 and 28. A text shorter than 10
// characters leaves the picker as it was.
void SetExpiryPicker(std::string_view text) {
  if (text.size() < 10) return;
  SystemTime t;
  t.wYear = uint16_t(std::atoi(std::string(text.substr(0, 4)).c_str()));
  t.wMonth = uint16_t(std::atoi(std::string(text.substr(5, 2)).c_str()));
  t.wDay = uint16_t(std::atoi(std::string(text.substr(8, 2)).c_str()));
  DatePicker(Item(kCalcExpiry)).Set(t);
}

void InitDialog(Hwnd dialog) {
  OptionCalculatorState& s = State();
  // Must come first: Item, Text and SetText find their controls through this handle.
  s.window = dialog;
  const ComboBox style(Item(kCalcStyle));
  style.AddString("EU");
  style.AddString("AM");
  style.SetCurSel(0);
  RestoreWindowPosition(kPositionName, dialog);
  SetText(kCalcStrike, "0");
  SetText(kCalcSpot, "0.0");
  AddControlTooltip(Item(kCalcHelp), "Click for Help", RGB(255, 255, 255), RGB(0, 0, 0));
  ShowStoredInterestRate();
  for (int id : {kCalcDerivativeAsset, kCalcCurrencyAsset}) {
    const Hwnd box = Item(id);
    // The former procedure is stored per box, because both boxes run the same replacement and look
    // it up by their own handle.
    SetProp(box, kOldProc, reinterpret_cast<uintptr_t>(SubclassWindow(box, AssetBoxProc)));
  }
  for (int id : {kCalcDividendYield, kCalcVolatility, kCalcCallPremium, kCalcPutPremium}) SetText(id, "0.00");
  SetMode(false);
  DatePicker(Item(kCalcExpiry)).SetFormat("dd'/'MM'/'yyyy");
  const ComboBox segment(Item(kCalcSegment));
  segment.AddString("Derivative");
  segment.AddString("Currency");
  // The order of these two items is the segment number used everywhere here: 0 derivative, 1
  // currency.
  segment.SetCurSel(0);
  FillAssetBox(1);
  FillAssetBox(0);
  // The flagship index first, when the master lists it.
  const ComboBox assets(Item(kCalcDerivativeAsset));
  // Falls back to the first asset, or to no selection when the table is empty.
  int chosen = assets.Count() > 0 ? 0 : -1;
  for (int i = 0; i < assets.Count(); ++i)
    if (assets.Text(i).compare(0, 3, "VMX") == 0) {
      chosen = i;
      break;
    }
  assets.SetCurSel(chosen);
  // Needs the segment and asset selections made above, since the spot price is looked up from
  // them.
  ShowAssetSpotPrice();
  ShowTime();
  const ListView list = Output();
  const uint32_t extended = LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT | LVS_EX_HEADERDRAGDROP;
  list.SetExtendedStyle(extended, extended);
  list.InsertColumns(kColumns);
  // Both rows have to exist before any cell text is set; row 0 is the call and row 1 the put in
  // every later write.
  list.InsertItem(0, "Call");
  list.InsertItem(1, "Put");
  InstallNoSpaceEditFilter(Item(kCalcStrike));
  InstallNoSpaceEditFilter(Item(kCalcSpot));
}

// Toggles the window and keeps the toolbar button in step. With lParam 1 it just shows the window
// and leaves the edits alone; otherwise it also picks a contract to start from.
void ShowOrHide(Hwnd dialog, LParam lParam) {
  OptionCalculatorState& s = State();
  if (IsWindowVisible(dialog)) {
    ShowWindow(dialog, SW_HIDE);
    if (s.hooks.checkToolbar.Available()) s.hooks.checkToolbar(false);
    return;
  }
  Status("");
  if (s.hooks.checkToolbar.Available()) s.hooks.checkToolbar(true);
  ShowTime();
  // The master may have come after the window was made.
  const ScripMasterState& m = ScripMaster();
  // The derivative box decides for both: when its item count differs from the table, both boxes
  // are filled again and put on their first asset.
  if (ComboBox(Item(kCalcDerivativeAsset)).Count() != int(m.dervScripSearch.size())) {
    FillAssetBox(0);
    FillAssetBox(1);
    ComboBox(Item(kCalcDerivativeAsset)).SetCurSel(m.dervScripSearch.empty() ? -1 : 0);
    ComboBox(Item(kCalcCurrencyAsset)).SetCurSel(m.currencyUnderlyings.empty() ? -1 : 0);
  }
  ShowWindow(dialog, SW_SHOW);
  SetFocus(Item(AssetBox(Segment())));
  if (lParam == 1) {
    // Marks the values as loaded, so the next Calculate copies the premium edits into the LTP
    // column instead of looking prices up.
    s.CalculatorInputsByHand = false;
    return;
  }
  // The starting contract is the market watch's scrip if its segment is 'C' or 'P', then the
  // contract used last, and failing both an empty pair of premiums with the selected asset's spot
  // price.
  const int32_t watched = s.hooks.marketWatchScrip.Available() ? s.hooks.marketWatchScrip() : -1;
  const auto& master = m.scripMaster;
  const bool watchedOption = watched >= 0 && size_t(watched) < master.size() &&
                             (master[size_t(watched)].Segment == 'C' || master[size_t(watched)].Segment == 'P');
  if (watchedOption) {
    LoadContractIntoOptionCalculator(watched, 0);
  } else if (s.lastContract >= 0) {
    LoadContractIntoOptionCalculator(s.lastContract, 0);
  } else {
    SetText(kCalcCallPremium, "");
    SetText(kCalcPutPremium, "");
    ShowAssetSpotPrice();
    BringWindowToTop(dialog);
  }
}

// The text checks of Calculate, in their order.
bool TextChecksPass() {
  // One edit to check: the characters it may hold, the refusal, the text put back on failure and
  // the mode it is limited to, if any.
  struct Check {
    int id;
    std::string_view allowed;
    const char* message;
    const char* reset;
    bool premiumOnly, volatilityOnly;
  };
  // The table order is the order of checking, and the first failure ends it, so one message shows
  // at a time.
  const Check checks[] = {
      {kCalcStrike, kDigitsAndPoint, "Strike Price not valid", "0", false, false},
      {kCalcCallPremium, kDigitsPointAndBlank, "Call premium not valid", "0.00", true, false},
      {kCalcPutPremium, kDigitsPointAndBlank, "Put premium not valid", "0.00", true, false},
      {kCalcVolatility, kDigitsPointAndBlank, "Volatility not valid", "0.00", false, true},
      {kCalcDividendYield, kDigitsPointAndBlank, "Dividend Yield not valid", "0.00", false, false},
      {kCalcSpot, kDigitsAndPoint, "Spot Price not valid", "0.00", false, false},
      {kCalcInterestRate, kDigitsAndPoint, "Interest Rate not valid", "0.00", false, false}};
  const bool premium = PremiumMode();
  bool first = true;
  for (const Check& c : checks) {
    if ((c.premiumOnly && !premium) || (c.volatilityOnly && premium)) continue;
    if (!CalculatorTextValid(Text(c.id, 10), c.allowed)) {
      // The first check made, the strike's, fails silently; a failure after at least one passed
      // check also beeps.
      if (!first) MessageBeep(0);
      Status(c.message);
      SetText(c.id, c.reset);
      SetFocus(Item(c.id));
      // A refused calculation never reaches the end of Calculate, where the flag is otherwise set
      // back, so it is done here. What the user corrects next counts as typed.
      State().CalculatorInputsByHand = true;
      return false;
    }
    first = false;
  }
  return true;
}

// Reads the leading number of the text; an empty or blank edit gives 0.
double Value(int id) { return std::atof(Text(id).c_str()); }

// Reads the edits, checks them, prices both options and fills the table. An lParam of 0 clears the
// status line first; LoadContractIntoOptionCalculator sends 1 to keep the line about the premium
// sources that it has just written.
void Calculate(LParam lParam) {
  OptionCalculatorState& s = State();
  if (lParam == 0) Status("");
  // Emptied before the checks, so a refused input does not leave the figures of an earlier one on
  // show.
  EmptyOutput(1);
  // PassScripToOptionCalculator switches off these checks and the range checks below; a contract
  // it hands over is calculated without refusals.
  if (s.CalculatorChecksOn && !TextChecksPass()) return;
  CalculatorInputs in;
  in.strike = Value(kCalcStrike);
  in.spot = Value(kCalcSpot);
  in.rate = Value(kCalcInterestRate);
  in.yield = Value(kCalcDividendYield);
  in.volatility = Value(kCalcVolatility);
  in.callPremium = Value(kCalcCallPremium);
  in.putPremium = Value(kCalcPutPremium);
  in.days = DaysToExpiry();
  in.premiumMode = PremiumMode();
  const int style = ComboBox(Item(kCalcStyle)).CurSel();
  if (style < 0) {
    Status("Please Select style American/European");
    SetFocus(Item(kCalcStyle));
    return;
  }
  // "EU" is item 0 and uses model 1, Black-Scholes; "AM" is item 1 and uses model 0, the binomial
  // one.
  const int32_t model = style == 0 ? 1 : 0;
  if (s.CalculatorChecksOn) {
    if (const auto refusal = CheckCalculatorRanges(in)) {
      Status(refusal->message);
      SetFocus(Item(refusal->field));
      // When both premiums are too high the focus visits the call and ends on the put.
      if (refusal->secondField != 0) SetFocus(Item(refusal->secondField));
      s.CalculatorInputsByHand = true;
      return;
    }
  }
  const CalculatorResult result =
      CalculateOptionPair(model, in, Text(kCalcVolatility), Text(kCalcCallPremium), Text(kCalcPutPremium));
  const ListView list = Output();
  const CalculatorRow* rows[2] = {&result.call, &result.put};
  // Cell 0 goes to column 1 and cell 6 to column 7; the row name and the LTP column are left out.
  for (int r = 0; r < 2; ++r)
    for (int c = 0; c < 7; ++c) list.SetItemText(r, 1 + c, rows[r]->cells[c]);
  if (s.CalculatorInputsByHand) {
    const int segment = Segment();
    const int32_t row = SelectedAsset(segment);
    // The key differs by segment: a currency underlying is passed as its table row, a derivative
    // asset as its asset id.
    FindOptionPairPrices(segment == 1 ? row : DerivativeAssetId(0, row), segment);
    for (int r = 0; r < 2; ++r) {
      const std::string ltp = CalculatorFigure(r == 0 ? s.callLtp : s.putLtp);
      // A price of 0 means no contract or no price was found, and shows as "-".
      list.SetItemText(r, 8, ltp == "0.0000" ? std::string("-") : ltp);
    }
    // Written after the price lookup on purpose, because FindOptionPairPrices sets the status line
    // itself and this text replaces it.
    if (result.call.noVolatility || result.put.noVolatility)
      Status("No volatility gives the premium: it is outside the model's bounds");
    else
      Status(in.premiumMode ? "Output Calculated on Premium" : "Output Calculated on Volatility");
  } else {
    // For a loaded contract the premium edits already hold the market's prices, so they are copied
    // and no lookup is made.
    list.SetItemText(0, 8, Text(kCalcCallPremium));
    list.SetItemText(1, 8, Text(kCalcPutPremium));
  }
  // The loaded state lasts for one calculation; after it, edits count as typed until another
  // contract is loaded.
  s.CalculatorInputsByHand = true;
}

// Saves the typed rate once its text and its range both pass. The bounds are exclusive, so 0 and
// 999 are refused.
void SaveInterestRate() {
  OptionCalculatorState& s = State();
  Status("");
  const std::string text = Text(kCalcInterestRate, 19);
  if (text.empty()) {
    Status("Please enter Interest rate");
    return;
  }
  if (!CalculatorTextValid(text, kDigitsAndPoint)) {
    MessageBeep(0);
    Status("Interest Rate not valid");
    SetFocus(Item(kCalcInterestRate));
    return;
  }
  const double value = std::atof(text.c_str());
  if (!(value > 0) || !(value < 999)) {
    Status("Interest Rate should be > 0 and < 999");
    SetFocus(Item(kCalcInterestRate));
    return;
  }
  // A hook that is not set and one that reports failure end in the same message, and the edit
  // keeps its text.
  if (!s.hooks.saveInterestRate.Available() || !s.hooks.saveInterestRate(text, value)) {
    MessageBox(Window(), "File Error - Cannot write interest rate", "Option Calculator", MB_OK | MB_ICONEXCLAMATION);
    return;
  }
  Status("Interest rate " + text + "% saved");
}

void HandleCommand(Hwnd dialog, int id, int code, LParam lParam) {
  switch (id) {
    case IDCANCEL: {
      Status("");
      // The focus is handed on while this window is still in the window order, before it is
      // hidden.
      FocusWindowBehind(dialog);
      if (IsWindowVisible(dialog)) ShowOrHide(dialog, 0);
      return;
    }
    case IDOK:
    // IDOK starts with a cleared status line. The button's own id passes lParam on, which is how
    // the 1 from LoadContractIntoOptionCalculator arrives.
    case kCalcCalculate: Calculate(id == kCalcCalculate ? lParam : 0); return;
    case kCalcSaveRate: SaveInterestRate(); return;
    case kCalcVolatilityMode:
    case kCalcPremiumMode:
      SetMode(id == kCalcPremiumMode);
      Status("");
      return;
    case kCalcSegment:
      if (code != CBN_SELCHANGE) return;
      // The segment's asset box is shown first, then the inputs are cleared, and the spot price
      // comes last because it depends on the new segment's selection.
      ShowCalculatorAssetCombo(Segment());
      ResetCalculatorInputs();
      ShowAssetSpotPrice();
      return;
    case kCalcDerivativeAsset:
    case kCalcCurrencyAsset:
      if (code == CBN_SELCHANGE) Status("");
      // Called for every notification code, not just a new selection; AssetChanged itself ignores
      // an unchanged row.
      AssetChanged(id == kCalcCurrencyAsset ? 1 : 0);
      return;
    case kCalcHelp:
      if (code == STN_CLICKED && State().hooks.showHelp.Available()) State().hooks.showHelp("kdp32.hlp", 1);
      return;
    default:
      break;
  }
  // Normalises a number edit when it is left: "7" becomes "7.00" and an empty text becomes "0.00".
  if (code == EN_KILLFOCUS)
    for (int edit : kNumberEdits)
      if (edit == id) SetText(id, Format("%.2f", Value(id)));
}

}  // namespace

// Built on first use and kept for the life of the program, so the last contract and the remembered
// assets outlast the window.
OptionCalculatorState& OptionCalculator() {
  static OptionCalculatorState state;
  return state;
}

Hwnd CreateOptionCalculatorWindow(Hwnd mainWindow) {
  return CreateDialog(OPTIONCALCULATOR, mainWindow, OptionCalculatorDlgProc);
}

intptr_t OptionCalculatorDlgProc(Hwnd dialog, uint32_t message, WParam wParam, LParam lParam) {
  switch (message) {
    case WM_INITDIALOG: InitDialog(dialog); return 1;
    case ipc::AM_SHOW_HIDE: ShowOrHide(dialog, lParam); return 1;
    // Closing only hides the window, which keeps its inputs for the next time it is shown.
    case WM_CLOSE:
      if (IsWindowVisible(dialog)) ShowOrHide(dialog, 0);
      return 1;
    case WM_COMMAND: HandleCommand(dialog, int(wParam & 0xFFFF), int((wParam >> 16) & 0xFFFF), lParam); return 1;
    case WM_DESTROY:
      // The position has to be saved while the window still exists.
      SaveWindowPosition(kPositionName, dialog);
      // A zero handle makes loading a contract and showing a spot price return at once.
      State().window = 0;
      return 0;
    default: return 0;
  }
}

// Counts from the trading date, not the clock's date. The result is 0 without a usable trading
// date or a valid picker date, and negative for a past expiry, which CheckCalculatorRanges
// refuses.
int DaysToExpiry() {
  const std::string date = State().hooks.tradingDate.Available() ? State().hooks.tradingDate() : std::string();
  int year = 0, month = 0, day = 0;
  if (date.size() < 10 || !ExpiryDate(year, month, day)) return 0;
  return DaysBetween(std::atoi(date.substr(0, 4).c_str()), std::atoi(date.substr(5, 2).c_str()),
                     std::atoi(date.substr(8, 2).c_str()), year, month, day);
}

void ShowAssetSpotPrice() {
  if (Window() == 0) return;
  const int segment = Segment();
  const int32_t assetId = DerivativeAssetId(segment, SelectedAsset(segment));
  double spot = 0;
  if (segment == 1) {
    // Currency rates are in ten-thousandths and derivative prices in hundredths: 835000 shows as
    // 83.50 here, 2250050 as 22500.50 below.
    spot = ReferenceRateOf(assetId) / 10000.0;
  } else if (assetId >= 0) {
    // The first master record on this asset is enough, as it names the underlying scrip whose
    // reference price is the spot. No such record leaves 0.
    for (const ScripMasterRecord& r : ScripMaster().scripMaster)
      if (int32_t(r.UnderlyingCode) == assetId) {
        spot = GetReferencePrice(int32_t(r.UnderlyingScripCode)) / 100.0;
        break;
      }
  }
  SetText(kCalcSpot, Format("%.2f", spot));
}

// Leaves spot, expiry, volatility and interest rate as they are; its callers go on to refresh the
// spot with ShowAssetSpotPrice.
void ResetCalculatorInputs() {
  SetText(kCalcStrike, "0.0");
  for (int id : {kCalcDividendYield, kCalcCallPremium, kCalcPutPremium}) SetText(id, "0.00");
  EmptyOutput(1);
  ShowTime();
}

void ShowCalculatorAssetCombo(int segment) {
  ShowWindow(Item(kCalcDerivativeAsset), segment == 1 ? SW_HIDE : SW_SHOW);
  ShowWindow(Item(kCalcCurrencyAsset), segment == 1 ? SW_SHOW : SW_HIDE);
}

// Fills the calculator from one option and its opposite and calculates at once. It selects the
// asset, takes both premiums from the touchline, finds spot and expiry, and then sends the
// Calculate command. Without a window or with an index outside the master nothing changes. A
// keepPlace of 0 also raises a visible window and focuses its asset box.
void LoadContractIntoOptionCalculator(int32_t index, int keepPlace) {
  OptionCalculatorState& s = State();
  const ScripMasterState& m = ScripMaster();
  const auto touchline = MarketDataTables().Touchline();
  if (s.window == 0 || index < 0 || size_t(index) >= m.scripMaster.size()) return;
  const ScripMasterRecord& c = m.scripMaster[size_t(index)];
  s.lastContract = index;
  // Cleared before any control is touched, so that notifications from the asset box do not reset
  // the inputs being loaded.
  s.CalculatorInputsByHand = false;
  Status("");
  if (IsWindowVisible(s.window) && keepPlace == 0) {
    BringWindowToTop(s.window);
    SetFocus(Item(AssetBox(Segment())));
  }
  const bool currency = c.Segment == 'X';
  const int segment = currency ? 1 : 0;
  const int32_t assetId = int32_t(c.UnderlyingCode);
  {
    const ScripMasterState& ms = m;
    const size_t rows = currency ? ms.currencyUnderlyings.size() : ms.dervScripSearch.size();
    int32_t row = -1;
    // Stops at the first row with the contract's asset id. If there is none the row stays -1, and
    // the box ends up without a selection.
    for (size_t r = 0; r < rows && row < 0; ++r)
      if (DerivativeAssetId(segment, int32_t(r)) == assetId) row = int32_t(r);
    const ComboBox box(Item(AssetBox(segment)));
    box.SetCurSel(ItemOfRow(box, row));
    (currency ? s.lastCurrencyAsset : s.lastDerivativeAsset) = row;
    ComboBox(Item(kCalcSegment)).SetCurSel(segment);
    ShowCalculatorAssetCombo(segment);
  }
  // Anything that is not recognised as a call is treated as a put, for the twin's id as well as
  // for the order of the premiums.
  const bool call = c.Segment == 'C' || (currency && c.ContractClass == 'C');
  const double unit = currency ? 10000.0 : 100.0;
  // An index outside the touchline gives value 0 and source 0, which leaves the status line empty.
  auto premiumOf = [&](int32_t i) -> ContractPremium {
    if (i < 0 || size_t(i) >= touchline.size()) return {};
    return PremiumOfContract(touchline[size_t(i)]);
  };
  const ContractPremium own = premiumOf(index);
  // The other side is found by its scrip id with the option letter swapped. When the master has no
  // such id, its premium is 0 with source 0.
  const std::string twinId = TwinScripId(TextOf(c.ScripId), call);
  const int32_t twin = twinId.empty() ? -1 : FindScripById(m, twinId);
  const ContractPremium other = twin >= 0 ? premiumOf(twin) : ContractPremium{};
  const ContractPremium& callPremium = call ? own : other;
  const ContractPremium& putPremium = call ? other : own;
  s.loadedCall = callPremium.value / unit;
  s.loadedPut = putPremium.value / unit;
  s.callSource = callPremium.source;
  s.putSource = putPremium.source;
  Status(PremiumSourceStatus(s.callSource, s.putSource));
  double spot = 0;
  std::string expiry;
  if (!currency) {
    spot = GetReferencePrice(int32_t(c.UnderlyingScripCode)) / 100.0;
    expiry = std::string(TextOf(c.RecordDate));
  } else {
    spot = ReferenceRateOf(assetId) / 10000.0;
    // Turned round for the picker: "28-03-2024" becomes "2024-03-28".
    const std::string dmy(TextOf(c.ExRightsDate));  // "DD-MM-YYYY"
    if (dmy.size() >= 10) expiry = dmy.substr(6, 4) + "-" + dmy.substr(3, 2) + "-" + dmy.substr(0, 2);
  }
  SetExpiryPicker(expiry);
  // Strikes are in hundredths in both segments, unlike currency premiums and rates: 7250 is 72.50.
  s.loadedStrike = int32_t(c.StrikePrice) / 100.0;
  s.loadedSpot = spot;
  ShowLoadedContract();
  // Sent rather than posted, so the calculation is finished on return; PassScripToOptionCalculator
  // needs that before it turns the checks on again.
  SendMessage(s.window, WM_COMMAND, WParam(kCalcCalculate), 1);
}

// Looks up the market prices of the call and put with the strike and expiry now in the window. The
// prices are left in callLtp and putLtp and the pair becomes the last contract. The return value
// is not a price: it is -1 when a derivative asset has no option chain entry, otherwise 0.
double FindOptionPairPrices(int32_t assetKey, int segment) {
  OptionCalculatorState& s = State();
  const ScripMasterState& m = ScripMaster();
  const auto touchline = MarketDataTables().Touchline();
  // Cleared before the first early return, so a failed lookup cannot leave the prices of an
  // earlier pair.
  s.callLtp = s.putLtp = 0;
  int year = 0, month = 0, day = 0;
  if (!ExpiryDate(year, month, day)) return 0;
  // Strikes are matched in hundredths: 72.50 must not find 72.
  const int64_t strike = std::llround(std::atof(Text(kCalcStrike, 9).c_str()) * 100);
  // A contract without a touchline row keeps price 0 and source 0.
  auto take = [&](int32_t index, double& ltp, int& source, double unit) {
    if (index < 0 || size_t(index) >= touchline.size()) return;
    const ContractPremium p = PremiumOfContract(touchline[size_t(index)]);
    ltp = p.value / unit;
    source = p.source;
  };
  int callSource = 0, putSource = 0;
  char expiry[40];
  if (segment == 0) {
    // Expiries are compared as text, so the format must match the table's exactly: year first in
    // the option chain, day first for the currency contracts.
    std::snprintf(expiry, sizeof expiry, "%4d-%02d-%02d", year, month, day);
    bool any = false;
    for (const OptionChainEntry& e : m.optionChain) {
      if (int32_t(e.AssetCode) != assetKey) continue;
      any = true;
      if (TextOf(e.ExpiryText) != expiry || int64_t(e.StrikePrice) != strike) continue;
      const int32_t call = FindScripByCode(m, int32_t(e.CallCode)), put = FindScripByCode(m, int32_t(e.PutCode));
      take(call, s.callLtp, callSource, 100.0);
      take(put, s.putLtp, putSource, 100.0);
      // Either side would do, since loading a contract finds its opposite again.
      s.lastContract = put;
      Status(PremiumSourceStatus(callSource, putSource));
      return 0;
    }
    // Tells an asset with no options at all from one that merely lacks this strike and expiry.
    return any ? 0 : -1.0;
  }
  std::snprintf(expiry, sizeof expiry, "%02d-%02d-%4d", day, month, year);
  if (assetKey < 0 || size_t(assetKey) >= m.currencyUnderlyings.size()) return 0;
  const CurrencyUnderlyingRecord& u = m.currencyUnderlyings[size_t(assetKey)];
  // Searches the inclusive row range of one option kind and returns the master index of the match.
  // A negative first row means an empty range and gives -1.
  auto find = [&](int32_t first, int32_t last) -> int32_t {
    for (int32_t r = first; r >= 0 && r <= last && size_t(r) < m.currencyContracts.size(); ++r) {
      const CurrencyContractRecord& c = m.currencyContracts[size_t(r)];
      if (TextOf(c.ExpiryText) == expiry && int64_t(c.StrikePrice) == strike) return int32_t(c.MasterIndex);
    }
    return -1;
  };
  const int32_t call = find(int32_t(u.FirstCall), int32_t(u.LastCall));
  const int32_t put = find(int32_t(u.FirstPut), int32_t(u.LastPut));
  take(call, s.callLtp, callSource, 10000.0);
  take(put, s.putLtp, putSource, 10000.0);
  // The put is preferred, and the call takes its place when there is none; with neither, the last
  // contract becomes -1.
  s.lastContract = put >= 0 ? put : call;
  Status(PremiumSourceStatus(callSource, putSource));
  return 0;
}

// Writes the loaded values and switches to Premium mode, because a loaded pair is calculated from
// its market premiums. A typed interest rate is replaced by the stored one.
void ShowLoadedContract() {
  const OptionCalculatorState& s = State();
  SetText(kCalcCallPremium, Format("%.2f", s.loadedCall));
  SetText(kCalcPutPremium, Format("%.2f", s.loadedPut));
  SetText(kCalcStrike, Format("%.2f", s.loadedStrike));
  SetText(kCalcSpot, Format("%.2f", s.loadedSpot));
  SetMode(true);
  ShowStoredInterestRate();
  ShowTime();
}

// Takes a scrip chosen elsewhere if it can be an option: segments 'E' and 'F' and currency
// contracts of class 'F' are ignored.
void PassScripToOptionCalculator(int32_t index) {
  OptionCalculatorState& s = State();
  const auto& master = ScripMaster().scripMaster;
  if (s.window == 0 || index < 0 || size_t(index) >= master.size()) return;
  const char kind = master[size_t(index)].Segment;
  if (kind == 'E' || kind == 'F') return;
  if (kind == 'X' && master[size_t(index)].ContractClass == 'F') return;
  // Off for this one load, so a missing premium or spot does not produce a refusal or move the
  // focus into the calculator.
  s.CalculatorChecksOn = false;
  LoadContractIntoOptionCalculator(index, 1);
  s.CalculatorChecksOn = true;
}

// Walks down the window order to the next visible window; if there is none, the focus stays where
// it is.
void FocusWindowBehind(Hwnd window) {
  Hwnd next = GetWindow(window, GW_HWNDNEXT);
  while (next != 0 && !IsWindowVisible(next)) next = GetWindow(next, GW_HWNDNEXT);
  if (next != 0) SetFocus(next);
}

// Collects typed characters into a prefix and selects the first item that begins with it.
// kSelected means the selection moved, kHandled that the message is used up, and kPass that
// nothing changed for the caller to act on.
TypeAheadResult TypeAheadMessage(AssetTypeAhead& t, Hwnd box, uint32_t message, WParam wParam) {
  if (message == WM_TIMER && wParam == t.timer) {
    KillTimer(box, t.timer);
    t.prefix.clear();
    return TypeAheadResult::kHandled;
  }
  if (message != WM_CHAR || t.prefix.size() >= kTypeAheadLength) return TypeAheadResult::kPass;
  // Started by the first character only, so the whole prefix has to be typed within 2 seconds;
  // later characters do not extend the time.
  if (t.prefix.empty()) SetTimer(box, t.timer, 2000, nullptr);
  // The prefix is upper case while the item texts are compared as they stand, so an item matches
  // through its upper-case spelling.
  t.prefix.push_back(char(std::toupper(int(wParam & 0xFF))));
  const ComboBox combo(box);
  for (int i = 0; i < combo.Count(); ++i) {
    if (combo.Text(i).compare(0, t.prefix.size(), t.prefix) != 0) continue;
    // Already selected, so the caller is not told of a change and the inputs are not reset.
    if (combo.CurSel() == i) return TypeAheadResult::kPass;
    return combo.SetCurSel(i) >= 0 ? TypeAheadResult::kSelected : TypeAheadResult::kPass;
  }
  return TypeAheadResult::kPass;
}
