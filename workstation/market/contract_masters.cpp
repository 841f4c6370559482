#include "workstation/market/contract_masters.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <limits>
#include <optional>
#include <vector>

#include "platform/window/message_box.h"
#include "workstation/market/derived_contract_tables.h"
#include "workstation/market/load_parts.h"
#include "workstation/market/master_dates.h"
#include "workstation/market/master_parts.h"
#include "workstation/market/master_text.h"
#include "workstation/market/scrip_lookups.h"
#include "workstation/market/scrip_store.h"
#include "workstation/market/sort_comparators.h"

namespace fs = std::filesystem;

namespace {

constexpr int32_t kSpreadMapBlock = 200;

// The contract code of a key column's text; none for a line not to be loaded.
std::optional<int32_t> ContractCode(std::string_view text) {
  auto value = ParseInt32(text);
  if (!value || TrimBlanks(text).empty()) return std::nullopt;
  return value;
}

// One contract line, columns numbered from 1.
class ContractLine {
 public:
  ContractLine(ScripMasterState& state, const fs::path& file) : problems_(state, file) {}
  // The lines of a part: numbered on from `lineBefore`, problems held in `held`.
  ContractLine(ScripMasterState& state, const fs::path& file, int lineBefore, std::vector<HeldProblem>& held)
      : problems_(state, file, held), number_(lineBefore) {}

  // Takes the next data line of `lines`; false at the end of the data.
  bool Next(FieldLineReader& lines) {
    // A line of 20 characters or fewer ends the data.
    if (ended_ || !lines.Next() || lines.Line().size() <= 20) {
      ended_ = true;
      fields_ = {};
      return false;
    }
    fields_ = lines.Fields();
    ++number_;
    return true;
  }
  std::string_view Text(int column) const { return FieldAt(fields_, size_t(column - 1)); }
  char First(int column) const {
    std::string_view t = Text(column);
    return t.empty() ? '\0' : t.front();
  }
  // A number column; malformed is reported and reads 0.
  int64_t Number(int column) {
    const auto value = ParseInteger(Text(column));
    return value ? *value : NotANumber(column);
  }
  int32_t Int32(int column) { return InRange<int32_t>(column, Number(column)); }
  // A column in units `divisor` times smaller than the record's, cut towards zero.
  int32_t Int32(int column, int64_t divisor) { return InRange<int32_t>(column, Number(column) / divisor); }
  int16_t Int16(int column) { return InRange<int16_t>(column, Number(column)); }
  // The contract code a line is keyed by; a line without one is not loaded.
  bool Key(int column, int32_t& code) {
    const auto value = ContractCode(Text(column));
    if (!value) {
      ReportUnkeyed(column);
      return false;
    }
    code = *value;
    return true;
  }
  void Report(std::string text) { problems_.Report(number_, std::move(text)); }

 private:
  // `v` of column `column` where it fits a T; beyond is reported and reads 0.
  template <class T>
  T InRange(int column, int64_t v) {
    if (v < std::numeric_limits<T>::min() || v > std::numeric_limits<T>::max()) {
      ReportOutOfRange(column);
      return 0;
    }
    return T(v);
  }
  // The reports of columns that do not read, kept out of the readers above
  // (a dozen a line) so that those stay a few instructions where they are used.
  [[gnu::cold]] int64_t NotANumber(int column) {
    Report("column " + std::to_string(column) + " \"" + std::string(Text(column)) + "\" is not a number; taken as 0");
    return 0;
  }
  [[gnu::cold]] void ReportOutOfRange(int column) {
    Report("column " + std::to_string(column) + " is out of range; taken as 0");
  }
  [[gnu::cold]] void ReportUnkeyed(int column) {
    Report("contract code \"" + std::string(Text(column)) + "\" is not a number; line not loaded");
  }

  LineProblems problems_;
  LineFields fields_;  // none before the first line and after the data
  int number_ = 1;  // the header is line 1
  bool ended_ = false;
};

char InstrumentClass(std::string_view instrument) {
  if (instrument == "IF" || instrument == "IO") return 'I';
  if (instrument == "SF" || instrument == "SO") return 'S';
  return 0;
}

// Option chain rows: one per asset, strike and expiry; a call and a put of the
// same strike share a row whichever comes first. The rows are found by the
// asset, the strike and the expiry text's bytes (at most 11 characters, as the
// row keeps them) through an open table of row numbers, probed in turn from
// the key's hash.
class OptionChainBuilder {
 public:
  OptionChainBuilder(std::vector<OptionChainEntry>& rows, size_t expected) : rows_(rows), first_(rows.size()) {
    size_t slots = 1024;
    while (slots < expected) slots *= 2;
    slots_.assign(slots, kEmpty);
  }
  void Add(const ScripMasterRecord& r, std::string_view expiry, bool call) {
    char text[sizeof OptionChainEntry::ExpiryText] = {};
    const size_t length = std::min<size_t>(expiry.size(), sizeof text - 1);
    if (length > 0) std::memcpy(text, expiry.data(), length);
    const size_t at = SlotOf(r.UnderlyingCode, r.StrikePrice, text);
    if (slots_[at] == kEmpty) {
      Insert(at, NewRow(r, text, call), call ? kCall : kPut);
      return;
    }
    const uint32_t found = slots_[at];
    if (call) {
      rows_[found].CallCode = r.ScripCode;
    } else {
      rows_[found].PutCode = r.ScripCode;
    }
    sides_[found - first_] |= call ? kCall : kPut;
  }
  // Takes in the rows of a builder that was given the lines after this one's,
  // as if those lines had been added here.
  void Merge(const OptionChainBuilder& later) {
    for (size_t i = later.first_; i < later.rows_.size(); ++i) {
      const OptionChainEntry& row = later.rows_[i];
      const uint8_t sides = later.sides_[i - later.first_];
      char text[sizeof OptionChainEntry::ExpiryText];
      std::memcpy(text, row.ExpiryText, sizeof text);
      const size_t at = SlotOf(row.AssetCode, row.StrikePrice, text);
      if (slots_[at] == kEmpty) {
        Insert(at, row, sides);
        continue;
      }
      const uint32_t found = slots_[at];
      if (sides & kCall) rows_[found].CallCode = row.CallCode;
      if (sides & kPut) rows_[found].PutCode = row.PutCode;
      sides_[found - first_] |= sides;
    }
  }

 private:
  static constexpr uint32_t kEmpty = 0xFFFFFFFFu;
  // Which of a row's codes its lines set.
  static constexpr uint8_t kCall = 1, kPut = 2;

  static OptionChainEntry NewRow(const ScripMasterRecord& r, const char (&text)[12], bool call) {
    OptionChainEntry row{};
    row.UnderlyingScripCode = r.UnderlyingScripCode;
    row.StrikePrice = r.StrikePrice;
    std::memcpy(row.ExpiryText, text, sizeof text);
    row.CallCode = call ? r.ScripCode : -1;
    row.PutCode = call ? -1 : r.ScripCode;
    row.AssetCode = r.UnderlyingCode;
    row.ExpiryCycle = r.ExpiryCycle;
    return row;
  }
  static size_t Hash(int32_t asset, int32_t strike, const char (&text)[12]) {
    uint64_t low = 0, high = 0;
    std::memcpy(&low, text, 8);
    std::memcpy(&high, text + 8, 4);
    uint64_t h = (uint64_t(uint32_t(asset)) << 32 | uint32_t(strike)) * 0x9E3779B97F4A7C15ull;
    h ^= (low + 0x632BE59BD9B4E019ull + (h << 6) + (h >> 2)) * 0xC2B2AE3D27D4EB4Full;
    h ^= (high + 0x165667B19E3779F9ull + (h << 6) + (h >> 2)) * 0x9E3779B97F4A7C15ull;
    return size_t(h ^ (h >> 29));
  }
  // The slot of the row with that key, or the empty slot where it would go.
  size_t SlotOf(int32_t asset, int32_t strike, const char (&text)[12]) const {
    const size_t mask = slots_.size() - 1;
    for (size_t at = Hash(asset, strike, text) & mask;; at = (at + 1) & mask) {
      const uint32_t found = slots_[at];
      if (found == kEmpty) return at;
      const OptionChainEntry& row = rows_[found];
      if (row.AssetCode == asset && row.StrikePrice == strike && std::memcmp(row.ExpiryText, text, sizeof text) == 0) {
        return at;
      }
    }
  }
  void Insert(size_t slot, const OptionChainEntry& row, uint8_t sides) {
    slots_[slot] = uint32_t(rows_.size());
    rows_.push_back(row);
    sides_.push_back(sides);
    if (2 * (rows_.size() - first_) > slots_.size()) Grow();
  }
  // Twice the slots, every row put back where its key now falls.
  void Grow() {
    slots_.assign(slots_.size() * 2, kEmpty);
    const size_t mask = slots_.size() - 1;
    for (size_t i = first_; i < rows_.size(); ++i) {
      const OptionChainEntry& row = rows_[i];
      char text[sizeof OptionChainEntry::ExpiryText];
      std::memcpy(text, row.ExpiryText, sizeof text);
      size_t at = Hash(row.AssetCode, row.StrikePrice, text) & mask;
      while (slots_[at] != kEmpty) at = (at + 1) & mask;
      slots_[at] = uint32_t(i);
    }
  }

  std::vector<OptionChainEntry>& rows_;
  size_t first_;  // rows before this one were there before the builder and are not its to find
  std::vector<uint32_t> slots_;
  std::vector<uint8_t> sides_;  // for each of its rows
};

void AddSpreadMapRow(ScripMasterState& state, int32_t spread, int32_t leg1, int32_t leg2) {
  if (state.spreadMapCount >= int32_t(state.spreadMap.size())) {
    state.spreadMap.resize(state.spreadMap.size() + kSpreadMapBlock, SpreadMapEntry{-1, -1, -1, -1, -1, -1});
  }
  SpreadMapEntry& row = state.spreadMap[size_t(state.spreadMapCount++)];
  row.SpreadCode = spread;
  row.Leg1Code = leg1;
  row.Leg2Code = leg2;
}

// The next entry of an instrument-id map; a line beyond the counted entries is
// reported and left out of the map rather than written past it.
void AddQelEntry(ContractLine& line, SharedMapView* view, int32_t count, int32_t& filled, int32_t code, int64_t id) {
  auto entries = QelEntries(view, count);
  if (size_t(filled) >= entries.size()) {
    line.Report("more spread lines than the map was sized for; instrument id not mapped");
    return;
  }
  entries[size_t(filled++)] = QelScripMapEntry{code, 0, id};
}

void SortQelMap(SharedMapView* view, int32_t count) {
  auto entries = QelEntries(view, count);
  SortRows<CompareQelInstrumentId>(entries.data(), entries.size());
}

// Creates an instrument-id map; the boxes say which step failed.
std::unique_ptr<SharedMapView> CreateQelMap(ScripMasterState& state, std::string_view name, int32_t count,
                                            const char* createText, const char* mapText) {
  MapFailure failure = MapFailure::None;
  std::unique_ptr<SharedMapView> view;
  if (state.createSharedMap) {
    view = state.createSharedMap(std::string(name), size_t(std::max(count, 0)) * sizeof(QelScripMapEntry), failure);
  } else {
    failure = MapFailure::Create;
  }
  if (view) return view;
  if (failure == MapFailure::Map) {
    ShowBox(state, mapText, "MapViewOfFile", platform::MB_OK);
  } else {
    ShowBox(state, createText, "Error", platform::MB_OK | platform::MB_ICONSTOP);
  }
  return nullptr;
}

}  // namespace

namespace {

// The date's parts around its month number: the first two characters, the
// three after the first '-' as a month, the last four. The month is always
// two digits (0 when the text has no month).
struct ExpiryParts {
  std::string_view day;
  char month[2];
  std::string_view year;
};

ExpiryParts SplitExpiry(std::string_view date) {
  size_t dash = date.find('-');
  int month = dash == std::string_view::npos ? 0 : MonthNumber(date.substr(dash + 1, 3));
  ExpiryParts parts;
  parts.day = date.substr(0, 2);
  parts.month[0] = char('0' + month / 10);
  parts.month[1] = char('0' + month % 10);
  parts.year = date.size() >= 4 ? date.substr(date.size() - 4) : date;
  return parts;
}

// A date of at most ten characters, made without the heap: the loaders make
// one to three of them a line.
class JoinedDate {
 public:
  JoinedDate(std::string_view first, const char (&month)[2], std::string_view last) {
    Put(first);
    Put("-");
    Put(std::string_view(month, 2));
    Put("-");
    Put(last);
  }
  std::string_view View() const { return std::string_view(text_, size_); }

 private:
  void Put(std::string_view part) {
    if (part.empty()) return;  // an absent field has no bytes at all
    std::memcpy(text_ + size_, part.data(), part.size());
    size_ += part.size();
  }
  char text_[12] = {};  // two, four and two characters at most around the month's two and the dashes
  size_t size_ = 0;
};

JoinedDate CurrencyExpiryText(std::string_view date) {
  const ExpiryParts p = SplitExpiry(date);
  return JoinedDate(p.day, p.month, p.year);
}

JoinedDate DerivativeExpiryText(std::string_view date) {
  const ExpiryParts p = SplitExpiry(date);
  return JoinedDate(p.year, p.month, p.day);
}

}  // namespace

std::string CurrencyExpiry(std::string_view date) { return std::string(CurrencyExpiryText(date).View()); }

std::string DerivativeExpiry(std::string_view date) { return std::string(DerivativeExpiryText(date).View()); }

void LoadSprdMapMaster(ScripMasterState& state) {
  state.spreadMap.assign(kSpreadMapBlock, SpreadMapEntry{-1, -1, -1, -1, -1, -1});
  state.spreadMapCount = 0;
}

void LoadCurrencyContracts(ScripMasterState& state) {
  MasterSource& source = state.sources[kCurrencyContracts];
  if (!source.open) return;
  int32_t first = int32_t(state.scripMaster.size());
  OptionChainBuilder chain(state.currencyOptionChain, size_t(std::max(state.counts.currencyContracts, 0)));
  ContractLine line(state, source.path);
  FieldLineReader lines(source.bytes, ',');
  lines.Next();  // the header
  while (line.Next(lines)) {
    int32_t code = 0;
    if (!line.Key(1, code)) continue;
    int32_t index = AppendScripRecord(state);
    ScripMasterRecord& r = state.scripMaster[size_t(index)];
    r.ScripCode = code;
    r.UnderlyingCode = line.Int32(2);
    SetText(r.UnderlyingName, line.Text(4));
    SetText(r.ExRightsDate, CurrencyExpiryText(line.Text(7)).View());
    r.StrikePrice = line.Int32(8, 100000);
    std::string_view type = line.Text(9);
    r.ContractClass = type == "CE" ? 'C' : (type == "PE" ? 'P' : 'F');
    r.ProductId = line.Int16(29);
    r.MarketLot = std::max(line.Int32(31), int32_t(1));
    r.TickSize = line.Int32(33, 1000);
    r.LotMultiplier = line.Int32(52);
    SetText(r.ScripName, line.Text(54));
    SetScripId(state, index, line.Text(54));
    r.ExpiryCycle = line.First(60);
    r.BasePrice = line.Int32(68, 1000);
    r.UnderlyingScripCode = 0;
    r.Segment = 'X';
    r.OptionKind = 'B';
    SetText(r.Group, "CD");
    r.AvmFlag = 'N';
    r.UnderlyingWatched = 'N';
    r.ContractState = 'c';
    r.InstrumentType = 200;
    SetDisplayName(state, r);
    if (r.ContractClass == 'C' || r.ContractClass == 'P') {
      chain.Add(r, TextOf(r.ExRightsDate), r.ContractClass == 'C');
    } else {
      ++state.currencyFutureCount;
    }
  }
  SortOptionChainEntries(state.currencyOptionChain.data(), state.currencyOptionChain.size());
  BuildCurrencySearchTables(state, first, int32_t(state.scripMaster.size()));
  source = {};
}

void LoadCurrencySpreads(ScripMasterState& state) {
  MasterSource& source = state.sources[kCurrencySpreads];
  state.qelScripDetCount = state.counts.currencySpreads;
  state.qelScripDetMap = CreateQelMap(state, kQelScripDataName, state.qelScripDetCount,
                                      "QELScripDetMap Data : Memory Allocation Failure",
                                      "Get Pointer to the QELScripMapo Data Memory Map Failed");
  if (!state.qelScripDetMap) {
    state.qelScripDetCount = 0;
    return;
  }
  if (!source.open) return;
  ContractLine line(state, source.path);
  int32_t filled = 0;
  FieldLineReader lines(source.bytes, ',');
  lines.Next();  // the header
  while (line.Next(lines)) {
    int32_t code = 0;
    if (!line.Key(30, code)) continue;
    int32_t index = AppendScripRecord(state);
    ScripMasterRecord& r = state.scripMaster[size_t(index)];
    r.SpreadLeg1Code = line.Int32(1);
    r.SpreadLeg2Code = line.Int32(2);
    SetText(r.UnderlyingName, line.Text(4));
    SetText(r.ExRightsDate, CurrencyExpiryText(line.Text(6)).View());
    int64_t instrumentId = line.Number(7);
    SetText(r.ExBonusDate, CurrencyExpiryText(line.Text(13)).View());
    r.ProductId = line.Int16(14);
    r.MarketLot = std::max(line.Int32(23), int32_t(1));
    r.TickSize = line.Int32(24, 1000);
    r.ScripCode = code;
    SetText(r.ExDividendDate, CurrencyExpiryText(line.Text(34)).View());
    SetText(r.ScripName, line.Text(35));
    SetScripId(state, index, line.Text(35));
    r.UnderlyingScripCode = 0;
    r.Segment = 'X';
    r.ContractClass = 'F';
    r.SpreadFlag = 1;
    r.OptionKind = 'B';
    r.StrikePrice = 0;
    SetText(r.Group, "CD");
    r.AvmFlag = 'N';
    r.UnderlyingWatched = 'N';
    r.ContractState = 'S';
    r.InstrumentType = 200;
    SetDisplayName(state, r);
    AddSpreadMapRow(state, code, r.SpreadLeg1Code, r.SpreadLeg2Code);
    AddQelEntry(line, state.qelScripDetMap.get(), state.qelScripDetCount, filled, code, instrumentId);
  }
  SortQelMap(state.qelScripDetMap.get(), state.qelScripDetCount);
  source = {};
}

namespace {

// The record of an equity derivative contract line whose key is `code`; its
// id's sort key is returned for the caller to note.
uint64_t FillDerivativeContract(const ScripMasterState& state, ContractLine& line, int32_t code, ScripMasterRecord& r) {
  r.ScripCode = code;
  r.UnderlyingScripCode = line.Int32(2);
  r.UnderlyingCode = r.UnderlyingScripCode;
  r.ContractClass = InstrumentClass(line.Text(3));
  SetPadded(r.UnderlyingName, line.Text(4).substr(0, 10), 39);
  SetText(r.RecordDate, DerivativeExpiryText(line.Text(7)).View());
  r.StrikePrice = line.Int32(8);
  std::string_view type = line.Text(9);
  r.OptionKind = type == "CE" ? 'C' : (type == "PE" ? 'P' : 'F');
  r.Segment = r.OptionKind;
  r.ProductId = line.Int16(29);
  r.MarketLot = line.Int32(31);
  r.TickSize = line.Int32(33);
  const uint64_t idKey = WriteScripId(r, line.Text(53).substr(0, 11));
  SetText(r.ScripName, line.Text(54));
  r.ContractColumn58 = line.Int32(58);
  r.ExpiryCycle = line.First(60);
  r.BasePrice = line.Int32(68);
  r.ContractColumn69 = line.First(69);
  r.ContractState = 'N';
  SetText(r.Group, "DF");
  r.PartitionId = -1;
  SetDisplayName(state, r);
  return idKey;
}

void AddToChain(OptionChainBuilder& chain, const ScripMasterRecord& r) {
  if (r.Segment == 'C' || r.Segment == 'P') chain.Add(r, TextOf(r.RecordDate), r.Segment == 'C');
}

// The record of an equity derivative spread line whose key is `code`, and
// its instrument id; the id's sort key is returned for the caller to note.
uint64_t FillDerivativeSpread(const ScripMasterState& state, ContractLine& line, int32_t code, ScripMasterRecord& r,
                              int64_t& instrumentId) {
  r.SpreadLeg1Code = line.Int32(1);
  r.SpreadLeg2Code = line.Int32(2);
  r.ContractClass = InstrumentClass(line.Text(3));
  instrumentId = line.Number(7);
  r.ProductId = line.Int16(14);
  const uint64_t idKey = WriteScripId(r, line.Text(15).substr(0, 11));
  r.MarketLot = line.Int32(23);
  r.TickSize = line.Int32(24);
  r.SpreadColumn28 = line.First(28);
  r.ContractColumn69 = line.First(29);
  r.ScripCode = code;
  if (char c = InstrumentClass(line.Text(31))) r.ContractClass = c;
  SetPadded(r.UnderlyingName, line.Text(32).substr(0, 10), 39);
  SetText(r.RecordDate, DerivativeExpiryText(line.Text(34)).View());
  SetText(r.ScripName, line.Text(35));
  r.ContractState = 'S';
  r.SpreadFlag = 1;
  r.Segment = 'F';
  r.OptionKind = 'F';
  SetText(r.Group, "DF");
  SetDisplayName(state, r);
  return idKey;
}

// The lines of a contract file one after another on the calling thread, each
// keyed line's record appended: fill(line, code, index) writes record `index`.
template <class Fill>
void LoadContractLines(ScripMasterState& state, const MasterSource& source, int keyColumn, Fill fill) {
  ContractLine line(state, source.path);
  FieldLineReader lines(source.bytes, ',');
  lines.Next();  // the header
  while (line.Next(lines)) {
    int32_t code = 0;
    if (!line.Key(keyColumn, code)) continue;
    fill(line, code, AppendScripRecord(state));
  }
}

// Column `column` (from 1) of a line, as FieldLineReader splits it.
std::string_view ColumnOf(std::string_view line, int column) {
  for (int c = 1; c < column; ++c) {
    const size_t comma = line.find(',');
    if (comma == std::string_view::npos) return {};
    line.remove_prefix(comma + 1);
  }
  return line.substr(0, line.find(','));
}

// The data lines of a contract file in parts, each on a thread of its own,
// every keyed line's record written into the part's own counted run of the
// store: the same records in the same places as LoadContractLines. `prepare`
// (records) readies the caller's tables for that many records before they
// are read; fill(part, line, code, ordinal) then writes the record of the
// file's `ordinal`-th keyed line, at the store index the caller was given.
// The parts' problems are reported on the calling thread, in line order.
// Returns the parts, or none with nothing done where the file is read in one
// part or the counts left the store no room for the records.
template <class Prepare, class Fill>
std::vector<MasterPart> LoadContractParts(ScripMasterState& state, const MasterSource& source, int keyColumn,
                                          Prepare prepare, Fill fill) {
  const size_t threads = LoadParts(source.bytes.size(), state.loadThreads);
  if (threads <= 1) return {};
  std::string_view data = source.bytes;
  std::string_view header;
  TakeLine(data, header);
  // What the line-by-line load does before it writes a record: its lines up
  // to the end of the data (a line of 20 characters or fewer), and those
  // with a code. The header is line 1.
  std::vector<MasterPart> cut = CountedParts(
      data, threads, 1, [](std::string_view line) { return line.size() <= 20; },
      [keyColumn](std::string_view line) { return ContractCode(ColumnOf(line, keyColumn)).has_value(); });
  const size_t records = DataRecords(cut);
  const size_t firstIndex = state.scripMaster.size();
  if (!ExtendScripStoreUnwritten(state, records)) return {};
  prepare(cut.size(), records);
  auto fillPart = [&](size_t k) {
    MasterPart& part = cut[k];
    ContractLine line(state, source.path, part.lineBefore, part.problems);
    FieldLineReader lines(part.bytes, ',');
    size_t ordinal = part.firstRecord;
    for (size_t taken = 0; taken < part.lines && line.Next(lines); ++taken) {
      int32_t code = 0;
      if (!line.Key(keyColumn, code)) continue;
      const size_t index = firstIndex + ordinal;
      state.scripMaster[index] = ScripMasterRecord{};
      fill(k, line, code, index, ordinal);
      ++ordinal;
    }
  };
  RunLoadParts(cut.size(), fillPart, threads);
  ReportHeldProblems(state, source.path, cut);
  return cut;
}

void LoadDerivativeContractMaster(ScripMasterState& state, const MasterSource& source, OptionChainBuilder& chain) {
  // A part's option chain rows are taken in after the parts before it.
  std::vector<std::vector<OptionChainEntry>> partRows;
  std::vector<std::optional<OptionChainBuilder>> partChains;
  auto prepare = [&](size_t parts, size_t) {
    partRows.resize(parts);
    partChains.resize(parts);
  };
  auto fillPart = [&](size_t k, ContractLine& line, int32_t code, size_t index, size_t) {
    ScripMasterRecord& r = state.scripMaster[index];
    state.scripIdKeys[index] = FillDerivativeContract(state, line, code, r);
    if (!partChains[k]) partChains[k].emplace(partRows[k], 0);
    AddToChain(*partChains[k], r);
  };
  if (!LoadContractParts(state, source, 1, prepare, fillPart).empty()) {
    for (std::optional<OptionChainBuilder>& part : partChains) {
      if (part) chain.Merge(*part);
    }
    return;
  }
  LoadContractLines(state, source, 1, [&](ContractLine& line, int32_t code, int32_t index) {
    ScripMasterRecord& r = state.scripMaster[size_t(index)];
    NoteScripIdKey(state, index, FillDerivativeContract(state, line, code, r));
    AddToChain(chain, r);
  });
}

void LoadDerivativeSpreadMaster(ScripMasterState& state, const MasterSource& source) {
  SharedMapView* view = state.qelDervScripMap.get();
  const int32_t count = state.qelDervScripCount;
  const int32_t firstRow = state.spreadMapCount;
  auto prepare = [&](size_t, size_t records) {
    // The map's blocks as the rows one by one would have grown it.
    const size_t rows = size_t(firstRow) + records;
    while (state.spreadMap.size() < rows) {
      state.spreadMap.resize(state.spreadMap.size() + kSpreadMapBlock, SpreadMapEntry{-1, -1, -1, -1, -1, -1});
    }
  };
  auto fillPart = [&](size_t, ContractLine& line, int32_t code, size_t index, size_t ordinal) {
    ScripMasterRecord& r = state.scripMaster[index];
    int64_t instrumentId = 0;
    state.scripIdKeys[index] = FillDerivativeSpread(state, line, code, r, instrumentId);
    SpreadMapEntry& row = state.spreadMap[size_t(firstRow) + ordinal];
    row.SpreadCode = code;
    row.Leg1Code = r.SpreadLeg1Code;
    row.Leg2Code = r.SpreadLeg2Code;
    int32_t filled = int32_t(ordinal);
    AddQelEntry(line, view, count, filled, code, instrumentId);
  };
  if (std::vector<MasterPart> parts = LoadContractParts(state, source, 30, prepare, fillPart); !parts.empty()) {
    state.spreadMapCount += int32_t(DataRecords(parts));
    return;
  }
  int32_t filled = 0;
  LoadContractLines(state, source, 30, [&](ContractLine& line, int32_t code, int32_t index) {
    ScripMasterRecord& r = state.scripMaster[size_t(index)];
    int64_t instrumentId = 0;
    NoteScripIdKey(state, index, FillDerivativeSpread(state, line, code, r, instrumentId));
    AddSpreadMapRow(state, code, r.SpreadLeg1Code, r.SpreadLeg2Code);
    AddQelEntry(line, view, count, filled, code, instrumentId);
  });
}

}  // namespace

void ReadDerivativeContracts(ScripMasterState& state) {
  MasterSource& contracts = state.sources[kEquityDerivativeContracts];
  OptionChainBuilder chain(state.optionChain, size_t(std::max(state.counts.derivativeTotal, 0)));
  if (contracts.open) {
    LoadDerivativeContractMaster(state, contracts, chain);
    contracts = {};
  }

  state.qelDervScripCount = state.counts.derivativeSpreads;
  state.qelDervScripMap = CreateQelMap(state, kQelDervScripDataName, state.qelDervScripCount,
                                       "g_hQELDervScripDetMap Data : Memory Allocation Failure",
                                       "Get Pointer to the QELDervScripMap Data Memory Map Failed");
  MasterSource& spreads = state.sources[kEquityDerivativeSpreads];
  if (!state.qelDervScripMap) {
    state.qelDervScripCount = 0;
  } else if (spreads.open) {
    LoadDerivativeSpreadMaster(state, spreads);
  }
  spreads = {};
}

void SortDerivativeTables(ScripMasterState& state) {
  // The option chain is sorted even when the spreads could not be mapped: its
  // rows of one asset must be contiguous for the search tables built later.
  // The master itself is not put in underlying order here: LoadScrips sorts
  // the whole of it by scrip id next, and that order is the only one kept.
  SortOptionChainEntries(state.optionChain.data(), state.optionChain.size());
  SortQelMap(state.qelDervScripMap.get(), state.qelDervScripCount);
}

void LoadDerivativeContracts(ScripMasterState& state) {
  ReadDerivativeContracts(state);
  SortDerivativeTables(state);
}

void IndexSpreadMap(ScripMasterState& state) {
  for (int32_t i = 0; i < state.spreadMapCount; ++i) {
    SpreadMapEntry& row = state.spreadMap[size_t(i)];
    row.SpreadIndex = FindScripByCode(state, row.SpreadCode);
    row.Leg1Index = FindScripByCode(state, row.Leg1Code);
    row.Leg2Index = FindScripByCode(state, row.Leg2Code);
  }
  SortRows<CompareSpreadMapCode>(state.spreadMap.data(), size_t(state.spreadMapCount));
}

int32_t FindSpreadMapEntry(const ScripMasterState& state, int32_t spreadCode) {
  SpreadMapEntry key{spreadCode, 0, 0, 0, 0, 0};
  return ProbeSearch(state.spreadMapCount,
                     [&](int32_t i) { return CompareSpreadMapCode(key, state.spreadMap[size_t(i)]); });
}
