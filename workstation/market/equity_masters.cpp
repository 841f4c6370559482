/*
 * Fills the shared master state with equity records from one of two sources and then lays
 * corporate actions over them. The text master is read in parts on several threads or, where that
 * is declined, line by line; both ways fill a record through the same function and so agree. The
 * fixed-record master is read in one pass and completed from the detail master, matched by scrip
 * code. Both loads need the sources and counts set beforehand, and both pass new and relisted
 * issues to a profile file that is created on first use. Corporate actions come last, because they
 * look up records that must already be loaded and indexed by code.
 */
#include "workstation/market/equity_masters.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <optional>
#include <system_error>

#include "platform/window/message_box.h"
#include "workstation/market/file_read_error.h"
#include "workstation/market/load_parts.h"
#include "workstation/market/master_dates.h"
#include "workstation/market/master_file_discovery.h"
#include "workstation/market/master_folder.h"
#include "workstation/market/master_parts.h"
#include "workstation/market/master_text.h"
#include "workstation/market/scrip_lookups.h"
#include "workstation/market/scrip_store.h"
#include "workstation/market/sort_comparators.h"

namespace fs = std::filesystem;

namespace {

// Builds the value from its bytes, lowest first, so neither the alignment of `p` nor the byte
// order of the machine matters: the bytes 2C 01 read as 300. The caller must make sure that
// sizeof(T) bytes are there.
template <class T>
T LoadLe(const char* p) {
  T value{};
  unsigned char bytes[sizeof(T)];
  std::memcpy(bytes, p, sizeof(T));
  using U = std::make_unsigned_t<T>;
  // The shifts are done on the unsigned type and the bits copied over afterwards, so a negative
  // number keeps its sign.
  U u = 0;
  for (size_t i = 0; i < sizeof(T); ++i) u |= U(bytes[i]) << (8 * i);
  std::memcpy(&value, &u, sizeof(T));
  return value;
}

// A NUL-terminated text of at most `width` bytes at `p`.
std::string_view FixedText(const char* p, size_t width) { return TextOf(p, width); }

// Sets the fields that neither equity load takes from its file. It overwrites whatever they held,
// so a value read for one of them would have to be stored after this call.
void ApplyEquityDefaults(ScripMasterRecord& r) {
  r.UnderlyingScripCode = 0;
  r.LotMultiplier = 1;
  r.MasterIndex = -1;
  r.SettlementForm = 0;
  r.VarMarginPercent = -1;
  r.ExtremeLossMarginPercent = -1;
  r.IndexFutureTickerMark = 0xFFFF;
  r.MiniIndexFutureTickerMark = 0xFFFF;
  r.UnderlyingWatched = 'N';
  r.Segment = 'E';
}

// An empty or unknown letter gives the byte 0, which is not the digit '0' that stands for 'A'. The
// fixed-record load does not come through here; it takes its status byte as it is.
char StatusFromLetter(std::string_view field) {
  if (field.empty()) return 0;
  switch (field.front()) {
    case 'A': case 'a': return '0';
    case 'S': case 's': return '1';
    case 'I': case 'i': return '2';
    default: return 0;
  }
}

// Reads a number field of a line; a malformed one is reported and reads 0.
template <class T>
T NumberField(LineProblems& problems, int line, std::string_view field, const char* what) {
  // The range is checked before the value is narrowed: 70000 in an int16_t field is reported and
  // reads 0, where a plain cast would wrap it to 4464.
  auto value = ParseInteger(field);
  if (!value || *value < std::numeric_limits<T>::min() || *value > std::numeric_limits<T>::max()) {
    problems.Report(line, std::string(what) + " \"" + std::string(field) + "\" is not a number; taken as 0");
    return 0;
  }
  return T(*value);
}

// Reads a decimal as hundredths, so 12.5 becomes 1250. `limit` applies to the scaled value and to
// both signs; the tick size passes INT32_MAX, which is what lets its caller narrow the result
// without loss.
int64_t ScaledField(LineProblems& problems, int line, std::string_view field, const char* what, int64_t limit) {
  auto value = ParseScaledDecimal(field, 2);
  if (!value || *value > limit || *value < -limit) {
    problems.Report(line, std::string(what) + " \"" + std::string(field) + "\" is not a number; taken as 0");
    return 0;
  }
  return *value;
}

// The equity records stay in file order: the final sort by scrip id places
// them, so sorting them here as well would only move them twice.
void IndexEquityByCode(ScripMasterState& state, std::vector<ScripCodeMapEntry>& index) {
  index.clear();
  index.reserve(state.scripMaster.size());
  for (size_t i = 0; i < state.scripMaster.size(); ++i) {
    index.push_back({state.scripMaster[i].ScripCode, int32_t(i)});
  }
  // LoadScripDetail searches this index with the same comparator, so the two have to change
  // together.
  SortRows<CompareCodeIndexPair>(index);
}

// Copies one detail record by fixed offsets; the tick size ends at byte 216, the record's last, so
// `d` must point at a whole record. CorpActionMarks is replaced here but added to by
// LoadCorpActFile, so details have to be applied before corporate actions.
void ApplyScripDetail(ScripMasterRecord& r, const char* d) {
  r.SpecialMarginBuy = LoadLe<int32_t>(d + 8);
  r.SpecialMarginSell = LoadLe<int32_t>(d + 12);
  r.DividendPercent = LoadLe<int16_t>(d + 16);
  r.CorpActionMarks = LoadLe<int16_t>(d + 18);
  SetText(r.SpotStart, FixedText(d + 20, 11));
  SetText(r.SpotEnd, FixedText(d + 31, 11));
  SetText(r.ExRightsDate, FixedText(d + 42, 11));
  SetText(r.ExBonusDate, FixedText(d + 53, 11));
  SetText(r.ExDividendDate, FixedText(d + 64, 11));
  SetText(r.Isin, FixedText(d + 75, 13));
  SetText(r.FinancialYear, FixedText(d + 88, 8));
  SetText(r.BookClosureStart, FixedText(d + 96, 11));
  SetText(r.BookClosureEnd, FixedText(d + 107, 11));
  SetText(r.RecordDate, FixedText(d + 118, 11));
  SetText(r.Purpose, FixedText(d + 129, 31));
  r.SpecialMarginBuyUnit = d[160];
  r.SpecialMarginSellUnit = d[161];
  r.FaceValue = LoadLe<int64_t>(d + 164);
  r.TickSize = LoadLe<int32_t>(d + 212);
}

// Completes records already loaded and adds none. `index` must have been built over the master as
// it now stands, since its entries are row numbers.
void LoadScripDetail(ScripMasterState& state, const std::vector<ScripCodeMapEntry>& index) {
  fs::path path = FindMasterFiles(state, kScripDetail);
  if (path.empty()) return;
  std::string bytes;
  if (!OpenFileAndGetSize(state, path, bytes)) return;
  size_t size = bytes.size();
  // An uneven size is only reported; the load goes on with the whole records.
  if (size % kScripDetailRecordSize != 0) {
    ReportLoadProblem(state, path, 0, "size " + std::to_string(size) + " is not a whole number of 216-byte records");
  }
  // The last whole slot is the trailer, not a detail. With 648 bytes there are three slots, so n
  // is 2 and the trailer starts at 432. Below 216 bytes n is 0 and the trailer is looked for at
  // the start.
  size_t n = size / kScripDetailRecordSize >= 1 ? size / kScripDetailRecordSize - 1 : 0;
  size_t at = n * kScripDetailRecordSize;
  if (size < at + 13) {
    // Without its trailer the file is not a whole detail master.
    ShowFileReadError(state, path);
    return;
  }
  state.detailTrailer.Version = uint8_t(bytes[at]);
  state.detailTrailer.Release = uint8_t(bytes[at + 1]);
  SetText(state.detailTrailer.LastUpdate, FixedText(bytes.data() + at + 2, 10));
  for (size_t k = 0; k < n; ++k) {
    const char* d = bytes.data() + k * kScripDetailRecordSize;
    int32_t code = LoadLe<int32_t>(d);
    ScripCodeMapEntry key{code, 0};
    // The result is a position in the index, not in the master; the entry's MasterIndex leads on
    // to the record. The 0 in the key is only a filler.
    int32_t row = ProbeSearch(int32_t(index.size()), [&](int32_t i) { return CompareCodeIndexPair(key, index[i]); });
    // A detail whose code is not among the equity records is passed over without a report.
    if (row < 0) continue;
    ApplyScripDetail(state.scripMaster[size_t(index[row].MasterIndex)], d);
  }
}

}  // namespace

// Replaces byte for byte, so the length stays the same and "A/B.c" becomes "A-B-c". The ranges are
// spelled out, which keeps the result independent of the locale.
std::string SanitisedNamePart(std::string_view text) {
  std::string out;
  for (char c : text) {
    bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
    out += plain ? c : '-';
  }
  return out;
}

// At most the first 10 bytes of the update text go into the name. The text load passes an empty
// text, so its file is called "IPORelist__c.spr".
IpoRelistProfile::IpoRelistProfile(ScripMasterState& state, std::string_view updateText)
    : state_(state), nameDate_(SanitisedNamePart(TextOf(updateText.data(), std::min<size_t>(updateText.size(), 10)))) {}

IpoRelistProfile::~IpoRelistProfile() {
  if (out_.is_open()) out_.close();
}

fs::path IpoRelistProfile::Path() const {
  return ResolveInstallPath(state_.applicationFolder, "Profile") / ("IPORelist_" + nameDate_ + "_c.spr");
}

// Makes room for this load's file: the old "_p" file is removed and the "_c" file takes its place,
// so IPORelist_A_c.spr becomes IPORelist_A_p.spr. If the first "_c" file found already bears this
// load's name, nothing is moved and that file is written anew.
bool IpoRelistProfile::OpenIpoRelistFile() {
  fs::path folder = ResolveInstallPath(state_.applicationFolder, "Profile");
  fs::path target = Path();
  auto previous = FindMatchingFiles(folder, "IPORelist_*_p.spr");
  auto current = FindMatchingFiles(folder, "IPORelist_*_c.spr");
  bool alreadyCurrent = !current.empty() && current.front() == target.filename().string();
  if (!alreadyCurrent) {
    // The error code keeps a failed removal or rename from throwing; it is not looked at, and the
    // new file is opened all the same.
    std::error_code ec;
    if (!previous.empty()) fs::remove(folder / previous.front(), ec);
    if (!current.empty()) {
      std::string rotated = current.front();
      // In a name ending in "_c.spr" the last 'c' is the marker, as the extension has none;
      // searching from the front could hit a 'c' in the date part.
      rotated[rotated.rfind('c')] = 'p';
      fs::rename(folder / current.front(), folder / rotated, ec);
    }
  }
  // Binary mode keeps the "\r\n" of each line as written; text mode on Windows would put another
  // '\r' before the '\n'.
  out_.open(target, std::ios::binary | std::ios::trunc);
  if (!out_) {
    ShowBox(state_, "IPO_Relisting File write Error", "!! Error !!", platform::MB_OK | platform::MB_ICONSTOP);
    return false;
  }
  return true;
}

// The file is opened at the first line and not in the constructor, so a load without such issues
// neither rotates nor empties an earlier profile.
void IpoRelistProfile::WriteIpoRelistLine(std::string_view scripId) {
  if (!tried_) {
    // Set before the attempt, so a file that cannot be opened brings up one message box; the later
    // lines are then dropped silently.
    tried_ = true;
    OpenIpoRelistFile();
  }
  if (!out_.is_open()) return;
  out_ << scripId << "\r\n";
}

namespace {

// The scrip code a text master line is keyed by; none for a line not loaded.
std::optional<int32_t> EquityCode(std::string_view field) {
  auto code = ParseInt32(field);
  // A field of nothing but blanks is refused even if it parses, so it cannot become a record with
  // a made-up code.
  if (!code || TrimBlanks(field).empty()) return std::nullopt;
  return code;
}

void ReportUnkeyedLine(LineProblems& problems, int line, std::string_view field) {
  problems.Report(line, "scrip code \"" + std::string(field) + "\" is not a number; line not loaded");
}

bool IsIpoRelisting(const ScripMasterRecord& r) { return r.InstrumentType == 1 || r.InstrumentType == 2; }

// Writes the record of text master line `line`, keyed by `code`, and returns
// its id's sort key.
uint64_t FillEquityRecord(const ScripMasterState& state, LineProblems& problems, int line,
                          LineFields f, int32_t code, ScripMasterRecord& r) {
  // The part load calls this from several threads at once, so it must write only to `r` and to the
  // `problems` it was given. The returned key is stored by the caller, at the record's own index.
  r.ScripCode = code;
  const uint64_t idKey = WriteScripId(r, FieldAt(f, 2));
  SetPadded(r.ScripName, FieldAt(f, 3), 36);
  std::string_view parts = FieldAt(f, 4);
  if (!parts.empty()) {
    // Partition and product share one field: "12-3" gives partition 12 and product 3, while "12"
    // leaves the product id as the record had it.
    size_t dash = parts.find('-');
    r.PartitionId = NumberField<int16_t>(problems, line, parts.substr(0, dash), "partition id");
    if (dash != std::string_view::npos) {
      r.ProductId = NumberField<int16_t>(problems, line, parts.substr(dash + 1), "product id");
    }
  }
  SetPadded(r.Group, FieldAt(f, 6).substr(0, 3), 2);
  r.FaceValue = ScaledField(problems, line, FieldAt(f, 8), "face value", INT64_MAX / 100);
  r.MarketLot = NumberField<int32_t>(problems, line, FieldAt(f, 9), "market lot");
  // Rounded, not truncated: 0.29 rupees is 29 paise, not 28.
  r.TickSize = int32_t(ScaledField(problems, line, FieldAt(f, 10), "tick size", INT32_MAX));
  r.Status = StatusFromLetter(FieldAt(f, 12));
  SetPadded(r.Isin, FieldAt(f, 17), 12);
  r.InstrumentType = NumberField<int16_t>(problems, line, FieldAt(f, 18), "instrument type");
  ApplyEquityDefaults(r);
  r.AvmFlag = 'N';
  r.IndexMembership = '0';
  r.SpecialMarginBuyUnit = '0';
  r.SpecialMarginSellUnit = '0';
  r.CorpActionMarks = 0;
  SetDisplayName(state, r);
  return idKey;
}

// The text master's lines one after another on the calling thread: at most
// the counted `limit`, up to the first empty line.
void LoadScripMasterLines(ScripMasterState& state, const MasterSource& source, IpoRelistProfile& relist) {
  LineProblems problems(state, source.path);
  FieldLineReader lines(source.bytes, '|');
  const int32_t limit = state.counts.equity;
  // The limit counts lines, not records: with a limit of 5 and one line without a code, four
  // records are loaded.
  for (int32_t k = 0; k < limit && lines.Next(); ++k) {
    if (lines.Line().empty()) break;
    const int line = int(k + 1);
    const LineFields f = lines.Fields();
    const auto code = EquityCode(FieldAt(f, 0));
    if (!code) {
      ReportUnkeyedLine(problems, line, FieldAt(f, 0));
      continue;
    }
    const int32_t index = AppendScripRecord(state);
    // Taken after the append and used only until the next one, since growing the store may move
    // the records.
    ScripMasterRecord& r = state.scripMaster[size_t(index)];
    NoteScripIdKey(state, index, FillEquityRecord(state, problems, line, f, *code, r));
    if (IsIpoRelisting(r)) relist.WriteIpoRelistLine(TextOf(r.ScripId));
  }
}

// The text master's lines in parts, each on a thread of its own, into the
// part's own counted run of the store: the same records in the same places,
// the same problems in line order and the same relisting lines in file order
// as LoadScripMasterLines. False, with nothing done, where the file is read
// in one part, holds more lines than were counted, or the counts left the
// store no room for its records.
bool LoadScripMasterParts(ScripMasterState& state, const MasterSource& source, IpoRelistProfile& relist) {
  // One part means that the line-by-line load does the work. Each return of false in this function
  // comes before anything is written to a record or to `relist`, so the caller can start over
  // without duplicates.
  const size_t threads = LoadParts(source.bytes.size(), state.loadThreads);
  if (threads <= 1) return false;
  // What the line-by-line load does before it writes a record: its lines
  // up to the first empty one, and those with a code.
  std::vector<MasterPart> cut = CountedParts(
      source.bytes, threads, 0, [](std::string_view line) { return line.empty(); },
      [](std::string_view line) { return EquityCode(line.substr(0, line.find('|'))).has_value(); });
  const size_t records = DataRecords(cut);
  // The line-by-line load stops at the counted limit and the parts below do not, so a file with
  // more lines is left to it. A negative count is taken as 0.
  if (LastDataLine(cut) > std::max(state.counts.equity, 0)) return false;
  // Read before the store is extended; afterwards the size would already include the new records.
  const size_t firstIndex = state.scripMaster.size();
  if (!ExtendScripStoreUnwritten(state, records)) return false;
  // One list for each part, so the threads can add to them without a lock.
  std::vector<std::vector<size_t>> relisted(cut.size());
  RunLoadParts(cut.size(), [&](size_t k) {
    MasterPart& part = cut[k];
    // Problems are held with the part and not shown from its thread; ReportHeldProblems brings
    // them out once all parts have ended.
    LineProblems problems(state, source.path, part.problems);
    FieldLineReader reader(part.bytes, '|');
    // If the first part holds 3 records and the store was empty, the second starts at index 3.
    // This holds only while the count above and the loop below judge a code by the same test,
    // EquityCode; otherwise a part would write into its neighbour's run.
    size_t index = firstIndex + part.firstRecord;
    for (size_t taken = 0; taken < part.lines && reader.Next(); ++taken) {
      const int line = part.lineBefore + int(taken) + 1;
      const LineFields f = reader.Fields();
      const auto code = EquityCode(FieldAt(f, 0));
      if (!code) {
        ReportUnkeyedLine(problems, line, FieldAt(f, 0));
        continue;
      }
      ScripMasterRecord& r = state.scripMaster[index];
      // The store was extended without writing its records, and FillEquityRecord does not set
      // every field, so the record is cleared first.
      r = ScripMasterRecord{};
      state.scripIdKeys[index] = FillEquityRecord(state, problems, line, f, *code, r);
      if (IsIpoRelisting(r)) relisted[k].push_back(index);
      // Reached only by a loaded line, so a skipped one leaves no gap in the run.
      ++index;
    }
  }, threads);
  ReportHeldProblems(state, source.path, cut);
  // Back on the calling thread, because the profile opens its file on first use and has no lock.
  // Going through the parts in turn restores the file order.
  for (const std::vector<size_t>& part : relisted) {
    for (size_t index : part) relist.WriteIpoRelistLine(TextOf(state.scripMaster[index].ScripId));
  }
  return true;
}

}  // namespace

// Does nothing when the source is not open. The source is reset at the end, so no view into its
// bytes may be kept beyond this call.
void LoadScripMasterText(ScripMasterState& state) {
  MasterSource& source = state.sources[kScripMasterText];
  if (!source.open) return;
  IpoRelistProfile relist(state, "");
  if (!LoadScripMasterParts(state, source, relist)) LoadScripMasterLines(state, source, relist);
  source = {};
}

void LoadScripMasterBinary(ScripMasterState& state) {
  MasterSource& source = state.sources[kScripMasterRecords];
  if (!source.open) return;
  IpoRelistProfile relist(state, TextOf(state.scripTrailer.LastUpdate));
  const std::string_view bytes = source.bytes;
  for (int32_t k = 0; k < state.counts.equity; ++k) {
    size_t at = size_t(k) * kScripMasterRecordSize;
    // The count comes from the state and is checked against the bytes at hand. With a count of 3
    // and 200 bytes, two records are loaded; the third would end at 291, so the error is shown and
    // the loop ends.
    if (at + kScripMasterRecordSize > bytes.size()) {
      ShowFileReadError(state, source.path);
      break;
    }
    const char* m = bytes.data() + at;
    int32_t index = AppendScripRecord(state);
    ScripMasterRecord& r = state.scripMaster[size_t(index)];
    r.ScripCode = LoadLe<int32_t>(m + 0);
    r.MarketLot = LoadLe<int32_t>(m + 4);
    r.PartitionId = LoadLe<int16_t>(m + 8);
    r.InstrumentType = LoadLe<int16_t>(m + 10);
    r.ProductId = LoadLe<int16_t>(m + 12);
    r.MarketDataSeen = LoadLe<int16_t>(m + 14);
    r.InMarketWatch = LoadLe<int16_t>(m + 16);
    r.AvmBuyMargin = LoadLe<int16_t>(m + 18);
    r.AvmSellMargin = LoadLe<int16_t>(m + 20);
    // A view into the source's bytes, valid until the source is reset after the loop; the
    // relisting line below still uses it.
    std::string_view id = FixedText(m + 22, 12);
    SetScripId(state, index, id);
    SetText(r.ScripName, FixedText(m + 34, 31));
    SetPadded(r.Group, FixedText(m + 65, 3), 2);
    r.ExMarker = m[68];
    std::string_view ndStart = FixedText(m + 69, 11);
    std::string_view ndEnd = FixedText(m + 80, 11);
    // An empty date leaves the field as the new record had it instead of filling it with blanks.
    if (!ndStart.empty()) SetPadded(r.NoDeliveryStart, ndStart, 10);
    if (!ndEnd.empty()) SetPadded(r.NoDeliveryEnd, ndEnd, 10);
    r.Status = m[91];
    r.IndexMembership = m[92];
    r.AvmFlag = m[93];
    ApplyEquityDefaults(r);
    SetDisplayName(state, r);
    if (r.ExMarker == 'Y' || r.ExMarker == 'y') ApplyNameMarker(r, "--ND");
    if (r.ExMarker == 'E' || r.ExMarker == 'e') ApplyNameMarker(r, "--EX");
    if (r.InstrumentType == 1 || r.InstrumentType == 2) relist.WriteIpoRelistLine(id);
  }
  source = {};
  // The detail master is matched by code through a provisional index over the
  // equity records; the final sort of the whole master comes later.
  std::vector<ScripCodeMapEntry> provisional;
  // Its row numbers hold only until the records are reordered, so it is used at once and then
  // dropped.
  IndexEquityByCode(state, provisional);
  LoadScripDetail(state, provisional);
}

// Takes the path from the state, so the file must have been found first. A missing, unreadable or
// empty file shows a box and sets the flag to '0'; a file that is read leaves the flag as it was.
void LoadCorpActFile(ScripMasterState& state) {
  const fs::path& path = state.newestPath[kCorporateActions];
  std::string bytes;
  if (path.empty() || !ReadWholeFile(path, bytes)) {
    ShowBox(state, "CorpAct File cannot be read", "! File Error !", platform::MB_OK | platform::MB_ICONSTOP);
    state.corpActFlag = '0';
    return;
  }
  if (bytes.empty()) {
    ShowBox(state, "CorpAct File is Blank or Corrupted\nPlease download latest Corp Act file", "! File Error !",
            platform::MB_OK | platform::MB_ICONSTOP);
    state.corpActFlag = '0';
    return;
  }
  // The lines and their fields are handled as views, so `bytes` must stay unchanged until the loop
  // has ended.
  auto lines = SplitLines(bytes);
  bool havePrevious = false;
  int32_t previousCode = 0;
  for (size_t k = 0; k < lines.size(); ++k) {
    std::string_view line = lines[k];
    if (line.empty() || line.front() == '#') continue;
    auto f = SplitFields(line, '|');
    auto code = ParseInt32(FieldAt(f, 0));
    if (!code || TrimBlanks(FieldAt(f, 0)).empty()) {
      ReportLoadProblem(state, path, int(k + 1), "scrip code \"" + std::string(FieldAt(f, 0)) + "\" is not a number; line not applied");
      continue;
    }
    // Compared before the previous code is replaced, and only with the last line that had a code.
    // The codes are noted before the lookup, so a scrip that is not in the master counts as well.
    bool sameScrip = havePrevious && *code == previousCode;
    havePrevious = true;
    previousCode = *code;
    std::string_view marker;
    if (!FieldAt(f, 7).empty() && !FieldAt(f, 13).empty() && FieldAt(f, 13).front() == 'Y') {
      marker = "--ND";
    } else if (FieldAt(f, 13) == "NX") {
      marker = "--EX";
    }
    int32_t index = FindScripByCode(state, *code);
    if (index < 0) continue;
    ScripMasterRecord& r = state.scripMaster[size_t(index)];
    std::string_view kind = FieldAt(f, 6);
    auto date = [&](size_t n) { return FieldAt(f, n).substr(0, 10); };
    if (!kind.empty() && kind.front() == 'B') {
      SetPadded(r.BookClosureStart, date(1), 10);
      SetPadded(r.BookClosureEnd, date(2), 10);
      SetPadded(r.Purpose, FieldAt(f, 3).substr(0, 30), 30);
      SetPadded(r.ExDividendDate, date(4), 10);
      SetPadded(r.NoDeliveryStart, date(11), 10);
      SetPadded(r.NoDeliveryEnd, date(12), 10);
      // Marks are added, not set as bits: from 0, one 'B' line and one 'R' line give 3, and two
      // 'B' lines give 4.
      r.CorpActionMarks = int16_t(r.CorpActionMarks + 2);
    } else if (!kind.empty() && kind.front() == 'R') {
      // The same columns have other targets here: fields 11 and 12 are the no-delivery dates of a
      // 'B' line but the bonus and rights dates of an 'R' line.
      SetPadded(r.RecordDate, date(1), 10);
      SetPadded(r.RecordPurpose, FieldAt(f, 3).substr(0, 30), 30);
      SetPadded(r.RecordDateText, date(4), 10);
      SetPadded(r.ExBonusDate, date(11), 10);
      SetPadded(r.ExRightsDate, date(12), 10);
      r.CorpActionMarks = int16_t(r.CorpActionMarks + 1);
    }
    // In a run of lines for one scrip, "--ND" is applied from the first line only, while "--EX" is
    // applied from whichever line carries it.
    if (!marker.empty() && (!sameScrip || marker == "--EX")) ApplyNameMarker(r, marker);
  }
}

void ApplyCorporateActions(ScripMasterState& state) {
  fs::path corpAct = FindMasterFiles(state, kCorporateActions);
  if (corpAct.empty()) return;
  std::string textStamp = MasterFileDateStamp(state.newestPath[kScripMasterText].filename().string());
  std::string corpStamp = MasterFileDateStamp(corpAct.filename().string());
  // Differing dates only warn; the file is applied all the same.
  if (CompareCaseBlind(textStamp, corpStamp) != 0) {
    ShowBox(state, "Please Download latest SCRIP TXT and CORPACT Files", "! Master Date Mismatch!",
            platform::MB_OK | platform::MB_ICONEXCLAMATION);
  }
  LoadCorpActFile(state);
}
