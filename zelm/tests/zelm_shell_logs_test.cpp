// The program's frame (start-up, version answer, close rules, shut-down)
// and its two logs, compared with golden text.
#include <gtest/gtest.h>

#include "ipc/version_check.h"
#include "zelm/tests/zelm_test_support.h"

namespace zelmtest {
namespace {

// A fixture with nothing of its own; the name groups the tests that need neither a link nor a
// log-on.
class ZelmShell : public ZelmBench {};

// No shared objects are created here and no workstation window is found, so both start-up failures
// are met in one run.
TEST_F(ZelmShell, StartWithoutWorkstationReportsAndEnds) {
  env_.workstation = 0;
  MakeZelm();
  // Stops the test here when a box is missing, since the lines below index boxes[0] and boxes[1].
  ASSERT_GE(env_.boxes.size(), 2u);
  EXPECT_EQ(env_.boxes[0].text, "KDP Main Application Not Active");
  EXPECT_EQ(env_.boxes[0].caption, "Error");
  EXPECT_EQ(env_.boxes[0].owner, kOwn);
  EXPECT_EQ(env_.boxes[1].text, "Unable To Open Shared Memory For Requests");
  EXPECT_EQ(env_.boxes[1].caption, "OpenFileMapping");
  EXPECT_TRUE(env_.destroyed);
  ASSERT_FALSE(env_.toSelf.empty());
  EXPECT_EQ(env_.toSelf.front().message, platform::WM_DESTROY);
  // Just the second box leaves a row: the missing workstation is shown to the user but not logged.
  EXPECT_EQ(ErrorLog(),
            "Date,System Time,Error Description,Error Code\n"
            "15-03, 09:05:07:042, Unable To Open Shared Memory For Requests\n");
}

TEST_F(ZelmShell, AttachClearsTheRingAndReadsTheCollectorThread) {
  CreateSharedObjects();
  auto& ring = *reinterpret_cast<ipc::USHMQ*>(ums_.Data());
  // A full flag left over from an earlier run, set before MakeZelm because the attach inside
  // OnCreate is what must clear it.
  ring.entries[17].full = 1;
  zelm::Zelm& z = MakeZelm();
  EXPECT_TRUE(env_.boxes.empty());
  EXPECT_EQ(uint32_t(ring.entries[17].full), 0u);
  EXPECT_EQ(z.Shared().collectorThread, kCollector);
}

TEST_F(ZelmShell, MissingSemaphoreStopsTheAttachWithItsBox) {
  CreateSharedObjects();
  // Index 2 follows the order in which CreateSharedObjects makes the semaphores: request, reply,
  // UMS. Adding a name ahead of it there would make this test drop a different one.
  semaphores_.erase(semaphores_.begin() + 2);  // ums_semaphore
  MakeZelm();
  ASSERT_EQ(env_.boxes.size(), 1u);
  EXPECT_EQ(env_.boxes[0].text, "Couldn't Open UMS Semaphore");
  EXPECT_EQ(env_.boxes[0].caption, "OpenSemaphore");
  // Unlike a missing request mapping, this failure leaves the window standing.
  EXPECT_FALSE(env_.destroyed);
}

TEST_F(ZelmShell, VersionCheckWritesSixteenEachTime) {
  CreateSharedObjects();
  zelm::Zelm& z = MakeZelm();
  z.OnVersionCheck();
  ASSERT_EQ(env_.boxes.size(), 1u);
  EXPECT_EQ(env_.boxes[0].caption, "OpenFileMapping");
  EXPECT_EQ(env_.boxes[0].text, "Unable To Open Shared Memory For Zelm32 Version Info");
  // The mapping is made after the first check has failed, so the later checks must open it afresh.
  // `block` has to outlive the loop that reads through it.
  platform::SharedMemory block = platform::SharedMemory::Create(ipc::kZelmVersionMappingName, 4);
  int32_t* version = reinterpret_cast<int32_t*>(block.Map());
  for (int i = 0; i < 2; ++i) {
    *version = 0;
    // The value was put back to 0 just before, so a 16 left by the previous pass cannot satisfy
    // the check.
    z.OnVersionCheck();
    EXPECT_EQ(*version, 16);
  }
}

TEST_F(ZelmShell, CloseIsRefusedWhileTheWorkstationRuns) {
  CreateSharedObjects();
  zelm::Zelm& z = MakeZelm();
  z.OnClose();
  ASSERT_EQ(env_.boxes.size(), 1u);
  EXPECT_EQ(env_.boxes[0].text, "Application still active");
  EXPECT_EQ(env_.boxes[0].caption, "NARV");
  EXPECT_TRUE(env_.toSelf.empty());
  EXPECT_EQ(z.OnQueryEndSession(), 0);
  EXPECT_EQ(env_.boxes[1].text, "Application still active\n\nQuit NARV before quitting from Windows");
  // Changed after Zelm was created, so the close can go through only if OnClose looks for the
  // workstation again instead of trusting what start-up found.
  env_.workstation = 0;
  z.OnClose();
  ASSERT_EQ(env_.toSelf.size(), 1u);
  EXPECT_EQ(env_.toSelf.front().message, platform::WM_DESTROY);
  // The blank line inside the second box's text becomes ". " in the log, which keeps the entry on
  // one row.
  EXPECT_EQ(ErrorLog(),
            "Date,System Time,Error Description,Error Code\n"
            "15-03, 09:05:07:042, Application still active\n"
            "15-03, 09:05:07:042, Application still active. Quit NARV before quitting from Windows\n");
}

// A log-on reply as the communication log reads it.
std::vector<std::byte> LogonReply(int16_t status, uint8_t month, uint8_t day, uint8_t secondMonth) {
  // Zero-filled, so fields not set below read as 0 and the address copied without its terminator
  // still ends in a zero byte.
  std::vector<std::byte> reply(600);
  protocol::StoreLe32(reply.data(), 1131);
  // The status is a signed 16-bit field: -1 is stored as the bytes FF FF.
  protocol::StoreLe16(reply.data() + 4, static_cast<uint16_t>(status));
  reply[458] = std::byte{month};
  reply[459] = std::byte{day};
  // A second month, separate from the one at 458 that names the log. The purge test shows that
  // this one decides which month's folder is emptied.
  reply[464] = std::byte{secondMonth};
  const char multicast[] = "239.1.1.1";
  std::memcpy(reply.data() + 520, multicast, sizeof multicast - 1);
  return reply;
}

class ZelmTrafficLog : public ZelmBench {
 protected:
  // Connects, forwards the log-on request and delivers its reply.
  void LogOn(const std::vector<std::byte>& reply) {
    // A second call in the same test reuses the running Zelm and its link; a test that wants a new
    // process resets zelm_ first.
    if (!zelm_) Connected(1234'005);
    auto& slot = Requests().slots[0];
    slot.status = ipc::kSlotBusy;
    ASSERT_TRUE(ipc::WriteRequestMessage(slot, Bytes({1131, 0, 0, 0})));
    // Slot numbers are one-based here, so 1 means slots[0]. The reply comes back on channel 1 to
    // match the request.
    zelm_->OnSendRequest(1);
    Deliver(Frame(1, reply));
  }
  std::filesystem::path MonthFolder(int month) {
    char name[16];
    // Two digits, so month 3 gives "Month03".
    std::snprintf(name, sizeof name, "Month%02d", month);
    return dir_ / "LogFiles" / "Zelm32" / name;
  }
};

// The ids come from terminal 1234005, split as 1234 and 005, and the multicast address from the
// log-on reply.
constexpr const char* kBlockAndHeader =
    "Member Id,Trader Id,PortNo1,PortNo2,Primary,Secondary,TermID,MultiCastAdd,Machine IpAdd,Machine Addr\n"
    "1234, 005, 0, 0, , , 1234005, 239.1.1.1, , \n\n"
    "Type,System Time,Order Timestamp,Trade Timestamp,Msg Type,Msg Tag,Seq No.,Slot No.,Order Type,Buy/Sell,"
    "Scrip Code,Order ID,Trade ID,Reply Code,RRM Event Value,Record(s) Count\n";

// The log-on request itself has no REQ row, because the file opens only when its reply is
// accepted. The later request is numbered 2, so the log-on counted as 1 and the keep-alive did not
// count.
TEST_F(ZelmTrafficLog, AcceptedLogonOpensTheTradersLogOfTheDay) {
  LogOn(LogonReply(0, 3, 15, 3));
  zelm_->OnKeepAliveTimer();
  Deliver(Frame(0, Bytes({1524, 0})));
  auto& slot = Requests().slots[1];
  // The 9 appears in the row as the trader id and the 55 in the Msg Tag column, while the password
  // must come out as asterisks.
  ASSERT_TRUE(ipc::WriteRequestMessage(slot, Bytes({1135, 9, 0x73736170, 0x64726f77, 0, 55})));
  zelm_->OnSendRequest(2);
  zelm_->OnDestroy();
  // The folder takes the month and the file name the day followed by the month: 15 March gives
  // Month03 and _1503.
  const std::filesystem::path file = MonthFolder(3) / "ZelmLog1234005_1503.CSV";
  EXPECT_EQ(ReadFile(file), std::string(kBlockAndHeader) +
                                "REPLY, 09:05:07:042, , , 1131, , 1, 1, , , , , ,0 \n"
                                "Keep Alive Msg, 09:05:07:042\n"
                                "SUSPN UMS, 09:05:07:042, , , 1524, , 2, 0\n"
                                "REQ, 09:05:07:042, , , 1135, 55, 2, 2, ReqTraderid :- 9, Password:- ******** \n"
                                "LogOff, 09:05:07:042\n");
  EXPECT_TRUE(env_.quit);
  EXPECT_FALSE(env_.timerRunning);
}

TEST_F(ZelmTrafficLog, OnlyAcceptedStatusesOpenTheLog) {
  // These refusals can share one Zelm, because a log that stays closed leaves nothing behind for
  // the next status.
  for (int16_t status : {5, 1, 300}) {
    LogOn(LogonReply(status, 3, 15, 3));
    EXPECT_FALSE(zelm_->Logs().TrafficLogOpen()) << status;
  }
  for (int16_t status : {-1, 218, 712}) {
    // An open log would stay open for the next status, so each accepted one gets a new process.
    // Zelm goes before env_ is wiped because it holds a reference to it.
    zelm_.reset();
    std::filesystem::remove_all(dir_ / "LogFiles");
    env_ = FakeEnvironment{};
    zelm_ = nullptr;
    LogOn(LogonReply(status, 3, 15, 3));
    EXPECT_TRUE(zelm_->Logs().TrafficLogOpen()) << status;
  }
}

TEST_F(ZelmTrafficLog, SecondLogonTheSameDayAppendsWithoutANewHeader) {
  LogOn(LogonReply(0, 3, 15, 3));
  LogOn(LogonReply(0, 3, 15, 3));  // the same process: nothing reopens
  zelm_->OnDestroy();
  zelm_.reset();
  env_ = FakeEnvironment{};
  LogOn(LogonReply(0, 3, 15, 3));  // a later run
  zelm_->OnDestroy();
  const std::string reply = "REPLY, 09:05:07:042, , , 1131, , 1, 1, , , , , ,0 \n";
  // The second log-on of the first run does log its request, as the file is open by then. The
  // later run starts counting at 1 again and adds its rows below the first LogOff without another
  // header.
  EXPECT_EQ(ReadFile(MonthFolder(3) / "ZelmLog1234005_1503.CSV"),
            std::string(kBlockAndHeader) + reply + "REQ, 09:05:07:042, , , 1131, , 2, 1\n" +
                "REPLY, 09:05:07:042, , , 1131, , 2, 1, , , , , ,0 \n" + "LogOff, 09:05:07:042\n" + reply +
                "LogOff, 09:05:07:042\n");
}

TEST_F(ZelmTrafficLog, NewMonthPurgesTheMonthBefore) {
  // `purged` is the month before secondMonth, not before `month`: 3 gives 2, and 1 wraps round to
  // 12.
  struct Case {
    uint8_t secondMonth;
    uint8_t month;
    int purged;
  };
  for (const Case c : {Case{3, 4, 2}, Case{1, 4, 12}}) {
    SCOPED_TRACE(static_cast<int>(c.secondMonth));
    zelm_.reset();
    env_ = FakeEnvironment{};
    std::filesystem::remove_all(dir_ / "LogFiles");
    std::filesystem::create_directories(MonthFolder(c.purged));
    std::ofstream(MonthFolder(c.purged) / "ZelmLog0001001_0101.CSV") << "old\n";
    // Lower case on purpose: the folder can go only if this file is matched too, so the name test
    // must ignore case.
    std::ofstream(MonthFolder(c.purged) / "zelmlog0001001_0201.csv") << "old\n";
    LogOn(LogonReply(0, c.month, 15, c.secondMonth));
    EXPECT_FALSE(std::filesystem::exists(MonthFolder(c.purged)));
    zelm_->OnDestroy();  // the communication log reaches the disk when closed
    char name[40];
    std::snprintf(name, sizeof name, "ZelmLog1234005_15%02d.CSV", c.month);
    // rfind with position 0 tests for a prefix, so the rows after the header do not matter here.
    EXPECT_EQ(ReadFile(MonthFolder(c.month) / name).rfind(kBlockAndHeader, 0), 0u);
  }
  // A folder that holds other files keeps them.
  zelm_.reset();
  // LogFiles is not wiped this time, so Month04 and its log still stand from the last case and the
  // purge must run all the same.
  env_ = FakeEnvironment{};
  std::filesystem::create_directories(MonthFolder(2));
  std::ofstream(MonthFolder(2) / "ZelmLog0001001_0101.CSV") << "old\n";
  std::ofstream(MonthFolder(2) / "notes.txt") << "keep\n";
  LogOn(LogonReply(0, 4, 15, 3));
  EXPECT_FALSE(std::filesystem::exists(MonthFolder(2) / "ZelmLog0001001_0101.CSV"));
  EXPECT_TRUE(std::filesystem::exists(MonthFolder(2) / "notes.txt"));
}

}  // namespace
}  // namespace zelmtest
