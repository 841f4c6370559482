/*
 * Checks how 6A/7A entry records become add requests, and when they are refused, with stubs in
 * place of the line and the message boxes. Each test starts with Wire, which resets the shared
 * entry state and allocates the table, and only then may Record be used. The test fills a record,
 * sends it by its index, and reads the outcome from the captured requests, the boxes or the
 * record's own status text.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/window/message_box.h"
#include "protocol/custodial.h"
#include "workstation/auctions/custodial/custodial_records.h"
#include "workstation/auctions/custodial/entry_6a7a_table.h"

namespace {

// What the stubs caught, and the answer they give to every question box. Yes is the default, so a
// test changes it only to refuse.
struct Sent {
  std::vector<protocol::CustodialConfirmAddRequest> requests;
  std::vector<std::string> boxes;
  int answer = platform::IDYES;
};

// The result is static because the stubs keep using it after this returns. Each call empties it,
// so a reference from an earlier call shows the new contents.
Sent& Wire(bool slotFree = true) {
  static Sent sent;
  sent = Sent{};
  ResetEntry6A7A();
  Entry6A7AServices& v = Entry6A7A().services;
  v.sendRequest = [slotFree](const void* request, int length, platform::Hwnd) {
    // A request of any length but 162 is turned away just like a full line, so a change in the
    // struct's size makes the sending tests fail.
    if (!slotFree || length != 162) return -1;
    protocol::CustodialConfirmAddRequest r;
    std::memcpy(&r, request, sizeof r);
    sent.requests.push_back(r);
    return 0;
  };
  v.subTraderId = [] { return uint16_t(7); };
  // The two numbers show which code was passed: 500010 must give 222.
  v.todaysSettlementNumber = [](int32_t code) { return int16_t(code < 500000 ? 111 : 222); };
  // Code 1 stands for a scrip the master lacks. Code 2 returns its group padded with blanks, so
  // the sender has to ignore them to recognise group I.
  v.scripGroup = [](int32_t code, std::string& group) {
    if (code == 1) return false;
    group = code == 2 ? " I " : "A";
    return true;
  };
  v.showBox = [](platform::Hwnd, std::string_view text, std::string_view, uint32_t) {
    sent.boxes.emplace_back(text);
    return sent.answer;
  };
  v.beep = [](int) {};
  v.workspaceStepDone = [] {};
  EXPECT_EQ(Alloc6A7ATable(), 1);
  EXPECT_EQ(Init6A7ARecords(0), 500);
  return sent;
}

Entry6A7ARecord& Record(int i) { return (*Entry6A7A().table)[size_t(i)]; }

TEST(SendEntry6A7AAddRequest, BlockDealSizeRules) {
  // Either measure is enough for a block deal: a quantity of 500,000, or a value of 5,000,000,000
  // paise, which is 50,000,000 rupees. The third case misses both by one.
  struct Case {
    int32_t quantity;
    int64_t paise;
    bool sent;
  } cases[] = {{500'000, 0, true},
               {499'999, 5'000'000'000, true},
               {499'999, 4'999'999'999, false},
               {100, 4'999'999'999, false}};
  for (const Case& c : cases) {
    Sent& sent = Wire();
    Entry6A7ARecord& r = Record(3);
    r.scripCode = 500010;
    r.blockDeal = 1;
    r.quantity = c.quantity;
    r.contractValue = c.paise;
    EXPECT_EQ(SendEntry6A7AAddRequest(3, 'N'), c.sent ? 1 : 0) << c.quantity << " " << c.paise;
    EXPECT_EQ(sent.requests.size(), c.sent ? 1u : 0u);
    if (!c.sent) {
      EXPECT_EQ(FieldText(r.statusText), "Please Check Quantity or Value or Both");
      EXPECT_EQ(Entry6A7A().window.refusedCount, 1);
    }
  }
}

TEST(SendEntry6A7AAddRequest, RefusesTheIGroupAScripTheMasterLacksAndABlockDealAnsweredNo) {
  struct Case {
    int32_t scrip;
    uint16_t blockDeal;
    int answer;
    const char* status;
  } cases[] = {{2, 0, platform::IDYES, "6A/7A process not allowed for I group"},
               {1, 0, platform::IDYES, "Invalid ScripCode"},
               {500010, 1, platform::IDNO, "You chose No option for Block Deal."}};
  for (const Case& c : cases) {
    Sent& sent = Wire();
    sent.answer = c.answer;
    Record(0).scripCode = c.scrip;
    Record(0).blockDeal = c.blockDeal;
    // Large enough to pass the block deal size rule, so in the last case only the No answer can
    // stop the request.
    Record(0).quantity = 600'000;
    EXPECT_EQ(SendEntry6A7AAddRequest(0, 'N'), 0);
    EXPECT_TRUE(sent.requests.empty());
    EXPECT_EQ(FieldText(Record(0).statusText), c.status);
  }
}

TEST(SendEntry6A7AAddRequest, BuildsTheRequestWithTodaysSettlementAndATrimmedClient) {
  Sent& sent = Wire();
  Entry6A7ARecord& r = Record(12);
  r.scripCode = 500010;
  r.custodianCode = 4321;
  r.buySell = 'S';
  r.deliveryMethod = 'B';
  r.quantity = 250;
  r.contractValue = 987'654;
  SetField(r.contractDate, "2026-12-14");
  SetField(r.clientCode, "  CLI9  ");
  SetField(r.contractNumber, "CN-1");
  ASSERT_EQ(SendEntry6A7AAddRequest(12, 'D'), 1);
  ASSERT_EQ(sent.requests.size(), 1u);
  const protocol::CustodialConfirmAddRequest& q = sent.requests[0];
  EXPECT_EQ(q.code, 21504);
  EXPECT_EQ(q.subTraderId, 7);
  EXPECT_EQ(q.recordIndex, 12);
  EXPECT_EQ(q.entry.counterpartyCode, 4321);
  EXPECT_EQ(q.entry.confirmationId, 0);
  EXPECT_EQ(q.entry.settlementNumber, 222);
  EXPECT_EQ(r.settlementNumber, 0);  // the record keeps 0
  EXPECT_STREQ(q.entry.clientCode, "CLI9");
  // The trimmed client is written back to the record, unlike the settlement number, which goes
  // into the request alone.
  EXPECT_STREQ(r.clientCode, "CLI9");
  EXPECT_EQ(q.entry.transactionCode, 'D');
  EXPECT_EQ(q.entry.confirmFlag, 'N');
  EXPECT_STREQ(q.entry.isin, " ");
  EXPECT_EQ(q.entry.contractValue, 987'654);
  // The sub-trader id fills the high 16 bits and the record index the low ones: 7 and 12 give
  // 458,764.
  EXPECT_EQ(Entry6A7A().window.pendingRequestId, (7u << 16) | 12u);
}

TEST(SendEntry6A7AAddRequest, NoFreeSlotSaysSo) {
  Sent& sent = Wire(false);
  Record(0).scripCode = 500010;
  EXPECT_EQ(SendEntry6A7AAddRequest(0, 'N'), 0);
  ASSERT_EQ(sent.boxes.size(), 1u);
  EXPECT_EQ(sent.boxes[0], " All Slots Full ! Cannot Send Request");
}

TEST(Entry6A7ATable, StatusTextKeepsThirtyNineCharactersAndClearingEmptiesTheRecord) {
  Wire();
  // Index 500 is the last record, although Init6A7ARecords returns 500.
  SetEntry6A7AStatusText(500, std::string(60, 'x'));
  EXPECT_EQ(FieldText(Record(500).statusText).size(), 39u);
  Record(500).buySell = 'B';
  ClearEntry6A7ARecord(500);
  EXPECT_EQ(Record(500).buySell, ' ');
  EXPECT_EQ(FieldText(Record(500).statusText), "");
  SetEntry6A7AStatusText(501, "past the end");  // nothing written
}

}  // namespace
