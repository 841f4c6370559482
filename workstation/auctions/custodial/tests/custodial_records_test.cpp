/*
 * Pins the wire layout of the custodial messages, the text layout of the confirm file and the
 * behaviour of the record store against values written out by hand. SampleRecord supplies the
 * fields and PutEntry the bytes expected for them, so the two have to change together. The message
 * tests compare whole structs byte by byte, the file tests write a line and read it back, and the
 * store tests drive the pages, updates and held records through the public functions.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "workstation/auctions/custodial/custodial_confirm_file.h"
#include "workstation/auctions/custodial/custodial_records.h"
#include "workstation/auctions/custodial/custodial_store.h"

namespace {

// Bytes written by hand at the offsets of the entry's table.
struct Golden {
  std::vector<uint8_t> bytes;
  // Zero filling matters: bytes that no call writes, such as text terminators and unused tails,
  // are expected to be 0 in the message as well.
  explicit Golden(size_t n) : bytes(n, 0) {}
  // Writes the lowest byte first: Le(4, 0x00030011, 4) puts 11 00 03 00 (hex) at offsets 4 to 7.
  void Le(size_t at, uint64_t v, int size) {
    for (int i = 0; i < size; ++i) bytes[at + size_t(i)] = uint8_t(v >> (8 * i));
  }
  // The terminator is not copied; the zero fill supplies it.
  void Text(size_t at, const char* t) { std::memcpy(bytes.data() + at, t, std::strlen(t)); }
};

// Nearly every field has a value of its own, so two swapped fields show up in a comparison. The
// split of 10, 40 and 50 adds up to the quantity of 100.
CustodialConfirmRecord SampleRecord() {
  CustodialConfirmRecord r;
  r.scripCode = 500010;
  r.confirmationId = 7001;
  r.counterpartyCode = 1234;
  r.quantity = 100;
  r.contractValue = 1'234'567;
  r.tradeId = 99;
  SetField(r.contractDate, "2026-12-14");
  r.buySell = 'B';
  SetField(r.clientCode, "CLIENT01");
  r.confirmFlag = 'Y';
  r.confirmState = 2;
  r.deliveryMethod = 'H';
  r.transactionCode = 'N';
  SetField(r.comment, "DELIVERY OK");
  SetField(r.contractNumber, "CN-77");
  SetField(r.settlementDate, "2027-02-16");
  SetField(r.settlementType, "RL");
  SetField(r.extraCode, "X1");
  SetField(r.isin, "INE000A01011");
  r.settlementNumber = 245;
  r.physicalQty = 10;
  r.dematDepraQty = 40;
  r.dematCdsQty = 50;
  r.blockDeal = 1;
  return r;
}

// Offsets are relative to `at`, so the same table serves a bare entry at 0 and an entry behind a
// request's 8-byte header. The fields follow each other without alignment gaps: the date takes
// bytes 28 to 38 and the side sits at 39. The last field starts at 150 and ends the entry at 154
// bytes.
void PutEntry(Golden& g, size_t at) {
  g.Le(at + 0, 500010, 4);
  g.Le(at + 4, 7001, 4);
  g.Le(at + 8, 1234, 4);
  g.Le(at + 12, 100, 4);
  g.Le(at + 16, 1'234'567, 8);
  g.Le(at + 24, 99, 4);
  g.Text(at + 28, "2026-12-14");
  g.bytes[at + 39] = 'B';
  g.Text(at + 40, "CLIENT01");
  g.bytes[at + 53] = 'Y';
  g.bytes[at + 54] = 2;
  g.bytes[at + 55] = 'H';
  g.bytes[at + 56] = 'N';
  g.Text(at + 57, "DELIVERY OK");
  g.Text(at + 78, "CN-77");
  g.Text(at + 104, "2027-02-16");
  g.Text(at + 115, "RL");
  g.Text(at + 118, "X1");
  g.Le(at + 122, 245, 2);
  g.Text(at + 124, "INE000A01011");
  g.Le(at + 138, 10, 4);
  g.Le(at + 142, 40, 4);
  g.Le(at + 146, 50, 4);
  g.Le(at + 150, 1, 2);
}

template <typename T>
std::vector<uint8_t> BytesOf(const T& t) {
  // Reads the object's raw memory, padding included, so the comparison also fails if a struct
  // gains padding or changes its size.
  const auto* p = reinterpret_cast<const uint8_t*>(&t);
  return {p, p + sizeof t};
}

TEST(CustodialMessages, EntryAndRequestsHaveTheirGoldenBytes) {
  Golden entry(154);
  PutEntry(entry, 0);
  EXPECT_EQ(BytesOf(EntryFromRecord(SampleRecord())), entry.bytes);

  // The confirm and the add request share one layout and differ in the code alone, so one
  // expectation covers both: 8 header bytes and 154 of entry make 162.
  for (int32_t code : {21605, 21504}) {
    Golden request(162);
    request.Le(0, uint32_t(code), 4);
    // In little-endian order the low half comes first, so the record index lies at offset 4 and
    // the sub-trader at offset 6.
    request.Le(4, (uint32_t{3} << 16) | 17, 4);  // sub-trader 3, record 17
    PutEntry(request, 8);
    protocol::CustodialConfirmRequest r{};
    r.code = code;
    r.subTraderId = 3;
    r.recordIndex = 17;
    r.entry = EntryFromRecord(SampleRecord());
    EXPECT_EQ(BytesOf(r), request.bytes) << code;
  }

  Golden download(8);
  download.Le(0, 21601, 4);
  download.Le(4, uint32_t{3} << 16, 4);
  // The middle 0 is the record index and 3 the sub-trader, which is why the expected word has 3 in
  // its upper half.
  const protocol::CustodialDownloadRequest d{21601, 0, 3};
  EXPECT_EQ(BytesOf(d), download.bytes);
}

TEST(CustodialMessages, TextsOfAnEntryAreTakenBoundedAndTerminated) {
  protocol::CustodialConfirmEntry e;
  std::memset(&e, 'A', sizeof e);  // no terminator anywhere
  const CustodialConfirmRecord r = RecordFromEntry(e);
  // The sizes are one less than the wire fields, leaving room for the terminator: the client code
  // has 13 bytes, the comment 21 and the contract number 26. The ISIN is cut at 12 characters
  // although the next field begins 14 bytes after it.
  EXPECT_EQ(FieldText(r.clientCode).size(), 12u);
  EXPECT_EQ(FieldText(r.comment).size(), 20u);
  EXPECT_EQ(FieldText(r.contractNumber).size(), 25u);
  EXPECT_EQ(FieldText(r.isin).size(), 12u);
}

TEST(CustodialMessages, APageIsReadNoFurtherThanFiveEntriesAndItsLength) {
  protocol::CustodialDownloadPage page{};
  page.code = 21601;
  for (auto& e : page.entries) e = EntryFromRecord(SampleRecord());
  const auto* p = reinterpret_cast<const uint8_t*>(&page);
  // A full page is 12 + 5 * 154 = 782 bytes. A count of 9 is cut to 5 and -3 gives none. With two
  // entries and 10 spare bytes the length decides, and 8 bytes do not even cover the header.
  struct Case {
    int32_t count;
    size_t length;
    size_t read;
  } cases[] = {{0, 782, 0}, {5, 782, 5}, {9, 782, 5}, {-3, 782, 0}, {5, 12 + 154 * 2 + 10, 2}, {1, 8, 0}};
  for (const Case& c : cases) {
    // Here p points at the page itself, so the new count is seen without another copy.
    page.count = c.count;
    EXPECT_EQ(CustodialPageRecords(p, c.length).size(), c.read) << c.count << " " << c.length;
  }
}

TEST(CustodialFinancialYear, FollowsTheSettlementDateAndNumber) {
  // From January to March the settlement number decides: 245 on 2027-02-16 still belongs to 2026,
  // while 1 on 2027-03-31 already counts as 2027. In the April and December cases the date's own
  // year is expected, and an empty date gives 0.
  struct Case {
    const char* date;
    int16_t number;
    int year;
  } cases[] = {{"2027-02-16", 245, 2026}, {"2027-03-31", 1, 2027}, {"2027-01-05", 2, 2027},
               {"2027-04-01", 245, 2027}, {"2026-12-14", 3, 2026},  {"", 0, 0}};
  for (const Case& c : cases) EXPECT_EQ(CustodialFinancialYear(c.date, c.number), c.year) << c.date;
}

TEST(CustodialCommentCode, IsTheFirstWholeMatchInTableOrder) {
  // "DELIVERY OK" stands in the table twice so that the first code, 01, has to win over 03. A
  // trailing blank or a mere beginning of a comment is no match and gives "00".
  const CommentCodes codes{{"01", "DELIVERY OK"}, {"02", "SHORT"}, {"03", "DELIVERY OK"}};
  struct Case {
    const char* comment;
    const char* code;
  } cases[] = {{"DELIVERY OK", "01"}, {"SHORT", "02"}, {"SHORT ", "00"}, {"", "00"}, {"DELIVERY", "00"}};
  for (const Case& c : cases) EXPECT_EQ(CommentCodeOf(c.comment, codes), c.code) << c.comment;
}

TEST(CustodialConfirmFile, GoldenLinesAndTheirRoundTrip) {
  const CommentCodes codes{{"07", "DELIVERY OK"}};
  CustodialConfirmRecord r = SampleRecord();
  // A negative value shows that the sign takes one of the 18 positions, leaving 17 digits.
  r.contractValue = -1'234'567;
  const std::string golden =
      "1234" "00007001" "500010" "INE000A01011" "0450" "1234" "H" "B" "000000100" "2026-12-14"
      "-00000000001234567" "                    CN-77" "   CLIENT01" " Y" "07" "2026" "245" "0000099" "N" " RL"
      "2027-02-16" "000000010" "000000040" "000000050" "1" "\r\n";
  const std::string line = CustodialConfirmLine(r, 450, codes);
  EXPECT_EQ(line, golden);
  // The constant leaves out the CR LF, hence the 2 added here.
  EXPECT_EQ(line.size(), kCustodialLineLength + 2);

  CustodialBatchRecord b;
  ASSERT_TRUE(ReadCustodialConfirmLine(line, b));
  EXPECT_EQ(b.counterpartyCode, 1234);
  EXPECT_EQ(b.confirmationId, 7001);
  EXPECT_EQ(b.scripCode, 500010);
  EXPECT_EQ(FieldText(b.isin), "INE000A01011");
  EXPECT_EQ(b.reportingMember, 450);
  EXPECT_EQ(b.deliveryMethod, 'H');
  EXPECT_EQ(b.buySell, 'B');
  EXPECT_EQ(b.quantity, 100);
  EXPECT_EQ(FieldText(b.contractDate), "2026-12-14");
  EXPECT_EQ(b.contractValue, -1'234'567);
  // The padding on the left is kept as read, which the rewrite further down depends on.
  EXPECT_EQ(FieldText(b.contractNumber), "                    CN-77");
  // The writer pads the client to 11 characters and puts a blank before the flag; the reader takes
  // that blank as the client's twelfth character.
  EXPECT_EQ(FieldText(b.clientCode), "   CLIENT01 ");
  EXPECT_EQ(b.confirmFlag, 'Y');
  EXPECT_EQ(FieldText(b.commentCode), "07");
  EXPECT_EQ(b.financialYear, 2026);
  EXPECT_EQ(b.settlementNumber, 245);
  EXPECT_EQ(b.tradeId, 99);
  EXPECT_EQ(b.transactionCode, 'N');
  EXPECT_EQ(FieldText(b.settlementType), "RL");
  EXPECT_EQ(FieldText(b.settlementDate), "2027-02-16");
  EXPECT_EQ(b.physicalQty, 10);
  EXPECT_EQ(b.dematDepraQty, 40);
  EXPECT_EQ(b.dematCdsQty, 50);
  EXPECT_EQ(b.blockDeal, 1);

  // The batch window writes back what it read: the same characters.
  EXPECT_EQ(BatchConfirmLine(b), golden);
  // A line with LF only reads the same.
  EXPECT_TRUE(ReadCustodialConfirmLine(golden.substr(0, kCustodialLineLength) + "\n", b));
}

TEST(CustodialConfirmFile, ATwelveCharacterClientWidensTheLineWhichTheReaderRefuses) {
  CustodialConfirmRecord r = SampleRecord();
  // Twelve characters do not fit the usual width of 11, so everything after the client moves by
  // one and the line grows from 173 to 174.
  SetField(r.clientCode, "CLIENT123456");
  const std::string line = CustodialConfirmLine(r, 450, {});
  EXPECT_EQ(line.size(), 174u + 2);
  CustodialBatchRecord b;
  EXPECT_FALSE(ReadCustodialConfirmLine(line, b));
  // 172 characters are one too few, so the reader is shown to refuse a short line as well as a
  // long one.
  EXPECT_FALSE(ReadCustodialConfirmLine(line.substr(0, 172) + "\r\n", b));
}

TEST(CustodialStore, UpdatesChangeTheListAsTheViewSeesThem) {
  CustodialStore s;
  ASSERT_TRUE(CreateCustodialStore(s));
  CustodialConfirmRecord bank = SampleRecord();
  bank.deliveryMethod = 'B';
  ASSERT_EQ(AppendCustodialRecord(s, bank), 0);
  CustodialConfirmRecord toH = bank;
  toH.deliveryMethod = 'H';
  // The cases run in order on one store, each starting from what the one before left: 'B' to 'H'
  // removes, 'H' to 'B' adds, 'B' to 'B' repaints. The last goes to 'H' in the Confirmed view and
  // asks nothing of the list.
  struct Case {
    CustodialView view;
    const CustodialConfirmRecord* update;
    CustodialListChange change;
  } cases[] = {{CustodialView::Unconfirmed, &toH, CustodialListChange::Remove},
               {CustodialView::All, &bank, CustodialListChange::Add},
               {CustodialView::All, &bank, CustodialListChange::Repaint},
               {CustodialView::Confirmed, &toH, CustodialListChange::None}};
  for (const Case& c : cases) {
    const CustodialUpdateResult u = ApplyUpdateToStore(s, *c.update, c.view);
    EXPECT_EQ(u.index, 0);
    EXPECT_EQ(u.change, c.change);
  }
  // The Confirmed view held back the list change, not the update itself.
  EXPECT_EQ(s.records[0].deliveryMethod, 'H');
  CustodialConfirmRecord fresh = bank;
  fresh.confirmationId = 8000;
  EXPECT_EQ(ApplyUpdateToStore(s, fresh, CustodialView::Confirmed).change, CustodialListChange::None);
  EXPECT_EQ(s.count, 2);
  EXPECT_EQ(FindCustodialRecord(s, 8000, 1234), 1);
}

TEST(CustodialStore, GrowsInStepsAndStoresNothingPastARoomThatCannotGrow) {
  CustodialStore s;
  // With the limit equal to one step, creation succeeds but a second step would need 6000, so
  // growing fails.
  s.roomLimit = kCustodialStoreStep;
  ASSERT_TRUE(CreateCustodialStore(s));
  protocol::CustodialDownloadPage page{};
  page.code = 21601;
  page.count = 5;
  // The five entries are the same record: pages are stored entry by entry, and a repeated pair
  // still takes a slot of its own.
  for (int i = 0; i < 5; ++i) page.entries[i] = EntryFromRecord(SampleRecord());
  const auto* p = reinterpret_cast<const uint8_t*>(&page);
  int pages = 0;
  while (StoreCustodialDownloadPage(s, p, sizeof page) == 5) ++pages;
  // 3000 / 5 = 600 pages fit. The 601st returns -1, which ends the loop.
  EXPECT_EQ(pages, kCustodialStoreStep / 5);
  EXPECT_EQ(s.received, kCustodialStoreStep);
  EXPECT_EQ(int(s.records.size()), kCustodialStoreStep);

  CustodialStore grown;
  ASSERT_TRUE(CreateCustodialStore(grown));
  // The loop includes its upper bound, so it stores 601 pages or 3005 records. The last page
  // forces one growth to a room of 6000, whose last index is 5999.
  for (int i = 0; i <= kCustodialStoreStep / 5; ++i) ASSERT_EQ(StoreCustodialDownloadPage(grown, p, sizeof page), 5);
  EXPECT_EQ(grown.LastUsable(), 2 * kCustodialStoreStep - 1);
}

TEST(CustodialStore, TheHoldAreaReplacesByPairAndGrowsPastAHundred) {
  CustodialStore s;
  ASSERT_TRUE(CreateCustodialStore(s));
  CustodialConfirmRecord r = SampleRecord();
  // The ids 1 to 150 are distinct, so each one is appended. AllocCustodialHoldArea was not called,
  // which shows that holding works without its reservation.
  for (int i = 0; i < 150; ++i) {
    r.confirmationId = 1 + i;
    HoldCustodianUpdate(s, r);
  }
  // Id 1 was held first, so its second update must land in slot 0 and leave the size at 150.
  r.confirmationId = 1;
  r.quantity = 5;
  HoldCustodianUpdate(s, r);
  ASSERT_EQ(s.held.size(), 150u);
  EXPECT_EQ(s.held[0].quantity, 5);
}

}  // namespace
