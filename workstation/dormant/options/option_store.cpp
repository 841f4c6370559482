/*
 * Keeps the downloaded option positions in memory and does the work behind the position, exercise
 * and withdraw views. Pages are stored as records first, then a filter pass fills `rowMap`, from
 * which select-all and the CSV text take their rows. A record keeps its own index while sorting
 * moves its place in `records`; the selection list and the submission run hold own indexes,
 * `rowMap` holds places. An entered or uploaded quantity marks its record 'P' and lists it for
 * submission. A reply then moves the quantity into or out of the balance, or records a refusal.
 * Open minus balance is the exercised quantity throughout.
 */
#include "workstation/dormant/options/option_store.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "common/csv_field.h"
#include "protocol/byte_reader.h"
#include "workstation/market/client_types.h"

namespace {

constexpr size_t kSeriesWidth = 11;
constexpr size_t kClientWidth = 11;
constexpr size_t kTypeWidth = 8;
constexpr size_t kReplyWidth = 39;

std::string_view Trim(std::string_view t) {
  while (!t.empty() && (t.front() == ' ' || t.front() == '\t' || t.front() == '\r' || t.front() == '\n'))
    t.remove_prefix(1);
  while (!t.empty() && (t.back() == ' ' || t.back() == '\t' || t.back() == '\r' || t.back() == '\n')) t.remove_suffix(1);
  return t;
}

// strnlen stops at the width, so a field that fills its bytes without a terminator is still read
// within bounds.
std::string FixedText(const char* field, size_t width) { return std::string(field, strnlen(field, width)); }

// Cuts or blank-fills to exactly 11 characters. Downloaded and uploaded ids both pass through
// here, which is what lets an uploaded "ABC" find a record stored as "ABC" plus eight blanks.
std::string PadSeries(std::string_view id) {
  std::string s(id.substr(0, kSeriesWidth));
  s.resize(kSeriesWidth, ' ');
  return s;
}

// The separator byte keeps neighbouring parts apart: without it client "A1" with type "2X" and
// client "A" with type "12X" would give the same key.
std::string Key(std::string_view series, std::string_view client, std::string_view type) {
  std::string k;
  k.reserve(series.size() + client.size() + type.size() + 2);
  k.append(series).append(1, '\x1f').append(client).append(1, '\x1f').append(type);
  return k;
}

int Sign(long long a, long long b) { return a < b ? -1 : a > b ? 1 : 0; }
int Sign(std::string_view a, std::string_view b) {
  const int c = a.compare(b);
  return c < 0 ? -1 : c > 0 ? 1 : 0;
}

std::string Number(long value) { return std::to_string(value); }

// The leading decimal number of a text (atol's reading), bounded to 32 bits.
int64_t LeadingNumber(std::string_view t) {
  size_t i = 0;
  while (i < t.size() && (t[i] == ' ' || t[i] == '\t')) ++i;
  bool negative = false;
  if (i < t.size() && (t[i] == '-' || t[i] == '+')) negative = t[i++] == '-';
  int64_t v = 0;
  // Reading stops at the first character that is no digit, so "12x" gives 12 and "x" gives 0.
  for (; i < t.size() && t[i] >= '0' && t[i] <= '9'; ++i) {
    v = v * 10 + (t[i] - '0');
    // Leaves the loop once the value passes INT32_MAX; the 64-bit sum has room for that one digit
    // more, so a long run of digits cannot overflow it.
    if (v > INT32_MAX) break;
  }
  return negative ? -v : v;
}

// The position view has no mark of its own, so nothing counts as selected there.
bool Selected(const OptionPositionRecord& r, OptionView view) {
  return view == OptionView::Exercise ? r.exerciseMark == 'P' : view == OptionView::Withdraw && r.withdrawMark == 'P';
}

}  // namespace

void OptionStore::Clear() {
  records.clear();
  rowMap.clear();
  eligibleCount = 0;
  filterActive = false;
  positionOfOwn_.clear();
  byKey_.clear();
}

// Rebuilds both lookups from the present order of `records`; needed after anything that moves
// records. If the record with own index 2 now stands first, positionOfOwn_[2] becomes 0.
void OptionStore::Reindex() {
  positionOfOwn_.assign(records.size(), -1);
  byKey_.clear();
  for (size_t i = 0; i < records.size(); ++i) {
    const OptionPositionRecord& r = records[i];
    if (r.ownIndex >= 0) {
      // An own index past the record count widens the table; the gaps hold -1, which reads as not
      // found.
      if (size_t(r.ownIndex) >= positionOfOwn_.size()) positionOfOwn_.resize(size_t(r.ownIndex) + 1, -1);
      positionOfOwn_[size_t(r.ownIndex)] = int32_t(i);
    }
    // try_emplace keeps the first entry, so of records with equal keys the one standing first in
    // the present order is the one found by key.
    byKey_.try_emplace(Key(r.seriesId, r.clientId, r.clientTypeName), int32_t(i));
  }
}

int32_t OptionStore::FindOptionRecordByIndex(int32_t ownIndex) const {
  if (ownIndex < 0 || size_t(ownIndex) >= positionOfOwn_.size()) return -1;
  return positionOfOwn_[size_t(ownIndex)];
}

int32_t OptionStore::FindOptionRecord(std::string_view seriesId, std::string_view clientId,
                                      std::string_view typeName) const {
  const auto it = byKey_.find(Key(seriesId, clientId, typeName));
  return it == byKey_.end() ? -1 : it->second;
}

// The pointer goes into `records`: it stays valid only until the vector grows or is cleared, and
// after a sort it may point at another record. Null when the index is unknown.
OptionPositionRecord* OptionStore::ByOwnIndex(int32_t ownIndex) {
  const int32_t p = FindOptionRecordByIndex(ownIndex);
  return p < 0 ? nullptr : &records[size_t(p)];
}

namespace {

// Room for `room` records and as many list rows; false (and what failed) when memory cannot be had.
bool ReserveOptionRoom(OptionStore& store, size_t room) {
  // Reset on each attempt, so the value tells about the latest reservation and not an earlier one.
  store.roomFailure = OptionStore::RoomFailure::None;
  try {
    // reserve leaves the existing records as they were when it throws, so a failed growth loses
    // nothing already downloaded.
    store.records.reserve(room);
  } catch (const std::bad_alloc&) {
    store.roomFailure = OptionStore::RoomFailure::Records;
    return false;
  }
  // `rowMap` gets the same room because a filter or sort puts at most one row per record in it.
  try {
    store.rowMap.reserve(room);
  } catch (const std::bad_alloc&) {
    store.roomFailure = OptionStore::RoomFailure::RowMap;
    return false;
  }
  return true;
}

}  // namespace

bool AllocateOptionStore(OptionStore& store) { return ReserveOptionRoom(store, 2); }

// Doubles the capacity, not the count: 2, 4, 8 and so on. The lower bound of 2 covers a store that
// has no room yet, where doubling zero would stay at zero.
bool GrowOptionStore(OptionStore& store) {
  return ReserveOptionRoom(store, std::max<size_t>(2, store.records.capacity() * 2));
}

void ClearOptionRecord(OptionPositionRecord& record) { record = OptionPositionRecord{}; }

// Returns false and stores nothing when room cannot be had. Growing here, before push_back, turns
// a failed allocation of the records into that false instead of an exception halfway through the
// insertion.
bool OptionStore::Append(OptionPositionRecord record) {
  if (records.size() == records.capacity() && !GrowOptionStore(*this)) return false;
  const int32_t position = int32_t(records.size());
  // Any index the caller set is overwritten. The count is free as a new own index even after a
  // sort, since sorting only rearranges the indexes 0 to count - 1.
  record.ownIndex = position;
  if (size_t(position) >= positionOfOwn_.size()) positionOfOwn_.resize(size_t(position) + 1, -1);
  positionOfOwn_[size_t(position)] = position;
  // A second record with the same series, client and type is stored as well, but the key goes on
  // leading to the one already there.
  byKey_.try_emplace(Key(record.seriesId, record.clientId, record.clientTypeName), position);
  records.push_back(std::move(record));
  return true;
}

// Strike and reference must be in the same unit. With strike 10000 and reference 10500 a 'C' gives
// 'I' and a 'P' gives 'O'; equal values give 'A', and other kinds give 'N' whatever the prices.
char OptionMoneyStatus(char kind, int32_t strike, int32_t reference) {
  if (kind == 'C') return strike > reference ? 'O' : strike < reference ? 'I' : 'A';
  if (kind == 'P') return strike < reference ? 'O' : strike > reference ? 'I' : 'A';
  return 'N';
}

// Compares three '-' separated parts as numbers, so "2004-01-05" equals "2004-1-5". Both texts
// need the parts in the same order. A text with fewer than three parts, an empty one included,
// equals nothing, not even itself.
bool IsSameDate(std::string_view a, std::string_view b) {
  auto parts = [](std::string_view t, int out[3]) {
    int n = 0;
    for (size_t i = 0; i < 3; ++i) out[i] = -1;
    size_t at = 0;
    while (n < 3 && at <= t.size()) {
      size_t end = t.find('-', at);
      if (end == std::string_view::npos) end = t.size();
      out[n++] = int(LeadingNumber(t.substr(at, end - at)));
      at = end + 1;
    }
    return n == 3;
  };
  int x[3], y[3];
  // The first part must be above zero, so two texts without a leading number are not taken for the
  // same date.
  return parts(a, x) && parts(b, y) && x[0] == y[0] && x[1] == y[1] && x[2] == y[2] && x[0] > 0;
}

// Style 'A' needs only a positive open quantity; style 'E' also needs the trading date to be the
// expiry date. Zero and negative open quantities give 'N' in both cases.
char OptionEligibility(int32_t openQuantity, char optionStyle, std::string_view expiry, std::string_view tradingDate) {
  if (openQuantity >= 1 && optionStyle == 'A') return 'E';
  if (openQuantity > 0 && optionStyle == 'E' && IsSameDate(expiry, tradingDate)) return 'E';
  return 'N';
}

// Returns the number of records stored, or -1 for a page that does not hold together, in which
// case nothing is stored. Codes without a contract go to `absent` and are not counted. When memory
// runs out `grown` becomes false and the records taken so far remain.
int StoreOptionPositionRecords(OptionStore& store, const uint8_t* page, size_t length,
                               const OptionDownloadContext& context, std::vector<int32_t>& absent, bool* grown) {
  if (grown) *grown = true;
  if (!page || length < protocol::kOptionPositionEntriesAt) return -1;
  const int32_t count = int32_t(protocol::LoadLe32(page + 4));
  const size_t entrySize = sizeof(protocol::OptionPositionEntry);
  // The sign and the page maximum are tested before the count is multiplied, so the length test
  // works with a small product. It keeps the copy below inside the page.
  if (count < 0 || size_t(count) > protocol::kOptionPositionEntriesPerPage ||
      protocol::kOptionPositionEntriesAt + size_t(count) * entrySize > length)
    return -1;
  int taken = 0;
  for (int32_t i = 0; i < count; ++i) {
    protocol::OptionPositionEntry e;
    // Copied out because an entry may lie at any address within the page, while the struct may
    // need alignment.
    std::memcpy(&e, page + protocol::kOptionPositionEntriesAt + size_t(i) * entrySize, entrySize);
    const std::optional<OptionContract> c = context.contract ? context.contract(e.scripCode) : std::nullopt;
    if (!c) {
      absent.push_back(e.scripCode);
      continue;
    }
    OptionPositionRecord r;
    r.clientId = std::string(Trim(FixedText(e.clientId, sizeof e.clientId))).substr(0, kClientWidth);
    r.scripCode = e.scripCode;
    r.instrumentLetter = c->kind;
    r.seriesId = PadSeries(c->seriesId);
    r.marketLot = c->marketLot;
    r.strikePrice = c->strikePrice;
    r.settlementPrice = e.settlementPrice;
    r.clientTypeCode = e.clientType;
    r.buyQuantity = e.buyQuantity;
    r.sellQuantity = e.sellQuantity;
    r.clientTypeName = std::string(GetClientTypeName(int16_t(e.clientType)));
    // Widened to 64 bits so that the subtraction itself cannot overflow. Buy 300 and sell 100 give
    // open 200; with 50 already exercised the balance below is 150.
    r.openQuantity = int32_t(int64_t(e.buyQuantity) - e.sellQuantity);
    r.balanceQuantity = int32_t(int64_t(r.openQuantity) - e.exercisedQuantity);
    r.underlying = std::string(Trim(c->underlyingName)).substr(0, 39);
    r.eligible = OptionEligibility(r.openQuantity, c->optionStyle, c->expiry, context.tradingDate);
    if (r.eligible == 'E') ++store.eligibleCount;
    // Something already exercised is what there is to withdraw; the 'W' mark brings the record
    // into the withdraw view.
    if (e.exercisedQuantity > 0) {
      r.withdrawQuantity = 0;
      r.withdrawMark = 'W';
    }
    int32_t reference = r.settlementPrice;
    // Below session 5 a non-zero price of the underlying replaces the settlement price in the
    // record too, so the price column and the money status rest on the same figure. A zero price
    // leaves the downloaded one in place.
    if (context.marketSession < 5 && context.referencePrice) {
      const int32_t p = context.referencePrice(c->underlyingCode);
      if (p != 0) reference = r.settlementPrice = p;
    }
    r.moneyStatus = OptionMoneyStatus(r.instrumentLetter, r.strikePrice, reference);
    // Remembered before the record is moved into Append, because the count raised above must be
    // taken back if the record is not stored.
    const bool eligible = r.eligible == 'E';
    if (!store.Append(std::move(r))) {
      if (eligible) --store.eligibleCount;
      if (grown) *grown = false;
      return taken;
    }
    ++taken;
  }
  return taken;
}

// The exercise view goes by eligibility, the withdraw view by mark: 'W' can be withdrawn, 'P' has
// a quantity entered. Both marks count, so entering a quantity does not make the row vanish.
bool OptionRecordInView(const OptionPositionRecord& r, OptionView view) {
  if (view == OptionView::Exercise) return r.eligible == 'E';
  if (view == OptionView::Withdraw) return r.withdrawMark == 'W' || r.withdrawMark == 'P';
  return true;
}

// Rebuilds the shown rows from nothing, in the order of `records`, and returns their number.
// `rowMap` leads from row to place and `shownRow` back from record to row, so the two must be set
// together.
int FilterOptionPositions(OptionStore& store, const OptionFilter& f, OptionView view) {
  static constexpr char kMoney[] = {0, 'A', 'I', 'O'};
  static constexpr char kKind[] = {0, 'C', 'P', 'F'};
  store.filterActive = true;
  store.rowMap.clear();
  // Records that fail the filter keep this -1, by which a later sort knows to leave them out.
  for (OptionPositionRecord& r : store.records) r.shownRow = -1;
  const std::string_view underlying = Trim(f.underlying), client = Trim(f.client), strike = Trim(f.strike);
  // Choice 0 and numbers outside the table mean no restriction; 2 asks for 'I', for example.
  const char money = f.moneyness > 0 && f.moneyness < 4 ? kMoney[f.moneyness] : 0;
  const char kind = f.instrument > 0 && f.instrument < 4 ? kKind[f.instrument] : 0;
  for (size_t i = 0; i < store.records.size(); ++i) {
    OptionPositionRecord& r = store.records[i];
    if (!client.empty() && client != "ALL" && r.clientId != client) continue;
    if (!underlying.empty() && underlying != "ALL" && Trim(r.underlying) != underlying) continue;
    // Compared as text after dividing by 100, the same text OptionStrikesOf produces: a strike of
    // 250000 matches "2500".
    if (!strike.empty() && strike != "ALL" && Number(r.strikePrice / 100) != strike) continue;
    if (kind && r.instrumentLetter != kind) continue;
    if (money && r.moneyStatus != money) continue;
    if (!OptionRecordInView(r, view)) continue;
    r.shownRow = int32_t(store.rowMap.size());
    store.rowMap.push_back(int32_t(i));
  }
  return int(store.rowMap.size());
}

// Lists each strike once, in the order first met. No strikes come back for an empty or "ALL"
// underlying, and records with a zero strike are left out.
std::vector<std::string> OptionStrikesOf(const OptionStore& store, std::string_view underlying) {
  std::vector<std::string> out;
  const std::string_view u = Trim(underlying);
  if (u.empty() || u == "ALL") return out;
  for (const OptionPositionRecord& r : store.records) {
    if (Trim(r.underlying) != u || r.strikePrice == 0) continue;
    std::string s = Number(r.strikePrice / 100);
    if (std::find(out.begin(), out.end(), s) == out.end()) out.push_back(std::move(s));
  }
  return out;
}

// Offers only values that occur in the given view, so it has to run again when the view or the
// marks change.
void OptionFilterChoices(const OptionStore& store, OptionView view, std::vector<std::string>& underlyings,
                         std::vector<std::string>& clients) {
  underlyings.clear();
  clients.clear();
  for (const OptionPositionRecord& r : store.records) {
    if (!OptionRecordInView(r, view)) continue;
    if (!r.underlying.empty() && std::find(underlyings.begin(), underlyings.end(), r.underlying) == underlyings.end())
      underlyings.push_back(r.underlying);
    if (std::find(clients.begin(), clients.end(), r.clientId) == clients.end()) clients.push_back(r.clientId);
  }
}

// The meaning of columns 4 to 7 depends on the view, so the view must be the one on display. Ties
// are settled by client, or by series when the client column itself is sorted; an unknown column
// therefore sorts by client.
int CompareOptionRecords(const OptionPositionRecord& a, const OptionPositionRecord& b, int column, OptionView view) {
  const bool position = view == OptionView::Position;
  int c = 0;
  switch (column) {
    case 0: c = Sign(a.seriesId, b.seriesId); break;
    case 1: c = Sign(a.clientId, b.clientId); break;
    case 2: c = Sign(a.clientTypeName, b.clientTypeName); break;
    case 3: c = Sign(a.marketLot, b.marketLot); break;
    case 4: c = position ? Sign(a.buyQuantity, b.buyQuantity) : Sign(a.settlementPrice, b.settlementPrice); break;
    case 5: c = position ? Sign(a.sellQuantity, b.sellQuantity) : Sign(a.openQuantity, b.openQuantity); break;
    // In the withdraw view this column is the exercised quantity, computed in 64 bits: open 200
    // and balance 150 compare as 50.
    case 6:
      c = position ? Sign(a.openQuantity, b.openQuantity)
          : view == OptionView::Exercise
              ? Sign(a.balanceQuantity, b.balanceQuantity)
              : Sign(int64_t(a.openQuantity) - a.balanceQuantity, int64_t(b.openQuantity) - b.balanceQuantity);
      break;
    case 7:
      c = view == OptionView::Withdraw ? Sign(a.withdrawQuantity, b.withdrawQuantity)
                                       : Sign(a.exerciseQuantity, b.exerciseQuantity);
      break;
    default: break;
  }
  if (c != 0) return c;
  return column == 1 ? Sign(a.seriesId, b.seriesId) : Sign(a.clientId, b.clientId);
}

// Sorts the records themselves, not just the rows. Descending turns the tie-break round as well,
// and records equal in both keep their earlier order.
void SortOptionStore(OptionStore& store, int column, OptionView view, bool descending) {
  std::stable_sort(store.records.begin(), store.records.end(),
                   [&](const OptionPositionRecord& a, const OptionPositionRecord& b) {
                     const int c = CompareOptionRecords(a, b, column, view);
                     return descending ? c > 0 : c < 0;
                   });
  // Must follow the sort at once: until then the lookups by own index and by key still give the
  // old places.
  store.Reindex();
  if (!store.filterActive) return;
  store.rowMap.clear();
  for (size_t i = 0; i < store.records.size(); ++i) {
    OptionPositionRecord& r = store.records[i];
    // The filter is not applied again; `shownRow` still tells who passed it, and only the row
    // numbers are dealt out anew.
    if (r.shownRow < 0) continue;
    r.shownRow = int32_t(store.rowMap.size());
    store.rowMap.push_back(int32_t(i));
  }
}

// `selection` tells the selection list from the position list: it shows price and open quantity in
// columns 4 and 5 in any view, and what remains after the entered quantity in column 6.
std::string OptionCellText(const OptionPositionRecord& r, int column, OptionView view, bool selection) {
  char text[48];
  const bool position = view == OptionView::Position;
  switch (column) {
    case 0: {
      std::string_view id = r.seriesId;
      while (!id.empty() && id.back() == ' ') id.remove_suffix(1);
      return std::string(id);
    }
    case 1: return r.clientId;
    case 2: return r.clientTypeName;
    case 3: return Number(r.marketLot);
    case 4:
      if (position && !selection) return Number(r.buyQuantity);
      // Prices are held in hundredths: 12345 shows as 123.45. The remainder of a negative price is
      // negative too, and abs keeps a second minus sign out of the fraction.
      std::snprintf(text, sizeof text, "%5ld.%02ld", long(r.settlementPrice / 100), long(std::abs(r.settlementPrice % 100)));
      return text;
    case 5: return position && !selection ? Number(r.sellQuantity) : Number(r.openQuantity);
    case 6:
      if (position) return Number(r.openQuantity);
      // With balance 150 and 50 entered for exercise, the selection list shows 100 while the
      // position list goes on showing 150.
      if (selection) {
        return view == OptionView::Exercise
                   ? Number(long(int64_t(r.balanceQuantity) - r.exerciseQuantity))
                   : Number(long(int64_t(r.openQuantity) - r.balanceQuantity - r.withdrawQuantity));
      }
      return view == OptionView::Exercise ? Number(r.balanceQuantity)
                                          : Number(long(int64_t(r.openQuantity) - r.balanceQuantity));
    case 7: {
      const bool exercise = view == OptionView::Exercise;
      const long q = exercise ? r.exerciseQuantity : r.withdrawQuantity;
      // A pending quantity stands out in the position list as "* 50"; the selection list holds the
      // plain number.
      if (!selection && (exercise ? r.exerciseMark : r.withdrawMark) == 'P') {
        std::snprintf(text, sizeof text, "* %ld", q);
        return text;
      }
      return Number(q);
    }
    default: return {};
  }
}

// The first failed test decides the message. `refocus` is set for a wrong entry but not for a
// blank one. With balance 150 and lot 50, "100" passes, "200" exceeds the balance and "120" is no
// multiple. "0" passes too, and ApplyOptionQuantity takes it as a removal.
OptionQuantityCheck CheckOptionQuantity(std::string_view text, OptionView view, const OptionPositionRecord& r,
                                        bool lotKnown) {
  OptionQuantityCheck c;
  const bool exercise = view == OptionView::Exercise;
  if (text.empty()) {
    c.error = exercise ? "Exercise Quantity can not be Blank" : "WithDraw Quantity can not be Blank";
    return c;
  }
  c.refocus = true;
  // Tests the length, not the value: nine characters give at most 999999999, which fits the 32-bit
  // result.
  if (text.size() >= 10) {
    c.error = exercise ? "Exercise Quantiy Greater Than 999999999" : "WithDraw Quantiy Greater Than 999999999";
    return c;
  }
  const int64_t value = LeadingNumber(text);
  if (exercise && value > r.balanceQuantity) {
    c.error = "Exercise Quantity Greater Than Balance Quantity ";
    return c;
  }
  if (!exercise && value > int64_t(r.openQuantity) - r.balanceQuantity) {
    c.error = "WithDraw Quantity Greater Than Exercised Quantity";
    return c;
  }
  // A lot below 1 never divides: such a contract has no multiple to keep.
  if (lotKnown && r.marketLot > 0 && value % r.marketLot != 0) {
    c.error = exercise ? "Exercise Quantity Not Multiple of Market Lot" : "WithDraw Quantity Not Multiple of Market Lot";
    return c;
  }
  c.ok = true;
  c.refocus = false;
  c.value = int32_t(value);
  return c;
}

int FindSelectionRow(const OptionSelection& rows, int32_t ownIndex) {
  for (size_t i = 0; i < rows.size(); ++i)
    if (rows[i].ownIndex == ownIndex) return int(i);
  return -1;
}

// New rows go on top, already selected, which shifts the numbers of the rows below. There is no
// test for duplicates here; callers look first or start from an empty list.
void AddToSelectionList(OptionSelection& rows, int32_t ownIndex) {
  rows.insert(rows.begin(), OptionSelectionRow{ownIndex, true});
}

void RemoveFromSelectionList(OptionSelection& rows, int32_t ownIndex) {
  const int i = FindSelectionRow(rows, ownIndex);
  if (i >= 0) rows.erase(rows.begin() + i);
}

// Rebuilds the list from the marks for the given view. As each row goes on top, the list ends up
// in the reverse order of `records`.
void RefillSelectionList(OptionSelection& rows, const OptionStore& store, OptionView view) {
  rows.clear();
  for (const OptionPositionRecord& r : store.records)
    if (Selected(r, view)) AddToSelectionList(rows, r.ownIndex);
}

void SelectAllRows(OptionSelection& rows, bool selected) {
  for (OptionSelectionRow& r : rows) r.selected = selected;
}

// The result tells the caller what happened to the list: Added for a new row, Removed for a value
// below 1 even if no row was there, Redrawn when the row was already listed or the record is
// unknown.
OptionQuantityEffect ApplyOptionQuantity(OptionStore& store, OptionSelection& rows, int32_t ownIndex, OptionView view,
                                         int32_t value) {
  OptionPositionRecord* r = store.ByOwnIndex(ownIndex);
  if (!r) return OptionQuantityEffect::Redrawn;
  const bool exercise = view == OptionView::Exercise;
  (exercise ? r->exerciseQuantity : r->withdrawQuantity) = value;
  char& mark = exercise ? r->exerciseMark : r->withdrawMark;
  if (value < 1) {
    // The withdraw mark falls back to 'W', not 'N', so the record stays in the withdraw view.
    mark = exercise ? 'N' : 'W';
    RemoveFromSelectionList(rows, ownIndex);
    return OptionQuantityEffect::Removed;
  }
  // Both the mark and the row are required: a record marked 'P' but absent from the list still
  // goes on to be added.
  if (mark == 'P' && FindSelectionRow(rows, ownIndex) >= 0) return OptionQuantityEffect::Redrawn;
  mark = 'P';
  if (FindSelectionRow(rows, ownIndex) < 0) AddToSelectionList(rows, ownIndex);
  return OptionQuantityEffect::Added;
}

// Works on the shown rows only and replaces the whole selection list. Exercise takes the full
// balance, withdraw the full exercised quantity: open 200 and balance 150 give 150 or 50. Returns
// how many rows were added, none in the position view.
int SelectAllWithBalance(OptionStore& store, OptionSelection& rows, OptionView view) {
  rows.clear();
  int added = 0;
  for (const int32_t position : store.rowMap) {
    if (position < 0 || size_t(position) >= store.records.size()) continue;
    OptionPositionRecord& r = store.records[size_t(position)];
    if (view == OptionView::Exercise && r.balanceQuantity > 0) {
      r.exerciseQuantity = r.balanceQuantity;
      r.exerciseMark = 'P';
    } else if (view == OptionView::Withdraw && r.openQuantity > r.balanceQuantity) {
      r.withdrawQuantity = r.openQuantity - r.balanceQuantity;
      r.withdrawMark = 'P';
    } else {
      continue;
    }
    AddToSelectionList(rows, r.ownIndex);
    ++added;
  }
  SelectAllRows(rows, true);
  return added;
}

int DeleteSelectedRows(OptionStore& store, OptionSelection& rows, OptionView view) {
  int removed = 0;
  for (size_t i = 0; i < rows.size();) {
    if (!rows[i].selected) {
      ++i;
      continue;
    }
    // The row goes even if its record is no longer found; only the quantity reset is skipped.
    if (OptionPositionRecord* r = store.ByOwnIndex(rows[i].ownIndex)) {
      if (view == OptionView::Exercise) {
        r->exerciseQuantity = 0;
        r->exerciseMark = 'N';
      } else {
        r->withdrawQuantity = 0;
        r->withdrawMark = 'W';
      }
    }
    // `i` is not advanced after the erase, because the next row slides into this place.
    rows.erase(rows.begin() + long(i));
    ++removed;
  }
  return removed;
}

// Counts over all records, including those the filter hides at the moment.
int CountPendingQuantities(const OptionStore& store, OptionView view) {
  int n = 0;
  for (const OptionPositionRecord& r : store.records)
    if ((view == OptionView::Exercise ? r.exerciseQuantity : r.withdrawQuantity) > 0) ++n;
  return n;
}

protocol::OptionExerciseRequest BuildOptionExerciseRequest(const OptionPositionRecord& r, int32_t storePosition,
                                                           OptionView view) {
  protocol::OptionExerciseRequest q{};
  q.code = protocol::kOptionExerciseCode;
  q.storePosition = storePosition;
  // The request starts zeroed and one byte is held back, so the client id ends with a terminator
  // even when it is cut.
  std::memcpy(q.clientId, r.clientId.data(), std::min(r.clientId.size(), sizeof q.clientId - 1));
  q.clientType = r.clientTypeCode;
  q.scripCode = r.scripCode;
  // The sign carries the direction: exercising 50 sends 50, withdrawing 50 sends -50.
  q.quantity = view == OptionView::Exercise ? r.exerciseQuantity : -r.withdrawQuantity;
  return q;
}

std::string OptionRunSummary(int accepted, int errors) {
  char text[128];
  if (errors == 0)
    std::snprintf(text, sizeof text, "%d Record(s) submitted successfully", accepted);
  else
    std::snprintf(text, sizeof text, "%d Record(s) submitted successfully,%d Record(s) have incurred Error",
                  accepted + errors, errors);
  return text;
}

// Takes the reply to the one request under way, identified by `currentOwnIndex`, and takes the
// first selected row as its row. The caller submits `nextRow` next, or stops when `runEnded` is
// set. The selection must therefore stay unchanged between request and reply.
OptionReplyOutcome ApplyOptionExerciseReply(OptionStore& store, OptionSelection& rows, OptionSubmission& run,
                                            OptionView view, bool failed, int16_t status, std::string_view text) {
  OptionReplyOutcome out;
  OptionPositionRecord* r = store.ByOwnIndex(run.currentOwnIndex);
  auto firstSelected = [&rows] {
    for (size_t i = 0; i < rows.size(); ++i)
      if (rows[i].selected) return int(i);
    return -1;
  };
  const std::string reply(text.substr(0, std::min(text.size(), kReplyWidth)));
  if (failed) {
    if (r) {
      r->replyText = "Host Error";
      r->exerciseQuantity = 0;
    }
    const int before = int(rows.size());
    const int row = firstSelected();
    if (row >= 0) rows.erase(rows.begin() + row);
    // After the erase the same index names the row that followed, which is why `nextRow` is `row`
    // itself. The run goes on only if that row exists and is selected.
    if (run.attempts != before && row >= 0 && row < int(rows.size()) && rows[size_t(row)].selected) {
      out.nextRow = row;
      return out;
    }
    out.runEnded = true;
    run.running = false;
    return out;
  }
  if (status == 0) {
    if (r) {
      if (view == OptionView::Exercise) {
        // The accepted quantity leaves the balance: 150 less 50 gives 100. The 'W' mark below then
        // makes the record available for withdrawal.
        r->balanceQuantity -= r->exerciseQuantity;
        r->exerciseQuantity = 0;
        r->exerciseMark = 'N';
        r->withdrawQuantity = 0;
        r->withdrawMark = 'W';
      } else {
        r->balanceQuantity += r->withdrawQuantity;
        r->withdrawQuantity = 0;
        // With open 200 and balance 150, withdrawing 50 restores the balance to 200, so nothing
        // exercised is left and the record drops out of the withdraw view. Withdrawing 20 gives
        // 170, and it stays.
        r->withdrawMark = r->balanceQuantity == r->openQuantity ? 'N' : 'W';
      }
    }
    out.status = reply;
    ++run.accepted;
    const int row = firstSelected();
    if (row >= 0) rows.erase(rows.begin() + row);
  } else {
    if (r) r->replyText = reply;
    out.status = reply;
    ++run.errors;
    const int row = firstSelected();
    // A refused row stays listed but is deselected; left selected, it would be found again as the
    // next row and sent over and over.
    if (row >= 0) rows[size_t(row)].selected = false;
    out.deselectAllText = true;
  }
  const int next = firstSelected();
  if (next >= 0) {
    out.nextRow = next;
    return out;
  }
  // At the end of the run the summary takes the place of the last reply's text. It must be built
  // before the counters are cleared for the next run.
  out.status = OptionRunSummary(run.accepted, run.errors);
  out.runEnded = true;
  run.accepted = run.errors = 0;
  run.running = false;
  return out;
}

// Writes the shown rows in their order on screen. In the exercise and withdraw layouts the
// quantity is the seventh column, where ParseOptionUploadLine reads it. The price is written as
// the stored integer, 12345 and not 123.45.
std::string OptionListCsv(const OptionStore& store, OptionView view) {
  std::string out;
  switch (view) {
    case OptionView::Position: out = "Series Id,Client   ID,Cl Type,Buy Qty,Sell Qty,Open Qty\n"; break;
    case OptionView::Exercise:
      out = "Series Id,Client   ID,Cl Type,Sett.Price,Open Qty,BalanceQty,ExerciseQty\n";
      break;
    case OptionView::Withdraw:
      out = "Series Id,Client   ID,Cl Type,Sett.Price,Open Qty,ExercisedQty,WithdrawQty\n";
      break;
  }
  char line[256];
  for (const int32_t position : store.rowMap) {
    if (position < 0 || size_t(position) >= store.records.size()) continue;
    const OptionPositionRecord& r = store.records[size_t(position)];
    // Marks may have changed since the last filter pass: a record whose exercised quantity was
    // fully withdrawn is skipped although `rowMap` still holds it.
    if (!OptionRecordInView(r, view)) continue;
    const std::string series = CsvField(r.seriesId), client = CsvField(r.clientId), type = CsvField(r.clientTypeName);
    if (view == OptionView::Position) {
      std::snprintf(line, sizeof line, "%-11s,%-11s,%-8s,%10ld,%10ld,%10ld\n", series.c_str(), client.c_str(),
                    type.c_str(), long(r.buyQuantity), long(r.sellQuantity), long(r.openQuantity));
    } else {
      const long third = view == OptionView::Exercise ? long(r.balanceQuantity)
                                                      : long(int64_t(r.openQuantity) - r.balanceQuantity);
      const long last = view == OptionView::Exercise ? long(r.exerciseQuantity) : long(r.withdrawQuantity);
      std::snprintf(line, sizeof line, "%-11s,%-11s,%-8s,%10ld,%10ld,%10ld,%ld\n", series.c_str(), client.c_str(),
                    type.c_str(), long(r.settlementPrice), long(r.openQuantity), third, last);
    }
    out += line;
  }
  return out;
}

std::string_view OptionUploadError(int number) {
  switch (number) {
    case 1: return "Empty Value not allowed";
    case 2: return "ClientId greater than 11 character";
    case 3: return "ScripId greater than 11 character";
    case 4: return "Invalid Exercise Quantiy";
    case 5: return "Invalid Entry for ScripCode/ClientId/Client Type";
    case 6: return "Invalid Client Type";
    case 8: return "Exercise/Withdraw Quantity Greater Than Balance Quantity ";
    case 9: return "Exercise/Withdraw Quantity Not Multiple of Market Lot";
    case 11: return "Exercise/Withdraw Qty is Less than or equal to 0";
    case 12: return "No Records Present for Exercise/WithDraw";
    case kOptionUploadTooLong: return "Record longer than 700 characters";
    default: return "Invalid Record";
  }
}

// Returns 0 or an error number for OptionUploadError. The store and the list change only in the
// seventh field, after its tests, so a rejected line leaves them alone. A line with fewer than
// seven fields returns 0 without entering a quantity.
int ParseOptionUploadLine(OptionStore& store, OptionSelection& rows, OptionView view, std::string_view line,
                          int lineNumber, OptionUploadEntry& entry, std::vector<int32_t>& changed) {
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
  entry = OptionUploadEntry{};
  if (line.size() > kOptionUploadLineMax) return kOptionUploadTooLong;
  // The fields as the file's reader splits them: empty fields are skipped.
  std::vector<std::string_view> fields;
  // "a,,b" gives two fields, so what follows an empty field moves up one place. The `<=` ends the
  // loop for an empty line too, which yields no fields.
  for (size_t at = 0; at <= line.size();) {
    size_t end = line.find(',', at);
    if (end == std::string_view::npos) end = line.size();
    if (end > at) fields.push_back(line.substr(at, end - at));
    at = end + 1;
  }
  for (size_t i = 0; i < fields.size(); ++i) {
    const std::string text = CsvFieldText(Trim(fields[i]));
    const std::string_view raw = fields[i];
    switch (i) {
      case 0:
        // Reached by a field of blanks only, since a field with no characters at all was dropped
        // in the split.
        if (Trim(raw).empty()) return 1;
        if (text.size() > kSeriesWidth) return 3;
        entry.seriesId = PadSeries(text);
        break;
      case 1:
        if (Trim(raw).empty()) return 1;
        if (text.size() > kClientWidth) return 2;
        entry.clientId = text;
        break;
      case 2: {
        if (Trim(raw).empty()) return 1;
        if (text.size() > kTypeWidth) return 6;
        if (lineNumber > 0) {
          bool known = false;
          for (const ClientTypeRow& t : ClientTypeTable) known = known || text == t.Name;
          if (!known) return 6;
        }
        entry.clientTypeName = text;
        break;
      }
      case 6: {
        // The heading's quantity is only put in the entry; no record is looked up or changed.
        if (lineNumber == 0) {
          entry.quantity = int32_t(LeadingNumber(text));
          break;
        }
        // At most nine characters, so the value fits in 32 bits when it is stored.
        if (text.size() > 9) return 4;
        const int64_t value = LeadingNumber(text);
        if (value < 1) return 11;
        const int32_t position = store.FindOptionRecord(entry.seriesId, entry.clientId, entry.clientTypeName);
        if (position < 0) return 5;
        OptionPositionRecord& r = store.records[size_t(position)];
        // With open 200 and balance 150, up to 150 can be exercised and up to 50 withdrawn.
        const int64_t limit = view == OptionView::Exercise ? r.balanceQuantity : int64_t(r.openQuantity) - r.balanceQuantity;
        if (value > limit) return 8;
        if (r.marketLot > 0 && value % r.marketLot != 0) return 9;
        if (view == OptionView::Exercise && r.eligible == 'E') {
          r.exerciseQuantity = int32_t(value);
          r.exerciseMark = 'P';
        } else if (view == OptionView::Withdraw && (r.withdrawMark == 'W' || r.withdrawMark == 'P')) {
          r.withdrawQuantity = int32_t(value);
          r.withdrawMark = 'P';
        } else {
          return 12;
        }
        // When several lines name the same record the last good quantity stands and the list still
        // has one row, though `changed` receives the index each time.
        if (FindSelectionRow(rows, r.ownIndex) < 0) AddToSelectionList(rows, r.ownIndex);
        changed.push_back(r.ownIndex);
        entry.quantity = int32_t(value);
        break;
      }
      default: break;  // fields 4 to 6 are not read
    }
  }
  return 0;
}

// A bad line is noted with its zero-based number and the next one is still read, so good lines
// take effect beside bad ones. Result 12 means no rows are shown and 13 too many lines; in both
// cases no line has been applied.
OptionUploadResult UploadOptionExerciseText(OptionStore& store, OptionSelection& rows, OptionView view,
                                            std::string_view text) {
  OptionUploadResult out;
  if (store.rowMap.empty()) {
    out.result = 12;
    return out;
  }
  std::vector<std::string_view> lines;
  // A newline at the very end adds no further line, since the loop stops when the text is used up.
  for (size_t at = 0; at < text.size();) {
    size_t end = text.find('\n', at);
    if (end == std::string_view::npos) end = text.size();
    lines.push_back(text.substr(at, end - at));
    at = end + 1;
    // The extra one allows for the heading. Counting completes before parsing starts, so a file
    // that is too long changes nothing.
    if (lines.size() > kOptionUploadMaxRecords + 1) {
      out.result = 13;
      return out;
    }
  }
  OptionUploadEntry entry;
  for (size_t i = 0; i < lines.size(); ++i) {
    const int error = ParseOptionUploadLine(store, rows, view, lines[i], int(i), entry, out.changed);
    if (error != 0) out.errors.emplace_back(int(i), error);
    out.lines = int(i) + 1;
  }
  return out;
}
