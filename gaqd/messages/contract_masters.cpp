/*
 * Picks the newest dated file of each kind from a folder, turns its comma-separated lines into
 * records, and answers lookups on them by binary search. LoadContractMasters runs LoadSegment for
 * the derivative and then the currency segment; each run finds and reads two files, cuts them into
 * data lines and columns, and sorts the two tables once at the end. The lookups depend on that
 * sorted order, so a record added or re-keyed later needs a new sort. The letter and flag mappings
 * at the end use no tables.
 */
#include "gaqd/messages/contract_masters.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <new>
#include <sstream>
#include <string_view>

#include "common/exchange_clock.h"
#include "gaqd/messages/definition_format.h"

namespace {

// Folds only the letters a to z, so the result does not depend on the locale.
bool EqualsNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'a' && x <= 'z') x = char(x - 32);
    if (y >= 'a' && y <= 'z') y = char(y - 32);
    if (x != y) return false;
  }
  return true;
}

struct MasterDate {
  int year = 0, month = 0, day = 0;
};

// The DDMMYY before ".csv"; none when those are not six digits.
bool DateOf(const std::string& name, MasterDate& date) {
  // Ten characters are the six digits and ".csv". For "EQD_CO050324.csv" the view is "050324",
  // which gives day 5, month 3, year 24.
  if (name.size() < 10) return false;
  const std::string_view d(name.data() + name.size() - 10, 6);
  for (char c : d) {
    if (c < '0' || c > '9') return false;
  }
  date.day = (d[0] - '0') * 10 + (d[1] - '0');
  date.month = (d[2] - '0') * 10 + (d[3] - '0');
  date.year = (d[4] - '0') * 10 + (d[5] - '0');
  return true;
}

// Strict: equal dates give false, which is what makes NewestMasterName keep the earlier name. The
// year decides first although the name begins with the day, so 010125 is later than 311224.
bool Later(const MasterDate& a, const MasterDate& b) {
  if (a.year != b.year) return a.year > b.year;
  if (a.month != b.month) return a.month > b.month;
  return a.day > b.day;
}

ClockStamp Stamp() {
  const ExchangeDateTime now = ExchangeNow();
  return ClockStamp{now.hour, now.minute, now.second, now.millisecond};
}

// Keeps empty columns, so positions stay fixed: "1,,3" gives three columns, and an empty line
// gives one empty column. The views point into the caller's line and are valid only as long as it
// is.
std::vector<std::string_view> Columns(std::string_view line) {
  std::vector<std::string_view> columns;
  size_t start = 0;
  while (true) {
    size_t comma = line.find(',', start);
    if (comma == std::string_view::npos) {
      columns.push_back(line.substr(start));
      break;
    }
    columns.push_back(line.substr(start, comma - start));
    start = comma + 1;
  }
  return columns;
}

// As the exchange's files are read: leading blanks, a sign and digits; a
// column that is missing or holds no number reads as 0.
int64_t NumberAt(const std::vector<std::string_view>& columns, size_t index) {
  if (index >= columns.size()) return 0;
  // The copy gives strtoll the terminator a view lacks. Parsing stops at the first character that
  // is not a digit, so "12.5" reads as 12.
  std::string text(columns[index]);
  errno = 0;
  long long value = std::strtoll(text.c_str(), nullptr, 10);
  return static_cast<int64_t>(value);
}

// What sets one master file apart: its prefix, the length of the whole name, and the box texts for
// the two ways it can fail. The length leaves room for just the date, as in 6 + 6 + 4 = 16 for
// "EQD_CO".
struct Kind {
  const char* prefix;
  size_t length;
  const char* notFound;
  const char* cannotRead;
};

bool ReadLines(const std::filesystem::path& path, std::vector<std::string>& lines) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return false;
  // Each line is copied into a string of its own, because the views point into `text`, which ends
  // with this function.
  for (std::string_view line : SplitLines(text)) lines.emplace_back(line);
  return true;
}

bool FindAndRead(const std::filesystem::path& folder, const Kind& kind, std::string& name,
                 std::vector<std::string>& lines, ContractLoadFailure& failure) {
  std::vector<std::string> names;
  std::error_code ec;
  // With the error code, a folder that cannot be opened or a step that fails ends the loop instead
  // of throwing. A missing folder therefore leaves no names and is reported as "not found".
  for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    names.push_back(it->path().filename().string());
  }
  // Directory order is unspecified. Sorting makes the choice repeatable when two names carry the
  // same date, for example names that differ only in case.
  std::sort(names.begin(), names.end());
  name = NewestMasterName(names, kind.prefix, kind.length);
  if (name.empty()) {
    failure = {"! File Error !", kind.notFound};
    return false;
  }
  if (!ReadLines(folder / name, lines)) {
    failure = {"! File Error !", kind.cannotRead};
    return false;
  }
  return true;
}

// The data lines: after the header, up to the first line of 20 characters
// or fewer, which ends the data.
std::vector<std::string_view> DataLines(const std::vector<std::string>& lines) {
  // Index 0 is the header. An empty line also ends the data, and the views returned need `lines`
  // to stay alive and unchanged.
  std::vector<std::string_view> data;
  for (size_t i = 1; i < lines.size(); ++i) {
    if (lines[i].size() <= 20) break;
    data.push_back(lines[i]);
  }
  return data;
}

// Reads both files before parsing either, so a missing spread file fails the segment even when the
// contracts are good; `out` then already holds the contract file's name. The parsed views refer to
// the two local line lists, and only numbers are kept from them.
bool LoadSegment(const std::filesystem::path& folder, const Kind& contractsKind, const Kind& spreadsKind,
                 SegmentContracts& out, ContractLoadFailure& failure) {
  std::vector<std::string> contractLines, spreadLines;
  if (!FindAndRead(folder, contractsKind, out.contractFile, contractLines, failure)) return false;
  if (!FindAndRead(folder, spreadsKind, out.spreadFile, spreadLines, failure)) return false;
  const std::vector<std::string_view> contracts = DataLines(contractLines);
  const std::vector<std::string_view> spreads = DataLines(spreadLines);
  try {
    // One allocation per table covers both files. The session ids still grow inside the loops, so
    // the whole parse stays within the try.
    out.byCode.reserve(contracts.size() + spreads.size());
    out.byId.reserve(contracts.size() + spreads.size());
    for (std::string_view line : contracts) {
      const std::vector<std::string_view> c = Columns(line);
      ContractRecord r;
      r.recordWord = 1;
      r.instrumentId = NumberAt(c, 0);
      // A contract's scrip code is the low 32 bits of its instrument id: 4294967301 gives 5. A
      // spread reads its code from a column of its own.
      r.scripCode = static_cast<int32_t>(r.instrumentId);
      r.precisionCode = static_cast<int32_t>(NumberAt(c, 9));
      r.sessionId = static_cast<int32_t>(NumberAt(c, 12));
      r.contractWord = static_cast<int32_t>(NumberAt(c, 28));
      r.kind = 'S';
      out.byCode.push_back(r);
      out.byId.push_back({r.instrumentId, r.scripCode, r.precisionCode});
      // A missing session column reads as 0 and is left off the list, while the record itself
      // still goes into the tables.
      if (r.sessionId >= 1) out.sessionIds.push_back(r.sessionId);
    }
    // A spread takes the precision of the table's first record.
    const int32_t spreadPrecision = out.byCode.empty() ? 0 : out.byCode.front().precisionCode;
    for (std::string_view line : spreads) {
      const std::vector<std::string_view> c = Columns(line);
      // The spread files carry the two legs and four descriptive columns
      // before the instrument id, where the gateway's numbering starts (the
      // workstation reads the same files from their first column).
      constexpr size_t kLead = 6;
      ContractRecord r;
      // Counted from 0 in the file, the id is in column 6, the session id in 7, the scrip code in
      // 29 and the spread word in 32.
      r.instrumentId = NumberAt(c, kLead + 0);
      r.sessionId = static_cast<int32_t>(NumberAt(c, kLead + 1));
      r.contractWord = static_cast<int32_t>(NumberAt(c, kLead + 7));
      r.scripCode = static_cast<int32_t>(NumberAt(c, kLead + 23));
      r.recordWord = static_cast<int16_t>(NumberAt(c, kLead + 26));
      r.kind = 'C';
      r.precisionCode = spreadPrecision;
      out.byCode.push_back(r);
      out.byId.push_back({r.instrumentId, r.scripCode, r.precisionCode});
      if (r.sessionId >= 1) out.sessionIds.push_back(r.sessionId);
    }
  } catch (const std::bad_alloc&) {
    out = SegmentContracts{};
    failure = {"Error", "Series Master : Memory Allocation Failure"};
    return false;
  }
  // Sorting must wait until the spreads are parsed, since they take the precision of the first
  // record in file order. Being stable, the sort keeps contracts ahead of spreads with the same
  // scrip code, and a lookup finds the first of them.
  std::stable_sort(out.byCode.begin(), out.byCode.end(),
                   [](const ContractRecord& a, const ContractRecord& b) { return a.scripCode < b.scripCode; });
  std::stable_sort(out.byId.begin(), out.byId.end(),
                   [](const ContractIdEntry& a, const ContractIdEntry& b) { return a.instrumentId < b.instrumentId; });
  return true;
}

// The high word goes through unsigned types so that the shift works on plain bits: high 1 and low
// 5 give 4294967301. The result must match the signed ids that byId is sorted by.
int64_t IdOf(uint32_t low, int32_t high) {
  return static_cast<int64_t>((static_cast<uint64_t>(static_cast<uint32_t>(high)) << 32) | low);
}

}  // namespace

std::string NewestMasterName(const std::vector<std::string>& names, const std::string& prefix, size_t length) {
  std::string best;
  MasterDate bestDate;
  for (const std::string& name : names) {
    // The second test leaves room for the prefix and the extension side by side, so the two substr
    // calls below stay inside the name and cannot overlap.
    if (name.size() != length || name.size() < prefix.size() + 4) continue;
    if (!EqualsNoCase(std::string_view(name).substr(0, prefix.size()), prefix)) continue;
    if (!EqualsNoCase(std::string_view(name).substr(name.size() - 4), ".csv")) continue;
    MasterDate date;
    if (!DateOf(name, date)) continue;
    if (best.empty() || Later(date, bestDate)) {
      best = name;
      bestDate = date;
    }
  }
  return best;
}

bool LoadContractMasters(const std::filesystem::path& masterFolder, ContractMasters& out,
                         ContractLoadFailure& failure, ContractLoadTimes* times) {
  static const Kind kDerivative{"EQD_CO", 16, "Derivative Contract File not found",
                                "Derivative Contract File cannot be read"};
  static const Kind kDerivativeSpread{"EQD_SPD_CO", 20, "Derivative Spread Contract File not found",
                                      "Derivative Spread Contract File cannot be read"};
  static const Kind kCurrency{"VFX_CO", 16, "Cuurency Contract File not found", "Currency Contract File cannot be read"};
  static const Kind kCurrencySpread{"VFX_SPD_CO", 20, "Currency Spread Contract File not found",
                                    "Currency Spread Contract File cannot be read"};
  // Clears earlier contents first. After a failure `out` may hold one segment or part of one, so
  // it is usable only when the result is true; `times` is written only then.
  out = ContractMasters{};
  ContractLoadTimes noted;
  noted.derivativeStart = Stamp();
  if (!LoadSegment(masterFolder, kDerivative, kDerivativeSpread, out.derivative, failure)) return false;
  noted.derivativeEnd = Stamp();
  noted.currencyStart = Stamp();
  if (!LoadSegment(masterFolder, kCurrency, kCurrencySpread, out.currency, failure)) return false;
  if (times) *times = noted;
  return true;
}

// Gives an index into byCode, or -1 when the code is not listed. With duplicates it is the first
// in file order.
int FindContractByCode(const SegmentContracts& contracts, int32_t scripCode) {
  auto it = std::lower_bound(contracts.byCode.begin(), contracts.byCode.end(), scripCode,
                             [](const ContractRecord& r, int32_t code) { return r.scripCode < code; });
  if (it == contracts.byCode.end() || it->scripCode != scripCode) return -1;
  return static_cast<int>(it - contracts.byCode.begin());
}

bool IsSpreadContract(const SegmentContracts* contracts, int32_t scripCode) {
  if (!contracts) return false;
  const int at = FindContractByCode(*contracts, scripCode);
  return at >= 0 && contracts->byCode[size_t(at)].kind == 'C';
}

// Gives an index into byId, not byCode; the two tables are sorted differently, so their indexes
// cannot be exchanged.
int FindContractById(const SegmentContracts& contracts, uint32_t idLow, int32_t idHigh) {
  const int64_t id = IdOf(idLow, idHigh);
  auto it = std::lower_bound(contracts.byId.begin(), contracts.byId.end(), id,
                             [](const ContractIdEntry& e, int64_t value) { return e.instrumentId < value; });
  if (it == contracts.byId.end() || it->instrumentId != id) return -1;
  return static_cast<int>(it - contracts.byId.begin());
}

int32_t ScripCodeOfInstrument(const SegmentContracts& contracts, uint32_t idLow, int32_t idHigh) {
  const int i = FindContractById(contracts, idLow, idHigh);
  return i < 0 ? static_cast<int32_t>(idLow) : contracts.byId[size_t(i)].scripCode;
}

int64_t ScaleHostPrice(const SegmentContracts& contracts, uint32_t idLow, int32_t idHigh, int64_t price) {
  const int i = FindContractById(contracts, idLow, idHigh);
  // Integer division drops the remainder: a price of 1234567 gives 123 with precision code 4, and
  // 1 otherwise.
  if (i >= 0 && contracts.byId[size_t(i)].precisionCode == 4) return price / 10000;
  return price / 1000000;
}

bool NextSessionId(const std::vector<int32_t>& sessionIds, int mode, int& position, int32_t& current) {
  if (mode == -1) {
    position = 0;
    return false;
  }
  // At the end of the list `position` and `current` stay as they are, so further calls keep giving
  // false until mode -1 starts the walk again.
  if (position < 0 || static_cast<size_t>(position) >= sessionIds.size()) return false;
  current = sessionIds[size_t(position)];
  ++position;
  return true;
}

char SideLetter(int code) {
  switch (code) {
    case 1: return 'B';
    case 2: return 'S';
    default: return 'E';
  }
}

char OrderTypeLetter(int code) {
  switch (code) {
    case 1:
    case 5: return 'G';
    case 2: return 'L';
    case 3:
    case 4: return 'P';
    case 6: return 'K';
    default: return 'E';
  }
}

// The flags add up: byte 209 at 1, byte 251 at 4 and byte 184 at 2 give 1 + 2 + 8 = 11. The value
// 4 is not used here.
int32_t OrderFlags(const uint8_t* message, size_t length) {
  auto byteAt = [&](size_t offset) -> int { return offset < length ? message[offset] : 0; };
  int32_t flags = 0;
  if (byteAt(209) == 1) flags |= 1;
  if (byteAt(251) == 3 || byteAt(251) == 4) flags |= 2;
  if (byteAt(184) == 2) flags |= 8;
  return flags;
}
