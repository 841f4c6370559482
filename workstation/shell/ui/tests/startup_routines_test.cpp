// Start-up routines: the site file copies, the alerts information in scrip
// master order, the busy request slot test and the repaint table.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <memory>

#include "ipc/request_slots.h"
#include "platform/kernel/semaphore.h"
#include "workstation/market/profile_master_files.h"
#include "workstation/shell/ui/startup_routines.h"
#include "workstation/shell/ui/tests/ui_fixture.h"

namespace {

using uitest::UiTest;
using UiStartupRoutines = UiTest;

// The 400-character comment line makes a copy that reads through a short line buffer, or that
// carries over only parsed keys, differ from the source, because both copies are compared with the
// whole text.
TEST_F(UiStartupRoutines, TheSiteFileIsCopiedWholeBeforeItIsRewritten) {
  const std::string site = "[RSC]\nEQHOST=127.0.0.1\n; " + std::string(400, 'x') + "\nGAQPort=6001\n";
  WriteFile(folder_ / "Narv.ini", site);
  // The two backup calls take no path and find Narv.ini in the current folder, which belongs to
  // the whole process. The old folder is put back before the checks, so that later tests and the
  // removal of folder_ in TearDown do not run from inside it.
  std::filesystem::path before = std::filesystem::current_path();
  std::filesystem::current_path(folder_);
  BackupSiteConfig();
  BackupSiteConfigForMulticast();
  std::filesystem::current_path(before);
  EXPECT_EQ(ReadFile(folder_ / "NARV.OLD"), site);
  EXPECT_EQ(ReadFile(folder_ / "Mnarv.ini"), site);
  // No site file: nothing happens.
  EXPECT_FALSE(CopySiteConfig(folder_ / "missing.ini", folder_ / "copy.ini"));
  // A missing source must give false and must also leave no empty target behind.
  EXPECT_FALSE(std::filesystem::exists(folder_ / "copy.ini"));
}

// Builds one raw record: the id in bytes 0 to 39, the low price at 40, the high price at 48 and
// two 32-bit counters at 68 and 72. Values go in by memcpy since the record is a plain byte
// buffer. strncpy fills the rest of the id field with zeros, but an id of 40 characters or more
// would have no terminator.
AlertsInfoRecord AlertRow(const char* id, double low, double high) {
  AlertsInfoRecord row{};
  std::strncpy(row.Bytes, id, 40);
  std::memcpy(row.Bytes + 40, &low, 8);
  std::memcpy(row.Bytes + 48, &high, 8);
  // 3 differs from the 15 expected in a newly made row, so the counters tell a kept row from a new
  // one.
  const int32_t counter = 3;
  std::memcpy(row.Bytes + 68, &counter, 4);
  std::memcpy(row.Bytes + 72, &counter, 4);
  return row;
}

TEST_F(UiStartupRoutines, AlertsInformationIsPutInScripMasterOrderWithNewRowsForMissingScrips) {
  ScripMasterState scrips;
  for (const char* id : {"ACC", "BHEL", "CIPLA", "TCS"}) {
    ScripMasterRecord record;
    std::memset(&record, 0, sizeof record);
    // Copies the id without its terminator; the memset above supplies the zeros after it.
    std::memcpy(record.ScripId, id, std::strlen(id));
    scrips.scripMaster.push_back(record);
  }
  ProfileMasterState profiles;
  // The profile lacks CIPLA; it is sorted by scrip id as the loader leaves it.
  profiles.alertsInfo = {AlertRow("ACC", 1.5, 2.5), AlertRow("BHEL", 10, 20), AlertRow("TCS", 30, 40), AlertRow("ZEEL", 5, 6)};
  // The result is the row's index, or -1 when the id is absent. TCS is at 2 here and at 3 after
  // the realignment, so an index found earlier must not be used afterwards.
  EXPECT_EQ(FindAlertsInfoById(profiles, "TCS"), 2);
  EXPECT_EQ(FindAlertsInfoById(profiles, "CIPLA"), -1);
  ASSERT_EQ(RealignAlertsInfo(scrips, profiles), 1);
  // Reads the vector through a reference at each call, so it sees the rows as they stand after the
  // realignment.
  auto price = [&](size_t row, size_t offset) {
    double value;
    std::memcpy(&value, profiles.alertsInfo[row].Bytes + offset, 8);
    return value;
  };
  auto counter = [&](size_t row, size_t offset) {
    int32_t value;
    std::memcpy(&value, profiles.alertsInfo[row].Bytes + offset, 4);
    return value;
  };
  // CIPLA was not in the profile, so its row is made new at its master position, with both prices
  // 0 and both counters 15.
  EXPECT_STREQ(profiles.alertsInfo[2].Bytes, "CIPLA");
  EXPECT_EQ(price(2, 40), 0.0);
  EXPECT_EQ(price(2, 48), 0.0);
  EXPECT_EQ(counter(2, 68), 15);
  EXPECT_EQ(counter(2, 72), 15);
  // TCS moves from row 2 to row 3 with its prices 30 and 40 and its counter 3, which shows that
  // the old row was carried over and not rebuilt.
  EXPECT_STREQ(profiles.alertsInfo[3].Bytes, "TCS");
  EXPECT_EQ(price(3, 40), 30.0);
  EXPECT_EQ(price(3, 48), 40.0);
  EXPECT_EQ(counter(3, 68), 3);
  EXPECT_EQ(price(0, 40), 1.5);
  EXPECT_EQ(price(1, 48), 20.0);
}

// The master pads its ids with blanks; a profile row of the same scrip with or
// without the padding keeps its alerts.
TEST_F(UiStartupRoutines, AlertsOfAProfileRowFollowTheScripWhateverItsIdPadding) {
  ScripMasterState scrips;
  // Both master ids are padded to ten characters, while the profile rows have no blanks after ACC
  // and four after TCS. Neither pair is equal byte for byte, so a plain comparison would find no
  // match.
  for (const char* id : {"ACC       ", "TCS       "}) {
    ScripMasterRecord record;
    std::memset(&record, 0, sizeof record);
    std::memcpy(record.ScripId, id, std::strlen(id));
    scrips.scripMaster.push_back(record);
  }
  ProfileMasterState profiles;
  profiles.alertsInfo = {AlertRow("ACC", 1.5, 2.5), AlertRow("TCS    ", 30, 40)};
  ASSERT_EQ(RealignAlertsInfo(scrips, profiles), 1);
  // A scrip taken as missing would get a new row with price 0, so the low prices 1.5 and 30 prove
  // that both rows were matched.
  double low = 0;
  std::memcpy(&low, profiles.alertsInfo[0].Bytes + 40, 8);
  EXPECT_EQ(low, 1.5);
  std::memcpy(&low, profiles.alertsInfo[1].Bytes + 40, 8);
  EXPECT_EQ(low, 30.0);
}

TEST_F(UiStartupRoutines, ARequestIsPendingOnlyWhileASlotIsBusy) {
  EXPECT_EQ(IsRequestPending(), 0);  // no request mapping yet
  // The test owns the mapping and the host link holds a bare pointer to it. The pointer is cleared
  // at the end of the body because the mapping is destroyed there, before TearDown runs.
  auto mapping = std::make_unique<ipc::RequestMapping>();
  for (auto& slot : mapping->slots) slot.status = ipc::kSlotFree;
  HostLink().requestView = mapping.get();
  HostLink().request_semaphore = platform::Semaphore::CreateUnnamed(1, 1);
  EXPECT_EQ(IsRequestPending(), 0);
  // A slot past the first is made busy, so looking at the first slot alone would not pass.
  mapping->slots[3].status = ipc::kSlotBusy;
  EXPECT_EQ(IsRequestPending(), 1);
  // The guard is given back after each slot.
  EXPECT_EQ(HostLink().request_semaphore.Wait(std::chrono::milliseconds(0)), platform::WaitResult::kSignaled);
  // Puts back the count that the zero-timeout Wait above has just taken.
  HostLink().request_semaphore.Release();
  HostLink().requestView = nullptr;
}

TEST_F(UiStartupRoutines, TheRepaintTableStartsEmpty) {
  // Each field first gets a value other than its reset value, so a field the reset skips is
  // noticed. The changed mark is the character '0', not a zero byte.
  for (RepaintEntry& entry : WorkstationUi().repaintTable) entry = {17, 1, '1'};
  ResetRepaintTable();
  for (const RepaintEntry& entry : WorkstationUi().repaintTable) {
    EXPECT_EQ(entry.scripIndex, 0);
    EXPECT_EQ(entry.windowOpen, 0);
    EXPECT_EQ(entry.changed, '0');
  }
  EXPECT_EQ(WorkstationUi().repaintTable.size(), 44u);
}

}  // namespace
