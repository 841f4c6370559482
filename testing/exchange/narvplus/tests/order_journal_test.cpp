// The order journal: one line per order request the host answered, with the
// values the request carried and the answer, in the form tests of whole
// programs read.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gaqd/messages/host_message_codec.h"
#include "testing/exchange/narvplus/host_engine.h"
#include "testing/exchange/narvplus/order_journal.h"

namespace order_journal {
namespace {

using testexchange::HostEngine;
using testexchange::HostSegment;

// The member number times 100000 plus the trader number: 1001 and 101 give 100100101.
constexpr int32_t kTraderKey = 1001 * 100000 + 101;
constexpr int64_t kScrip = 500001;

// Requests pass through the real codec, so the engine decodes them as it would from a connection.
// A failed encoding is recorded as a test failure, but whatever bytes there are still go back to
// the caller.
std::vector<uint8_t> Bytes(const HostMessageValues& values) {
  std::vector<uint8_t> bytes;
  std::string error;
  EXPECT_TRUE(HostMessageCodec::Encode(values, bytes, error)) << error;
  return bytes;
}

// Sets the template and sequence number alone. What a case leaves out shows in its line as 0 or
// "-", as tif=0 and client=- do in the modify line.
HostMessageValues Message(uint16_t templateId, int32_t context) {
  HostMessageValues m;
  m.templateId = templateId;
  m.fields.Set("MsgSeqNum", context);
  return m;
}

// hostPrice is already in the host's units, and INT64_MIN stands for an order without a price. The
// side is fixed at 1, which the line writes as B.
HostMessageValues Add(int64_t hostPrice, int ordType, int32_t quantity, const char* client, int64_t protection) {
  HostMessageValues order = Message(10100, 2);
  order.fields.Set("Price", hostPrice);
  order.fields.Set("SecurityID", kScrip);
  order.fields.Set("OrderQty", quantity);
  // Half of the quantity in whole numbers, so shown= differs from qty= and a mix-up of the two
  // would be seen: 100 gives 50, and 1 gives 0.
  order.fields.Set("DisplayQty", quantity / 2);
  order.fields.Set("Side", 1);
  order.fields.Set("OrdType", ordType);
  order.fields.Set("TimeInForce", 7);
  order.fields.Set("MaxPricePercentage", protection);
  // Two numbers packed into one: 10 * 65536 + 5 = 655365, which the line writes undivided as
  // word=655365. The modify and cancel below pack 13 and 14 the same way, giving 851973 and
  // 917509.
  order.fields.Set("MessageTag", (10 << 16) | 5);
  order.fields.SetText("PartyIDClientID", client);
  order.fields.SetText("Account", "30");
  return order;
}

struct LineCase {
  const char* name;
  const char* segment;
  HostMessageValues request;
  bool answered;
  HostMessageValues answer;
  // Host price units per smallest price step of the segment. With 1000000 the line shows two
  // decimals, 9875 reading 98.75; with 10000 it shows four, 823456 reading 82.3456. Either way one
  // rupee is 100000000 host units.
  int64_t scale;
  std::string line;
};

TEST(OrderJournal, LinesCarryTheRequestAndItsAnswer) {
  HostMessageValues accepted = Message(10101, 2);
  accepted.fields.Set("TransactionStatus", 0);
  accepted.fields.Set("OrderID", 1100000000001);
  HostMessageValues refused = Message(10010, 2);
  // A refusal has no order to name, so its line ends in error= with this number in place of
  // status= and order=.
  refused.fields.Set("SessionRejectReason", 16419);
  HostMessageValues modify = Message(10106, 3);
  modify.fields.Set("OrderID", 1100000000001);
  modify.fields.Set("Price", 9950 * 1000000LL);
  modify.fields.Set("SecurityID", kScrip);
  // The quantity of a modify may be negative and is written with its sign, as qty=-20;
  // OrigOrderQty stands beside it as entered=80.
  modify.fields.Set("OrderQty", -20);
  modify.fields.Set("OrigOrderQty", 80);
  modify.fields.Set("Side", 2);
  modify.fields.Set("OrdType", 2);
  modify.fields.Set("MessageTag", (13 << 16) | 5);
  HostMessageValues cancel = Message(10109, 4);
  cancel.fields.Set("OrderID", 1100000000001);
  cancel.fields.Set("SecurityID", kScrip);
  cancel.fields.SetText("PartyIDClientID", "CL01");
  cancel.fields.Set("MessageTag", (14 << 16) | 5);

  // Each kind of request has its own words. A modify adds entered= and order= to those of an add,
  // while a cancel keeps only the scrip, client, order and word. The expected lines are compared
  // whole, so the order of the words and the blanks between them count too.
  const LineCase cases[] = {
      {"limit add", "EQ", Add(9875 * 1000000LL, 2, 100, "CL01", 0), true, accepted, 1000000,
       "add EQ scrip=500001 side=B type=2 price=98.75 qty=100 shown=50 client=CL01 account=30 tif=7 protection=0 "
       "word=655365 -> 10101 status=0 order=1100000000001"},
      {"protected market add", "EQ", Add(INT64_MIN, 5, 10, "CL 02", 250), true, refused, 1000000,
       "add EQ scrip=500001 side=B type=5 price=none qty=10 shown=5 client=CL_02 account=30 tif=7 protection=250 "
       "word=655365 -> 10010 error=16419"},
      {"currency add, unanswered", "CUR", Add(823456 * 10000LL, 2, 1, "CL01", 0), false, Message(0, 0), 10000,
       "add CUR scrip=500001 side=B type=2 price=82.3456 qty=1 shown=0 client=CL01 account=30 tif=7 protection=0 "
       "word=655365 -> none"},
      {"modify", "EQ", modify, true, accepted, 1000000,
       "modify EQ scrip=500001 side=S type=2 price=99.50 qty=-20 shown=0 entered=80 client=- account=- tif=0 "
       "protection=0 order=1100000000001 word=851973 -> 10101 status=0 order=1100000000001"},
      {"cancel", "DER", cancel, true, accepted, 1000000,
       "cancel DER scrip=500001 client=CL01 order=1100000000001 word=917509 -> 10101 status=0 order=1100000000001"},
  };
  for (const LineCase& c : cases) {
    SCOPED_TRACE(c.name);
    // An unanswered request is passed with a null answer, and its line then ends in "-> none"; the
    // answer stored in that case is not used.
    EXPECT_EQ(testexchange::OrderJournalLine(c.segment, c.request, c.answered ? &c.answer : nullptr, c.scale), c.line);
  }
}

// A price reads in rupees whatever its sign and size; blanks of a text
// become '_' and a text of blanks alone reads "-".
TEST(OrderJournal, PricesAndTextsReadAsOneWordEach) {
  struct PriceCase {
    int64_t hostPrice;
    int64_t scale;
    const char* client;
    // Begins and ends with a blank so that the search matches whole words: "client=CL " would not
    // be found in a line that says "client=CL_ ".
    const char* words;
  };
  // The sign must survive when the whole rupees are 0, as in -0.50, and zeros after the point are
  // kept, as in 82.0056. The extreme values read none, and so does a scale of 0, by which no price
  // could be divided. At the end of a text, blanks and '_' are dropped, so "CL_" reads CL.
  const PriceCase cases[] = {
      {10005 * 1000000LL, 1000000, "CL01", " price=100.05 qty=1 shown=0 client=CL01 "},
      {7 * 1000000LL, 1000000, "C L\t1", " price=0.07 qty=1 shown=0 client=C_L_1 "},
      {-50 * 1000000LL, 1000000, "CL01  ", " price=-0.50 qty=1 shown=0 client=CL01 "},
      {-1234 * 1000000LL, 1000000, "CL_", " price=-12.34 qty=1 shown=0 client=CL "},
      {820056 * 10000LL, 10000, "   ", " price=82.0056 qty=1 shown=0 client=- "},
      {-5 * 10000LL, 10000, "", " price=-0.0005 qty=1 shown=0 client=- "},
      {INT64_MAX, 1000000, "CL01", " price=none qty=1 shown=0 client=CL01 "},
      {INT64_MIN + 1, 1000000, "CL01", " price=none qty=1 shown=0 client=CL01 "},
      {9875 * 1000000LL, 0, "CL01", " price=none qty=1 shown=0 client=CL01 "},
  };
  for (const PriceCase& c : cases) {
    SCOPED_TRACE(c.words);
    const std::string line = testexchange::OrderJournalLine("EQ", Add(c.hostPrice, 2, 1, c.client, 0), nullptr, c.scale);
    EXPECT_NE(line.find(c.words), std::string::npos) << line;
  }
}

// An engine journaling into `lines`, the sample scrip priced and the sample
// trader logged on at connection 1.
class EngineJournal : public ::testing::Test {
 protected:
  EngineJournal() : engine(Journaling(lines)) {
    engine.SetReference(HostSegment::kEquity, kScrip, 10000, 5);
    engine.Connected(1, HostSegment::kEquity, false);
    HostMessageValues logon = Message(10000, 1);
    logon.fields.Set("PartyIDSessionID", kTraderKey);
    logon.fields.SetText("Password", "Kdp@2026");
    engine.Message(1, Bytes(logon), effects);
  }
  static testexchange::HostEngineSettings Journaling(std::vector<std::string>& lines) {
    testexchange::HostEngineSettings settings;
    settings.journal = [&lines](const std::string& line) { lines.push_back(line); };
    return settings;
  }
  // Declared before engine because the journal hook holds a reference to it: it must exist when
  // the engine is built and outlive it.
  std::vector<std::string> lines;
  HostEngine engine;
  HostEngine::Effects effects;
};

// The engine writes one line per order request it answered, and none for
// the rest of the session's traffic.
TEST_F(EngineJournal, EveryOrderItAnswers) {
  // The log-on was answered and still left no line, so the empty journal does not merely mean that
  // nothing was processed.
  ASSERT_FALSE(effects.send.empty());
  EXPECT_TRUE(lines.empty());

  engine.Message(1, Bytes(Add(9900 * 1000000LL, 2, 100, "CL01", 0)), effects);
  // A quantity of 0 is refused, but a refusal is an answer too and gets its line.
  engine.Message(1, Bytes(Add(9900 * 1000000LL, 2, 0, "CL01", 0)), effects);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_NE(lines[0].find("add EQ scrip=500001 side=B type=2 price=99.00 qty=100"), std::string::npos) << lines[0];
  EXPECT_NE(lines[0].find("-> 10101 status=0 order="), std::string::npos) << lines[0];
  EXPECT_NE(lines[1].find("qty=0"), std::string::npos) << lines[1];
  EXPECT_NE(lines[1].find("-> 10010 error=16419"), std::string::npos) << lines[1];
}

// The engine reads only the answer's fields a line needs; its lines are
// those of the whole answer, for every kind of answer an order request gets.
TEST_F(EngineJournal, ALineIsTheWholeAnswersLine) {
  // This order rests below the reference of 10000 and gives the modify and cancel steps a live
  // order to name.
  engine.Message(1, Bytes(Add(9900 * 1000000LL, 2, 100, "CL01", 0)), effects);
  ASSERT_EQ(engine.OrderIds(HostSegment::kEquity).size(), 1u);
  const int64_t resting = engine.OrderIds(HostSegment::kEquity)[0];

  HostMessageValues modify = Message(10106, 3);
  modify.fields.Set("OrderID", resting);
  modify.fields.Set("Price", 9950 * 1000000LL);
  modify.fields.Set("OrigOrderQty", 80);
  modify.fields.Set("MessageTag", (13 << 16) | 5);
  HostMessageValues cancel = Message(10109, 4);
  cancel.fields.Set("OrderID", resting);
  cancel.fields.Set("SecurityID", kScrip);
  HostMessageValues unknown = cancel;
  // An id well past the few orders this test adds, so the cancel finds none.
  unknown.fields.Set("OrderID", resting + 1000);
  struct Step {
    const char* name;
    HostMessageValues request;
    uint16_t answer;
  };
  // The order of the steps matters: the modify needs the resting order that the cancel then takes
  // out. A buy at 9900 rests and is answered by 10101, while one at 10000 meets the counterparty's
  // ask at the reference and is answered by 10103.
  const Step steps[] = {
      {"resting add", Add(9900 * 1000000LL, 2, 40, "CL 02", 0), 10101},
      {"add trading on entry", Add(10000 * 1000000LL, 2, 10, "CL01", 0), 10103},
      {"market add", Add(INT64_MIN, 5, 10, "CL01", 250000000), 10103},
      {"refused add", Add(9900 * 1000000LL, 2, 0, "CL01", 0), 10010},
      {"modify", modify, 10107},
      {"cancel", cancel, 10110},
      {"cancel of no order", unknown, 10010},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    // Fresh for each step, so that send[0] is the answer to this request and not one left from an
    // earlier step.
    HostEngine::Effects out;
    const size_t before = lines.size();
    const std::vector<uint8_t> bytes = Bytes(step.request);
    engine.Message(1, bytes, out);
    // Exactly one line more, even for an add that trades on entry.
    ASSERT_EQ(lines.size(), before + 1);
    ASSERT_FALSE(out.send.empty());
    HostMessageValues request, answer;
    std::string error;
    // The expected line is built from full decodings of the bytes that went in and came out, so a
    // field the engine fails to pick out of its own answer shows as a difference.
    ASSERT_TRUE(HostMessageCodec::Decode(bytes, request, error)) << error;
    ASSERT_TRUE(HostMessageCodec::Decode(out.send[0].message, answer, error)) << error;
    EXPECT_EQ(answer.templateId, step.answer);
    EXPECT_EQ(lines.back(), testexchange::OrderJournalLine("EQ", request, &answer, 1000000));
  }
}

}  // namespace
}  // namespace order_journal
