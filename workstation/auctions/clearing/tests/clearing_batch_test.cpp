// The clearing house's trade checks as tables over their cases (single
// entry, Change, fast-entry line, file line), the 5001 request's bytes, the
// batch table's free slots and the file line written and read back.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "workstation/auctions/clearing/clearing_batch.h"

namespace {

// Checks the clearing trade parsers and validators, the entry request's bytes and the batch
// table's slot handling. The parser tests run tables of cases in which an empty error means the
// input must load, and only then are the parsed fields compared. The last test joins the pieces:
// it stores a trade in a record, writes it as a file line and parses that line back.
struct LineCase {
  std::string line;
  std::string error;  // empty: loads
  int32_t quantity = 0;
  std::string client;
};

TEST(ParseChBatchFileLine, EachFieldIsCheckedAndCrLfEndsALineLikeLf) {
  // The cases fix the edges of the format: the line end may be LF, CR LF or missing, a client id
  // is trimmed and put in upper case, and a minus sign counts only in front of the digits. A
  // missing last field reads as a bad client id, while one field fewer or one more is a wrong
  // number of parameters.
  const LineCase cases[] = {
      {"1234|567|500112|100|AB12|\n", "", 100, "AB12"},
      {"1234|567|500112|100|AB12|\r\n", "", 100, "AB12"},
      {"1234|567|500112|100|AB12|", "", 100, "AB12"},
      {"1234|567|500112|-100|  ab12  |\n", "", -100, "AB12"},
      {"1234||500112|100|AB12|\n", "Invalid Settlement No.", 0, ""},
      {"1234|567||100|AB12|\n", "Invalid Scrip code", 0, ""},
      {"1234|567|500112||AB12|\n", "Invalid Recvd Qty", 0, ""},
      {"1234|567|500112|100||\n", "Invalid Client Id", 0, ""},
      {"1234|567|500112|0|AB12|\n", "Invalid Recvd Qty", 0, ""},
      {"1234|56789|500112|100|AB12|\n", "Invalid Settlement No.", 0, ""},
      {"0|567|500112|100|AB12|\n", "Invalid Member Id", 0, ""},
      {"12a4|567|500112|100|AB12|\n", "Invalid Member Id", 0, ""},
      {"1234|567|5001x2|100|AB12|\n", "Invalid Scrip code", 0, ""},
      {"1234|567|500112|100-|AB12|\n", "Invalid Recvd Qty", 0, ""},
      {"1234|567|500112|--100|AB12|\n", "Invalid Recvd Qty", 0, ""},
      {"1234|567|500112|100|AB12|X|\n", "Invalid No. of parameters", 0, ""},
      {"1234|567|500112|\n", "Invalid No. of parameters", 0, ""},
      {"1234|567|500112|100|\n", "Invalid Client Id", 0, ""},  // four fields keep no old client id
      {"1234|567|500112|100|A B|\n", "Invalid Client Id", 0, ""},
      {"1234|567|500112|100|ABCDEFGHIJKL|\n", "ClientId should not be more than 11 characters", 0, ""},
      {"\n", "Empty String not allowed", 0, ""},
      {"\r\n", "Empty String not allowed", 0, ""},
  };
  for (const LineCase& c : cases) {
    // A fresh trade for each case, so no field left by an earlier line can make a later one pass.
    ChTrade trade;
    EXPECT_EQ(std::string(ParseChBatchFileLine(c.line, trade)), c.error) << c.line;
    if (c.error.empty()) {
      EXPECT_EQ(trade.memberId, 1234);
      EXPECT_EQ(trade.settlementNumber, 567);
      EXPECT_EQ(trade.scripCode, 500112);
      EXPECT_EQ(trade.receivedQuantity, c.quantity) << c.line;
      EXPECT_EQ(trade.clientId, c.client) << c.line;
    }
  }
  for (std::string_view text : ChBatchLoadErrorTexts) EXPECT_FALSE(text.empty());
}

TEST(ParseChFastEntryText, FiveFieldsSeparatedByRunsOfBlanks) {
  // Blanks are the separator here, so a run of them counts once and a trailing one adds no field.
  // A missing client id therefore shows up as a wrong number of parameters, where the file line
  // reports the client id itself.
  const LineCase cases[] = {
      {"1234 567 500112 100 AB12", "", 100, "AB12"},
      {"1234  567   500112 -100 AB12 ", "", -100, "AB12"},
      {"1234 567 500112 100", "Invalid No. of parameters", 0, ""},
      {"1234 567 500112 100 AB12 X", "Invalid No. of parameters", 0, ""},
      {"1234 56789 500112 100 AB12", "Invalid Settlement No.", 0, ""},
      {"1234 567 500112 0 AB12", "Invalid Recvd Qty", 0, ""},
      {"0 567 500112 100 AB12", "Invalid Member Id", 0, ""},
      {"1234 567 50a112 100 AB12", "Invalid Scrip code", 0, ""},
      {"1234 567 500112 100 ABCDEFGHIJKL", "ClientId should not be more than 11 characters", 0, ""},
      {"   ", "Empty String not allowed", 0, ""},
  };
  for (const LineCase& c : cases) {
    ChTrade trade;
    const ChCheck check = ParseChFastEntryText(c.line, trade);
    EXPECT_EQ(std::string(check.text), c.error) << c.line;
    if (c.error.empty()) {
      EXPECT_EQ(trade.receivedQuantity, c.quantity);
      EXPECT_EQ(trade.clientId, c.client);
    }
  }
}

// The settlement number is tried on both sides of the signed 16-bit limit: 32767 passes and 32768
// fails. The field number tells which input failed, from 0 for the member to 4 for the client id,
// with -1 when all pass.
TEST(CheckChSingleEntry, TheFieldsInTheirOrderAndASettlementThatFitsSixteenBits) {
  struct Case {
    const char *member, *settlement, *scrip, *quantity, *client;
    std::string error;
    int field;
  } cases[] = {
      {"1001", "245", "500112", "100", "AB12", "", -1},
      {"1001", "245", "500112", "-100", " ab12 ", "", -1},
      {"0", "245", "500112", "100", "AB12", "Invalid Member Id", 0},
      {"10x1", "245", "500112", "100", "AB12", "Invalid Member Id", 0},
      {"1001", "0", "500112", "100", "AB12", "Invalid Settlement Number", 1},
      {"1001", "32767", "500112", "100", "AB12", "", -1},
      {"1001", "32768", "500112", "100", "AB12", "Invalid Settlement Number", 1},
      {"1001", "245", "", "100", "AB12", "Invalid Scrip Code", 2},
      {"1001", "245", "500112", "0", "AB12", "Invalid Quantity", 3},
      {"1001", "245", "500112", "100-", "AB12", "Invalid Quantity", 3},
      {"1001", "245", "500112", "1234567890", "AB12", "Invalid Quantity", 3},  // ten characters: not cut to nine
      {"1001", "245", "500112", "100", "", "No ClientId entered Or Invalid Client ID", 4},
      {"1001", "245", "500112", "100", "ABCDEFGHIJKL", "ClientId should not be more than 11 characters", 4},
  };
  for (const Case& c : cases) {
    ChTrade trade;
    const ChCheck check = CheckChSingleEntry(c.member, c.settlement, c.scrip, c.quantity, c.client, trade);
    EXPECT_EQ(std::string(check.text), c.error) << c.member << " " << c.settlement << " " << c.quantity;
    EXPECT_EQ(check.field, c.field);
  }
}

TEST(CheckChChange, AFailingFieldLeavesTheTradeAsItWas) {
  // Given old values first, so a partial update would show. The arguments run settlement, scrip,
  // member, quantity, client id, and the member id 1002 is valid; it must still not replace the 7
  // when the client id fails.
  ChTrade trade;
  trade.memberId = 7;
  trade.clientId = "OLD";
  // The settlement passes, the client id fails: nothing of the five is handed on.
  const ChCheck check = CheckChChange("246", "500113", "1002", "50", "A B", trade);
  EXPECT_EQ(check.text, "Invalid ClientId");
  EXPECT_EQ(trade.memberId, 7);
  EXPECT_EQ(trade.clientId, "OLD");
  // 24567 would fit sixteen bits, yet Change refuses it, so its limit is tighter than the single
  // entry's, which accepts 32767.
  EXPECT_EQ(CheckChChange("24567", "500113", "1002", "50", "AB", trade).text, "Invalid Settlement No.");
  EXPECT_TRUE(CheckChChange("246", "500113", "1002", "-50", "AB", trade).ok());
  EXPECT_EQ(trade.receivedQuantity, -50);
}

TEST(ClearingHouseTradeEntryRequest, HasItsGoldenBytes) {
  ChTrade t;
  t.memberId = 1001;
  t.settlementNumber = 245;
  t.scripCode = 500112;
  t.receivedQuantity = -100;
  t.clientId = "AB12";
  const protocol::ClearingHouseTradeEntryRequest q = MakeChTradeEntryRequest(t);
  // The whole struct is compared as raw bytes, so a change in field order, width or padding fails
  // here even if each field still reads back correctly.
  std::vector<uint8_t> bytes(sizeof q);
  std::memcpy(bytes.data(), &q, sizeof q);
  const std::vector<uint8_t> golden = {0x89, 0x13, 0, 0, 0x90, 0xA1, 0x07, 0, 0xF5, 0, 0, 0, 0xE9, 0x03, 0, 0,
                                       0x9C, 0xFF, 0xFF, 0xFF, 'A', 'B', '1', '2', 0, 0, 0, 0, 0, 0, 0, 0};
  EXPECT_EQ(bytes, golden);
}

TEST(ChBatchTable, FreeSlotsLoadedSlotsAndTheSaveLineReadBack) {
  std::vector<ClearingHouseBatchRecord> table(kChBatchSlots);
  // The search starts at the given index and returns the first free slot. With slots 0 and 1 taken
  // it gives 2; a start at the table's size, or a table with every slot taken, gives -1.
  EXPECT_EQ(FindFreeChBatchSlot(table, 0), 0);
  table[0].state = kChSlotListed;
  table[1].state = kChSlotLoaded;
  EXPECT_EQ(FindFreeChBatchSlot(table, 0), 2);
  EXPECT_EQ(FindFreeChBatchSlot(table, kChBatchSlots), -1);
  // Only loaded records are dropped: slot 1 becomes free while the listed slot 0 keeps its state.
  DropLoadedChBatchRecords(table);
  EXPECT_EQ(table[1].state, kChSlotFree);
  EXPECT_EQ(table[0].state, kChSlotListed);
  for (ClearingHouseBatchRecord& r : table) r.state = kChSlotListed;
  EXPECT_EQ(FindFreeChBatchSlot(table, 0), -1);

  ClearingHouseBatchRecord r;
  ChTrade t{1234, 567, 500112, -100, "AB12"};
  StoreChTrade(r, t);
  EXPECT_EQ(ChBatchSaveLine(r), "1234|567|500112|-100|AB12|");
  ChTrade back;
  // The saved line carries no line end, so one is added as a file would have it. An ASSERT,
  // because the comparisons below mean nothing if the line did not parse.
  ASSERT_EQ(ParseChBatchFileLine(ChBatchSaveLine(r) + "\r\n", back), "");
  EXPECT_EQ(back.memberId, t.memberId);
  EXPECT_EQ(back.settlementNumber, t.settlementNumber);
  EXPECT_EQ(back.receivedQuantity, t.receivedQuantity);
  EXPECT_EQ(back.clientId, t.clientId);
  // Texts kept bounded and terminated.
  CopyChText(r.replyMessage, sizeof r.replyMessage, std::string(80, 'x'));
  // The 80 characters do not fit, so the copy must fill the field up to its last byte and keep
  // that one for the terminator.
  EXPECT_EQ(std::strlen(r.replyMessage), sizeof r.replyMessage - 1);
}

}  // namespace
