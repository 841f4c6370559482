/*
 * Brings a local master file up to date from an increment file and replaces it only when the
 * result has the expected size. RunIncrementalUpdate builds an Update, whose Run reads the
 * master's trailer, fetches the date file, compares the two numbers and then calls Apply. Apply
 * fetches the increments, merges them into a working copy through MergeIncrements and adds a new
 * trailer. Apply relies on the base number and date values the two earlier steps stored. Messages
 * go through Say, which gets its wording from UpdateText and the table kTexts.
 */
#include "common/masterfiles/incremental_update.h"

#include <unistd.h>

#include <cctype>
#include <cstring>
#include <fstream>
#include <iterator>
#include <new>

#include "common/upper_text.h"
#include "platform/lz/lz_expand.h"

namespace masterfiles {
namespace {

// One step's text in the forms the two programs show it. `core` is yemra's
// text without its leading blank; {M} is the master's file name, {I} the
// increment file's short name, {W} "ScripMaster" or "SeriesMaster".
struct TextRow {
  UpdateStep step;
  const char* core;
  bool scripLauncherBlank;  // the launcher's scrip form starts with a blank
  bool yemraBlank;          // yemra's form starts with a blank
  // Indexed by the MasterKind value, so the order must follow that enum. A nullptr leaves out the
  // " in ..." ending.
  const char* routine[3];   // scrip, detail, series
};

// UpdateText takes the first row whose step matches. A step without a row yields an empty text,
// which Say does not report; kCurrent has its own wording and needs no row.
constexpr TextRow kTexts[] = {
    {UpdateStep::kMasterOpen, "Error: Error Opening [%s] File", true, true,
     {"YEMRAFileOpen()", "FileOpenDet()", "FileOpenSeries"}},
    {UpdateStep::kMasterBase, "Error : Could not open File Scrip.mas", false, false,
     {"GetYEMRAVerAndRelNo()", nullptr, nullptr}},
    {UpdateStep::kDateFileOpen, "Error: Error Opening File for Reading", false, true,
     {"GetSMDat()", "GetDetSMDat()", "GetSeriesSMDat()"}},
    {UpdateStep::kDateFileInvalid, "Error: Master date file not usable", true, true,
     {"GetSMDat()", "GetDetSMDat()", "GetSeriesSMDat()"}},
    {UpdateStep::kGapTooLarge, "Error: SMChg cannot bridge the increment gap", true, true,
     {"ApplyScripIncrements()", "ApplyDetailIncrements()", "ApplySeriesIncrements()"}},
    {UpdateStep::kMasterMemory, "Memory Allocation Failure", false, false,
     {"AllocateMemory()", "AllocateDetMemory()", "AllocateSeriesMemory()"}},
    {UpdateStep::kCopyRead, "Error: Could not read file", true, true,
     {"PopulateData()", "PopulateDetData()", "PopulateSeriesData()"}},
    {UpdateStep::kIncrementOpen, "Error: Could not open file SMChg", true, true,
     {"AllocFTPmem()", "AllocDetFTPmem()", "AllocSeriesFTPmem()"}},
    {UpdateStep::kTrailerOpen, "Error: Could not open file [{M}]", false, true,
     {"UpdateSMVerRel()", "UpdateDetSMVerRel()", "UpdateSeriesSMVerRel()"}},
    {UpdateStep::kTrailerWrite, "Error: fwrite Failed", false, true,
     {"UpdateSMVerRel()", "UpdateDetSMVerRel()", "UpdateSeriesSMVerRel()"}},
    {UpdateStep::kIncrementMemory, "Memory Allocation Failure", false, false,
     {"AllocateIncrMem()", "AllocateDetIncrMem()", "AllocateSeriesIncrMem()"}},
    {UpdateStep::kIncrementArray, "Error: Could not open file {I}", false, true,
     {"AddToArray()", "AddToDetArray()", "AddToSeriesArray()"}},
    {UpdateStep::kIncrementRead, "Error: Could not read file", true, true,
     {"PopulateIncrData()", "PopulateDetIncrData()", "PopulateSeriesIncrData()"}},
    {UpdateStep::kOutputCreate, "Error: Error Creating temp.mas File for Writing", false, true,
     {"UpdateSMaster()", "UpdateDetSMaster()", "UpdateSeriesSMaster()"}},
    {UpdateStep::kOutputOpen, "Error: Openfile failed for mytemp.mas", true, true,
     {"UpdateSMaster()", "UpdateDetSMaster()", "UpdateSeriesSMaster()"}},
    {UpdateStep::kRecordWrite, "Error: fwrite Failed", true, true,
     {"WriteData()", "WriteDetData()", "WriteSeriesData()"}},
    {UpdateStep::kTrailerAppend, "Error: fwrite Failed", true, true,
     {"UpdateSMaster()", "UpdateDetSMaster()", "UpdateSeriesSMaster()"}},
    {UpdateStep::kKeysOutOfOrder, "Error: keys of [{M}] or {I} out of order", true, true,
     {"UpdateSMaster()", "UpdateDetSMaster()", "UpdateSeriesSMaster()"}},
    {UpdateStep::kMasterTooShort, "Error: [{M}] is shorter than one record", true, true,
     {"GetYEMRAVerAndRelNo()", "GetDetailMasterBase()", "GetSeriesMasterBase()"}},
    {UpdateStep::kSizeDiffers, "Error: {W} Not Generated Properly", true, true,
     {"UpdateSMaster()", "UpdateDetSMaster()", "UpdateSeriesSMaster()"}},
    {UpdateStep::kReplace, "Error: Could not replace [{M}]", true, true,
     {"UpdateSMaster()", "UpdateDetSMaster()", "UpdateSeriesSMaster()"}},
    {UpdateStep::kSuccess, "{W} successfully downloaded", false, false,
     {"UpdateSMaster()", nullptr, "UpdateSeriesSMaster()"}},
};

// The search goes on behind the inserted value, so a value that contains the token is not expanded
// again and the loop ends.
void ReplaceAll(std::string& text, std::string_view token, std::string_view value) {
  for (size_t at = text.find(token); at != std::string::npos; at = text.find(token, at + value.size())) {
    text.replace(at, token.size(), value);
  }
}

// The key is the first four bytes of a record. They are copied with memcpy because a record inside
// a string need not be aligned for an integer. The key is signed: four 0xFF bytes give -1, which
// sorts before 0.
int32_t KeyOf(const char* record) {
  uint32_t raw = 0;
  std::memcpy(&raw, record, sizeof raw);  // little-endian on every host we build for
  return static_cast<int32_t>(raw);
}

std::optional<std::string> ReadWholeFile(const std::filesystem::path& path) {
  // Opened at the end, so that tellg gives the size at once.
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  if (!in) return std::nullopt;
  const std::streamoff size = in.tellg();
  if (size < 0) return std::nullopt;
  std::string bytes(size_t(size), '\0');
  in.seekg(0);
  in.read(bytes.data(), size);
  // A short read is a failure; otherwise the rest of the buffer would pass as NUL bytes of the
  // file.
  if (in.gcount() != size) return std::nullopt;
  return bytes;
}

// Writes beside `path` and renames over it: the old file or the whole new one.
bool ReplaceWhole(const std::filesystem::path& path, std::string_view bytes) {
  // The new file is in the same folder, which keeps the rename within one file system. The process
  // id keeps two programs from writing to the same new file.
  std::filesystem::path temp = path;
  temp += ".new-" + std::to_string(::getpid());
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    out.write(bytes.data(), std::streamsize(bytes.size()));
    // Buffered bytes may fail only when they are written out, so the flush comes before the stream
    // is checked and the rename is tried.
    out.flush();
    if (!out) {
      out.close();
      std::error_code ec;
      std::filesystem::remove(temp, ec);
      return false;
    }
  }
  std::error_code ec;
  std::filesystem::rename(temp, path, ec);
  if (ec) {
    std::filesystem::remove(temp, ec);
    return false;
  }
  return true;
}

// Holds one run. The request, transfer and reporter are kept by reference and must outlive it;
// result_ gathers the numbers as the steps learn them.
class Update {
 public:
  Update(const IncrementalUpdateRequest& request, MasterTransfer& transfer, UpdateReporter& reporter)
      : request_(request), layout_(LayoutOf(request.kind)), transfer_(transfer), reporter_(reporter) {}

  // The steps must run in this order, since the comparison needs the numbers that ReadBase and
  // ReadDateFile supply. When either of those fails it has already reported, and the outcome stays
  // as UpdateResult sets it at the start.
  UpdateResult Run() {
    if (!ReadBase()) return result_;
    if (!ReadDateFile()) return result_;
    result_.remote = date_.RemoteNumber();
    if (result_.remote == result_.base) {
      Say(UpdateStep::kCurrent);
      result_.outcome = UpdateOutcome::kCurrent;
      return result_;
    }
    // A host behind us is not refused: its increment file is still named
    // after our base and carries what the host holds.
    if (result_.remote - result_.base > date_.maxGap) return Fail(UpdateStep::kGapTooLarge);
    // Reached when the gap is at most maxGap: with a base of 120 and a maxGap of 5, remote 125 is
    // applied and 126 is not.
    return Apply();
  }

 private:
  bool ReadBase() {
    std::string error;
    // Opened once just to tell a master that cannot be opened from one that opens but gives no
    // trailer.
    std::ifstream probe(request_.master, std::ios::binary);
    if (!probe) {
      Say(UpdateStep::kMasterOpen, request_.master.filename().string());
      // A second message for the scrip master only; for the other kinds UpdateText returns an
      // empty text here and nothing is reported.
      Say(UpdateStep::kMasterBase);
      return false;
    }
    probe.close();
    auto info = ReadTrailerFile(request_.master, layout_.recordSize, &error);
    if (!info) {
      Say(UpdateStep::kMasterTooShort);
      return false;
    }
    base_ = *info;
    result_.base = base_.trailer.IncrementNumber();
    return true;
  }

  bool ReadDateFile() {
    // An empty local name counts as a failed open, and the short circuit then skips the fetch.
    if (request_.dateFileLocal.empty() ||
        !transfer_.FetchText(UpperText(request_.dateFileRemote), request_.dateFileLocal)) {
      Say(UpdateStep::kDateFileOpen);
      return false;
    }
    const auto text = ReadWholeFile(request_.dateFileLocal);
    if (!text) {
      Say(UpdateStep::kDateFileOpen);
      return false;
    }
    auto parsed = ParseMasterDateFile(*text);
    if (!parsed) {
      Say(UpdateStep::kDateFileInvalid);
      return false;
    }
    date_ = *parsed;
    return true;
  }

  // Works on files in the work folder until the end, so a failure before the final replacement
  // leaves the master as it was. Each failing step returns through Fail, with the numbers gathered
  // so far.
  UpdateResult Apply() {
    const std::string incrementName = IncrementFileName(request_.kind, result_.base);
    const auto incrementPath = request_.workFolder / incrementName;
    if (!transfer_.FetchBinary(incrementName, incrementPath)) return Fail(UpdateStep::kIncrementOpen);

    // The working copy of the master, expanded when the master is compressed.
    const auto copyPath = request_.workFolder / layout_.masterName;
    if (!platform::ExpandFile(request_.master, copyPath).ok()) return Fail(UpdateStep::kCopyRead);
    auto copy = ReadWholeFile(copyPath);
    if (!copy) return Fail(UpdateStep::kCopyRead);
    // At least one record must be present, or the subtraction for n below would wrap.
    if (copy->size() < layout_.recordSize) return Fail(UpdateStep::kMasterTooShort);
    // A torn master (not whole records) is no base for a merge.
    if (copy->size() % layout_.recordSize != 0) return Fail(UpdateStep::kCopyRead);
    // The last record is the trailer and not data: with records of 10 bytes, a copy of 500 bytes
    // has 50 records and n is 49.
    const size_t n = copy->size() / layout_.recordSize - 1;

    auto increments = ReadWholeFile(incrementPath);
    if (!increments) return Fail(UpdateStep::kIncrementArray);
    // The same two rules as for the master copy: at least the trailer record, and whole records
    // only.
    if (increments->size() < layout_.incrementRecordSize ||
        increments->size() % layout_.incrementRecordSize != 0) {
      return Fail(UpdateStep::kIncrementRead);
    }
    const size_t m = increments->size() / layout_.incrementRecordSize - 1;
    // Counts the data records in the increment file. Deletions and repeated keys are included, so
    // the master need not grow by this number.
    result_.applied = m;

    std::string merged;
    char fill = '\0';
    if (m == 0) {
      // Only the trailer moves on: version, release, date, then blanks.
      merged = copy->substr(0, n * layout_.recordSize);
      fill = ' ';
    } else {
      std::string error;
      auto out = MergeIncrements(layout_, std::string_view(*copy).substr(0, n * layout_.recordSize),
                                 std::string_view(*increments).substr(0, m * layout_.incrementRecordSize), &error);
      // The sizes passed in are whole records by now, so an empty result here means that keys were
      // out of order.
      if (!out) return Fail(UpdateStep::kKeysOutOfOrder);
      merged = std::move(*out);
    }
    // The old trailer was left out of `merged` by the cut to n records. The new one takes its
    // values from the date file.
    merged += MakeTrailer(layout_.recordSize, date_.trailer, fill);

    // The result is checked before anything is replaced: a master of the
    // wrong size stays out of place and the caller fetches it whole.
    const auto tempPath = request_.workFolder / "mytemp.mas";
    // The same write is reported as a trailer failure when there were no increments and as an
    // output failure when there were.
    if (!ReplaceWhole(tempPath, merged)) return Fail(m == 0 ? UpdateStep::kTrailerWrite : UpdateStep::kOutputCreate);
    // The size gives away a wrong record count: 49 data records of 10 bytes and a trailer make 500
    // bytes, and one added key makes 510.
    if (int64_t(merged.size()) != date_.expectedSize) return Fail(UpdateStep::kSizeDiffers);
    // The master comes last. If the working copy cannot be replaced, the short circuit leaves the
    // master untouched.
    if (!ReplaceWhole(copyPath, merged) || !ReplaceWhole(request_.master, merged)) return Fail(UpdateStep::kReplace);
    Say(UpdateStep::kSuccess);
    result_.outcome = UpdateOutcome::kUpdated;
    return result_;
  }

  // Returns the result so that a step can report and leave in one statement.
  UpdateResult Fail(UpdateStep step) {
    Say(step);
    result_.outcome = UpdateOutcome::kFailed;
    return result_;
  }

  void Say(UpdateStep step, std::string_view detail = {}) {
    std::string text = UpdateText(request_.flavour, request_.kind, step, detail);
    // An empty text means that this kind of master has no message for the step.
    if (text.empty()) return;
    // The last value is true for every step except kCurrent and kSuccess, and so marks the message
    // as an error.
    reporter_.Report({step, std::move(text), step != UpdateStep::kCurrent && step != UpdateStep::kSuccess});
  }

  const IncrementalUpdateRequest& request_;
  const MasterLayout& layout_;
  MasterTransfer& transfer_;
  UpdateReporter& reporter_;
  MasterTrailerInfo base_;
  MasterDateFile date_;
  UpdateResult result_;
};

}  // namespace

// Builds a message from the table row of the step: the tokens are filled in first, then the
// leading blank and the ending of the chosen program are added. Returns an empty text when there
// is nothing to show.
std::string UpdateText(UpdateFlavour flavour, MasterKind kind, UpdateStep step, std::string_view detail) {
  const int k = static_cast<int>(kind);
  const bool launcher = flavour == UpdateFlavour::kLauncher;
  if (step == UpdateStep::kCurrent) {
    switch (kind) {
      case MasterKind::kScrip:
        return launcher ? "MESSAGE: INCR. SCRIPMASTER IN 'ZADEVUVIR' IS UPTO DATE."
                        : " MESSAGE: INCR. SCRIPMASTER IN 'ZADEVUVIR' IS UPTO DATE.";
      case MasterKind::kDetail:
        return " MESSAGE: DETAIL SCRIPMASTER IN 'ZADEVUVIR' IS UPTO DATE.";
      case MasterKind::kSeries:
        return launcher ? " MESSAGE: SERIESMASTER IN 'ZADEVUVIR' IS UPTO DATE"
                        : " MESSAGE: SERIESMASTER IN 'ZADEVUVIR' IS UPTO DATE.";
    }
  }
  for (const auto& row : kTexts) {
    if (row.step != step) continue;
    // The detail and series forms name the local master only by its first text.
    if (step == UpdateStep::kMasterBase && kind != MasterKind::kScrip) return {};
    std::string text = row.core;
    ReplaceAll(text, "{M}", LayoutOf(kind).masterName);
    ReplaceAll(text, "{I}", kind == MasterKind::kScrip ? "SMIN" : "SMIND");
    ReplaceAll(text, "{W}", kind == MasterKind::kSeries ? "SeriesMaster" : "ScripMaster");
    // `detail` goes in last, so a "{M}" or "{I}" within it stays as written.
    ReplaceAll(text, "%s", detail);
    // True for the two memory rows and the success row, whose texts have no leading blank in any
    // form.
    const bool memoryOrSuccess = !row.yemraBlank && !row.scripLauncherBlank && step != UpdateStep::kMasterBase;
    if (launcher) {
      // The table's blank flag applies to the launcher's scrip form alone. Its detail and series
      // forms start with a blank except for the memory and success texts.
      const bool blank = kind == MasterKind::kScrip ? row.scripLauncherBlank : !memoryOrSuccess;
      if (blank) text.insert(0, " ");
      // For kMasterOpen with a scrip master and the detail "x.mas" the launcher gets " Error:
      // Error Opening [x.mas] File in YEMRAFileOpen()"; yemra's form ends at "File".
      if (row.routine[k]) text += std::string(" in ") + row.routine[k];
    } else {
      if (row.yemraBlank) text.insert(0, " ");
      if (step == UpdateStep::kSizeDiffers) text += ".";
    }
    return text;
  }
  return {};
}

// Merges two sorted runs of records in one pass. Both inputs must be whole data records without
// their trailers, and the order of all keys is checked before any output is made. `error` may be
// null.
std::optional<std::string> MergeIncrements(const MasterLayout& layout, std::string_view masterRecords,
                                           std::string_view increments, std::string* error) {
  const size_t rs = layout.recordSize, is = layout.incrementRecordSize;
  if (masterRecords.size() % rs != 0 || increments.size() % is != 0) {
    if (error) *error = "not whole records";
    return std::nullopt;
  }
  const size_t n = masterRecords.size() / rs, m = increments.size() / is;
  for (size_t j = 1; j < n; ++j) {
    // Equal keys are refused as well, because the merge drops just one master record for each run
    // of increments.
    if (KeyOf(masterRecords.data() + (j - 1) * rs) >= KeyOf(masterRecords.data() + j * rs)) {
      if (error) *error = "master keys not ascending at record " + std::to_string(j);
      return std::nullopt;
    }
  }
  for (size_t i = 1; i < m; ++i) {
    // Equal keys are allowed here: several changes to one key form a run.
    if (KeyOf(increments.data() + (i - 1) * is) > KeyOf(increments.data() + i * is)) {
      if (error) *error = "increment keys not ascending at record " + std::to_string(i);
      return std::nullopt;
    }
  }
  std::string out;
  // Enough for the largest result, since each input record adds at most one output record.
  out.reserve((n + m) * rs);
  size_t j = 0, i = 0;
  // The run of increments with the key at i: its last record decides.
  auto takeRun = [&]() {
    const int32_t key = KeyOf(increments.data() + i * is);
    size_t last = i;
    while (i < m && KeyOf(increments.data() + i * is) == key) last = i++;
    const char* record = increments.data() + last * is;
    // Only the first rs bytes of an increment record are copied, as that is the part in the
    // master's format. A deletion adds nothing, even when the master never had the key.
    if (record[layout.deleteFlagOffset] != kDeleteAction) out.append(record, rs);
  };
  // Master keys 1, 3, 5 with increments 3 (delete), 4, 4 give 1, the second 4, then 5. takeRun
  // moves i itself, while j is moved here.
  while (j < n || i < m) {
    // The two end tests come first because KeyOf would otherwise read past the last record of a
    // finished input.
    if (j == n) {
      takeRun();
    } else if (i == m) {
      out.append(masterRecords.data() + j * rs, rs);
      ++j;
    } else {
      const int32_t masterKey = KeyOf(masterRecords.data() + j * rs);
      const int32_t incrementKey = KeyOf(increments.data() + i * is);
      if (incrementKey < masterKey) {
        takeRun();
      } else if (masterKey < incrementKey) {
        out.append(masterRecords.data() + j * rs, rs);
        ++j;
      } else {
        // The run replaces or deletes the master record of the same key, so j steps over that
        // record without copying it.
        takeRun();
        ++j;
      }
    }
  }
  return out;
}

UpdateResult RunIncrementalUpdate(const IncrementalUpdateRequest& request, MasterTransfer& transfer,
                                  UpdateReporter& reporter) {
  // An allocation that fails anywhere in the run ends here and is reported as kMasterMemory. The
  // Update is gone by then, so the caller gets a fresh result without the numbers gathered so far.
  try {
    return Update(request, transfer, reporter).Run();
  } catch (const std::bad_alloc&) {
    reporter.Report({UpdateStep::kMasterMemory,
                     UpdateText(request.flavour, request.kind, UpdateStep::kMasterMemory), true});
    return UpdateResult{};
  }
}

}  // namespace masterfiles
