// "Basket.Mas" and "sysbas.Mas" read and written, and the host's basket
// master download, against golden bytes built here field by field.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/files/tests/temp_folder.h"
#include "workstation/market/scrip_master_state.h"
#include "workstation/orderkinds/basket/basket_table.h"
#include "workstation/orderkinds/basket/system_baskets.h"

namespace {

// The scrip codes the test scrip master knows; another code, such as 999999 below, counts as
// unknown.
constexpr int32_t kKnown[] = {500010, 500020, 500030};

template <class T>
void Put(std::string& bytes, size_t offset, T value) {
  // Writing past the end extends the bytes with zeros, so fields can be put in whatever order. The
  // copy by memcpy allows offsets that are not aligned for T.
  if (bytes.size() < offset + sizeof value) bytes.resize(offset + sizeof value, '\0');
  std::memcpy(bytes.data() + offset, &value, sizeof value);
}

struct Scrip {
  int32_t code;
  int64_t shares;
};

// A 1232-byte user basket as the file holds it.
std::string UserBasketBytes(uint32_t id, uint32_t base, const char* name, std::vector<Scrip> scrips) {
  // 32 bytes of head and 100 entries of 12 bytes make 1232. Entry 1 therefore has its code at 44
  // and its share count at 48.
  std::string b(1232, '\0');
  Put(b, 0, id);
  Put(b, 4, base);
  // The terminator is not copied; the zeros already there end the name, which has 16 bytes before
  // the next field at 24.
  std::memcpy(b.data() + 8, name, std::strlen(name));
  // The type is given explicitly because a plain 1 is an int and would write four bytes, running
  // into the count at 26.
  Put<int16_t>(b, 24, 1);
  Put<int16_t>(b, 26, int16_t(scrips.size()));
  for (size_t i = 0; i < scrips.size(); ++i) {
    Put(b, 32 + 12 * i, scrips[i].code);
    Put(b, 36 + 12 * i, scrips[i].shares);
  }
  return b;
}

// A system basket has no base id, so its fields lie earlier than in a user basket: 24 bytes of
// head and 100 entries of 12 make 1224.
std::string SystemBasketBytes(uint32_t id, const char* name, int16_t multiplier, std::vector<Scrip> scrips) {
  std::string b(1224, '\0');
  Put(b, 0, id);
  std::memcpy(b.data() + 4, name, std::strlen(name));
  Put(b, 20, multiplier);
  Put<int16_t>(b, 22, int16_t(scrips.size()));
  for (size_t i = 0; i < scrips.size(); ++i) {
    Put(b, 24 + 12 * i, scrips[i].code);
    Put(b, 28 + 12 * i, scrips[i].shares);
  }
  return b;
}

// The announced count is separate from the records passed in, so that a file can claim more than
// it holds. The records begin after a head of 18 bytes.
std::string SysbasFile(int16_t count, const std::vector<std::string>& records) {
  std::string b(18, '\0');
  Put<uint32_t>(b, 0, 0x12345678);
  Put(b, 4, count);
  for (const std::string& r : records) b += r;
  return b;
}

// The header word of a user basket file is the XOR of 307 words starting at byte 4. For one basket
// that covers 1228 of its 1232 bytes, so the last word of the record does not count.
uint32_t XorOfWords(std::string_view bytes, size_t from, size_t words) {
  uint32_t sum = 0;
  for (size_t w = 0; w < words; ++w) {
    uint32_t v;
    std::memcpy(&v, bytes.data() + from + 4 * w, 4);
    sum ^= v;
  }
  return sum;
}

// Gives each test an empty basket table, a scrip master with the three known codes and an empty
// folder. Status texts, boxes, forwarded codes and button releases are collected by hooks. Some
// tests call SetUp again to start from a fresh table; the folder and the collected texts survive
// that.
class BasketTableTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetBasketTable();
    ResetScripMaster();
    for (int32_t code : kKnown) {
      // The map entry is the position the record is about to take, so it must be written before
      // the record is pushed.
      ScripMaster().scripCodeMap.push_back({code, int32_t(ScripMaster().scripMaster.size())});
      ScripMasterRecord r{};
      r.ScripCode = code;
      ScripMaster().scripMaster.push_back(r);
    }
    BasketTableState& t = Baskets();
    t.installFolder = folder_.path();
    t.hooks.profileStatus = [this](std::string_view text) { status_.emplace_back(text); };
    t.hooks.releaseProfileButton = [this] { ++released_; };
    t.hooks.forwardToMessageScreen = [this](int32_t code, const void*, int) { forwarded_.push_back(code); };
    t.hooks.showBox = [this](platform::Hwnd, std::string_view text, std::string_view caption, uint32_t) {
      boxes_.push_back(std::string(caption) + ": " + std::string(text));
      return 1;
    };
    ASSERT_EQ(AllocBasketTable(), 1);
  }
  void TearDown() override {
    ResetBasketTable();
    ResetScripMaster();
  }

  testfiles::TempFolder folder_;
  std::vector<std::string> status_, boxes_;
  std::vector<int32_t> forwarded_;
  int released_ = 0;
};

TEST_F(BasketTableTest, UserBasketFileLoadsWholeRecordsWhateverItsHeaderWord) {
  struct Case {
    const char* name;
    std::string bytes;
    int result;
    int32_t baskets;
  };
  const std::string one = UserBasketBytes(1001, 7, "MYBKT1", {{500010, 10}});
  const std::string two = UserBasketBytes(1002, 7, "MYBKT2", {{500020, 5}});
  const Case cases[] = {
      {"4 bytes", std::string(4, '\0'), 1, 0},
      {"two records and 100 bytes more", std::string("\x01\x02\x03\x04", 4) + one + two + std::string(100, 'x'), 1, 2},
      {"shorter than a word", std::string(3, '\0'), 0, 0},
  };
  for (const Case& c : cases) {
    ResetBasketTable();
    SetUp();
    folder_.Write("Master files/Basket.Mas", c.bytes);
    EXPECT_EQ(LoadUserBaskets(), c.result) << c.name;
    EXPECT_EQ(BasketCount(), c.baskets) << c.name;
  }
  // The texts add up over the cases, so a single one shows that the first two loads reported
  // nothing.
  EXPECT_EQ(status_, std::vector<std::string>{"Basket.mas file is corrupted "});
  std::filesystem::remove(folder_ / "Master files/Basket.Mas");
  // A missing file gives 2, apart from 1 for a loaded file and 0 for a corrupted one.
  EXPECT_EQ(LoadUserBaskets(), 2);
}

TEST_F(BasketTableTest, SaveWritesUserBasketsWithTheirHeaderWord) {
  // Nothing loaded yet: the temporary file is written, "Basket.Mas" untouched.
  folder_.Write("Master files/Basket.Mas", "keep");
  // An empty table that was never loaded must not replace the user's baskets. The save still
  // reports 1, and with no records the XOR word is zero.
  ASSERT_EQ(SaveUserBaskets(), 1);
  EXPECT_EQ(folder_.Read("Master files/Basket.Mas"), "keep");
  EXPECT_EQ(folder_.Read("Master files/TempBasket.Mas"), std::string(4, '\0'));

  std::filesystem::remove(folder_ / "Master files/Basket.Mas");
  // Loading with no file present also counts as loaded, which lets the save below write
  // "Basket.Mas".
  ASSERT_EQ(LoadUserBaskets(), 2);
  const std::string user = UserBasketBytes(1001, 7, "MYBKT1", {{500010, 10}, {500020, 3}});
  const std::string deleted = UserBasketBytes(1002, 7, "OLD", {{500010, 1}});
  *AppendBasket() = [] {
    BasketMasterRecord r{};
    r.BasketId = r.BaseBasketId = 7;  // a system basket: never written
    return r;
  }();
  // The record in memory has the same layout as in the file, so the bytes can be copied over it
  // whole.
  std::memcpy(AppendBasket(), user.data(), 1232);
  std::memcpy(AppendBasket(), deleted.data(), 1232);
  // Set after the copy, which would have overwritten the mark.
  BasketAt(2)->Deleted = 1;
  ASSERT_EQ(SaveUserBaskets(), 1);
  const std::string file = folder_.Read("Master files/Basket.Mas");
  // One record of three is written: the system basket and the deleted one stay out.
  ASSERT_EQ(file.size(), 4u + 1232u);
  EXPECT_EQ(file.substr(4), user);
  uint32_t header;
  std::memcpy(&header, file.data(), 4);
  EXPECT_EQ(header, XorOfWords(file, 4, 307));
  // Without this check, a word left at zero could match an XOR that happened to be zero.
  EXPECT_NE(header, 0u);

  // Read back: the same basket.
  ResetBasketTable();
  SetUp();
  ASSERT_EQ(LoadUserBaskets(), 1);
  ASSERT_EQ(BasketCount(), 1);
  EXPECT_STREQ(BasketAt(0)->Name, "MYBKT1");
  EXPECT_EQ(int64_t(BasketAt(0)->Entries[1].value), 3);
}

TEST_F(BasketTableTest, CopyReplacesTheMasterOnlyWithAWholeCheckedFile) {
  const std::filesystem::path master = folder_.Write("Master files/Basket.Mas", "good");
  const std::string user = UserBasketBytes(1001, 7, "A", {{500010, 1}});
  std::string whole(4, '\0');
  whole += user;
  // The word is filled in last, since it is computed from the record behind it.
  Put(whole, 0, XorOfWords(whole, 4, 307));
  // The torn copy has the right header word but ends inside the record.
  std::string torn = whole.substr(0, 600);
  std::string wrongWord = whole;
  Put<uint32_t>(wrongWord, 0, 1);
  for (const std::string& bad : {torn, wrongWord}) {
    const auto source = folder_.Write("bad.Mas", bad);
    EXPECT_EQ(CopyBasketFile(source, master), 0);
    // Each refused copy must leave the old master whole, so the source has to be checked before
    // the master is touched.
    EXPECT_EQ(folder_.Read("Master files/Basket.Mas"), "good");
  }
  EXPECT_EQ(CopyBasketFile(folder_ / "missing.Mas", master), 0);
  EXPECT_EQ(CopyBasketFile(folder_.Write("ok.Mas", whole), master), 1);
  EXPECT_EQ(folder_.Read("Master files/Basket.Mas"), whole);
}

TEST_F(BasketTableTest, SystemBasketFileDropsUnknownScripsAndRefusesShortFiles) {
  // The unknown scrip stands in the middle on purpose: the one after it has to move up to entry 1,
  // the count falls to 2, and entry 2 stays zero.
  const std::string first = SystemBasketBytes(7, "FLAGSHIP", 1, {{500010, 10}, {999999, 5}, {500020, 20}});
  const std::string second = SystemBasketBytes(8, "BANKS", 2, {{500030, 4}});
  folder_.Write("Master files/sysbas.Mas", SysbasFile(2, {first, second}));
  ASSERT_EQ(ReadSystemBasketFile(), 1);
  ASSERT_EQ(BasketCount(), 2);
  const BasketMasterRecord& b = *BasketAt(0);
  EXPECT_EQ(uint32_t(b.BasketId), 7u);
  // The file has no base id; the reader sets it to the basket's own id, the sign of a system
  // basket.
  EXPECT_EQ(uint32_t(b.BaseBasketId), 7u);
  EXPECT_STREQ(b.Name, "FLAGSHIP");
  ASSERT_EQ(int16_t(b.ScripCount), 2);
  EXPECT_EQ(int32_t(b.Entries[1].scripCode), 500020);
  EXPECT_EQ(int64_t(b.Entries[1].value), 20);
  EXPECT_EQ(int32_t(b.Entries[2].scripCode), 0);
  EXPECT_EQ(int16_t(BasketAt(1)->IndexMultiplier), 2);

  struct Case {
    const char* name;
    std::string bytes;
    const char* box;
    int released;
  };
  const Case cases[] = {
      {"zero records", SysbasFile(0, {}),
       "!Error!: Zero record present in System Basket File \nBasket related operation can not be performed", 1},
      {"3 announced, 2 held", SysbasFile(3, {first, second}), nullptr, 0},
      {"3 bytes", std::string(3, '\0'),
       "!Error!: Sys Basket.mas file is corrupted \nBasket related operation can not be performed", 0},
  };
  for (const Case& c : cases) {
    boxes_.clear();
    released_ = 0;
    folder_.Write("Master files/sysbas.Mas", c.bytes);
    EXPECT_EQ(ReadSystemBasketFile(), 0) << c.name;
    // Two baskets were loaded before the first case, so a count of 0 shows that a failed read also
    // clears what the table held. A file that announces too many records fails without a box, and
    // only the file with zero records releases the button.
    EXPECT_EQ(BasketCount(), 0) << c.name;
    EXPECT_EQ(boxes_, c.box ? std::vector<std::string>{c.box} : std::vector<std::string>{}) << c.name;
    EXPECT_EQ(released_, c.released) << c.name;
  }
  std::filesystem::remove(folder_ / "Master files/sysbas.Mas");
  boxes_.clear();
  EXPECT_EQ(ReadSystemBasketFile(), 0);
  EXPECT_EQ(boxes_,
            std::vector<std::string>{"!Error!: System Basket File Missing \nBasket related operation can not be performed"});
}

// A notice has room for four entries, but entryCount takes the full number given. The cut shortens
// the bytes at the end and leaves that number as it was, which makes a notice that announces more
// than it holds.
std::vector<uint8_t> MasterNotice(uint32_t id, const char* name, std::vector<Scrip> scrips, size_t cut = 0) {
  protocol::BasketMasterNotice n{};
  n.code = protocol::kBasketMasterCode;
  n.basketId = id;
  // The last byte is left out of the copy, so a long name still ends with the zero set above.
  std::strncpy(n.name, name, sizeof n.name - 1);
  n.indexMultiplier = 1;
  n.entryCount = int16_t(scrips.size());
  for (size_t i = 0; i < scrips.size() && i < 4; ++i) n.entries[i] = {scrips[i].code, scrips[i].shares};
  std::vector<uint8_t> bytes(sizeof n - cut);
  std::memcpy(bytes.data(), &n, bytes.size());
  return bytes;
}

std::vector<uint8_t> MasterEnd(int32_t total) {
  protocol::BasketMasterEnd e{protocol::kBasketMasterEndCode, total, {}};
  std::vector<uint8_t> bytes(sizeof e);
  std::memcpy(bytes.data(), &e, sizeof e);
  return bytes;
}

TEST_F(BasketTableTest, DownloadReplacesTheSystemBasketsAndKeepsTheUserOnes) {
  BasketMasterRecord* old = AppendBasket();
  old->BasketId = old->BaseBasketId = 3;
  BasketMasterRecord* user = AppendBasket();
  user->BasketId = 1001;
  user->BaseBasketId = 3;
  const Scrip s{500010, 1};
  // Notices with the same id add to one basket: 4 + 2 entries for 7 and 1 + 1 for 8. The cut of 36
  // bytes takes three entries of 12 off the last notice and leaves one.
  for (const auto& m : {MasterNotice(7, "A", {s, s, s, s}), MasterNotice(7, "A", {s, s}), MasterNotice(8, "B", {s}),
                        // announces 4 but holds 1: only what it holds
                        MasterNotice(8, "B", {s, s, s, s}, 36)})
    ASSERT_EQ(StoreBasketMasterRecord(m.data(), m.size()), 1);
  // The total counts scrip entries, not notices or baskets: 4 + 2 + 1 + 1 = 8.
  const auto end = MasterEnd(8);
  EXPECT_EQ(EndBasketMasterDownload(end.data(), end.size()), 1);
  EXPECT_TRUE(boxes_.empty());
  ASSERT_EQ(BasketCount(), 3);
  EXPECT_EQ(uint32_t(BasketAt(0)->BasketId), 7u);
  EXPECT_EQ(int16_t(BasketAt(0)->ScripCount), 6);
  EXPECT_EQ(int16_t(BasketAt(1)->ScripCount), 2);
  // The user basket moves behind the downloaded ones and stays even though its base, basket 3, is
  // gone.
  EXPECT_EQ(uint32_t(BasketAt(2)->BasketId), 1001u);
  EXPECT_EQ(forwarded_, (std::vector<int32_t>{2006, 2006, 2006, 2006, 2007}));

  const auto again = MasterNotice(9, "C", {s});
  StoreBasketMasterRecord(again.data(), again.size());
  // One entry arrived but two are announced. The mismatch is reported and gives 0, yet the new
  // basket 9 still replaces 7 and 8, leaving it and the user basket.
  const auto offByOne = MasterEnd(2);
  EXPECT_EQ(EndBasketMasterDownload(offByOne.data(), offByOne.size()), 0);
  EXPECT_EQ(boxes_, std::vector<std::string>{"Error: Mismatch in no of downloaded records"});
  ASSERT_EQ(BasketCount(), 2);  // kept all the same
  EXPECT_EQ(uint32_t(BasketAt(0)->BasketId), 9u);
  EXPECT_EQ(EndBasketMasterDownload(offByOne.data(), 4), 0);  // too short to read

  boxes_.clear();
  // The failure is reported from the code alone, with no message body, and the reload flag is set.
  HandleBasketMasterQueryReply(1174, nullptr, 0);
  EXPECT_TRUE(Baskets().reloadSystemBaskets);
  EXPECT_EQ(boxes_, std::vector<std::string>{"!Host Error!: Query For Basket Master Failed"});
}

}  // namespace
