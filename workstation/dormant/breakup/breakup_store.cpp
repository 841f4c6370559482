/*
 * Keeps breakup rows in two parallel blocks, working and saved, and does the work on them that
 * needs no window: growth, server pages, sorting, file load and save, totals, checks and requests.
 * Downloaded rows are appended at rowCount, while searching, sorting and the carry-forward value
 * go by listCount, which the caller has to set. saved is refreshed by sorting or by a row backup,
 * and a restore copies it back over working. A file line only overwrites a row that is already
 * listed, so the rows must be there before a file is loaded.
 */
#include "workstation/dormant/breakup/breakup_store.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <new>

using namespace protocol;

namespace {

// Indexed by the result of ParseBreakupLine: 1 the scrip code, 2 the client code, 3 to 8 a
// client's quantities, 9 to 19 the cumulative and gross figures, 20 and 21 the field count. The
// order has to follow the parser's arithmetic.
const char* const kParseErrors[] = {"",
                                    "Invalid Scripcode",
                                    "Invalid Client code",
                                    "Invalid PD",
                                    "Invalid SD",
                                    "Invalid PC",
                                    "Invalid SC",
                                    "Invalid VB",
                                    "Invalid SB",
                                    "Invalid Cum PD",
                                    "Invalid Cum SD",
                                    "Invalid Cum PC",
                                    "Invalid Cum SC",
                                    "Invalid Cum VB",
                                    "Invalid Cum SB",
                                    "Invalid Cum Netposition",
                                    "Invalid Gross Purchase",
                                    "Invalid Gross Sell",
                                    "Invalid Gross Bad Del. Purchase",
                                    "Invalid Gross Bad Del. Sell",
                                    "Error,too few parameters.",
                                    "Error,too many parameters."};

BreakupClientWire ToWire(const BreakupClientEntry& e) {
  BreakupClientWire w{};
  w.clientCode = e.clientCode;
  w.pd = e.pd, w.sd = e.sd, w.pc = e.pc, w.sc = e.sc, w.vb = e.vb, w.sb = e.sb;
  return w;
}

// A field as the file's "%ld": an optional sign and digits, nothing else.
std::optional<int64_t> FileNumber(std::string_view text) {
  int64_t v = 0;
  const char* end = text.data() + text.size();
  const auto [p, ec] = std::from_chars(text.data(), end, v);
  // from_chars takes a minus but no plus and no leading blank; p != end refuses a tail, as in
  // "12x".
  if (ec != std::errc() || p != end || text.empty()) return std::nullopt;
  // Keeping to 32 bits here lets ParseBreakupLine narrow the value without loss.
  if (v < INT32_MIN || v > INT32_MAX) return std::nullopt;
  return v;
}

}  // namespace

// Grows both blocks by kBreakupGrowth rows, or neither. first only selects the wording of the
// failure text; failure may be null.
bool AllocBreakupStore(BreakupStore& store, bool first, std::string* failure) {
  const size_t rows = store.working.size() + kBreakupGrowth;
  auto fail = [&](const char* text) {
    if (failure) *failure = text;
    return false;
  };
  if (rows > store.rowLimit)
    return fail(first ? "Memory allocation failure for main breakup data" : "Memory Reallocation failure for main breakup data");
  try {
    store.working.resize(rows);
  } catch (const std::bad_alloc&) {
    return fail(first ? "Memory allocation failure for main breakup data" : "Memory Reallocation failure for main breakup data");
  }
  try {
    store.saved.resize(rows);
  } catch (const std::bad_alloc&) {
    // Takes working back to its former size, since other methods check an index against one block
    // and use it in the other.
    store.working.resize(rows - kBreakupGrowth);
    return fail(first ? "Memory allocation failure for temporary breakup data"
                      : "Memory Reallocation failure for temporary breakup data");
  }
  return true;
}

bool BreakupStore::Grow() { return AllocBreakupStore(*this, working.empty(), nullptr); }

// Appends the page's usable rows and returns how many were stored. Rows with an unknown scrip or a
// bad client code are skipped; a failed growth ends the page and keeps what was already added.
int32_t AddBreakupDataPage(BreakupStore& store, const uint8_t* page, size_t length,
                           const std::function<std::optional<std::string>(int32_t)>& scripId,
                           const std::function<void(int32_t)>& missing, std::string* growFailure) {
  // The length is cut to the page type first, so neither surplus bytes nor a count larger than the
  // data lead to reading past the entries.
  const size_t n = ClampedEntryCount(page, std::min(length, sizeof(BreakupDataPage)), offsetof(BreakupDataPage, entries),
                                     sizeof(BreakupPageEntry), 4);
  int32_t stored = 0;
  for (size_t i = 0; i < n; ++i) {
    std::string failure;
    if (store.rowCount > store.Capacity() && !AllocBreakupStore(store, store.working.empty(), &failure)) {
      // Keeps the first failure when the caller hands in the same string for several pages.
      if (growFailure && growFailure->empty()) *growFailure = failure;
      break;  // no row past the blocks held
    }
    BreakupPageEntry e;
    // Entries sit at arbitrary byte offsets, so each is copied out instead of being read in place.
    std::memcpy(&e, page + offsetof(BreakupDataPage, entries) + i * sizeof e, sizeof e);
    // Without a lookup function every scrip counts as missing.
    const std::optional<std::string> id = scripId ? scripId(e.scripCode) : std::nullopt;
    if (!id) {
      if (missing) missing(e.scripCode);
      continue;
    }
    BreakupRecord r;
    r.scripCode = e.scripCode;
    r.rate = e.rate;
    r.scripId = *id;
    bool good = true;
    for (size_t c = 0; c < 4; ++c) {
      const BreakupClientWire& w = e.clients[c];
      // One bad client code drops the whole row, without a call to missing. r is still local at
      // this point, so the store is untouched.
      if (w.clientCode < 1 || w.clientCode > 4) {
        good = false;
        break;
      }
      r.clients[c] = {w.clientCode, w.pd, w.sd, w.pc, w.sc, w.vb, w.sb};
    }
    if (!good) continue;
    r.cumPc = e.cumPc, r.cumSc = e.cumSc, r.cumPd = e.cumPd, r.cumSd = e.cumSd, r.cumVb = e.cumVb, r.cumSb = e.cumSb;
    r.grossPurchase = e.grossPurchase, r.grossSale = e.grossSale;
    r.badGrossPurchase = e.badGrossPurchase, r.badGrossSale = e.badGrossSale;
    r.cumNetPosition = e.cumNetPosition;
    r.state = 2;
    // The row goes in at index rowCount before the count moves on, so rows stay contiguous even
    // when entries were skipped.
    store.working[size_t(store.rowCount)] = std::move(r);
    ++store.rowCount;
    ++stored;
  }
  return stored;
}

// Sorts the listed part of working by scrip code. Row numbers held from before the sort may then
// point at other rows.
void SortBreakupRows(BreakupStore& store) {
  const int32_t n = std::min<int32_t>(store.listCount, int32_t(store.working.size()));
  if (n <= 0) return;
  // In O(n log n); rows of one scrip code keep their order.
  std::stable_sort(store.working.begin(), store.working.begin() + n,
                   [](const BreakupRecord& a, const BreakupRecord& b) { return a.scripCode < b.scripCode; });
  // saved must follow the new order, or a restore by row number would bring back another scrip.
  // This also replaces earlier backups with the current working values.
  std::copy(store.working.begin(), store.working.begin() + n, store.saved.begin());
}

// A linear search that does not need sorted rows; with duplicates the first one wins. -1 when the
// scrip is not listed.
int32_t FindBreakupRow(const BreakupStore& store, int32_t scripCode) {
  const int32_t n = std::min<int32_t>(store.listCount, int32_t(store.working.size()));
  for (int32_t i = 0; i < n; ++i) {
    if (store.working[size_t(i)].scripCode == scripCode) return i;
  }
  return -1;
}

// The whole record is copied, state and message included. A row number outside the block is
// ignored, here and in the restore.
void BackupBreakupRow(BreakupStore& store, int32_t row) {
  if (row >= 0 && size_t(row) < store.working.size()) store.saved[size_t(row)] = store.working[size_t(row)];
}
void RestoreBreakupRow(BreakupStore& store, int32_t row) {
  if (row >= 0 && size_t(row) < store.working.size()) store.working[size_t(row)] = store.saved[size_t(row)];
}
// Goes over the whole block, including rows past rowCount.
void ResetBreakupStates(BreakupStore& store) {
  for (BreakupRecord& r : store.working) r.state = 0;
}

// The sub-trader id takes the upper 16 bits of its word: id 3 becomes 0x00030000.
BreakupDownloadRequest BreakupDownloadQuery(uint16_t subTraderId) {
  return {kBreakupDownloadCode, uint32_t(subTraderId) << 16};
}

namespace {

// A request about one scrip: its code, the scrip code and the sub-trader word.
template <class Request>
Request ScripRequest(int32_t code, const BreakupRecord& row, uint16_t subTraderId) {
  // Value-initialised, so fields a caller does not fill go out as zero.
  Request r{};
  r.code = code;
  r.scripCode = row.scripCode;
  r.subTraderWord = uint32_t(subTraderId) << 16;
  return r;
}

}  // namespace

// Sends the four clients' codes and quantities; the cumulative and gross figures of the row are
// not part of the change.
BreakupChangeRequest BreakupChangeQuery(const BreakupRecord& row, uint16_t subTraderId) {
  BreakupChangeRequest r = ScripRequest<BreakupChangeRequest>(kBreakupChangeCode, row, subTraderId);
  for (size_t c = 0; c < 4; ++c) r.clients[c] = ToWire(row.clients[c]);
  return r;
}

BreakupDetailRequest BreakupDetailQuery(const BreakupRecord& row, uint16_t subTraderId) {
  return ScripRequest<BreakupDetailRequest>(kBreakupDetailCode, row, subTraderId);
}

std::string FormatBreakupLine(const BreakupRecord& r) {
  // Forty numbers of at most 11 characters, each with its bar, stay below 500 characters, so at
  // never reaches the end of the buffer.
  char buffer[1024];
  // One scrip code, four clients of seven fields and eleven totals, in the order ParseBreakupLine
  // reads them; the two must change together.
  int at = std::snprintf(buffer, sizeof buffer, "%ld", long(r.scripCode));
  for (const BreakupClientEntry& c : r.clients) {
    at += std::snprintf(buffer + at, sizeof buffer - size_t(at), "|%hd|%ld|%ld|%ld|%ld|%ld|%ld", c.clientCode, long(c.pd),
                        long(c.sd), long(c.pc), long(c.sc), long(c.vb), long(c.sb));
  }
  std::snprintf(buffer + at, sizeof buffer - size_t(at), "|%ld|%ld|%ld|%ld|%ld|%ld|%ld|%ld|%ld|%ld|%ld|\n", long(r.cumPd),
                long(r.cumSd), long(r.cumPc), long(r.cumSc), long(r.cumVb), long(r.cumSb), long(r.cumNetPosition),
                long(r.grossPurchase), long(r.grossSale), long(r.badGrossPurchase), long(r.badGrossSale));
  return buffer;
}

std::string_view BreakupParseErrorText(int error) {
  if (error < 1 || error > 21) return {};
  return kParseErrors[error];
}

// Returns 0 or an index into kParseErrors. Values go straight into the working row as they are
// read, so a line refused halfway has already changed the fields before the bad one; saved is not
// touched. rowOut is set as soon as the scrip is found, even if a later field fails.
int ParseBreakupLine(BreakupStore& store, std::string_view line, int32_t* rowOut) {
  // The fields as the file writes them: every line ends with "|", so the
  // empty text after the last "|" is no field.
  std::vector<std::string_view> fields;
  size_t start = 0;
  while (start <= line.size()) {
    const size_t bar = line.find('|', start);
    if (bar == std::string_view::npos) {
      if (start < line.size()) fields.push_back(line.substr(start));
      break;
    }
    fields.push_back(line.substr(start, bar - start));
    start = bar + 1;
  }
  if (fields.empty()) return 20;
  const std::optional<int64_t> code = FileNumber(fields[0]);
  // An unreadable code and a scrip that is not listed both end in error 1.
  const int32_t row = code ? FindBreakupRow(store, int32_t(*code)) : -1;
  if (row < 0) return 1;
  if (rowOut) *rowOut = row;
  BreakupRecord& r = store.working[size_t(row)];
  // Surplus fields are not read, only counted at the end. A short line with a bad value therefore
  // reports the value, not the missing fields.
  const size_t usable = std::min(fields.size(), BreakupDataFile::kFields);
  for (size_t f = 1; f < usable; ++f) {
    const std::optional<int64_t> v = FileNumber(fields[f]);
    if (f <= 28) {
      // Fields 1 to 28 are four groups of seven. Field 10 gives (10 - 1) / 7 = 1 and (10 - 1) % 7
      // = 2, the second client's SD, whose error is 2 + 2 = 4.
      BreakupClientEntry& c = r.clients[(f - 1) / 7];
      const size_t k = (f - 1) % 7;
      if (k == 0) {
        if (!v || *v < 1 || *v > 6) return 2;
        c.clientCode = int16_t(*v);
        continue;
      }
      if (!v || *v < 0) return int(2 + k);  // 3 PD .. 8 SB
      // Slot 0 is never used, because the client code was dealt with above.
      int32_t* slots[] = {nullptr, &c.pd, &c.sd, &c.pc, &c.sc, &c.vb, &c.sb};
      *slots[k] = int32_t(*v);
      continue;
    }
    int32_t* cum[] = {&r.cumPd, &r.cumSd, &r.cumPc, &r.cumSc, &r.cumVb, &r.cumSb, &r.cumNetPosition,
                      &r.grossPurchase, &r.grossSale, &r.badGrossPurchase, &r.badGrossSale};
    const size_t k = f - 29;
    const int error = int(9 + k);
    // Only k = 6, the cumulative net position, may be negative; field 35 leads there and has error
    // 9 + 6 = 15.
    if (!v || (k != 6 && *v < 0)) return error;
    *cum[k] = int32_t(*v);
  }
  if (fields.size() < BreakupDataFile::kFields) return 20;
  if (fields.size() > BreakupDataFile::kFields) return 21;
  return 0;
}

// Day 14, month 12 and year 26 give BU141226.DAT.
std::string BreakupFileName(int day, int month, int twoDigitYear) {
  char name[32];
  std::snprintf(name, sizeof name, "BU%02d%02d%02d.DAT", day % 100, month % 100, twoDigitYear % 100);
  return name;
}

// Writes the chosen rows and returns the text to show, for success and failure alike.
std::string SaveBreakupFile(const BreakupStore& store, const std::vector<int32_t>& rows, const std::string& path) {
  if (rows.empty()) return "No Break Up data present!";
  std::FILE* f = std::fopen(path.c_str(), "wt");
  if (!f) return "Error encountered in File Save!";
  bool whole = true;
  for (int32_t i : rows) {
    if (i < 0 || size_t(i) >= store.working.size()) continue;
    const std::string line = FormatBreakupLine(store.working[size_t(i)]);
    // The write stands before "&& whole", so later lines are still written after a failure, while
    // the result stays false.
    whole = std::fwrite(line.data(), 1, line.size(), f) == line.size() && whole;
  }
  // Buffered data may reach the disk only on closing, so a full disk can first show here.
  whole = std::fclose(f) == 0 && whole;
  if (!whole) return "Error encountered in File Save!";
  char text[600];
  std::snprintf(text, sizeof text, "Data for %d scrip(s) saved in file %s", int(rows.size()), path.c_str());
  return text;
}

// Works on saved, so edits in working do not count until they are backed up. A quantity of 1000 at
// rate 2500 is 1000 * 2500 / 100 = 25000, shown as 0.25 L; a total of zero gives no text.
std::string CarryForwardValueText(const BreakupStore& store) {
  const int32_t n = std::min<int32_t>(store.listCount, int32_t(store.saved.size()));
  double sum = 0;
  for (int32_t i = 0; i < n; ++i) {
    const BreakupRecord& r = store.saved[size_t(i)];
    int64_t quantity = 0;
    // PC, SC and SB are added, not netted. The sum is 64-bit, as is the product with the rate
    // below.
    for (const BreakupClientEntry& c : r.clients) quantity += int64_t(c.pc) + c.sc + c.sb;
    sum += double(quantity * int64_t(r.rate)) / 100.0;
  }
  const double lakhs = sum / 100000.0;
  if (lakhs == 0) return {};
  char text[64];
  std::snprintf(text, sizeof text, "%10.2f L", lakhs);
  return text;
}

BreakupTotals ComputeBreakupTotals(const BreakupRecord& row) {
  BreakupTotals t;
  for (const BreakupClientEntry& c : row.clients) {
    t.pd += c.pd, t.sd += c.sd, t.pc += c.pc, t.sc += c.sc, t.vb += c.vb, t.sb += c.sb;
  }
  return t;
}

// What the clients leave unexplained of the cumulative net position. With a position of 100, PC
// 80, SC 30 and SB 10 the clients make 60, so 40 is returned.
int64_t NetPositionDifference(const BreakupRecord& row) {
  const BreakupTotals t = ComputeBreakupTotals(row);
  return int64_t(row.cumNetPosition) - (t.pc + t.pd - t.sc - t.sd + t.sb - t.vb);
}

// Uses the same formula as NetPositionDifference, so error 1 comes exactly when that is not zero.
// It is tested first and hides an SB excess.
int ValidateBreakupSubmit(const BreakupRecord& row) {
  const BreakupTotals t = ComputeBreakupTotals(row);
  if (t.pc + t.pd - t.sc - t.sd + t.sb - t.vb != row.cumNetPosition) return 1;
  if (t.sb > row.cumSb) return 4;
  return 0;
}

std::string_view BreakupSubmitErrorText(int error) {
  switch (error) {
    case 1: return "Mismatch in Net Position";
    case 4: return "Cum. SB cannot be > prev. day's";
    default: return {};
  }
}

bool IsMarketLotMultiple(int64_t quantity, int32_t marketLot) {
  if (marketLot < 1) return true;  // a scrip without a lot: every quantity is whole
  // Zero is a multiple of every lot, so an empty quantity passes.
  return quantity % marketLot == 0;
}

// Takes the texts in the order PD, PC, SD, SC, SB and returns an empty string on success. Each
// value is stored once accepted, so an error in the third text leaves the first two changed. VB is
// not among the edited fields.
std::string ChangeBreakupClient(BreakupClientEntry& entry, const std::array<std::string, 5>& fields, int32_t marketLot) {
  static const char* const kInvalid[] = {"Invalid Qty in PD", "Invalid Qty in PC", "Invalid Qty in SD",
                                         "Invalid Qty in SC", "Invalid Qty in SB"};
  static const char* const kNotLot[] = {"PD Qty not multiple of mktlot", "PC Qty not multiple of mktlot",
                                        "SD Qty not multiple of mktlot", "SC Qty not multiple of mktlot",
                                        "SB Qty not multiple of mktlot"};
  // The slots and both message tables share this order, which differs from the PD, SD, PC, SC
  // order of the file.
  int32_t* slots[] = {&entry.pd, &entry.pc, &entry.sd, &entry.sc, &entry.sb};
  for (size_t i = 0; i < 5; ++i) {
    // Nine digits give at most 999999999, which fits 32 bits.
    const std::string text = fields[i].substr(0, 9);
    int64_t value = 0;
    bool ended = false;
    for (char c : text) {
      if (c == ' ') {
        // Digits after a blank are still checked but no longer counted, so "12 34" gives 12.
        ended = true;
        continue;
      }
      if (c < '0' || c > '9') return kInvalid[i];
      if (!ended) value = value * 10 + (c - '0');
    }
    if (!IsMarketLotMultiple(value, marketLot)) return kNotLot[i];
    *slots[i] = int32_t(value);
  }
  return {};
}

void ApplyBreakupDetailReply(BreakupRecord& row, const BreakupDetailReply& reply) {
  row.state = 2;
  for (size_t c = 0; c < 4; ++c) {
    const BreakupClientWire w = reply.clients[c];
    row.clients[c].clientCode = w.clientCode;
    // The code is taken over in any case, but quantities only with a code from 1 to 4; otherwise
    // the row keeps its old ones. The cumulative figures are not touched.
    if (w.clientCode >= 1 && w.clientCode <= 4) {
      row.clients[c] = {w.clientCode, w.pd, w.sd, w.pc, w.sc, w.vb, w.sb};
    }
  }
}

std::string_view GetBreakupClientLabel(int16_t clientCode) {
  switch (clientCode) {
    case 1: return "FI";
    case 2: return "OWN";
    case 3: return "C";
    case 4: return "WH";
    default: return {};
  }
}

// Applies the file line by line to the listed rows. A bad line is recorded and the next one tried;
// opened stays false only when the file cannot be opened. A scrip that appears twice is loaded
// twice, the later line winning.
BreakupLoadResult LoadBreakupFileLines(BreakupStore& store, const std::string& path) {
  BreakupLoadResult out;
  std::FILE* f = std::fopen(path.c_str(), "rt");
  if (!f) return out;
  out.opened = true;
  std::string line;
  // An int, so that EOF stays distinct from a character of value 255.
  int c = 0;
  auto finish = [&] {
    ++out.lines;
    std::string_view text(line);
    // Text mode does not remove the carriage return on every platform, and it would otherwise
    // count as a last field.
    if (!text.empty() && text.back() == '\r') text.remove_suffix(1);
    int error = 0;
    int32_t row = -1;
    // Tested before parsing, because an overlong line was cut while reading and must not reach the
    // store.
    if (text.size() > BreakupDataFile::kLineCharacters) {
      ++out.bad;
      out.errors.push_back(std::to_string(out.lines) + " : " + std::string(kBreakupLineTooLong));
    } else if ((error = ParseBreakupLine(store, text, &row)) != 0) {
      ++out.bad;
      out.errors.push_back(std::to_string(out.lines) + " : " + std::string(BreakupParseErrorText(error)));
    } else {
      store.working[size_t(row)].state = 0;
      store.working[size_t(row)].message.clear();
      out.loadedRows.push_back(row);
    }
    line.clear();
  };
  bool any = false;
  while ((c = std::fgetc(f)) != EOF) {
    any = true;
    if (c == '\n') {
      finish();
      any = false;
      continue;
    }
    // Keeps up to two characters over the limit: one may be a carriage return that finish removes,
    // and the other still shows the excess.
    if (line.size() <= BreakupDataFile::kLineCharacters + 1) line += char(c);  // enough to know the line is too long
  }
  // Handles a last line without a newline. A file that ends in a newline gets no extra empty line,
  // whereas an empty line inside it is reported as having too few parameters.
  if (any) finish();
  std::fclose(f);
  return out;
}
