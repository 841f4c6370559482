/*
 * Keeps the instrument, underlying, expiry and strike combos of the derivative order form in step
 * with one chosen contract. A change in a combo is turned into a contract code by way of the
 * search table, the option chain or the future series, and that code goes through
 * SelectOrderEntryContract, which updates the form and sets the combos to match. The shared state
 * holds the series range and the strike list, whose indexes stand for combo positions. A new
 * underlying therefore needs its lists filled before its contract is shown.
 */
#include "workstation/orders/fields/derivative_selection.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdio>
#include <cstdlib>

#include "platform/window/canvas.h"
#include "platform/window/controls/basic.h"
#include "platform/window/dialog.h"
#include "platform/window/messages.h"
#include "platform/window/timer.h"
#include "platform/window/window.h"
#include "workstation/derivatives/option_expiry_dates.h"
#include "workstation/derivatives/reference_price.h"
#include "workstation/market/scrip_lookups.h"
#include "workstation/orders/fields/currency_selection.h"
#include "workstation/orders/fields/field_sets.h"
#include "workstation/orders/fields/order_entry_fields_state.h"
#include "workstation/orders/fields/scrip_details.h"
#include "workstation/shell/ui/owner_drawn.h"

namespace {

using platform::ComboBox;
using platform::GetDlgItem;

constexpr std::string_view kDefaultIndexName = "VMX";
// Names are padded or cut to this many characters before they are compared with the default index
// name.
constexpr size_t kSearchNameWidth = 11;
constexpr std::string_view kStrikeListFailedText = "GlobalAlloc for Dist SP Failed OE";

ScripMasterState& Master() { return OrderEntryFields().Master(); }

const ScripSearchRecord* SearchRow(int32_t row) {
  const auto& rows = Master().dervScripSearch;
  return row >= 0 && size_t(row) < rows.size() ? &rows[size_t(row)] : nullptr;
}

// The option chain rows of a search row, checked against the chain itself.
bool ChainRange(const ScripSearchRecord& row, int32_t& first, int32_t& last) {
  // Both bounds are written before they are checked, and `last` is inclusive. On false they may
  // hold unusable values, so a caller must not read them.
  first = row.FirstOptionRow;
  last = row.LastOptionRow;
  return first >= 0 && last >= first && size_t(last) < Master().optionChain.size();
}

int32_t UnderlyingRowOf(const ScripMasterRecord& r) {
  const int32_t row = FindUnderlyingIndex(Master(), r.UnderlyingCode);
  return SearchRow(row) ? row : -1;
}

bool IsOption(char segment) { return segment == 'C' || segment == 'P'; }

// Zero and negative codes mean no contract and are never looked up. SelectFutureExpiry relies on
// this when it passes 0 for a position it did not find.
int32_t CodeToIndex(int32_t code) { return code > 0 ? FindScripByCode(Master(), code) : -1; }

// The future-series rows of an asset marked 'A', in table order.
std::vector<size_t> ActiveFutureRows(int32_t assetCode) {
  // The rows found need not be adjacent. Code that later walks from the first to the last of them
  // has to test asset and state again.
  std::vector<size_t> rows;
  const auto& series = Master().dervFutureSeries;
  for (size_t i = 0; i < series.size(); ++i) {
    if (series[i].AssetCode == assetCode && series[i].State == 'A') rows.push_back(i);
  }
  return rows;
}

std::string_view ExpiryTextOfRow(int32_t row) {
  const auto& table = Master().optionExpiryDates;
  return row >= 0 && size_t(row) < table.size() ? FieldText(table[size_t(row)].ExpiryText) : std::string_view();
}

// The first row of the series range with that expiry text, or -1.
int32_t OptionExpiryRowOf(std::string_view expiry) {
  // Here the series range must index the option expiry table, which holds after FillExpiryCombo
  // ran for an option. The texts compared are the stored ones, not the reversed ones shown in the
  // combo. A range start of -1 ends the loop before its first pass.
  const OrderEntryFieldsState& s = OrderEntryFields();
  for (int32_t i = std::max(s.seriesFirst, 0); s.seriesFirst >= 0 && i <= s.seriesLast; ++i)
    if (ExpiryTextOfRow(i) == expiry) return i;
  return -1;
}

std::string Reversed(std::string_view text) {
  std::string out(text);
  ReverseDateText(out);
  return out;
}

// The default contract of a search row by the field-set letter: its future,
// or the option nearest the money (else the row's default option).
int32_t DefaultCodeOfRow(int32_t searchRow, char letter) {
  const ScripSearchRecord* row = SearchRow(searchRow);
  if (!row) return -1;
  // Reserved carries the strike gap that FillStrikeCombo stores for this underlying. With a gap of
  // 0 no strike can lie within it, so the call and put cases fall back to the row's monthly codes.
  const int32_t gap = int32_t(uint16_t(row->Reserved));
  switch (letter) {
    case 'F': return row->FirstFutureCode;
    case 'C': {
      const int32_t code = AtTheMoneySeriesCode(gap, searchRow, 'C');
      return code == -1 ? row->MonthlyCallCode : code;
    }
    case 'P': {
      const int32_t code = AtTheMoneySeriesCode(gap, searchRow, 'P');
      return code == -1 ? row->MonthlyPutCode : code;
    }
    default: return -1;
  }
}

// A contract picked by its underlying: the lists follow it, and it is shown.
void TakeContractOfUnderlying(platform::Hwnd window, int32_t code) {
  // The order matters: FillExpiryCombo sets the series range and the strike list, and
  // SelectOrderEntryContract then searches both to place the combo selections. The other way
  // round, the new contract would be looked for in the previous underlying's lists.
  const int32_t index = CodeToIndex(code);
  if (index < 0) return;
  FillExpiryCombo(window, index);
  SelectOrderEntryContract(window, code);
}

}  // namespace

int32_t OptionExpiryRowAt(int32_t position) {
  const OrderEntryFieldsState& s = OrderEntryFields();
  // The sum is taken in 64 bits so that a large position cannot wrap. With a range of rows 12 to
  // 14, position 2 gives row 14 and position 3 gives -1.
  const int64_t row = int64_t(s.seriesFirst) + position;
  if (s.seriesFirst < 0 || position < 0 || row > s.seriesLast || size_t(row) >= Master().optionExpiryDates.size()) return -1;
  return int32_t(row);
}

void ReverseDateText(std::string& text) {
  if (text.empty()) return;
  if (text[0] == ' ') {
    text.clear();
    return;
  }
  // Two dashes with text before, between and after them are required; otherwise the text stays as
  // it is. "a-b-c" becomes "c-b-a", and anything from a third dash on is dropped, so "a-b-c-d"
  // also gives "c-b-a".
  const size_t a = text.find('-');
  const size_t b = a == std::string::npos ? std::string::npos : text.find('-', a + 1);
  if (b == std::string::npos || a == 0 || b == a + 1 || b + 1 >= text.size()) return;
  size_t c = text.find('-', b + 1);
  const std::string first = text.substr(0, a);
  const std::string second = text.substr(a + 1, b - a - 1);
  const std::string third = text.substr(b + 1, c == std::string::npos ? std::string::npos : c - b - 1);
  text = third + "-" + second + "-" + first;
}

int32_t DefaultUnderlyingCode(char kind) {
  // Padding the name to full width makes the comparison exact. A longer name that merely begins
  // with "VMX" differs at the fourth character and is passed over.
  std::string index(kDefaultIndexName);
  index.resize(kSearchNameWidth, ' ');
  for (const ScripSearchRecord& row : Master().dervScripSearch) {
    if (kind == 'I') {
      if (FieldText(row.Name).substr(0, kSearchNameWidth) == index) return row.AssetCode;
    } else if (row.ContractClass == 'S') {
      return row.AssetCode;
    }
  }
  return -1;
}

int32_t DefaultContractIndex(int32_t code, char kind, char mode) {
  const auto& rows = Master().dervScripSearch;
  for (size_t i = 0; i < rows.size(); ++i) {
    // The first row with a matching key decides the result. If its contract is missing or unknown
    // the answer is -1, and later rows with the same key are not tried.
    const int32_t key = mode == 'A' ? rows[i].ReferenceScripCode : rows[i].AssetCode;
    if (key != code) continue;
    if (kind != 'F' && kind != 'C' && kind != 'P') return 0;
    const int32_t contract = DefaultCodeOfRow(int32_t(i), kind);
    return contract > 0 ? FindScripByCode(Master(), contract) : -1;
  }
  return -1;
}

int32_t AtTheMoneySeriesCode(int32_t gap, int32_t searchRow, char kind) {
  const ScripSearchRecord* row = SearchRow(searchRow);
  if (!row) return -1;
  const OrderEntryFieldsState& s = OrderEntryFields();
  // Strikes are compared with this price directly, so both must be in the same unit. A price of 0
  // counts as no price and gives -1, which lets DefaultCodeOfRow use its monthly codes.
  const int32_t price = GetReferencePrice(s.Master(), s.Touchlines(), row->ReferenceScripCode);
  int32_t first = 0, last = -1;
  if (price == 0 || !ChainRange(*row, first, last)) return -1;
  const auto& chain = Master().optionChain;
  for (int32_t i = first; i <= last; ++i) {
    const OptionChainEntry& e = chain[size_t(i)];
    if (e.ExpiryCycle != 'M') continue;
    // With a price of 1002000 and a gap of 5000, strike 1000000 gives -2000 and suits a call,
    // while strike 1005000 gives 3000 and suits a put. A strike equal to the price suits neither.
    // The first fitting row in chain order wins, and the 64-bit difference cannot overflow.
    const int64_t d = int64_t(e.StrikePrice) - price;
    if (kind == 'C' && d < 0 && -d <= gap) return e.CallCode;
    if (kind == 'P' && d >= 1 && d <= gap) return e.PutCode;
  }
  return -1;
}

int AllocStrikeList(int32_t n) {
  OrderEntryFieldsState& s = OrderEntryFields();
  // The old list goes first, so a refused size leaves no list allocated, and FillStrikeCombo then
  // adds no strikes.
  FreeStrikeList();
  // The list holds one underlying's chain rows: a range beyond the chain is
  // refused rather than sized from it.
  if (n < 0 || size_t(n) >= Master().optionChain.size()) {
    s.showBox(0, kStrikeListFailedText, "error", 0);
    return 0;
  }
  // `n` is the last row minus the first, one less than the number of rows: rows 40 to 59 give 19
  // and need room for 20. The capacity kept here is the limit FillStrikeCombo fills to, whatever
  // the vector itself reserved.
  s.strikeList.reserve(size_t(n) + 1);
  s.strikeListCapacity = size_t(n) + 1;
  s.strikeListAllocated = true;
  return 1;
}

void FreeStrikeList() {
  OrderEntryFieldsState& s = OrderEntryFields();
  s.strikeList.clear();
  s.strikeList.shrink_to_fit();
  s.strikeListCapacity = 0;
  s.strikeListAllocated = false;
}

// Rebuilds the expiry combo for the contract at `index` and sets the series range. The range
// counts rows of the option expiry table for an option but rows of the future series table for a
// future, so its readers must know which kind is selected.
void FillExpiryCombo(platform::Hwnd window, int32_t index) {
  OrderEntryFieldsState& s = OrderEntryFields();
  ComboBox expiries(GetDlgItem(window, kOrderEntryExpiryCombo));
  expiries.Reset();
  // The range is emptied before the lookup, so an unknown index leaves no stale rows behind for
  // the expiry functions to read.
  s.seriesFirst = s.seriesLast = -1;
  const ScripMasterRecord* r = ScripAt(Master(), index);
  if (!r) return;
  if (IsOption(r->Segment)) {
    // The underlying's run of the option expiry date table is the series range.
    int32_t firstExpiry = -1, lastExpiry = -1;
    if (OptionExpiryRun(Master(), r->UnderlyingCode, firstExpiry, lastExpiry)) {
      for (int32_t i = firstExpiry; i <= lastExpiry; ++i) expiries.AddString(Reversed(ExpiryTextOfRow(i)));
      s.seriesFirst = firstExpiry;
      s.seriesLast = lastExpiry;
    }
    const int32_t searchRow = UnderlyingRowOf(*r);
    int32_t first = 0, last = -1;
    // Freed even when the new underlying has no usable chain range, so that strikes of the
    // previous one cannot be picked.
    FreeStrikeList();
    if (searchRow >= 0 && ChainRange(*SearchRow(searchRow), first, last)) {
      if (AllocStrikeList(last - first)) FillStrikeCombo(window, index, searchRow, 'A');
    } else {
      ComboBox(GetDlgItem(window, kOrderEntryStrikeCombo)).Reset();
    }
  } else {
    const std::vector<size_t> rows = ActiveFutureRows(r->UnderlyingCode);
    const auto& series = Master().dervFutureSeries;
    for (size_t i : rows) expiries.AddString(Reversed(FieldText(series[i].ExpiryText)));
    if (!rows.empty()) {
      // The range runs from the first to the last active row and may enclose rows of other assets
      // or states. Combo positions count the matching rows alone, so position and row offset can
      // differ, unlike for options.
      s.seriesFirst = int32_t(rows.front());
      s.seriesLast = int32_t(rows.back());
    }
  }
  expiries.SetCurSel(0);
}

void FillStrikeCombo(platform::Hwnd window, int32_t indexOrRow, int32_t searchRow, char mode) {
  OrderEntryFieldsState& s = OrderEntryFields();
  ComboBox strikes(GetDlgItem(window, kOrderEntryStrikeCombo));
  strikes.Reset();
  // This empties the entries but keeps the allocated flag and capacity, which the fill below
  // depends on.
  s.strikeList.clear();
  std::string expiry;
  bool calls = false;
  // Mode 'A' takes expiry and side from the contract itself. Otherwise the expiry comes from the
  // table row and the side from the instrument type now selected, so DervInstrumentRow must be up
  // to date by then.
  if (mode == 'A') {
    const ScripMasterRecord* r = ScripAt(Master(), indexOrRow);
    if (!r) return;
    expiry = std::string(FieldText(r->RecordDate));
    calls = r->Segment == 'C';
  } else {
    if (indexOrRow < 0 || size_t(indexOrRow) >= Master().optionExpiryDates.size()) return;
    expiry = std::string(ExpiryTextOfRow(indexOrRow));
    calls = InstrumentRowSegment(s.DervInstrumentRow) == 'C';
  }
  ScripSearchRecord* row =
      searchRow >= 0 && size_t(searchRow) < Master().dervScripSearch.size() ? &Master().dervScripSearch[size_t(searchRow)]
                                                                           : nullptr;
  int32_t first = 0, last = -1;
  if (!row || !s.strikeListAllocated || !ChainRange(*row, first, last)) return;
  const auto& chain = Master().optionChain;
  for (int32_t i = first; i <= last && s.strikeList.size() < s.strikeListCapacity; ++i) {
    const OptionChainEntry& e = chain[size_t(i)];
    // The chain range covers all expiries of the underlying; just the rows of the wanted one are
    // kept, each with its call or its put code.
    if (FieldText(e.ExpiryText) != expiry) continue;
    s.strikeList.push_back({e.StrikePrice, calls ? e.CallCode : e.PutCode});
  }
  // Sorting comes before the combo is filled so that a combo position is also the index in
  // strikeList. OnStrikeChanged and ShowDerivativeSelection depend on that match.
  std::stable_sort(s.strikeList.begin(), s.strikeList.end(),
                   [](const StrikeListEntry& a, const StrikeListEntry& b) { return a.strike < b.strike; });
  // Strikes are held in hundredths and shown as whole units: 1050000 appears as "10500", and a
  // fraction is cut off, so 10550 appears as "105".
  for (const StrikeListEntry& e : s.strikeList) strikes.AddString(std::to_string(e.strike / 100));
  // With three or more strikes, the distance between the lowest two becomes the underlying's gap:
  // 1000000 and 1005000 give 5000. It is stored in 16 bits, so a distance above 65535 is not
  // written and the earlier value remains.
  if (s.strikeList.size() > 2) {
    const int64_t gap = int64_t(s.strikeList[1].strike) - s.strikeList[0].strike;
    if (gap >= 0 && gap <= 0xFFFF) row->Reserved = uint16_t(gap);
  }
  strikes.SetCurSel(0);
}

// Sets the combos to the contract at `index` by searching the lists already filled. It does not
// refill expiries or strikes, so those must belong to the contract's underlying beforehand.
void ShowDerivativeSelection(platform::Hwnd window, int32_t index) {
  OrderEntryFieldsState& s = OrderEntryFields();
  const ScripMasterRecord* r = ScripAt(Master(), index);
  if (!r) return;
  const int type = DerivativeInstrumentRow(r->Segment, r->ContractClass);
  ComboBox(GetDlgItem(window, kOrderEntryInstrumentCombo)).SetCurSel(type);
  s.DervInstrumentRow = type;
  const char kind = r->ContractClass;
  ComboBox underlyings(GetDlgItem(window, kOrderEntryUnderlyingCombo));
  const auto& rows = Master().dervScripSearch;
  // The underlying list is rebuilt when the contract class changes. Each item's data is its row in
  // the search table, which the change handlers read back.
  if (kind != s.underlyingListKind) {
    underlyings.Reset();
    for (size_t i = 0; i < rows.size(); ++i) {
      if (rows[i].ContractClass == kind) underlyings.AddData(uintptr_t(i));
    }
  }
  // Counts rows of this class in the order in which the list was filled, so it equals the combo
  // position. With classes I, S, I, S, the last row is position 1.
  int32_t position = 0;
  for (size_t i = 0; i < rows.size(); ++i) {
    if (rows[i].ContractClass != kind) continue;
    if (rows[i].AssetCode == r->UnderlyingCode) {
      underlyings.SetCurSel(position);
      // Quantities are cleared when the underlying moves to another position, so a change of
      // expiry or strike alone leaves them in place.
      if (position != s.lastUnderlyingPosition) ClearOrderQuantityFields(window);
      s.lastUnderlyingPosition = position;
      s.underlyingScripCode = rows[i].ReferenceScripCode;
      s.assetScripCode = rows[i].ReferenceScripCode;
      break;
    }
    ++position;
  }
  ComboBox expiries(GetDlgItem(window, kOrderEntryExpiryCombo));
  const std::string expiry(FieldText(r->RecordDate));
  if (r->Segment == 'F') {
    const auto& series = Master().dervFutureSeries;
    int count = 0;
    for (int32_t i = std::max(s.seriesFirst, 0); s.seriesFirst >= 0 && i <= s.seriesLast; ++i) {
      if (size_t(i) >= series.size()) break;
      // Skips the same rows as ActiveFutureRows did when the combo was filled; the two tests must
      // agree or `count` would point at the wrong expiry.
      if (series[size_t(i)].AssetCode != r->UnderlyingCode || series[size_t(i)].State != 'A') continue;
      if (FieldText(series[size_t(i)].ExpiryText) == expiry) {
        expiries.SetCurSel(count);
        break;
      }
      ++count;
    }
  } else {
    const int32_t row = OptionExpiryRowOf(expiry);
    if (row >= 0) expiries.SetCurSel(int(row - s.seriesFirst));
    for (size_t i = 0; i < s.strikeList.size(); ++i) {
      if (s.strikeList[i].strike == r->StrikePrice) {
        ComboBox(GetDlgItem(window, kOrderEntryStrikeCombo)).SetCurSel(int(i));
        break;
      }
    }
  }
  ShowOrderEntryReferencePrice(window, r->UnderlyingScripCode, 0);
  // Recorded last, because the test above needs the class for which the list was previously
  // filled.
  s.underlyingListKind = kind;
}

void SelectFutureExpiry(platform::Hwnd window, int32_t position) {
  const OrderEntryFieldsState& s = OrderEntryFields();
  const auto& series = Master().dervFutureSeries;
  int32_t code = 0;
  int count = 0;
  // The range starts at an active row of the chosen asset, so that row tells which asset to count.
  const int32_t asset = s.seriesFirst >= 0 && size_t(s.seriesFirst) < series.size()
                            ? series[size_t(s.seriesFirst)].AssetCode
                            : -1;
  for (int32_t i = s.seriesFirst; s.seriesFirst >= 0 && i <= s.seriesLast && size_t(i) < series.size(); ++i) {
    if (series[size_t(i)].AssetCode != asset || series[size_t(i)].State != 'A') continue;
    if (count++ == position) {
      code = series[size_t(i)].ContractCode;
      break;
    }
  }
  SelectOrderEntryContract(window, code);
}

void SelectOptionExpiry(platform::Hwnd window, int32_t position) {
  OrderEntryFieldsState& s = OrderEntryFields();
  // A position past the range takes the range's first expiry.
  int32_t row = s.seriesFirst + position;
  // This also covers an empty range: the row becomes -1, FillStrikeCombo leaves the list empty,
  // and the monthly code below is used.
  if (position < 0 || row > s.seriesLast) row = s.seriesFirst;
  ComboBox underlyings(GetDlgItem(window, kOrderEntryUnderlyingCombo));
  const int selected = underlyings.CurSel();
  const int32_t searchRow = selected >= 0 ? int32_t(underlyings.ItemData(selected)) : -1;
  const ScripSearchRecord* search = SearchRow(searchRow);
  int32_t first = 0, last = -1;
  if (!search || !ChainRange(*search, first, last)) return;
  if (!AllocStrikeList(last - first)) return;
  FillStrikeCombo(window, row, searchRow, 'B');
  // Reserved is read after FillStrikeCombo because that call may just have stored a new gap in
  // this same search row. An empty strike list gives -1 and leads to the monthly call or put code.
  int32_t code = AtTheMoneyStrikeCode(int32_t(uint16_t(search->Reserved)), searchRow);
  if (code == -1) {
    code = InstrumentRowSegment(s.DervInstrumentRow) == 'C' ? search->MonthlyCallCode : search->MonthlyPutCode;
  }
  SelectOrderEntryContract(window, code);
}

// Applies the same window as AtTheMoneySeriesCode, but to the strike list and so to a single
// expiry. Without a price, or with no strike inside the window, it takes the lowest strike, since
// the list is sorted.
int32_t AtTheMoneyStrikeCode(int32_t gap, int32_t searchRow) {
  const OrderEntryFieldsState& s = OrderEntryFields();
  const ScripSearchRecord* row = SearchRow(searchRow);
  if (!row || s.strikeList.empty()) return -1;
  const int32_t price = GetReferencePrice(s.Master(), s.Touchlines(), row->ReferenceScripCode);
  if (price == 0) return s.strikeList.front().scripCode;
  const bool calls = InstrumentRowSegment(s.DervInstrumentRow) == 'C';
  for (const StrikeListEntry& e : s.strikeList) {
    const int64_t d = int64_t(e.strike) - price;
    if (calls && d < 0 && -d <= gap) return e.scripCode;
    if (!calls && d > 0 && d <= gap) return e.scripCode;
  }
  return s.strikeList.front().scripCode;
}

void SelectOrderEntryContract(platform::Hwnd window, int32_t scripCode) {
  OrderEntryFieldsState& s = OrderEntryFields();
  const int32_t index = CodeToIndex(scripCode);
  // An unknown code, or a contract that the current pair does not accept, leaves the form and the
  // current scrip as they were.
  if (index < 0 || !SelectInCurrentPair(window, index)) return;
  s.currentScrip = index;
  s.currentScripCopy = index;
  const ScripMasterRecord* r = ScripAt(Master(), index);
  s.currentScripCode = scripCode;
  SetControlText(window, kOrderEntryMarketLotLine, std::to_string(r->MarketLot));
  SetControlText(window, kOrderEntryScripNameLine, TrimBlanks(FieldText(r->ScripName)));
  ShowOrderEntryNetPosition(window, index);
  ShowOrderEntryBestRates(window, index);
  ShowDerivativeSelection(window, index);
  s.hooks.showScripInHelp(index);
  s.hooks.selectScripInHelp(index);
}

void OnInstrumentTypeChanged(platform::Hwnd window) {
  OrderEntryFieldsState& s = OrderEntryFields();
  const int row = ComboBox(GetDlgItem(window, kOrderEntryInstrumentCombo)).CurSel();
  // Choosing the same type again does nothing, so the field sets are not hidden and rebuilt
  // needlessly.
  if (row < 0 || row > 5 || row == s.previousInstrumentType) return;
  SetControlText(window, kOrderEntryAssetValueLine, "");
  HideOrderEntryFieldSets(window);
  const char kind = InstrumentRowKind(row);
  const char segment = InstrumentRowSegment(row);
  // Rows of equal parity count as the same class, and the underlying is then carried over. Going
  // from row 0 to row 4 keeps it; going from row 0 to row 3 starts from the default underlying.
  const bool sameClass = (row % 2) == (s.previousInstrumentType % 2);
  int32_t underlying = -1;
  const ScripMasterRecord* current = ScripAt(Master(), s.currentScrip);
  if (sameClass && current && current->Segment != 'E' && current->Segment != 'X') underlying = current->UnderlyingCode;
  if (underlying == -1) underlying = DefaultUnderlyingCode(kind);
  // Reached when, for instance, the default index is not in the table; the first underlying of the
  // wanted kind then stands in.
  if (underlying == -1) {
    for (const ScripSearchRecord& r : Master().dervScripSearch) {
      if (r.ContractClass == kind) {
        underlying = r.AssetCode;
        break;
      }
    }
  }
  s.DervInstrumentRow = row;
  // Updated after the parity test above, which compares against the type being left.
  s.previousInstrumentType = row;
  if (segment == 'F') {
    ShowFutureFieldSet(window, kind, segment);
  } else if (segment == 'C') {
    ShowCallFieldSet(window, kind, segment);
  } else {
    ShowPutFieldSet(window, kind, segment);
  }
  int32_t index = underlying == -1 ? -1 : DefaultContractIndex(underlying, segment, 'B');
  // Master index 0 is a scrip like any other; only -1 names none.
  if (index < 0 || !SelectInCurrentPair(window, index)) {
    // When the default contract cannot be selected, the first entry of the pair's name combo is
    // taken. An empty combo ends the change here with the current scrip untouched.
    ComboBox first(GetDlgItem(window, s.currentPair.nameCombo));
    if (first.Count() == 0) return;
    index = int32_t(first.ItemData(0));
    SelectInCurrentPair(window, index);
  }
  s.currentScrip = index;
  s.currentScripCopy = index;
  ShowOrderEntryScripDetails(window, index, s.submitQuestionOpen ? 0 : 1);
}

void OnUnderlyingChanged(platform::Hwnd window) {
  OrderEntryFieldsState& s = OrderEntryFields();
  ComboBox underlyings(GetDlgItem(window, kOrderEntryUnderlyingCombo));
  const int selected = underlyings.CurSel();
  if (selected < 0) return;
  // The item data is a search table row, and the field-set letter decides between its future, call
  // and put. Another letter gives -1, and nothing is selected.
  TakeContractOfUnderlying(window, DefaultCodeOfRow(int32_t(underlyings.ItemData(selected)), s.fieldSetLetter));
}

void OnExpiryChanged(platform::Hwnd window) {
  const int position = ComboBox(GetDlgItem(window, kOrderEntryExpiryCombo)).CurSel();
  if (position < 0) return;
  // The two paths read the series range against different tables, so the branch must follow the
  // type for which the range was filled.
  if (InstrumentRowSegment(OrderEntryFields().DervInstrumentRow) == 'F') {
    SelectFutureExpiry(window, position);
  } else {
    SelectOptionExpiry(window, position);
  }
}

void OnStrikeChanged(platform::Hwnd window) {
  const OrderEntryFieldsState& s = OrderEntryFields();
  const int position = ComboBox(GetDlgItem(window, kOrderEntryStrikeCombo)).CurSel();
  if (position < 0 || size_t(position) >= s.strikeList.size()) return;
  SelectOrderEntryContract(window, s.strikeList[size_t(position)].scripCode);
}

platform::LResult UnderlyingComboTypeAhead(platform::Hwnd combo, uint32_t message, platform::WParam wParam,
                                           platform::LParam lParam) {
  OrderEntryFieldsState& s = OrderEntryFields();
  if (message == platform::WM_CHAR && wParam >= 0x20 && wParam < 0x7F && s.underlyingTyped.size() < kUnderlyingTypeAheadMax) {
    s.hooks.clearSquareOffCheck();
    // The timer starts with the first key and is not restarted by later ones. Keys typed before it
    // fires form one prefix, which is kept even when nothing matches it.
    if (s.underlyingTyped.empty()) {
      platform::SetTimer(combo, kOrderEntryUnderlyingTypeAheadTimer, kOrderEntryTypeAheadMs, nullptr);
    }
    // Typed letters are raised to upper case, while the stored names are compared as they are.
    s.underlyingTyped += char(std::toupper(static_cast<unsigned char>(wParam)));
    const platform::Hwnd window = platform::GetParent(combo);
    ComboBox list(combo);
    const auto& rows = Master().dervScripSearch;
    for (size_t i = 0; i < rows.size(); ++i) {
      if (FieldText(rows[i].Name).substr(0, s.underlyingTyped.size()) != s.underlyingTyped) continue;
      int position = -1;
      for (int k = 0, n = list.Count(); k < n; ++k) {
        if (list.ItemData(k) == uintptr_t(i)) position = k;
      }
      // A matching name may belong to a class that is not in the combo now. The search then goes
      // on to the next matching row.
      if (position < 0) continue;
      list.SetCurSel(position);
      TakeContractOfUnderlying(window, DefaultCodeOfRow(int32_t(i), s.fieldSetLetter));
      break;
    }
  } else if (message == platform::WM_TIMER && wParam == kOrderEntryUnderlyingTypeAheadTimer) {
    s.underlyingTyped.clear();
    platform::KillTimer(combo, wParam);
    return 0;
  }
  return CallOwnProc(combo, message, wParam, lParam);
}

void InstallUnderlyingTypeAhead(platform::Hwnd window) {
  const platform::Hwnd underlying = GetDlgItem(window, kOrderEntryUnderlyingCombo);
  // The check keeps a repeated call from storing the type-ahead procedure as the combo's own,
  // after which CallOwnProc would lead back into it without end.
  if (underlying && !HasOwnProc(underlying)) KeepOwnProc(underlying, platform::SubclassWindow(underlying, UnderlyingComboTypeAhead));
  const platform::Hwnd currency = GetDlgItem(window, kOrderEntryCurrencyUnderlyingCombo);
  if (currency && !HasOwnProc(currency)) KeepOwnProc(currency, platform::SubclassWindow(currency, CurrencyUnderlyingTypeAhead));
}

std::string UnderlyingItemText(int32_t searchRow) {
  const ScripSearchRecord* row = SearchRow(searchRow);
  if (!row || OrderEntryFields().fieldSetLetter == 'E') return "";
  std::string name(FieldText(row->Name));
  // The resize pads short names and cuts longer ones, so the drawn texts have equal length.
  name.resize(kUnderlyingTypeAheadMax, ' ');
  return " " + name;
}

std::string CurrencyUnderlyingItemText(int32_t underlyingRow) {
  const auto& rows = Master().currencyUnderlyings;
  if (underlyingRow < 0 || size_t(underlyingRow) >= rows.size() || OrderEntryFields().fieldSetLetter != 'X') return "";
  std::string name(FieldText(rows[size_t(underlyingRow)].UnderlyingName));
  name.resize(kUnderlyingTypeAheadMax, ' ');
  return " " + name;
}

namespace {
void DrawUnderlyingText(const platform::DrawItemStruct& item, const std::string& text) {
  // An item number of all ones is how Windows asks for a combo with no item to be drawn; there is
  // no text for it.
  if (!item.hDC || item.itemID == 0xFFFFFFFFu) return;
  platform::Rect rect = item.rcItem;
  // DT_NOPREFIX draws an ampersand in a name as itself instead of underlining the next letter.
  platform::DrawText(item.hDC, text, &rect, platform::DT_NOPREFIX);
  if (item.itemState & platform::ODS_SELECTED) DrawSelectionInColour(item, 0, platform::RGB(0, 0, 255));
  if (item.itemState & platform::ODS_FOCUS) DrawFocusInColour(item, -1, platform::RGB(255, 255, 255));
}
}  // namespace

void DrawUnderlyingItem(const platform::DrawItemStruct& item) {
  DrawUnderlyingText(item, UnderlyingItemText(int32_t(item.itemData)));
}

void DrawCurrencyUnderlyingItem(const platform::DrawItemStruct& item) {
  DrawUnderlyingText(item, CurrencyUnderlyingItemText(int32_t(item.itemData)));
}
