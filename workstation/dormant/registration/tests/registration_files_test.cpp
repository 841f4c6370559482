// The ".CTP" batch lines (their errors, the optional fields, the written
// form read back), the ".urg" line and the message layouts' golden bytes.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "protocol/byte_reader.h"
#include "protocol/user_registration.h"
#include "workstation/dormant/registration/registration_files.h"
#include "workstation/dormant/registration/registration_store.h"

namespace {

// The day handed to the parser: it becomes the activation date of a good record, and a birth date
// equal to it is refused.
constexpr std::string_view kToday = "2026-12-17";

// The 24 fields of a good line.
std::vector<std::string> GoodFields() {
  // Fields 2 to 6 (400001, 12, 7, 0, 5) make up the registration id 4000010012007005. The first
  // state is in lower case, and the tests expect it stored in upper case.
  return {"0",        "400001", "12",       "7",      "0",     "5",       "12 Dalal Street", "Mumbai",
          "maharashtra", "400001", "Branch", "22123456", "Asha", "K",    "Rao",     "MAP1",
          "MER1",     "Dealer", "1980-05-01", "4 Marine Drive", "Mumbai", "MAHARASHTRA", "400020", "LAN"};
}

std::string Join(const std::vector<std::string>& fields, bool closingBar = true) {
  std::string line;
  for (size_t i = 0; i < fields.size(); ++i) line += (i ? "|" : "") + fields[i];
  return closingBar ? line + "|" : line;
}

BatchLineResult Parse(const std::string& line, BatchRegistrationRecord& r) {
  return ParseRegistrationBatchLine(line, kToday, r);
}

// Each case spoils one field of an otherwise good line, so the error code must come from that
// field. The codes do not follow the field order: field 4 gives 26 and field 12 gives 25. One
// field can have several: program trading "7" gives 6, while "1" gives 35 with the good line's
// user type 0; a birth date that does not exist gives 17, one equal to the day gives 101.
TEST(ParseRegistrationBatchLine, ErrorsByField) {
  struct Case {
    size_t field;  // 1-based
    std::string value;
    int error;
  } cases[] = {
      {1, "", 2},           {1, "x", 2},          {1, "2", 3},         {2, "99999", 4},    {3, "0", 5},
      {3, "10000", 5},      {4, "1000", 26},      {5, "7", 6},         {5, "1", 35},       {6, "100", 7},
      {7, "  ", 8},         {8, "Mum1", 9},       {9, "MH2", 10},      {10, "40001", 11},  {10, "4000a1", 11},
      {11, "Regional", 12}, {12, "22-1", 25},     {13, "A5", 13},      {14, " ", 14},      {15, "R@o", 15},
      {16, "   ", 28},      {17, "  ", 29},       {18, "Boss", 16},    {19, "1980-02-30", 17},
      {19, std::string(kToday), 101}, {20, " ", 19}, {21, "M1", 20}, {22, "9", 21},     {23, "12345", 22},
      {24, "Modem", 24},
  };
  for (const Case& c : cases) {
    std::vector<std::string> fields = GoodFields();
    // Field numbers count from 1: {10, "40001"} overwrites fields[9], the location pin code, and
    // expects error 11.
    fields[c.field - 1] = c.value;
    BatchRegistrationRecord r;
    const BatchLineResult result = Parse(Join(fields), r);
    EXPECT_EQ(result.outcome, BatchLineOutcome::kBad) << "field " << c.field << " = '" << c.value << "'";
    EXPECT_EQ(result.error, c.error) << "field " << c.field << " = '" << c.value << "'";
  }
}

TEST(ParseRegistrationBatchLine, GoodLineTakesTheDayAndKeepsWhatWasWritten) {
  std::vector<std::string> fields = GoodFields();
  fields[10] = "reg";  // a prefix of "Registered", kept as written
  BatchRegistrationRecord r;
  ASSERT_EQ(Parse(Join(fields, false) + "\r\n", r).outcome, BatchLineOutcome::kGood);
  // The id joins its parts at fixed widths: 400001, 0012, 007, 0 and 05.
  EXPECT_EQ(protocol::RegistrationUserIdText(r.body.userId), "4000010012007005");
  EXPECT_EQ(protocol::FixedText(r.body.natureOfOffice), "reg");
  EXPECT_EQ(protocol::FixedText(r.body.locationState), "MAHARASHTRA");
  EXPECT_EQ(protocol::FixedText(r.body.activationDate), kToday);
  EXPECT_EQ(protocol::FixedText(r.body.deactivationDate), "");
  EXPECT_EQ(r.body.active, 'Y');
  EXPECT_EQ(protocol::FixedText(r.body.connectivity), "LAN");  // the last field loses no character
}

// Empty passes for these three, but blanks do not: in ErrorsByField, spaces in the Mapin id give
// 28 and in the MERSA number 29.
TEST(ParseRegistrationBatchLine, OptionalFieldsMayBeEmptyOthersMayNot) {
  std::vector<std::string> fields = GoodFields();
  fields[11] = fields[15] = fields[16] = "";  // phone, Mapin id, MERSA number
  BatchRegistrationRecord r;
  EXPECT_EQ(Parse(Join(fields), r).outcome, BatchLineOutcome::kGood);
  fields = GoodFields();
  fields[12] = "";  // a phone and then an empty first name
  EXPECT_EQ(Parse(Join(fields), r).error, 13);
  fields = GoodFields();
  fields[8] = "";  // an empty state after a city with a digit: the state is reported first
  fields[7] = "Mum1";
  EXPECT_EQ(Parse(Join(fields), r).error, 10);
  fields = GoodFields();
  fields[2] = "";
  EXPECT_EQ(Parse(Join(fields), r).error, 5);
}

// 25 fields and 23 fields both give error 1; a line with nothing before its end has its own
// outcome, kEmpty, rather than kBad.
TEST(ParseRegistrationBatchLine, FieldCountLongAndEmptyLines) {
  BatchRegistrationRecord r;
  std::vector<std::string> fields = GoodFields();
  fields.push_back("extra");
  EXPECT_EQ(Parse(Join(fields), r).error, 1);
  fields = GoodFields();
  fields.pop_back();
  EXPECT_EQ(Parse(Join(fields), r).error, 1);
  EXPECT_EQ(Parse("", r).outcome, BatchLineOutcome::kEmpty);
  EXPECT_EQ(Parse("\r\n", r).outcome, BatchLineOutcome::kEmpty);
  // Longer than the reader's 699 characters: one bad line, never two records.
  fields = GoodFields();
  fields[6] = std::string(700, 'A');
  EXPECT_EQ(Parse(Join(fields), r).outcome, BatchLineOutcome::kBad);
  EXPECT_EQ(Parse(Join(fields), r).error, 1);
}

TEST(RegistrationBatchLine, WrittenLineReadsBackWithTheSameFields) {
  std::vector<std::string> fields = GoodFields();
  // The two emptied fields must still be written between their bars, as in "Branch||Asha" and
  // "Rao||MER1", or the line would read back with fewer than 24 fields.
  fields[11] = fields[15] = "";
  fields[4] = "0";
  BatchRegistrationRecord first;
  ASSERT_EQ(Parse(Join(fields), first).outcome, BatchLineOutcome::kGood);
  const std::string written = RegistrationBatchLine(first);
  EXPECT_EQ(written,
            "0|400001|12|7|0|5|12 Dalal Street|Mumbai|MAHARASHTRA|400001|Branch||Asha|K|Rao||MER1|Dealer|1980-05-01|"
            "4 Marine Drive|Mumbai|MAHARASHTRA|400020|LAN|\n");
  BatchRegistrationRecord second;
  ASSERT_EQ(Parse(written, second).outcome, BatchLineOutcome::kGood);
  // Compares the unused bytes behind each fixed text too, so both parses must leave these the
  // same.
  EXPECT_EQ(std::memcmp(&first.body, &second.body, sizeof first.body), 0);
  EXPECT_EQ(first.parts, second.parts);
}

TEST(RegisteredUsersLine, GoldenLine) {
  BatchRegistrationRecord r;
  ASSERT_EQ(Parse(Join(GoodFields()), r).outcome, BatchLineOutcome::kGood);
  // Day, month, year since 1900, then hour, minute and second: 126 is 2026, and the month counts
  // from 1, unlike tm_mon.
  const protocol::UserRegistrationStamp stamp{17, 12, 126, 9, 5, 7};
  // Unlike the batch line, this one carries the id as a single number, and adds the activation
  // date, the empty deactivation date, the active flag and the stamp's date and time.
  EXPECT_EQ(RegisteredUsersLine(r.body, stamp),
            "KDP|4000010012007005|12 Dalal Street|Mumbai|MAHARASHTRA|400001|Branch|22123456|Asha|K|Rao|MAP1|MER1|"
            "Dealer|1980-05-01|2026-12-17||4 Marine Drive|Mumbai|MAHARASHTRA|400020|Y|LAN|2026-12-17:09:05:07|\n");
  EXPECT_EQ(RegistrationStampDate(stamp), "2026-12-17");
}

TEST(UserRegistrationMessages, GoldenBytesOfTheRequests) {
  EXPECT_EQ(protocol::RegistrationUserIdText(protocol::ComposeRegistrationUserId({400001, 12, 7, 0, 5})),
            "4000010012007005");
  EXPECT_EQ(protocol::ComposeRegistrationUserId({400001, 12, 7, 0, 5}), 4000010012007005LL);
  // The extra parentheses keep the commas between the braces from splitting the macro's arguments.
  EXPECT_EQ(protocol::SplitRegistrationUserId(4000010012007005LL), (protocol::RegistrationUserIdParts{400001, 12, 7, 0, 5}));

  protocol::UserRegistrationDownloadRequest download{};
  download.code = 1163;
  download.tag = {0, 3};
  download.firstBranchId = 0;
  download.lastBranchId = 9999;
  // Little-endian fields: 1163 is 0x048b, the tag {0, 3} is two 16-bit halves, and 9999 is 0x270f.
  const uint8_t expected[12] = {0x8b, 0x04, 0, 0, 0, 0, 3, 0, 0, 0, 0x0f, 0x27};
  EXPECT_EQ(std::memcmp(&download, expected, sizeof expected), 0);

  BatchRegistrationRecord r;
  ASSERT_EQ(Parse(Join(GoodFields()), r).outcome, BatchLineOutcome::kGood);
  protocol::UserRegistrationRequest add{};
  add.code = 1161;
  add.tag = {4, 2};
  add.body = r.body;
  // The body starts at byte 8, so `b + 8 + n` is offset n in the body. The 64-bit id sits at byte
  // 10, right behind a 16-bit field, so there is no alignment padding between them; a changed
  // field width would move the later offsets and the total of 418.
  const auto* b = reinterpret_cast<const uint8_t*>(&add);
  EXPECT_EQ(sizeof add, 418u);
  EXPECT_EQ(protocol::LoadLe32(b), 1161u);
  EXPECT_EQ(protocol::LoadLe32(b + 4), 0x00020004u);
  EXPECT_EQ(protocol::LoadLe16(b + 8), 0u);
  EXPECT_EQ(protocol::LoadLe64(b + 10), 4000010012007005ULL);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(b + 18)), "Branch");
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(b + 29)), "12 Dalal Street");
  EXPECT_EQ(protocol::LoadLe32(b + 8 + 134), 400001u);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(b + 8 + 151)), "Asha");
  EXPECT_EQ(b[8 + 378], 'Y');
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(b + 8 + 379)), "2026-12-17");
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(b + 8 + 401)), "LAN");
}

TEST(RegistrationStore, FreedRecordsAreTakenFirstAndTheRoomGrowsByFifty) {
  RegistrationStore store;
  ASSERT_TRUE(AllocRegistrationStore(store));
  for (int i = 0; i < 50; ++i) ASSERT_EQ(TakeRegistrationSlot(store), i);
  EXPECT_EQ(FindFreeRegistrationSlot(store), -1);
  EXPECT_EQ(TakeRegistrationSlot(store), 50);
  EXPECT_EQ(store.records.size(), 100u);
  // Slot 7 is handed out again before the count moves on to 51.
  FreeRegistration(store, 7);
  FreeRegistration(store, 7);  // freed once only
  EXPECT_EQ(TakeRegistrationSlot(store), 7);
  EXPECT_EQ(TakeRegistrationSlot(store), 51);
}

TEST(RegistrationStore, ListOrderByBranchUserIdThenType) {
  // `keys` is left out, so the sort keys come from splitting the composed id. The parts are pin
  // code, KDP/GAQ id, user id, program trading and vendor code.
  auto record = [](protocol::RegistrationUserIdParts parts, uint16_t type) {
    RegisteredUserRecord r;
    protocol::UserRegistrationBody body{};
    body.userType = type;
    body.userId = protocol::ComposeRegistrationUserId(parts);
    FillRegistration(r, body, {}, "");
    return r;
  };
  // The largest pin code goes with the smallest branch: by whole id this record would sort last,
  // by branch 1 it sorts first.
  const RegisteredUserRecord a = record({900000, 1, 9, 0, 1}, 0);
  const RegisteredUserRecord b = record({100000, 2, 1, 0, 1}, 0);
  const RegisteredUserRecord c = record({100000, 2, 3, 0, 1}, 0);
  const RegisteredUserRecord d = record({100000, 2, 3, 0, 1}, 1);
  const RegisteredUserRecord e = record({200000, 2, 3, 0, 1}, 0);
  EXPECT_LT(CompareRegistrations(a, b), 0);  // branch first, whatever the pin code
  EXPECT_LT(CompareRegistrations(b, c), 0);
  EXPECT_LT(CompareRegistrations(c, d), 0);  // then the type
  EXPECT_LT(CompareRegistrations(d, e), 0);  // the whole id before the type
  EXPECT_EQ(CompareRegistrations(c, c), 0);
  EXPECT_GT(CompareRegistrations(e, a), 0);
}

}  // namespace
