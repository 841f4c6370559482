/*
 * Keeps the currency lists of the order entry window, which run from contract kind to underlying
 * to expiry and strike, in step with the scrip the window works on. A change in a list rebuilds
 * the lists that depend on it, finds a matching contract and passes its master index to
 * TakeCurrencyContract; SelectCurrencyContract goes the other way and sets the lists from a master
 * index. Contracts are mostly looked up through row ranges held by each underlying. The shared
 * state carries the selected kind, the map between list positions and underlying rows, and the
 * text typed so far.
 */
#include "workstation/orders/fields/currency_selection.h"

#include <cctype>
#include <cstdio>

#include "platform/window/controls/basic.h"
#include "platform/window/dialog.h"
#include "platform/window/messages.h"
#include "platform/window/timer.h"
#include "platform/window/window.h"
#include "workstation/orders/fields/derivative_selection.h"
#include "workstation/orders/fields/field_sets.h"
#include "workstation/orders/fields/order_entry_fields_state.h"
#include "workstation/orders/fields/scrip_details.h"

namespace {

using platform::ComboBox;
using platform::GetDlgItem;

constexpr std::string_view kDefaultCurrencyUnderlying = "USDINR";

// Only trailing blanks go, and the result still views the caller's characters, so these must
// outlive it.
std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return text;
}

// An inclusive range of rows in currencyContracts: first and last both at 5 is one contract, and
// -1 means none. Callers of RangeFor index without checks of their own because Valid has been
// applied.
struct ContractRange {
  int32_t first = -1;
  int32_t last = -1;
  bool Valid(size_t rows) const { return first >= 0 && last >= first && size_t(last) < rows; }
};

ContractRange RangeOf(const CurrencyUnderlyingRecord& u, char kind) {
  switch (kind) {
    case 'C': return {u.FirstCall, u.LastCall};
    case 'P': return {u.FirstPut, u.LastPut};
    default: return {u.FirstFuture, u.LastFuture};
  }
}

bool HasKind(const CurrencyUnderlyingRecord& u, char kind) {
  const ContractRange r = RangeOf(u, kind);
  return r.first != -1 && r.last != -1;
}

// The first underlying row of that name with contracts of the kind: its range.
ContractRange RangeFor(std::string_view name, char kind) {
  const ScripMasterState& m = OrderEntryFields().Master();
  for (const CurrencyUnderlyingRecord& u : m.currencyUnderlyings) {
    if (Trimmed(FieldText(u.UnderlyingName)) != Trimmed(name) || !HasKind(u, kind)) continue;
    const ContractRange r = RangeOf(u, kind);
    // A range reaching outside the contract table gives an empty one; later rows of the same name
    // are not tried.
    return r.Valid(m.currencyContracts.size()) ? r : ContractRange{};
  }
  return {};
}

// Day-month-year as year-month-day, for ordering expiries.
std::string Sortable(std::string_view expiry) {
  std::string text(expiry);
  ReverseDateText(text);
  return text;
}

// A contract chosen in the currency lists becomes the window's scrip.
void TakeCurrencyContract(platform::Hwnd window, int32_t index) {
  OrderEntryFieldsState& s = OrderEntryFields();
  // A negative index, the result of a failed search, or a false from SelectInCurrentPair leaves
  // the current scrip as it was.
  if (index < 0 || !SelectInCurrentPair(window, index)) return;
  s.currentScrip = index;
  s.currentScripCopy = index;
  // SelectCurrencyContract reads this flag: while it is on, selecting the contract already shown
  // keeps the typed quantity and rate. It goes off again right after the details are shown, so
  // that other selections clear them.
  s.reselectingSameItem = true;
  ShowOrderEntryScripDetails(window, index, s.submitQuestionOpen ? 0 : 1);
  s.reselectingSameItem = false;
  s.hooks.showScripInHelp(index);
  s.hooks.selectScripInHelp(index);
}

std::string SelectedUnderlyingName(platform::Hwnd window) {
  const ScripMasterState& m = OrderEntryFields().Master();
  ComboBox list(GetDlgItem(window, kOrderEntryCurrencyUnderlyingCombo));
  const int position = list.CurSel();
  if (position < 0) return "";
  // The item's data is the row in currencyUnderlyings, as stored by FillCurrencyUnderlyingList. It
  // can differ from the list position, since underlyings without contracts of the kind are left
  // out.
  const int32_t row = int32_t(list.ItemData(position));
  if (row < 0 || size_t(row) >= m.currencyUnderlyings.size()) return "";
  return std::string(Trimmed(FieldText(m.currencyUnderlyings[size_t(row)].UnderlyingName)));
}

}  // namespace

char CurrencyKindLetter(int row) { return row == 1 ? 'C' : (row == 2 ? 'P' : 'F'); }

std::string CurrencyStrikeText(int32_t strike) {
  char text[32];
  // Strikes are kept in hundredths: 8350 becomes "83.50". The strike list is filled and searched
  // with this text, so both sides must use this function.
  std::snprintf(text, sizeof text, "%.2lf", double(strike) / 100.0);
  return text;
}

void FillCurrencyUnderlyingList(platform::Hwnd window, char kind) {
  OrderEntryFieldsState& s = OrderEntryFields();
  // The list is rebuilt only for another kind, so the chosen underlying survives a repeated call.
  if (kind == s.underlyingListKind) return;
  ComboBox list(GetDlgItem(window, kOrderEntryCurrencyUnderlyingCombo));
  ShowControl(window, kOrderEntryCurrencyUnderlyingCombo, true);
  EnableControl(window, kOrderEntryCurrencyUnderlyingCombo, true);
  list.Reset();
  const auto& underlyings = s.Master().currencyUnderlyings;
  // One entry for each underlying row, so a row can index the map directly; rows left out of the
  // list keep the default entry.
  s.currencyPositionMap.assign(underlyings.size(), CurrencyPositionEntry{});
  int32_t defaultPosition = -1;
  for (size_t row = 0; row < underlyings.size(); ++row) {
    if (!HasKind(underlyings[row], kind)) continue;
    const int position = list.AddData(uintptr_t(row));
    s.currencyPositionMap[row] = {position, int32_t(row)};
    if (Trimmed(FieldText(underlyings[row].UnderlyingName)) == kDefaultCurrencyUnderlying) defaultPosition = position;
  }
  const int32_t position = defaultPosition >= 0 ? defaultPosition : 0;
  list.SetCurSel(position);
  s.currencyUnderlyingPosition = list.Count() > 0 ? position : -1;
  // Needs the finished map and the position set just before; an empty list gives -1 for both.
  s.currencyUnderlyingRow = CurrencyRowAtPosition(s.currencyUnderlyingPosition);
  s.underlyingListKind = kind;
  FillCurrencyExpiryStrike(window, kind, SelectedUnderlyingName(window));
}

void FillCurrencyExpiryStrike(platform::Hwnd window, char kind, std::string_view name) {
  const ScripMasterState& m = OrderEntryFields().Master();
  ShowControl(window, kOrderEntryCurrencyExpiryCombo, true);
  ShowControl(window, kOrderEntryCurrencyStrikeCombo, true);
  EnableControl(window, kOrderEntryCurrencyStrikeCombo, kind != 'F');
  ComboBox expiries(GetDlgItem(window, kOrderEntryCurrencyExpiryCombo));
  ComboBox strikes(GetDlgItem(window, kOrderEntryCurrencyStrikeCombo));
  expiries.Reset();
  strikes.Reset();
  const ContractRange range = RangeFor(name, kind);
  // The lists have been emptied by now, so an underlying without such contracts leaves them empty.
  if (range.first < 0) return;
  for (int32_t i = range.first; i <= range.last; ++i) {
    const CurrencyContractRecord& c = m.currencyContracts[size_t(i)];
    const std::string expiry(FieldText(c.ExpiryText));
    if (expiries.FindExact(expiry) < 0) {
      const std::string key = Sortable(expiry);
      int at = expiries.Count();
      for (int k = 0; k < expiries.Count(); ++k) {
        // The new expiry goes before the first later one, or at the end if there is none.
        // Comparing the texts as shown would go by the day first and put a 5 January ahead of the
        // 20 December before it.
        if (Sortable(expiries.Text(k)) > key) {
          at = k;
          break;
        }
      }
      expiries.InsertString(at, expiry);
    }
    if (kind != 'F') {
      const std::string strike = CurrencyStrikeText(c.StrikePrice);
      if (strikes.FindExact(strike) < 0) strikes.AddString(strike);
    }
  }
}

void SelectCurrencyContract(platform::Hwnd window, int32_t index) {
  OrderEntryFieldsState& s = OrderEntryFields();
  const ScripMasterRecord* r = ScripAt(s.Master(), index);
  if (!r) return;
  const auto& underlyings = s.Master().currencyUnderlyings;
  int32_t row = -1;
  for (size_t i = 0; i < underlyings.size(); ++i) {
    if (Trimmed(FieldText(underlyings[i].UnderlyingName)) == Trimmed(FieldText(r->UnderlyingName))) {
      row = int32_t(i);
      break;
    }
  }
  const int32_t position = CurrencyPositionOfRow(row);
  const bool otherKind = r->ContractClass != CurrencyKindLetter(s.CurrencyKindRow);
  const bool otherScrip = r->ScripCode != s.shownScripCodeBefore;
  // Each condition alone clears: another underlying, kind or scrip is another
  // contract, and only the lists re-selecting the contract they show keep
  // the quantity and rate typed for it.
  if (position != s.currencyUnderlyingPosition || otherKind || !s.reselectingSameItem || otherScrip) {
    s.currencyUnderlyingPosition = position;
    s.currencyUnderlyingRow = row;
    ComboBox(GetDlgItem(window, kOrderEntryCurrencyUnderlyingCombo)).SetCurSel(position);
    ClearOrderQuantityFields(window);
  }
  ComboBox expiries(GetDlgItem(window, kOrderEntryCurrencyExpiryCombo));
  // The list was filled from ExpiryText of the contracts, so ExRightsDate must be spelt the same
  // to be found; otherwise nothing is selected.
  expiries.SetCurSel(expiries.FindExact(FieldText(r->ExRightsDate)));
  ComboBox strikes(GetDlgItem(window, kOrderEntryCurrencyStrikeCombo));
  // A strike list filled for futures is empty, so the search fails and no strike is selected.
  strikes.SetCurSel(strikes.FindExact(CurrencyStrikeText(r->StrikePrice)));
}

int32_t FirstCurrencyContract(std::string_view name, char kind) {
  for (const CurrencyContractRecord& c : OrderEntryFields().Master().currencyContracts) {
    if (Trimmed(FieldText(c.UnderlyingName)) == Trimmed(name) && c.ContractClass == kind) return c.MasterIndex;
  }
  return -1;
}

int32_t CurrencyContractByExpiry(std::string_view name, char kind, std::string_view expiry) {
  const ContractRange range = RangeFor(name, kind);
  const auto& contracts = OrderEntryFields().Master().currencyContracts;
  // The empty range is -1 to -1, so without the test on first the loop would run once with index
  // -1.
  for (int32_t i = range.first; range.first >= 0 && i <= range.last; ++i) {
    if (FieldText(contracts[size_t(i)].ExpiryText) == expiry) return contracts[size_t(i)].MasterIndex;
  }
  return -1;
}

int32_t CurrencyContractByStrike(std::string_view name, char kind, double strike) {
  const ContractRange range = RangeFor(name, kind);
  const auto& contracts = OrderEntryFields().Master().currencyContracts;
  for (int32_t i = range.first; range.first >= 0 && i <= range.last; ++i) {
    // The strike is in stored hundredths, so 83.50 has to come in as 8350. The exact comparison
    // works because a double holds each 32-bit integer exactly.
    if (double(contracts[size_t(i)].StrikePrice) == strike) return contracts[size_t(i)].MasterIndex;
  }
  return -1;
}

int32_t CurrencyRowAtPosition(int32_t position) {
  if (position < 0) return -1;
  for (const CurrencyPositionEntry& e : OrderEntryFields().currencyPositionMap) {
    if (e.position == position) return e.row;
  }
  return -1;
}

int32_t CurrencyPositionOfRow(int32_t row) {
  const auto& map = OrderEntryFields().currencyPositionMap;
  if (row < 0 || size_t(row) >= map.size()) return -1;
  return map[size_t(row)].position;
}

void OnCurrencyKindChanged(platform::Hwnd window) {
  OrderEntryFieldsState& s = OrderEntryFields();
  const int row = ComboBox(GetDlgItem(window, kOrderEntryCurrencyKindCombo)).CurSel();
  if (row < 0 || row > 2) return;
  HideOrderEntryFieldSets(window);
  const char kind = CurrencyKindLetter(row);
  FillCurrencyUnderlyingList(window, kind);
  if (row == 0) {
    ShowFutureFieldSet(window, kind, 'X');
  } else if (row == 1) {
    ShowCallFieldSet(window, kind, 'X');
  } else {
    ShowPutFieldSet(window, kind, 'X');
  }
  // SelectCurrencyContract compares the contract's class with this row, so it must be current
  // before a contract is taken.
  s.CurrencyKindRow = row;
  TakeCurrencyContract(window, FirstCurrencyContract(SelectedUnderlyingName(window), kind));
}

void OnCurrencyUnderlyingChanged(platform::Hwnd window) {
  const char kind = CurrencyKindLetter(OrderEntryFields().CurrencyKindRow);
  const std::string name = SelectedUnderlyingName(window);
  FillCurrencyExpiryStrike(window, kind, name);
  TakeCurrencyContract(window, FirstCurrencyContract(name, kind));
}

void OnCurrencyExpiryOrStrikeChanged(platform::Hwnd window) {
  const char kind = CurrencyKindLetter(OrderEntryFields().CurrencyKindRow);
  const std::string name = SelectedUnderlyingName(window);
  ComboBox expiries(GetDlgItem(window, kOrderEntryCurrencyExpiryCombo));
  const std::string expiry = expiries.CurSel() >= 0 ? expiries.Text(expiries.CurSel()) : std::string();
  // For a future the first contract with the expiry is taken; the strike plays no part.
  if (kind == 'F') {
    TakeCurrencyContract(window, CurrencyContractByExpiry(name, kind, expiry));
    return;
  }
  ComboBox strikes(GetDlgItem(window, kOrderEntryCurrencyStrikeCombo));
  const std::string strike = strikes.CurSel() >= 0 ? strikes.Text(strikes.CurSel()) : std::string();
  // An option is the one contract with both the expiry and the strike chosen.
  const ContractRange range = RangeFor(name, kind);
  const auto& contracts = OrderEntryFields().Master().currencyContracts;
  for (int32_t i = range.first; range.first >= 0 && i <= range.last; ++i) {
    const CurrencyContractRecord& c = contracts[size_t(i)];
    // Both are compared as the lists show them. If no contract has the pair, the window keeps its
    // scrip.
    if (FieldText(c.ExpiryText) == expiry && CurrencyStrikeText(c.StrikePrice) == strike) {
      TakeCurrencyContract(window, c.MasterIndex);
      return;
    }
  }
}

platform::LResult CurrencyUnderlyingTypeAhead(platform::Hwnd combo, uint32_t message, platform::WParam wParam,
                                              platform::LParam lParam) {
  OrderEntryFieldsState& s = OrderEntryFields();
  if (message == platform::WM_CHAR && wParam >= 0x20 && wParam < 0x7F && s.underlyingTyped.size() < kUnderlyingTypeAheadMax) {
    s.hooks.clearSquareOffCheck();
    // The timer starts with the first character and is not restarted, so the time to type a name
    // runs from there.
    if (s.underlyingTyped.empty()) {
      platform::SetTimer(combo, kOrderEntryUnderlyingTypeAheadTimer, kOrderEntryTypeAheadMs, nullptr);
    }
    // Kept in upper case, so the prefix matches only names stored that way: "u" and then "s"
    // search for "U" and then "US".
    s.underlyingTyped += char(std::toupper(static_cast<unsigned char>(wParam)));
    const platform::Hwnd window = platform::GetParent(combo);
    const char kind = CurrencyKindLetter(s.CurrencyKindRow);
    for (const CurrencyContractRecord& c : s.Master().currencyContracts) {
      if (c.ContractClass != kind) continue;
      if (FieldText(c.UnderlyingName).substr(0, s.underlyingTyped.size()) != s.underlyingTyped) continue;
      const int32_t index = c.MasterIndex;
      const ScripMasterRecord* r = ScripAt(s.Master(), index);
      if (!r) break;
      SelectCurrencyContract(window, index);
      TakeCurrencyContract(window, index);
      break;
    }
  } else if (message == platform::WM_TIMER && wParam == kOrderEntryUnderlyingTypeAheadTimer) {
    // The next character starts a new search, and this timer message does not reach the combo
    // box's own procedure.
    s.underlyingTyped.clear();
    platform::KillTimer(combo, wParam);
    return 0;
  }
  // Typed characters reach the box's own procedure as well, also when the buffer is full and no
  // search was made.
  return CallOwnProc(combo, message, wParam, lParam);
}
