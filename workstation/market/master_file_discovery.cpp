/*
 * Finds the newest and the next older file of a master kind, reads masters into memory and counts
 * their records. FindMasterFiles chooses by pattern, name length and date, and leaves its paths
 * and flags in the state; the steps that open a dated master keep its bytes in state.sources.
 * DiscoverMasterFiles runs the searches in order and stops once endWorkstation is set.
 * DeleteOldMasterFiles goes by the paths and flags of earlier searches, so those have to come
 * first.
 */
#include "workstation/market/master_file_discovery.h"

#include <cstring>
#include <system_error>
#include <utility>
#include <vector>

#include "common/text_lines.h"
#include "platform/window/message_box.h"
#include "workstation/market/file_read_error.h"
#include "workstation/market/load_parts.h"
#include "workstation/market/master_dates.h"
#include "workstation/market/master_folder.h"
#include "workstation/market/master_parts.h"
#include "workstation/market/master_text.h"

namespace fs = std::filesystem;
using platform::MB_ICONSTOP;
using platform::MB_OK;

namespace {

// Each row gives the pattern, the full name length, where the date starts and its digits:
// "EQD_CO150325.csv" is 16 long with six digits at 6. The kind is the index, so the rows must keep
// the order of the kind constants, as must kMissing.
constexpr MasterKindInfo kKinds[kMasterKindCount] = {
    {"EQD_CO*.csv", 16, 6, 6},     {"EQD_SPD_CO*.csv", 20, 10, 6}, {"SCRIP_*.MAS", 16, 6, 6},
    {"SCRIPDET_*.MAS", 19, 9, 6},  {"SCRIP_*.TXT", 16, 6, 6},      {"CORPACT_*.TXT", 18, 8, 6},
    {"SETLMAS_*.TXT", 16, 8, 4},   {"VFX_CO*.csv", 16, 6, 6},      {"VFX_SPD_CO*.csv", 20, 10, 6},
};

// What a missing master of each kind says, and whether the workstation ends.
struct MissingText {
  const char* noFile;
  // Shown when names matched the pattern but none had both the right length and a readable date.
  const char* wrongLength;
  bool ends;
};
constexpr MissingText kMissing[kMasterKindCount] = {
    {"Derivative Contract Master File not found", "Derivative Master File not found", true},
    {"Derivative Spread Contract Master File not found", "Derivative Spread Master File not found", true},
    {"Equity Master File not found", "Equity Master File not found", true},
    {"Equity SCRIP Detail File not found", "Equity SCRIPDET Detail File not found", true},
    {"SCRIP TXT File not found\nDo you wish to continue with existing Masters?",
     "SCRIP TXT File not found\nDo you wish to continue with existing Masters?", false},
    {"Corporate Action File not found", "Corporate Action File not found", false},
    {"Settlement Master File not found\nSettlement No & Financial Year will be set to Zero",
     "Settlement Master File not found", false},
    {"Currency Derivative Contract Master File not found",
     "Currency Derivative Contract Master File not found", true},
    {"Currency Derivative Spread Master not found", "Currency Derivative Spread Master not found", true},
};

constexpr const char* kFileError = "! File Error !";

void ReportMissing(ScripMasterState& state, int kind, bool anyMatched) {
  const MissingText& missing = kMissing[kind];
  const char* text = anyMatched ? missing.wrongLength : missing.noFile;
  if (kind == kScripMasterText) {
    // Yes lets DiscoverMasterFiles go on to the .MAS scrip master; any other answer, closing the
    // box included, ends the workstation.
    int answer = ShowBox(state, text, kFileError, platform::MB_YESNO | platform::MB_ICONQUESTION);
    if (answer != platform::IDYES) state.endWorkstation = true;
    return;
  }
  ShowBox(state, text, kFileError, MB_OK | (missing.ends ? MB_ICONSTOP : platform::MB_ICONEXCLAMATION));
  if (missing.ends) state.endWorkstation = true;
}

// Counting of the currency masters: lines longer than 20 characters after the
// header; the contract master stops at the first short line, the spread
// master skips it.
int32_t CountLongLines(std::string_view bytes, bool stopAtShortLine) {
  int32_t count = 0;
  bool header = true;
  ForEachLine(bytes, [&](std::string_view line) {
    // exchange yields true just once, so the first line is passed over uncounted whatever its
    // length.
    if (std::exchange(header, false)) return true;
    if (line.size() > 20) {
      ++count;
    } else if (stopAtShortLine) {
      return false;
    }
    return true;
  });
  return count;
}

void FindCurrencyMaster(ScripMasterState& state, int kind, const char* unreadable, int32_t& count) {
  fs::path path = FindMasterFiles(state, kind);
  // The search has already shown its box and decided whether the workstation ends.
  if (path.empty()) return;
  MasterSource& source = state.sources[kind];
  // Drops the bytes and the open mark of an earlier load, so a failed read cannot leave old data
  // looking current.
  source = {};
  source.path = path;
  if (!ReadWholeFile(path, source.bytes, state.loadThreads)) {
    state.endWorkstation = true;
    ShowBox(state, unreadable, kFileError, MB_OK | MB_ICONSTOP);
    return;
  }
  source.open = true;
  int32_t counted = CountLongLines(source.bytes, kind == kCurrencyContracts);
  // The caller's count is replaced only when at least one data line was found.
  if (counted > 0) count = counted;
}

int32_t CountLinesAfterHeader(std::string_view bytes, bool stopAtEmpty, int threads = 1) {
  std::string_view header;
  // TakeLine cuts the header off the front of bytes, so the parts below are made from the data
  // lines alone.
  if (!TakeLine(bytes, header)) return 0;
  // A large file in parts on the load's threads, each counting its own lines.
  auto ends = [stopAtEmpty](std::string_view line) { return stopAtEmpty && line.empty(); };
  const std::vector<MasterPart> parts =
      CountedParts(bytes, LoadParts(bytes.size(), threads), 0, ends, [](std::string_view) { return false; });
  return int32_t(LastDataLine(parts));
}

}  // namespace

// The kind is used as an index unchecked, so callers must pass one from 0 to kMasterKindCount - 1.
const MasterKindInfo& MasterKindOf(int kind) { return kKinds[kind]; }

fs::path MasterFilesFolder(const ScripMasterState& state) {
  return ResolveInstallPath(state.applicationFolder, "Master files");
}

// Returns the newest file's path, or an empty one after ReportMissing has told the user. The
// exchange date in the state must be set beforehand: four-digit settlement dates take their year
// from it, and without it they are ordered by month and day alone.
fs::path FindMasterFiles(ScripMasterState& state, int kind) {
  if (kind < 0 || kind >= kMasterKindCount) return {};
  const MasterKindInfo& info = kKinds[kind];
  // This flag starts at '1' and falls to '0' when nothing is found; the two below start at '0' and
  // rise to '1' on success.
  if (kind == kScripMasterText) state.textScripMasterFlag = '1';
  if (kind == kCorporateActions) state.corpActFlag = '0';
  if (kind == kSettlementMaster) state.settlementMasterFlag = '0';
  state.newestPath[kind].clear();
  state.previousPath[kind].clear();

  fs::path folder = MasterFilesFolder(state);
  std::vector<std::string> names = FindMatchingFiles(folder, info.pattern);
  std::string newest, previous;
  NameDate newestDate, previousDate;
  for (const std::string& name : names) {
    // The pattern also lets through names such as "EQD_CO150325_1.csv", which at 18 characters is
    // dropped here without a report.
    if (name.size() != info.nameLength) continue;
    NameDate date;
    if (!ReadNameDate(std::string_view(name).substr(info.dateAt), info.dateDigits, state.todayDay,
                      state.todayMonth, state.todayYear, date)) {
      ReportLoadProblem(state, folder / name, 0, "no date in the file name; file ignored");
      continue;
    }
    if (newest.empty()) {
      newest = name;
      newestDate = date;
      continue;
    }
    // Found in the order 10, 12 and 11 March, the 12th pushes the 10th down to previous, and the
    // 11th then replaces the 10th. A file with the same date as the newest changes nothing, so the
    // first one found stays.
    int versusNewest = CompareNameDates(date, newestDate);
    if (versusNewest > 0) {
      previous = newest;
      previousDate = newestDate;
      newest = name;
      newestDate = date;
    } else if (versusNewest < 0 && (previous.empty() || CompareNameDates(date, previousDate) > 0)) {
      // Whatever the search order, the previous file is the latest generation
      // before the newest, so the clean-up never deletes it.
      previous = name;
      previousDate = date;
    }
  }
  if (newest.empty()) {
    if (kind == kScripMasterText) state.textScripMasterFlag = '0';
    // A non-empty name list means files matched but were all passed over, which selects the other
    // text.
    ReportMissing(state, kind, !names.empty());
    return {};
  }
  if (kind == kCorporateActions) state.corpActFlag = '1';
  if (kind == kSettlementMaster) state.settlementMasterFlag = '1';
  state.newestPath[kind] = folder / newest;
  if (!previous.empty()) state.previousPath[kind] = folder / previous;
  return state.newestPath[kind];
}

int32_t CountMasterRecords(ScripMasterState& state, const fs::path& path, int kind) {
  // The currency masters and the .MAS scrip master are counted by their own functions; for them
  // this returns 0 and leaves their source alone.
  if (kind != kEquityDerivativeContracts && kind != kEquityDerivativeSpreads && kind != kScripMasterText) {
    return 0;
  }
  MasterSource& source = state.sources[kind];
  source = {};
  source.path = path;
  // After a failed read the source keeps its path but is not marked open.
  if (!ReadWholeFile(path, source.bytes, state.loadThreads)) return 0;
  source.open = true;
  return CountLinesAfterHeader(source.bytes, true, state.loadThreads);
}

namespace {

// Returns false so that callers can join it to the read with ||: the box appears only when the
// read fails, and the whole expression is then false.
bool TellOpeningError(ScripMasterState& state, const fs::path& path) {
  std::string text = "Error Opening [" + path.string() + "] File";
  ShowBox(state, text, "!! Error !!", MB_OK | MB_ICONSTOP);
  return false;
}

}  // namespace

bool OpenFileAndGetSize(ScripMasterState& state, const fs::path& path, std::string& bytes) {
  return ReadWholeFile(path, bytes) || TellOpeningError(state, path);
}

bool OpenFileAndGetSize(ScripMasterState& state, const fs::path& path, platform::FileBlock& bytes) {
  return ReadWholeFile(path, bytes, state.loadThreads) || TellOpeningError(state, path);
}

// False means no file was found or it could not be read, and endWorkstation is then set. A file
// refused for its records still gives true, with a count of 0 and an emptied source.
bool OpenScripMasterFile(ScripMasterState& state) {
  fs::path path = FindMasterFiles(state, kScripMasterRecords);
  if (path.empty()) return false;
  MasterSource& source = state.sources[kScripMasterRecords];
  source = {};
  source.path = path;
  if (!OpenFileAndGetSize(state, path, source.bytes)) {
    state.endWorkstation = true;
    return false;
  }
  source.open = true;
  constexpr size_t kRecord = 97;
  size_t size = source.bytes.size();
  // Leftover bytes are reported but do not stop the load; the count below uses whole records.
  if (size % kRecord != 0) {
    ReportLoadProblem(state, path, 0,
                      "size " + std::to_string(size) + " is not a whole number of 97-byte records");
  }
  // The last whole record is the trailer; a file without one holds no scrips.
  int32_t count = size / kRecord >= 1 ? int32_t(size / kRecord - 1) : 0;
  state.counts.equity = count;
  // The trailer starts where the counted scrips end: 1000 bytes hold ten whole records, so count
  // is 9 and at is 873.
  size_t at = size_t(count) * kRecord;
  MasterTrailer trailer;
  // A file shorter than one record has at 0 and may end inside the trailer, so each field is
  // copied only as far as the bytes reach.
  size_t have = size > at ? size - at : 0;
  if (have >= 1) trailer.Version = uint8_t(source.bytes[at]);
  if (have >= 2) trailer.Release = uint8_t(source.bytes[at + 1]);
  if (have > 2) std::memcpy(trailer.LastUpdate, source.bytes.data() + at + 2, std::min<size_t>(10, have - 2));
  trailer.LastUpdate[10] = '\0';
  // Checked before the trailer is stored, so a refused file leaves a blank trailer in the state.
  // The text is empty when no fault was found.
  if (std::string fault = ScripMasterRecordFault(source.bytes, count); !fault.empty()) {
    // Not a scrip master: none of it is taken as records.
    ReportLoadProblem(state, path, 0, fault + "; the file is not loaded");
    ShowFileReadError(state, path);
    state.counts.equity = 0;
    state.scripTrailer = MasterTrailer{};
    source = {};
    return true;
  }
  // One whole record already leaves at least 97 bytes here, so this is true only for a file of
  // fewer than 13 bytes.
  if (have < 13) ShowFileReadError(state, path);
  state.scripTrailer = trailer;
  return true;
}

// Describes the first fault met and looks no further; an empty text means none was found. Records
// are numbered from 1 in the message.
std::string ScripMasterRecordFault(std::string_view bytes, int32_t records) {
  constexpr size_t kRecord = 97;
  struct TextField {
    size_t at;
    size_t width;
    const char* name;
  };
  // Offset and width within the record. The width includes the closing zero, so a scrip id has at
  // most 11 characters.
  static constexpr TextField kTexts[] = {
      {22, 12, "scrip id"}, {34, 31, "scrip name"}, {65, 3, "group"}, {69, 11, "no-delivery start"},
      {80, 11, "no-delivery end"}};
  for (int32_t k = 0; k < records; ++k) {
    const size_t at = size_t(k) * kRecord;
    // OpenScripMasterFile counts whole records and so stays within the bytes; this guards a caller
    // with a count of its own.
    if (at + kRecord > bytes.size()) return "record " + std::to_string(k + 1) + " is cut short";
    const unsigned char* r = reinterpret_cast<const unsigned char*>(bytes.data() + at);
    // Joined lowest byte first, whatever the machine's own order and without an aligned read: F4
    // 01 00 00 gives 500. A set top bit makes the code negative, which the next check refuses.
    const int32_t code = int32_t(uint32_t(r[0]) | uint32_t(r[1]) << 8 | uint32_t(r[2]) << 16 | uint32_t(r[3]) << 24);
    const std::string which = "record " + std::to_string(k + 1);
    if (code <= 0) return which + ": scrip code " + std::to_string(code) + " is not a scrip code";
    // The loop below accepts an empty text, as the other fields may be, so a missing scrip id
    // needs its own check.
    if (r[22] == 0) return which + " (scrip " + std::to_string(code) + "): no scrip id";
    for (const TextField& field : kTexts) {
      size_t end = 0;
      while (end < field.width && r[field.at + end] != 0) {
        if (r[field.at + end] < 0x20 || r[field.at + end] > 0x7e) {
          return which + " (scrip " + std::to_string(code) + "): the " + field.name + " holds a byte that is not text";
        }
        ++end;
      }
      // The loop reached the full width without meeting a zero, so reading the field as a C string
      // would run into the next one.
      if (end == field.width) {
        return which + " (scrip " + std::to_string(code) + "): the " + field.name + " does not end within " +
               std::to_string(field.width) + " bytes";
      }
    }
  }
  return {};
}

void CountDerivativeContracts(ScripMasterState& state) {
  fs::path contracts = FindMasterFiles(state, kEquityDerivativeContracts);
  // Leaving here or after the spread search keeps both derivative counts as they were, since they
  // are stored together at the end.
  if (state.endWorkstation) return;
  int32_t contractCount = CountMasterRecords(state, contracts, kEquityDerivativeContracts);
  fs::path spreads = FindMasterFiles(state, kEquityDerivativeSpreads);
  if (state.endWorkstation) return;
  int32_t spreadCount = CountMasterRecords(state, spreads, kEquityDerivativeSpreads);
  // The total includes the spreads: 900 contracts and 100 spreads give 1000 and 100.
  state.counts.derivativeTotal = contractCount + spreadCount;
  state.counts.derivativeSpreads = spreadCount;
}

void FindCurrencyContractMaster(ScripMasterState& state) {
  FindCurrencyMaster(state, kCurrencyContracts, "System level error no - 1, Pls Contact Exchange Admin.",
                     state.counts.currencyContracts);
}

void FindCurrencySpreadMaster(ScripMasterState& state) {
  FindCurrencyMaster(state, kCurrencySpreads, "Currency Derivative Spread Master cannot be read",
                     state.counts.currencySpreads);
}

void CountSeriesMaster(ScripMasterState& state) {
  std::string bytes;
  // An unreadable file shows no box and leaves the counts unchanged.
  if (!ReadWholeFile(ResolveInstallPath(state.applicationFolder, "Master files\\series.mas"), bytes)) return;
  // The two lines the exchange ends the file with are not series; a file too
  // short for them holds none.
  state.counts.series = std::max(0, CountLinesAfterHeader(bytes, false) - 2);
  // Overwrites the total that CountDerivativeContracts stores, so whichever of the two runs last
  // decides it.
  state.counts.derivativeTotal = state.counts.series;
}

void CountProductMaster(ScripMasterState& state) {
  std::string bytes;
  if (!ReadWholeFile(ResolveInstallPath(state.applicationFolder, "Master files\\product.mas"), bytes)) {
    state.counts.productMasterPresent = false;
    // Without a product master the series count is dropped too, so a CountSeriesMaster run after
    // this one would set it again.
    state.counts.series = 0;
    return;
  }
  state.counts.productMasterPresent = true;
  // Empty lines count here, as the walk does not stop at them. With 50 lines after the header and
  // the last two taken off, 48 products remain.
  state.counts.product = std::max(0, CountLinesAfterHeader(bytes, false) - 2);
}

// The text scrip master comes first because the .MAS file is opened only in its absence. Each
// later step is skipped once an earlier one has set endWorkstation, so the counts are complete
// only if that flag is still clear at the end.
void DiscoverMasterFiles(ScripMasterState& state) {
  fs::path text = FindMasterFiles(state, kScripMasterText);
  if (state.endWorkstation) return;
  if (!text.empty()) {
    state.counts.equity = CountMasterRecords(state, text, kScripMasterText) + 1;
  } else {
    // OpenScripMasterFile can return before it sets a count, so an earlier one is cleared first.
    state.counts.equity = 0;
    OpenScripMasterFile(state);
    if (state.endWorkstation) return;
  }
  FindCurrencyContractMaster(state);
  if (state.endWorkstation) return;
  FindCurrencySpreadMaster(state);
  if (state.endWorkstation) return;
  CountDerivativeContracts(state);
}

// Deletes all files of a family except the newest and previous of its kinds. A kind not searched
// for has empty paths that match no name, so every kind whose family applies must have been
// through FindMasterFiles first.
void DeleteOldMasterFiles(ScripMasterState& state) {
  struct Family {
    const char* pattern;
    bool when;
    std::vector<int> kinds;
  };
  // Only the form in use is cleaned up: after a load from the text master the old .MAS files stay,
  // and the other way round.
  bool textForm = state.textScripMasterFlag == '1';
  const Family families[] = {
      {"VFX_*.csv", true, {kCurrencyContracts, kCurrencySpreads}},
      {"EQD_*.csv", true, {kEquityDerivativeContracts, kEquityDerivativeSpreads}},
      {"SCRIP_*.MAS", !textForm, {kScripMasterRecords}},
      {"SCRIPDET_*.MAS", !textForm, {kScripDetail}},
      {"SCRIP_*.TXT", textForm, {kScripMasterText}},
      {"CORPACT_*.TXT", textForm && state.corpActFlag == '1', {kCorporateActions}},
      {"SETLMAS_*.TXT", state.settlementMasterFlag == '1' && !state.newestPath[kSettlementMaster].empty(),
       {kSettlementMaster}},
  };
  fs::path folder = MasterFilesFolder(state);
  for (const Family& family : families) {
    if (!family.when) continue;
    for (const std::string& name : FindMatchingFiles(folder, family.pattern)) {
      bool kept = false;
      // One pattern can cover two kinds: "EQD_*.csv" matches contracts and spreads alike, so a
      // file stays if either kind holds it.
      for (int kind : family.kinds) {
        kept = kept || state.newestPath[kind].filename() == name || state.previousPath[kind].filename() == name;
      }
      if (kept) continue;
      std::error_code ec;
      // A read-only file cannot be removed on Windows, so write permission is added first. Errors
      // go into ec instead of being thrown, so a file that will not go is left and the loop moves
      // on.
      fs::permissions(folder / name, fs::perms::owner_write, fs::perm_options::add, ec);
      fs::remove(folder / name, ec);
    }
  }
}
