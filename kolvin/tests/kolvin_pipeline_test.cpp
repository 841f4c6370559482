// The receiver's queues, decoder threads and rings with the workstation's
// intake, through real shared memory and semaphores.
#include <gtest/gtest.h>

#include <cstring>

#include "ipc/broadcast_records.h"
#include "kolvin/tests/kolvin_pipeline_support.h"
#include "kolvin/tests/kolvin_sample_records.h"
#include "testing/exchange/broadcast_encoder.h"
#include "testing/support/packed_value.h"

namespace kolvin {
namespace {

using testsupport::Value;

using kolvintest::Pipeline;
using kolvintest::ReceivedRecord;
using kolvintest::SlotBytes;
using testexchange::DepthSides;

ipc::MarketPictureRecord Picture(int32_t code, int32_t scrip, int32_t index, int32_t ltp) {
  ipc::MarketPictureRecord rec{};
  rec.code = code;
  rec.count = 1;
  auto& e = rec.entries[0];
  e.scripCode = scrip;
  e.numberOfTrades = 3;
  e.volume = 700;
  e.lastTradedQuantity = 10;
  e.lastTradedPrice = ltp;
  e.open = ltp - 100;
  e.close = ltp - 50;
  e.high = ltp + 500000;  // escaped
  e.low = ltp - 200;
  e.totalBuyQuantity = 12;
  e.totalSellQuantity = 9;
  e.lowerCircuit = ltp - 1000;
  e.upperCircuit = ltp + 1000;
  e.weightedAveragePrice = ltp;
  e.depth[0] = {ltp - 5, 20, ltp + 5, 30};
  e.depth[1] = {ltp - 10, 40, 0, 0};
  e.index = index;
  return rec;
}

TEST(KolvinPipeline, EveryRingCarriesItsRecordsByteForByteWithFeedOffsets) {
  Pipeline p;
  ASSERT_TRUE(p.Start());
  const std::vector<kolvintest::SentDatagram> sent = kolvintest::OneOfEachKind();
  for (const auto& s : sent) p.Send(s.datagram, s.feed);
  ASSERT_TRUE(p.PumpRecords(sent.size()));
  ASSERT_TRUE(p.Settle());
  p.Pump([](const auto&) { return false; }, platform::milliseconds(20));  // nothing more comes
  EXPECT_EQ(kolvintest::CompareRecords(sent, p.Workstation().Records()), "");
  // Tables updated in place.
  auto touchline = p.Workstation().Touchline();
  auto detail = p.Workstation().ScripDetail();
  EXPECT_EQ(Value(touchline[5].LastTradedPrice), 250000);
  EXPECT_EQ(Value(touchline[5].High), 750000);
  EXPECT_EQ(Value(detail[5].Depth[1].BuyQty), 40);
  EXPECT_EQ(Value(detail[5].Depth[2].BuyRate), 0);
  EXPECT_EQ(Value(touchline[2].FeedFlagA), 'T');
  EXPECT_EQ(Value(touchline[3].BestBuyQty), 5000000000LL);
  EXPECT_EQ(Value(detail[3].DepthTag), 4);
  EXPECT_EQ(Value(touchline[6].Close), 10000);  // 52021 in session 4: the session's close
  EXPECT_EQ(Value(touchline[7].LastTradedPrice), 4000);
  EXPECT_EQ(Value(touchline[0].Open), 1234);
  EXPECT_EQ(Value(touchline[1].Close), 4321);
  EXPECT_EQ(Value(touchline[1].OpenInterest), 77);
  // Rings 1 and 2 move their header's write position; ring 3's is never written.
  EXPECT_EQ(Value(p.Workstation().Header(0).nextWrite), 7u);
  EXPECT_EQ(Value(p.Workstation().Header(1).nextWrite), 5u);
  EXPECT_EQ(Value(p.Workstation().Header(2).nextWrite), 0u);
}

TEST(KolvinPipeline, Code1912WritesNothingButPassesOverASlot) {
  Pipeline p;
  ASSERT_TRUE(p.Start());
  ipc::SessionChangeRecord session{1905, 1, 0};
  p.Send(testexchange::EncodeInPlace(session));
  p.Send(kolvintest::Hex("00 00 07 78 00 00 00 00"));
  p.ExpectPassedOver(1);
  session.sessionCode = 2;
  p.Send(testexchange::EncodeInPlace(session));
  ASSERT_TRUE(p.PumpRecords(2));
  ASSERT_TRUE(p.Settle());
  const auto records = p.Workstation().Records();
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(Value(records[0].slot), 0u);
  EXPECT_EQ(Value(records[1].slot), 2u);
  EXPECT_EQ(Value(p.Workstation().Header(1).nextWrite), 3u);
  for (const auto& n : p.SeenNotices()) EXPECT_NE(Value(n.param), 1) << "no notice for the passed-over slot";
}

TEST(KolvinPipeline, The3011FormReplacesThePlainIndexDetailAndIsMarkedInTheDropLog) {
  Pipeline p;
  ASSERT_TRUE(p.Start());
  ipc::PcasIndexDetailRecord detail{};
  detail.code = 3011;
  detail.count = 1;
  detail.entries[0].indexValue = 5;
  p.Send(testexchange::EncodeInPlace(detail));
  detail.code = 2011;
  detail.entries[0].indexValue = 6;
  p.Send(testexchange::EncodeInPlace(detail));  // discarded: the 3011 form is running
  ASSERT_TRUE(p.PumpRecords(1));
  p.Pump([](const auto&) { return false; }, platform::milliseconds(50));
  const auto records = p.Workstation().Records();
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(Value(records[0].code), 2011);
  ipc::PcasIndexDetailRecord got;
  std::memcpy(&got, records[0].bytes.data(), sizeof got);
  EXPECT_EQ(Value(got.entries[0].indexValue), 5);
  const std::string log = p.Log(KolvinLog::kUdpDrop);
  EXPECT_NE(log.find("\n\nDate(dd-mm-yyyy), "), log.rfind("\n\nDate(dd-mm-yyyy), ")) << "the mark after the header";
  EXPECT_NE(log.find("\t3011 RECEIVED\n"), std::string::npos) << log;
}

TEST(KolvinPipeline, MalformedDatagramsAreDroppedCountedAndLoggedAndChangeNoTable) {
  Pipeline p;
  ASSERT_TRUE(p.Start());
  auto datagram = testexchange::EncodeMarketPicture(Picture(1906, 500325, 5, 250000), std::vector<DepthSides>{{2, 1}});
  datagram.resize(datagram.size() - 3);  // the sell list runs past the end
  p.Send(datagram);
  p.Send(kolvintest::Hex("00 00 07 71 00 03"));  // a session change without its last field
  p.Send(kolvintest::Hex("00 07"));              // no code at all
  ipc::SessionChangeRecord session{1905, 2, 0};
  p.Send(testexchange::EncodeInPlace(session));
  ASSERT_TRUE(p.PumpRecords(1));
  ASSERT_TRUE(p.Settle());
  EXPECT_EQ(p.State().counters.malformed.load(), 3u);
  EXPECT_EQ(p.Workstation().Records().size(), 1u);
  EXPECT_EQ(Value(p.Workstation().Touchline()[5].LastTradedPrice), 0);
  const std::vector<std::string> lines = {"Malformed datagram 1906 of",
                                          "Malformed datagram 1905 of 6 bytes dropped from queue 2",
                                          "without a code"};
  const std::string log = p.WaitForLog(KolvinLog::kReadError, lines);
  for (const std::string& line : lines) EXPECT_NE(log.find(line), std::string::npos) << line << "\n" << log;
}

TEST(KolvinPipeline, AFullRingLogsItsDropsAndFlowsAgainOnceDrained) {
  Pipeline p;
  ASSERT_TRUE(p.Start());
  p.Workstation().SetDraining(false);
  ipc::TouchlineBroadcastRecord touch{};
  touch.code = 1901;
  touch.count = 1;
  touch.entries[0] = {500010, 1000, 5, 1010, 7, 1005, 99, 2, 'T', 0};
  const auto datagram = testexchange::EncodeTouchline(touch);
  auto auction = ipc::AuctionPictureRecord{};
  auction.code = 4141;
  for (int i = 0; i < 605; ++i) {
    p.Send(datagram);
    // Pace by the queue: the decoder keeps up, only the ring fills.
    if (i % 100 == 99) {
      ASSERT_TRUE(p.Settle());
    }
  }
  p.Send(testexchange::EncodeAuctionPicture(auction, {}));
  ASSERT_TRUE(p.Settle());
  EXPECT_EQ(p.State().counters.decoded.load(), 600u);
  EXPECT_EQ(p.State().counters.ringLost.load(), 6u);
  const std::string log =
      p.WaitForLog(KolvinLog::kRing1Drop, {", 0, 1901, 1901, Updated\n", ", 0, 1901, 4141, Dropped\n"});
  // "time, ring position, code still in the slot, new code, status"
  EXPECT_NE(log.find(", 0, 1901, 1901, Updated\n"), std::string::npos) << log;
  EXPECT_NE(log.find(", 0, 1901, 4141, Dropped\n"), std::string::npos) << log;
  EXPECT_EQ(Value(p.Workstation().Header(0).nextWrite), 0u);  // the write position stays

  // The workstation drains: all 600 in one call, oldest first, then new records flow.
  p.Workstation().SetDraining(true);
  p.Workstation().Process(1, 599);
  ASSERT_EQ(p.Workstation().Records().size(), 600u);
  EXPECT_EQ(Value(p.Workstation().Records().front().slot), 0u);
  EXPECT_EQ(Value(p.Workstation().Records().back().slot), 599u);
  p.Send(datagram);
  ASSERT_TRUE(p.PumpRecords(601));
}

TEST(KolvinPipeline, Ring3BatchesNameExactlyTheRecordsTheyWrote) {
  Pipeline p;
  ASSERT_TRUE(p.Start());
  ipc::PriceListRecord prices{};
  prices.code = 1904;
  prices.count = 1;
  prices.entries[0] = {500112, 100};
  // Hold ring 3 as a workstation busy with a batch would: the decoder waits
  // on the first record while the rest queue up behind it.
  ASSERT_TRUE(platform::Acquired(p.Workstation().RingSemaphore(2).Wait(platform::seconds(1))));
  for (int i = 0; i < 30; ++i) {
    prices.entries[0].price = 100 + i;
    p.Send(testexchange::EncodeInPlace(prices));
  }
  platform::SleepFor(platform::milliseconds(50));
  p.Workstation().RingSemaphore(2).Release();
  ASSERT_TRUE(p.PumpRecords(30));
  const auto notices = p.SeenNotices();
  ASSERT_GE(notices.size(), 1u);
  ASSERT_LE(notices.size(), 3u);
  uint32_t next = 0;
  for (const auto& n : notices) {
    EXPECT_EQ(Value(n.ring), 3u);
    const ipc::Ring3Batch batch = ipc::UnpackRing3Batch(n.param);
    EXPECT_EQ(Value(batch.start), next);
    next = batch.end;
  }
  EXPECT_EQ(next, 30u);
  const auto records = p.Workstation().Records();
  for (int i = 0; i < 30; ++i) {
    ipc::PriceListRecord got;
    std::memcpy(&got, records[static_cast<size_t>(i)].bytes.data(), sizeof got);
    EXPECT_EQ(Value(got.entries[0].price), 100 + i);
    EXPECT_EQ(Value(got.entries[0].index), 0);
  }
  EXPECT_EQ(Value(p.Workstation().Touchline()[0].Close), 129);
}

TEST(KolvinPipeline, ARing3RecordLeftInItsSlotIsOfferedAgainSoTheRingMovesOn) {
  Pipeline p;
  ASSERT_TRUE(p.Start());
  // A record the workstation never took (its notice was lost) sits in slot 0.
  ipc::BroadcastSlot& stale = p.Workstation().Ring(2).slots[0];
  stale.full = 1;
  protocol::StoreLe32(stale.record, 1903);
  ipc::PriceListRecord prices{};
  prices.code = 1904;
  prices.count = 1;
  prices.entries[0] = {500112, 321};
  p.Send(testexchange::EncodeInPlace(prices));
  // The new record is lost ("Updated": the table has it), the stale one is
  // offered; after it was taken the next record goes in.
  ASSERT_TRUE(p.PumpRecords(1));
  EXPECT_EQ(Value(p.Workstation().Records()[0].code), 1903);
  EXPECT_NE(p.WaitForLog(KolvinLog::kRing3Drop, {", 0, 1903, 1904, Updated\n"}).find(", 0, 1903, 1904, Updated\n"),
            std::string::npos);
  EXPECT_EQ(Value(p.Workstation().Touchline()[0].Close), 321);
  p.Send(testexchange::EncodeInPlace(prices));
  ASSERT_TRUE(p.PumpRecords(2));
  EXPECT_EQ(Value(p.Workstation().Records()[1].code), 1904);
  EXPECT_EQ(Value(p.Workstation().Records()[1].slot), 0u);
}

TEST(KolvinPipeline, ShutDownNeverHangsOnARingTheWorkstationHolds) {
  setenv("KDP_WAIT_KOLVIN_RING_MS", "100", 1);
  setenv("KDP_WAIT_KOLVIN_DECODER_STOP_MS", "2000", 1);
  {
    Pipeline p;
    ASSERT_TRUE(p.Start());
    // The workstation takes ring 1 and never gives it back.
    ASSERT_TRUE(platform::Acquired(p.Workstation().RingSemaphore(0).Wait(platform::seconds(1))));
    auto datagram = testexchange::EncodeMarketPicture(Picture(1906, 500325, 5, 250000), std::vector<DepthSides>{{2, 1}});
    p.Send(datagram);
    p.Send(datagram);
    ASSERT_TRUE(p.Settle());
    EXPECT_EQ(p.State().counters.ringLost.load(), 2u);
    const auto boxes = p.Boxes();
    ASSERT_EQ(boxes.size(), 1u);  // shown once
    EXPECT_EQ(Value(boxes[0].text), "Net Proc Semaphore1 Wait Error !!");
    EXPECT_EQ(Value(boxes[0].caption), "NETPROC");
    StopBroadcast(p.State());
    EXPECT_TRUE(p.State().memoryReleasable);
    for (const auto& d : p.State().decoders) EXPECT_FALSE(d.IsRunning());
  }
  unsetenv("KDP_WAIT_KOLVIN_RING_MS");
  unsetenv("KDP_WAIT_KOLVIN_DECODER_STOP_MS");
}

// The workstation died holding ring 1 while the writer waits with its full
// limit: the end makes the wait give up, so every thread is joined, the
// memory goes only then, and an ordinary end shows no box.
TEST(KolvinPipeline, TheEndCutsARingWaitShortJoinsEveryThreadAndShowsNoBox) {
  setenv("KDP_WAIT_KOLVIN_RING_MS", "600000", 1);
  setenv("KDP_WAIT_KOLVIN_DECODER_STOP_MS", "3000", 1);
  {
    Pipeline p;
    ASSERT_TRUE(p.Start());
    ASSERT_TRUE(platform::Acquired(p.Workstation().RingSemaphore(0).Wait(platform::seconds(1))));
    auto datagram = testexchange::EncodeMarketPicture(Picture(1906, 500325, 5, 250000), std::vector<DepthSides>{{2, 1}});
    for (int i = 0; i < 5; ++i) p.Send(datagram);
    // The decoder is inside the ring's wait once the queue has given it a datagram.
    const auto until = platform::Now() + platform::seconds(10);
    while (p.State().queues[0].IsFull(0) && platform::Now() < until) platform::SleepFor(platform::milliseconds(1));
    StopBroadcast(p.State());
    EXPECT_TRUE(p.State().memoryReleasable);
    for (const auto& d : p.State().decoders) EXPECT_FALSE(d.IsRunning());
    EXPECT_TRUE(p.Boxes().empty()) << Value(p.Boxes()[0].text);
    EXPECT_EQ(p.State().counters.decoded.load(), 0u);
  }
  unsetenv("KDP_WAIT_KOLVIN_RING_MS");
  unsetenv("KDP_WAIT_KOLVIN_DECODER_STOP_MS");
}

}  // namespace
}  // namespace kolvin
