/*
 * Runs whole incremental updates against folders on disk and compares the resulting master byte
 * for byte. A case writes a master, a date file and an increment file; RunIncrementalUpdate
 * fetches the last two through FolderTransfer, whose folder plays the host, while Collect keeps
 * the messages. The checks cover the outcome, the last step reported, the files asked for and the
 * master's bytes. Cases of one test share the fixture's folders, so each has to clear what the one
 * before it left. The message texts have a table of their own that needs no files.
 */
#include "common/masterfiles/incremental_update.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

namespace fs = std::filesystem;
using namespace masterfiles;

namespace {

// The key takes the first four bytes in the machine's own byte order and `body` fills the rest, so
// `size` must be at least 4.
std::string Record(int32_t key, char body, size_t size) {
  std::string r(size, body);
  std::memcpy(r.data(), &key, sizeof key);
  return r;
}

// The action overwrites one byte of a record built at the increment's length. For a scrip that is
// byte 97 of 98, just past the data; for a series it is byte 174 of 176, inside the 175 data
// bytes.
std::string Increment(const MasterLayout& l, int32_t key, char body, char action) {
  std::string r = Record(key, body, l.incrementRecordSize);
  r[l.deleteFlagOffset] = action;
  return r;
}

std::string Slurp(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The host: a folder; each fetch copies from it and is written down.
class FolderTransfer : public MasterTransfer {
 public:
  explicit FolderTransfer(fs::path host) : host_(std::move(host)) {}
  bool FetchText(const std::string& remote, const fs::path& local) override { return Fetch(remote, local); }
  bool FetchBinary(const std::string& remote, const fs::path& local) override { return Fetch(remote, local); }
  std::vector<std::string> asked;

 private:
  // The name is noted before the copy, so `asked` also holds files the host lacks. The error_code
  // form turns a missing file into false instead of an exception. Overwriting is needed because
  // the local date file stays from one case to the next.
  bool Fetch(const std::string& remote, const fs::path& local) {
    asked.push_back(remote);
    std::error_code ec;
    fs::copy_file(host_ / remote, local, fs::copy_options::overwrite_existing, ec);
    return !ec;
  }
  fs::path host_;
};

// Keeps messages in the order they were reported, so back() is the step a run ended on. They pile
// up over several runs until a test clears them.
class Collect : public UpdateReporter {
 public:
  void Report(const UpdateMessage& m) override { messages.push_back(m); }
  std::vector<UpdateMessage> messages;
};

struct Incr {
  int32_t key;
  char body;
  char action;
};

struct MergeCase {
  const char* what;
  MasterKind kind;
  std::vector<std::pair<int32_t, char>> master;  // key, body byte
  int base;                                      // the master's trailer
  const char* dateLine;                          // "%SIZE%" becomes the right size
  std::vector<Incr> increments;                  // the trailer record is added
  bool incrementOnHost;
  UpdateOutcome outcome;
  std::vector<std::pair<int32_t, char>> result;  // the master afterwards (data records)
  UpdateStep lastStep;
  // True once the increment is asked for, even when the host doesn't have it; false when the date
  // file alone settles the run.
  bool fetchedIncrement;
  char seriesFlagOfLast = 0;  // an output record keeps the increment's byte 174
};

class IncrementalUpdateTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test programs running side by side apart; the removal clears what an
    // earlier process with the same id may have left.
    root_ = fs::temp_directory_path() / ("kdp-incr-" + std::to_string(getpid()));
    fs::remove_all(root_);
    for (const char* d : {"host", "Master files", "newrels"}) fs::create_directories(root_ / d);
  }
  void TearDown() override { fs::remove_all(root_); }
  fs::path root_;
};

TEST_F(IncrementalUpdateTest, MergeCases) {
  const auto S = MasterKind::kScrip;
  const auto D = MasterKind::kSeries;
  // The usual date line stands for 6805 (68 * 100 + 5), so a master at 6803 is two behind: a
  // largest gap of 5 allows that, a largest gap of 1 doesn't, and a master at 6805 is current.
  const MergeCase cases[] = {
      {"5, 10 'D', 10 against 10, 20", S, {{10, 'a'}, {20, 'b'}}, 6803, "2014-04-25|68|5|5|%SIZE%",
       {{5, 'n', 'I'}, {10, 'x', 'D'}, {10, 'y', 'I'}}, true, UpdateOutcome::kUpdated,
       {{5, 'n'}, {10, 'y'}, {20, 'b'}}, UpdateStep::kSuccess, true},
      {"a delete for an absent key writes nothing", S, {{10, 'a'}, {20, 'b'}}, 6803, "2014-04-25|68|5|5|%SIZE%",
       {{15, 'x', 'D'}, {20, 'c', 'I'}}, true, UpdateOutcome::kUpdated, {{10, 'a'}, {20, 'c'}},
       UpdateStep::kSuccess, true},
      {"trailer only", S, {{10, 'a'}}, 6803, "2014-04-25|68|5|5|%SIZE%", {}, true, UpdateOutcome::kUpdated,
       {{10, 'a'}}, UpdateStep::kSuccess, true},
      {"gap too large", S, {{10, 'a'}}, 6803, "2014-04-25|68|5|1|%SIZE%", {{5, 'n', 'I'}}, true,
       UpdateOutcome::kFailed, {{10, 'a'}}, UpdateStep::kGapTooLarge, false},
      {"current", S, {{10, 'a'}}, 6805, "2014-04-25|68|5|5|%SIZE%", {{5, 'n', 'I'}}, true,
       UpdateOutcome::kCurrent, {{10, 'a'}}, UpdateStep::kCurrent, false},
      {"wrong size leaves the master", S, {{10, 'a'}}, 6803, "2014-04-25|68|5|5|12", {{5, 'n', 'I'}}, true,
       UpdateOutcome::kFailed, {{10, 'a'}}, UpdateStep::kSizeDiffers, true},
      {"increments out of order", S, {{10, 'a'}}, 6803, "2014-04-25|68|5|5|%SIZE%",
       {{7, 'n', 'I'}, {5, 'n', 'I'}}, true, UpdateOutcome::kFailed, {{10, 'a'}}, UpdateStep::kKeysOutOfOrder,
       true},
      {"master out of order", S, {{20, 'a'}, {10, 'b'}}, 6803, "2014-04-25|68|5|5|%SIZE%", {{5, 'n', 'I'}}, true,
       UpdateOutcome::kFailed, {{20, 'a'}, {10, 'b'}}, UpdateStep::kKeysOutOfOrder, true},
      {"date file with four fields", S, {{10, 'a'}}, 6803, "2014-04-25|68|5|5", {{5, 'n', 'I'}}, true,
       UpdateOutcome::kFailed, {{10, 'a'}}, UpdateStep::kDateFileInvalid, false},
      {"date field above 255", S, {{10, 'a'}}, 6803, "2014-04-25|300|5|5|%SIZE%", {{5, 'n', 'I'}}, true,
       UpdateOutcome::kFailed, {{10, 'a'}}, UpdateStep::kDateFileInvalid, false},
      {"no increment file on the host", S, {{10, 'a'}}, 6803, "2014-04-25|68|5|5|%SIZE%", {}, false,
       UpdateOutcome::kFailed, {{10, 'a'}}, UpdateStep::kIncrementOpen, true},
      {"series: the flag at 174 deletes, one at 175 does not", D, {{10, 'a'}, {20, 'b'}}, 6803,
       "2014-04-25|68|5|5|%SIZE%", {{10, 'x', 'D'}, {20, 'D', 'I'}}, true, UpdateOutcome::kUpdated, {{20, 'D'}},
       UpdateStep::kSuccess, true, 'I'},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const auto& l = LayoutOf(c.kind);
    // An increment fetched by the previous case must not be found here by this one.
    fs::remove_all(root_ / "newrels");
    fs::create_directories(root_ / "newrels");
    std::string master;
    for (const auto& [k, b] : c.master) master += Record(k, b, l.recordSize);
    master += MakeTrailer(l.recordSize, {uint8_t(c.base / 100), uint8_t(c.base % 100), "24-04-2014"}, '\0');
    const fs::path masterPath = root_ / "Master files" / l.masterName;
    std::ofstream(masterPath, std::ios::binary) << master;

    std::string expected;
    for (const auto& [k, b] : c.result) expected += Record(k, b, l.recordSize);
    // Done before the trailer is appended, while the last data record still ends the string: for
    // one series record the place is 175 - 175 + 174 = 174. A scrip's offset of 97 would fall
    // outside its record.
    if (c.seriesFlagOfLast) expected[expected.size() - l.recordSize + l.deleteFlagOffset] = c.seriesFlagOfLast;
    const bool changed = c.outcome == UpdateOutcome::kUpdated;
    // An update puts the date file's version, release and date into a new trailer, filled with
    // blanks when the increment holds nothing but its own trailer and with zero bytes after a
    // merge. Without an update, `expected` serves only for its length.
    expected += changed ? MakeTrailer(l.recordSize, {68, 5, "25-04-2014"}, c.increments.empty() ? ' ' : '\0')
                        : master.substr(master.size() - l.recordSize);
    std::string dateLine = c.dateLine;
    // The size counts data records and trailer: three scrip records give 4 * 97 = 388. A line
    // without the mark is used as it stands, which is how the wrong size 12 gets through.
    if (auto at = dateLine.find("%SIZE%"); at != std::string::npos) {
      dateLine.replace(at, 6, std::to_string(expected.size()));
    }
    std::ofstream(root_ / "host" / "SMDATE") << "; the host's state\n" << dateLine << "\n";
    std::string increments;
    for (const auto& i : c.increments) increments += Increment(l, i.key, i.body, i.action);
    increments += Increment(l, 0, '\0', 'T');
    const std::string incrementName = IncrementFileName(c.kind, c.base);
    // Cases of one kind and base share a file name, so the file of an earlier case would otherwise
    // answer for a host that should have none.
    fs::remove(root_ / "host" / incrementName);
    if (c.incrementOnHost) std::ofstream(root_ / "host" / incrementName, std::ios::binary) << increments;

    FolderTransfer host(root_ / "host");
    Collect said;
    IncrementalUpdateRequest request{c.kind, UpdateFlavour::kLauncher, masterPath, root_ / "newrels", "smdate",
                                     root_ / "Master files" / "SMDATE"};
    const auto result = RunIncrementalUpdate(request, host, said);
    EXPECT_EQ(result.outcome, c.outcome);
    EXPECT_EQ(result.base, c.base);
    EXPECT_EQ(Slurp(masterPath), changed ? expected : master);
    ASSERT_FALSE(said.messages.empty());
    EXPECT_EQ(said.messages.back().step, c.lastStep);
    EXPECT_EQ(said.messages.back().isError, c.outcome == UpdateOutcome::kFailed);
    ASSERT_FALSE(host.asked.empty());
    EXPECT_EQ(host.asked.front(), "SMDATE");  // asked for in upper case
    const bool fetched = std::find(host.asked.begin(), host.asked.end(), incrementName) != host.asked.end();
    EXPECT_EQ(fetched, c.fetchedIncrement);
  }
}

// One request goes through four runs: no master at all, a master one byte short of a record, then
// twice a bare trailer with no date file on the host.
TEST_F(IncrementalUpdateTest, AMasterWithoutTrailerOrDateFileFails) {
  const auto& l = LayoutOf(MasterKind::kScrip);
  const fs::path masterPath = root_ / "Master files" / "scrip.mas";
  FolderTransfer host(root_ / "host");
  Collect said;
  IncrementalUpdateRequest request{MasterKind::kScrip, UpdateFlavour::kLauncher, masterPath, root_ / "newrels",
                                   "SMDATE", root_ / "Master files" / "SMDATE"};
  // No master at all: both texts of the scrip form.
  EXPECT_EQ(RunIncrementalUpdate(request, host, said).outcome, UpdateOutcome::kFailed);
  ASSERT_EQ(said.messages.size(), 2u);
  EXPECT_EQ(said.messages[0].text, " Error: Error Opening [scrip.mas] File in YEMRAFileOpen()");
  EXPECT_EQ(said.messages[1].text, "Error : Could not open File Scrip.mas in GetYEMRAVerAndRelNo()");
  // Shorter than a record.
  std::ofstream(masterPath, std::ios::binary) << std::string(l.recordSize - 1, 'x');
  said.messages.clear();
  EXPECT_EQ(RunIncrementalUpdate(request, host, said).outcome, UpdateOutcome::kFailed);
  EXPECT_EQ(said.messages.back().step, UpdateStep::kMasterTooShort);
  // No date file on the host; and no local name for it.
  std::ofstream(masterPath, std::ios::binary) << MakeTrailer(l.recordSize, {68, 3, "24-04-2014"}, '\0');
  said.messages.clear();
  EXPECT_EQ(RunIncrementalUpdate(request, host, said).outcome, UpdateOutcome::kFailed);
  EXPECT_EQ(said.messages.back().text, "Error: Error Opening File for Reading in GetSMDat()");
  // With an empty local path there is nowhere to copy the date file to, and the run still has to
  // end as failed.
  request.dateFileLocal.clear();
  EXPECT_EQ(RunIncrementalUpdate(request, host, said).outcome, UpdateOutcome::kFailed);
}

// Texts must match to the last character, because flavours and kinds differ in small details: the
// "up to date" text for a scrip starts with a blank for kYemra and without one for kLauncher.
TEST(UpdateText, LauncherAndYemraForms) {
  struct Case {
    UpdateFlavour flavour;
    MasterKind kind;
    UpdateStep step;
    const char* text;
  };
  const auto L = UpdateFlavour::kLauncher, Y = UpdateFlavour::kYemra;
  const auto S = MasterKind::kScrip, De = MasterKind::kDetail, Se = MasterKind::kSeries;
  const Case cases[] = {
      {L, S, UpdateStep::kCurrent, "MESSAGE: INCR. SCRIPMASTER IN 'ZADEVUVIR' IS UPTO DATE."},
      {Y, S, UpdateStep::kCurrent, " MESSAGE: INCR. SCRIPMASTER IN 'ZADEVUVIR' IS UPTO DATE."},
      {L, Se, UpdateStep::kCurrent, " MESSAGE: SERIESMASTER IN 'ZADEVUVIR' IS UPTO DATE"},
      {L, S, UpdateStep::kSuccess, "ScripMaster successfully downloaded in UpdateSMaster()"},
      {L, De, UpdateStep::kSuccess, "ScripMaster successfully downloaded"},
      {L, Se, UpdateStep::kSuccess, "SeriesMaster successfully downloaded in UpdateSeriesSMaster()"},
      {Y, Se, UpdateStep::kSuccess, "SeriesMaster successfully downloaded"},
      {L, S, UpdateStep::kSizeDiffers, " Error: ScripMaster Not Generated Properly in UpdateSMaster()"},
      {Y, S, UpdateStep::kSizeDiffers, " Error: ScripMaster Not Generated Properly."},
      {Y, Se, UpdateStep::kSizeDiffers, " Error: SeriesMaster Not Generated Properly."},
      {L, S, UpdateStep::kIncrementArray, "Error: Could not open file SMIN in AddToArray()"},
      {L, De, UpdateStep::kIncrementArray, " Error: Could not open file SMIND in AddToDetArray()"},
      {L, Se, UpdateStep::kTrailerOpen, " Error: Could not open file [Series_D.mas] in UpdateSeriesSMVerRel()"},
      {L, De, UpdateStep::kMasterMemory, "Memory Allocation Failure in AllocateDetMemory()"},
      {Y, S, UpdateStep::kMasterMemory, "Memory Allocation Failure"},
      {L, S, UpdateStep::kOutputCreate, "Error: Error Creating temp.mas File for Writing in UpdateSMaster()"},
      {Y, S, UpdateStep::kIncrementOpen, " Error: Could not open file SMChg"},
      {L, De, UpdateStep::kMasterBase, ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(UpdateText(c.flavour, c.kind, c.step), c.text) << c.text;
  }
  EXPECT_EQ(UpdateText(L, Se, UpdateStep::kMasterOpen, "Series_D.mas"),
            " Error: Error Opening [Series_D.mas] File in FileOpenSeries");
}

}  // namespace
