/*
 * Checks the administrator's deletion log through the files it writes: their names and byte
 * layout, the merge with an earlier run of the same day, the growth of the store and the reading
 * of a reply. Each test works in a temporary folder supplied by the installFolder hook, and
 * Fresh() imitates a restart by resetting the log while the files stay. Entries are made from Row
 * and Reply, appended, saved and then compared as raw bytes.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "common/xor_checksum.h"
#include "workstation/admin/deletionlog/admin_deletion_log.h"

namespace {

namespace fs = std::filesystem;

// Retention 2 and type 'L' reappear in the saved entry as orderWord and orderSuffix. The location
// id needs more than 32 bits, so a narrowed field would show.
AdminPendingOrderRow Row(int32_t trader, int32_t scrip, int64_t order, const char* client) {
  AdminPendingOrderRow r{};
  r.order.traderId = trader;
  r.order.scripCode = scrip;
  r.order.orderId = order;
  r.order.quantity = 100;
  r.order.revealedQuantity = 10;
  r.order.rate = 75050;
  r.order.triggerRate = 74000;
  r.order.retention = 2;
  r.order.type = 'L';
  r.order.side = 'B';
  r.order.clientType = 30;
  r.order.locationId = 123456789012LL;
  std::strcpy(r.order.clientId, client);
  r.listPosition = -1;
  return r;
}

// The date and time parts differ from one another, so a mix-up of positions would be noticed.
AdminDeletionReply Reply(int16_t status, const char* text) {
  AdminDeletionReply r;
  r.status = status;
  r.date[0] = 16, r.date[1] = 12, r.date[2] = 126;
  r.time[0] = 10, r.time[1] = 15, r.time[2] = 30;
  r.message = text;
  return r;
}

// Binary mode keeps the bytes as written. A file that cannot be opened gives an empty string, so
// the size checks fail instead of the test crashing.
std::string Bytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Folder, session and boxes belong to the fixture and survive Fresh(), which is what lets a test
// play several runs over the same files.
class AdminDeletionLogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes that run side by side out of each other's files.
    folder = fs::temp_directory_path() / ("adel_" + std::to_string(::getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder);
    Fresh();
  }
  void TearDown() override {
    // The hooks capture this fixture, so the log is reset before the fixture goes away.
    ResetAdminDeletionLog();
    fs::remove_all(folder);
  }
  // A new run of the workstation on the same day.
  void Fresh() {
    ResetAdminDeletionLog();
    AdminDeletionLogServices& v = AdminDeletionLog().services;
    // Knows a single scrip, with an id of 15 characters, longer than the log entry keeps.
    v.scripId = [](int32_t code, std::string& id) {
      if (code != 500010) return false;
      id = "RELIANCELIMITED";
      return true;
    };
    v.showBox = [this](std::string_view text, std::string_view caption) {
      boxes.push_back(std::string(caption) + ": " + std::string(text));
    };
    v.session = [this] { return session; };
    v.installFolder = [this] { return folder; };
    ASSERT_TRUE(AllocAdminDeletionLog());
  }
  fs::path folder;
  // Member 12, trader 7, then 16-12, century 20, year 26 and 10:20:00; file names and header are
  // built from these.
  TradeFileSession session{12, 7, 16, 12, 20, 26, 10, 20, 0};
  std::vector<std::string> boxes;
};

TEST_F(AdminDeletionLogTest, TheTwoFilesHoldTheHeaderAndEveryEntryAndTheirNamesTakeTheIds) {
  ASSERT_TRUE(AppendAdminDeletionLog(Row(45, 500010, 1000000000001LL, "CL1"), Reply(0, "Order Deleted")));
  ASSERT_TRUE(AppendAdminDeletionLog(Row(46, 500010, 1000000000002LL, "CL2"), Reply(3, "Order not found")));
  // The refused entry must leave no trace in the log: the sizes below still count two entries.
  EXPECT_FALSE(AppendAdminDeletionLog(Row(46, 999, 1, "CL3"), Reply(0, "x")));
  EXPECT_EQ(boxes, std::vector<std::string>{"Error: Scrip not present in ScripMaster"});
  ASSERT_TRUE(SaveAdminDeletionLog());

  // Member and trader, each padded to three digits, name the current log. The day log's name
  // carries day, month, year and member: 16 12 26 012.
  const fs::path current = folder / "Adel012.007";
  const fs::path day = folder / "LogFiles" / "Admin" / "Adel161226012.adl";
  const std::string c = Bytes(current), d = Bytes(day);
  // Checksum word 4, header 24 and two entries of 142 make 312 bytes; the day log has 308.
  ASSERT_EQ(c.size(), 4 + 24 + 2 * 142u);
  ASSERT_EQ(d.size(), 24 + 2 * 142u);
  EXPECT_EQ(c.substr(4), d) << "the day log is the current log without its checksum word";
  FILE* f = std::fopen(current.string().c_str(), "rb");
  ASSERT_TRUE(f);
  EXPECT_EQ(VerifyXorChecksum(f), 1);
  std::fclose(f);
  // Header: 'J' 'J', member 12, trader 7, 16-12-2026 10:20:00.
  EXPECT_EQ(d.substr(0, 10), std::string("JJ\x0c\0\0\0\x07\0\0\0", 10));
  // Seven little-endian 16-bit values: 16, 12, 20, 26, 10, 20, 0. The explicit length is needed
  // because the literal contains zero bytes.
  EXPECT_EQ(d.substr(10, 14), std::string("\x10\0\x0c\0\x14\0\x1a\0\x0a\0\x14\0\0\0", 14));
  AdminDeletionLogEntry e;
  // The second entry starts at 24 + 142 = 166 and is copied out, since that address need not suit
  // the type.
  std::memcpy(&e, d.data() + 24 + 142, sizeof e);
  EXPECT_EQ(int32_t(e.traderId), 46);
  EXPECT_EQ(int64_t(e.orderId), 1000000000002LL);
  EXPECT_EQ(int16_t(e.replyStatus), 3);
  EXPECT_EQ(std::string(e.replyMessage), "Order not found");
  // The id is cut to 11 characters.
  EXPECT_EQ(std::string(e.scripId), "RELIANCELIM");
  EXPECT_EQ(std::string(e.clientId), "CL2");
  EXPECT_EQ(e.replyTime[0], 10);
  EXPECT_EQ(e.replyDate[2], 126);
  EXPECT_EQ(uint16_t(e.orderWord), 2);
  EXPECT_EQ(e.orderSuffix, 'L');
  EXPECT_EQ(int64_t(e.locationId), 123456789012LL);
}

TEST_F(AdminDeletionLogTest, TheFirstSaveOfARunPutsTheDaysEarlierEntriesFirstOnce) {
  ASSERT_TRUE(AppendAdminDeletionLog(Row(45, 500010, 1, "EARLIER"), Reply(0, "a")));
  ASSERT_TRUE(SaveAdminDeletionLog());
  // From here the log in memory is new while the first run's files are still in the folder.
  Fresh();
  ASSERT_TRUE(AppendAdminDeletionLog(Row(45, 500010, 2, "LATER"), Reply(0, "b")));
  ASSERT_TRUE(SaveAdminDeletionLog());
  ASSERT_TRUE(AppendAdminDeletionLog(Row(45, 500010, 3, "LAST"), Reply(0, "c")));
  ASSERT_TRUE(SaveAdminDeletionLog());  // no second merge: the earlier entry is not doubled
  const std::string d = Bytes(folder / "LogFiles" / "Admin" / "Adel161226012.adl");
  ASSERT_EQ(d.size(), 24 + 3 * 142u);
  std::string clients;
  // The client id sits 46 bytes into an entry and is read up to its zero.
  for (size_t i = 0; i < 3; ++i) clients += std::string(d.data() + 24 + i * 142 + 46) + " ";
  EXPECT_EQ(clients, "EARLIER LATER LAST ");

  // Another day's log, or a damaged one, is left out.
  for (const bool damage : {false, true}) {
    Fresh();
    if (damage) {
      // Opening for both input and output keeps the rest of the file, so a single byte changes.
      // Byte 40 lies in the first entry, which starts at 4 + 24 = 28.
      std::fstream f(folder / "Adel012.007", std::ios::binary | std::ios::in | std::ios::out);
      f.seekp(40);
      f.put('\x7f');
    } else {
      // The day stays at 17 for the second pass, so there the file on disk is of the same day and
      // the damage alone keeps it out.
      session.day = 17;
    }
    ASSERT_TRUE(AppendAdminDeletionLog(Row(45, 500010, 4, "NEXT"), Reply(0, "d")));
    ASSERT_TRUE(SaveAdminDeletionLog());
    // One entry gives 170 bytes; a merge would have made the file longer.
    EXPECT_EQ(Bytes(folder / "Adel012.007").size(), 4 + 24 + 142u) << (damage ? "damaged" : "another day");
  }
}

TEST_F(AdminDeletionLogTest, TheStoreGrowsByBlocksOfFiftyAndAnEmptyLogWritesNothing) {
  EXPECT_FALSE(SaveAdminDeletionLog());
  EXPECT_FALSE(fs::exists(folder / "Adel012.007"));
  for (int i = 0; i < 51; ++i) ASSERT_TRUE(AppendAdminDeletionLog(Row(45, 500010, i, "C"), Reply(0, "x")));
  // `entries` is the room made, two blocks of fifty, while `count` is the part in use.
  EXPECT_EQ(AdminDeletionLog().entries.size(), 100u);
  EXPECT_EQ(AdminDeletionLog().count, 51u);
  EXPECT_EQ(InitAdminDeletionLogRecords(51, 49), 99u);

  // A reply shorter than its 68 bytes is not read.
  uint8_t reply[68] = {};
  // The status is read from offset 8 and the text from offset 28, up to its first zero.
  reply[8] = 5;
  std::memcpy(reply + 28, "Deleted", 7);
  AdminDeletionReply r;
  EXPECT_FALSE(ReadAdminDeletionReply(reply, 67, r));
  ASSERT_TRUE(ReadAdminDeletionReply(reply, 68, r));
  EXPECT_EQ(r.status, 5);
  EXPECT_EQ(r.message, "Deleted");
}

}  // namespace
