// Ring 2 through the real intake: session changes and the caption, the clock
// box that only moves forward, the offset averaging into ATFILE, the news and
// index records.
#include "ipc/broadcast_records.h"
#include "platform/window/message_loop.h"
#include "platform/window/dialog.h"
#include "platform/window/messages.h"
#include "workstation/market/broadcast/session_message_box.h"
#include "workstation/market/broadcast/session_texts.h"
#include "workstation/market/broadcast/tests/broadcast_fixture.h"

namespace broadcast_test {
namespace {

// Each helper builds one kind of record and puts it through ring 2 with Deliver, so the tests see
// the effects of the whole intake and not of a handler called directly.
class SessionTest : public BroadcastFixture {
 public:
  void Session1905(int16_t code) { Deliver(2, ipc::SessionChangeRecord{1905, code, 0}); }
  // The kind decides what the code changes: kind 20 moves only the scrip-level session, kind 1 the
  // market session. The mark matters to the returned order notice, whose test opens the session
  // with 'S'.
  void Pcas2002(int16_t code, int16_t kind, char mark = 'N') {
    ipc::PcasSessionRecord r{};
    r.code = 2002;
    r.sessionKind = kind;
    r.sessionCode = code;
    r.char36 = mark;
    Deliver(2, r);
  }
  // The 9 is the record's second field and comes back in the log line, as in "1908, Time
  // Broadcast, 9, ...".
  void Time1908(int h, int m, int s, int ms = 0) {
    Deliver(2, ipc::TimeRecord{1908, 9, static_cast<int16_t>(h), static_cast<int16_t>(m), static_cast<int16_t>(s),
                               static_cast<int16_t>(ms)});
  }
  std::string Caption() { return platform::GetWindowText(main_); }
};

TEST_F(SessionTest, SessionChangesMoveTheSessionTheCaptionAndTheTicker) {
  std::vector<std::pair<int32_t, intptr_t>> ticker;
  HostLink().hooks.postTickerMessage = [&](int32_t kind, intptr_t data, int) {
    ticker.emplace_back(kind, data);
    return 1;
  };
  // Ticker lines and row counts are running totals, so the cases depend on their order and a new
  // one changes the numbers of those after it.
  struct Case {
    const char* name;
    std::function<void(SessionTest&)> send;
    int32_t session;      // after
    std::string caption;  // "" unchanged since the case before
    size_t tickerLines;   // in all so far
    int row, count;       // a row's count so far
  };
  const std::string head = "NARV - Version 68.00    Mem/Trader-[1001/101]";
  const std::string tail = " 15 Mar 2024    Sett.No : 52";
  // A repeated 1905 to 3 still posts to the ticker (1 to 2 lines) and is counted. Code 12 raises
  // the count to 3 but leaves the ticker at 2. The 2002 of kind 20 is not counted in row 17, so
  // the next one, of kind 1, makes that count 1.
  const std::vector<Case> cases = {
      {"1905 to 3", [](SessionTest& t) { t.Session1905(3); }, 3, head + "    Continuous  " + tail, 1, 4, 1},
      {"1905 to 3 again: counted only", [](SessionTest& t) { t.Session1905(3); }, 3, "", 2, 4, 2},
      {"1905 with 12: counted, ignored", [](SessionTest& t) { t.Session1905(12); }, 3, "", 2, 4, 3},
      {"2002 of kind 20: only the scrip-level session", [](SessionTest& t) { t.Pcas2002(5, 20); }, 3, "", 2, 17, 0},
      {"2002 to 8", [](SessionTest& t) { t.Pcas2002(8, 1); }, 8, head + "    BreakUpOpen  " + tail, 3, 17, 1},
      {"52002: counted only",
       [](SessionTest& t) {
         ipc::PcasSessionRecord r{};
         r.code = 52002;
         r.sessionCode = 4;
         t.Deliver(2, r);
       },
       8, "", 3, 30, 1},
  };
  // Holds the last caption expected, so a case with an empty caption checks that the window text
  // did not move.
  std::string caption = Caption();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.send(*this);
    EXPECT_EQ(MarketSessionState(), c.session);
    if (!c.caption.empty()) caption = c.caption;
    EXPECT_EQ(Caption(), caption);
    EXPECT_EQ(ticker.size(), c.tickerLines);
    EXPECT_EQ(Count(c.row), c.count);
  }
  // The 5 comes from the record of kind 20; the later 2002 to session 8 leaves it alone.
  EXPECT_EQ(Broadcast().scripLevelSession, 5);
  // Stays at the 3 brought by 1905: neither the ignored 12 nor the 8 brought by 2002 shows up
  // here.
  EXPECT_EQ(HostLink().sessionNumber, 3u);
  EXPECT_EQ(ticker[0], (std::pair<int32_t, intptr_t>{1905, 3}));
  EXPECT_EQ(LogLines()[0], "10 : 15 : 00 : 000, 1905, Session Change Broadcast, , 3");
}

TEST_F(SessionTest, TheFirstClosingAndPostClosingSessionsResetTheirScripsOnce) {
  Touchline(2).Close = 777;
  Frame().loading.detailBroadcastFlags[3] = 1;
  Session1905(4);
  EXPECT_EQ(int32_t(Touchline(2).Close), 0);
  // A fresh close is set, and the session goes to 3 and back, so the second 4 is a real change and
  // not a repeat. That 888 survives shows that the clearing is done once and not at each entry to
  // session 4.
  Touchline(2).Close = 888;
  Session1905(3);
  Session1905(4);
  EXPECT_EQ(int32_t(Touchline(2).Close), 888) << "only the first change to 4 clears the closes";
  // Session 5 has its own reset, seen here in the flag that was set to 1 at the start.
  Session1905(5);
  EXPECT_EQ(Frame().loading.detailBroadcastFlags[3], 0);
}

// A returned PCAS order waits for the PCAS order entry session: the 2002
// that opens it brings up the modeless "MESSAGEBOX", after the drain and not
// inside it; the rings go on being read while it is up, and it comes once.
TEST_F(SessionTest, TheReturnedPcasOrderNoticeIsAModelessBoxAfterTheDrain) {
  Broadcast().returnedNoticePending = true;
  Pcas2002(1, 1, 'S');
  EXPECT_EQ(SessionMessageBoxWindow(), 0);  // not inside the handler
  // The box is made from the message loop, so messages must be pumped before it exists; the wait
  // gives up after ten seconds.
  ASSERT_TRUE(platform::PumpUntil([] { return SessionMessageBoxWindow() != 0; },
                                  platform::Now() + platform::seconds(10)));
  const platform::Hwnd box = SessionMessageBoxWindow();
  EXPECT_EQ(platform::GetWindowText(box), "Alert");
  EXPECT_EQ(platform::GetDlgItemText(box, kSessionMessageText), kReturnedPcasOrderText);
  EXPECT_TRUE(platform::IsWindowVisible(box));
  EXPECT_EQ(platform::GetFocus(), platform::GetDlgItem(box, kSessionMessageOk));
  EXPECT_EQ(platform::GetWindow(box, platform::GW_OWNER), main_);
  EXPECT_FALSE(Broadcast().returnedNoticePending);
  EXPECT_EQ(Boxes().find("resubmit"), std::string::npos);  // no modal box

  // Modeless: the broadcast keeps being taken while it is up.
  Session1905(3);
  EXPECT_EQ(MarketSessionState(), 3);
  // The same handle as before: the session change neither closed the box nor put up another.
  EXPECT_EQ(SessionMessageBoxWindow(), box);

  platform::SendMessage(box, platform::WM_COMMAND, kSessionMessageOk, 0);
  EXPECT_EQ(SessionMessageBoxWindow(), 0);
  EXPECT_FALSE(platform::IsWindow(box));
  // Shown once: the next opening of the session brings nothing.
  Pcas2002(2, 1, 'N');
  // The session went to 2 first, so this is a new opening of session 1. No box comes, as the
  // pending flag was cleared when the first one was shown.
  Pcas2002(1, 1, 'S');
  // Without this pump the next check would prove nothing, since a box could still be waiting for
  // the message loop.
  platform::PumpMessages();
  EXPECT_EQ(SessionMessageBoxWindow(), 0);
}

TEST_F(SessionTest, TheClockBoxOnlyMovesForward) {
  // The time sent, then the clock expected after it; the clock carries over from step to step.
  struct Step {
    int h, m, s;
    int expectH, expectM, expectS;
  };
  const std::vector<Step> steps = {
      {10, 0, 5, 10, 0, 5},   // from 00:00:00: the hour moves
      {9, 59, 59, 10, 0, 5},  // backwards: stays
      {10, 0, 3, 10, 0, 5},   // same minute, earlier second: stays
      {10, 0, 9, 10, 0, 9},   // same minute, later second
      {10, 2, 1, 10, 2, 1},   // later minute
      {11, 0, 0, 11, 0, 0},   // across the hour
  };
  for (const Step& s : steps) {
    Time1908(s.h, s.m, s.s);
    const ClockTime clock = WorkstationUi().clock;
    EXPECT_EQ(clock.hours, s.expectH) << s.h << ":" << s.m << ":" << s.s;
    EXPECT_EQ(clock.minutes, s.expectM) << s.h << ":" << s.m << ":" << s.s;
    EXPECT_EQ(clock.seconds, s.expectS) << s.h << ":" << s.m << ":" << s.s;
  }
  EXPECT_EQ(Broadcast().lastTime.hour, 11);
  // 10:00:05 rotated the first log (its line is the first log's), 11:00:00 the second.
  EXPECT_EQ(LogLinesOf(1).at(0), "10 : 15 : 00 : 000, 1908, Time Broadcast, 9, 10 : 00 : 05 : 000");
  // Starting from the first log, two rotations lead to number 3.
  EXPECT_EQ(Broadcast().logSequence, 3);
  // A time that is no time of day is counted and moves nothing.
  Time1908(99, 0, 0);
  EXPECT_EQ(WorkstationUi().clock.hours, 11);
  // The six steps and the refused 99:00:00 make 7: records that do not move the clock are counted
  // as well.
  EXPECT_EQ(Count(broadcast_row::kTime), static_cast<int32_t>(steps.size()) + 1);
}

TEST_F(SessionTest, TenTimeSamplesAverageIntoTheOffsetFile) {
  Frame().atFile = std::fopen((folder_ / "Sub Systems" / "ATFILE.txt").c_str(), "a+");
  ASSERT_NE(Frame().atFile, nullptr);
  struct Case {
    const char* name;
    int lagMs;  // exchange minus local, for every sample
    std::string expect;
  };
  // The first average moves from 0 by 2,000 ms: applied; the second is
  // within 9 ms of it: not applied.
  const std::vector<Case> cases = {
      {"applied", 2000, "New Offset: 2000, Delta Diff: 2000 (A), at NARV Time: 10:15:03:000 SYSTIME: 10:15:01:000 \n"},
      {"not applied", 2005,
       "New Offset: 2000, Delta Diff: 0 (NA), at NARV Time: 10:15:03:005 SYSTIME: 10:15:01:000 \n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The local clock stands still at 10:15:01.000 for the whole case, so every one of the ten
    // samples has the same lag.
    now_ = {10, 15, 1, 0};
    // The lag is split into seconds and milliseconds: 2000 sends 10:15:03.000 and 2005 sends
    // 10:15:03.005.
    for (int n = 0; n < 10; ++n) Time1908(10, 15, 1 + c.lagMs / 1000, c.lagMs % 1000);
    // The file is read back by its path, so what is still in the stream's buffer must be written
    // out first.
    std::fflush(Frame().atFile);
    EXPECT_EQ(ReadFile(folder_ / "Sub Systems" / "ATFILE.txt"), "");
    // This record only sets off the averaging: in the second case the line shows 10:15:03:005, the
    // time of the tenth sample, and not this one's 10:15:03:000. The average of 2005 is 5 ms from
    // the applied 2000, so the offset stays and the difference is printed as 0.
    Time1908(10, 15, 3);  // the 11th: the average
    std::fflush(Frame().atFile);
    const std::vector<std::string> lines = Lines(ReadFile(folder_ / "Sub Systems" / "ATFILE.txt"));
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back() + "\n", c.expect);
    // Round to 50 and the counter starts again.
    for (int n = 11; n < 50; ++n) Time1908(10, 15, 3);
    EXPECT_EQ(Broadcast().sampleCounter, 0);
    std::fclose(Frame().atFile);
    // Mode "w" empties the file, so the next case can again expect nothing in it after ten
    // samples.
    Frame().atFile = std::fopen((folder_ / "Sub Systems" / "ATFILE.txt").c_str(), "w");
  }
}

TEST_F(SessionTest, NewsAndIndexRecordsReachTheirReceivers) {
  std::vector<std::string> ticker;
  HostLink().hooks.postTickerMessage = [&](int32_t kind, intptr_t data, int type) {
    // For kind 1902 the data is a pointer to the headline, so its text is copied while the call
    // lasts; the type is the entry's word0, 114 here.
    if (kind == 1902) ticker.push_back(reinterpret_cast<const char*>(data) + std::string("/") + std::to_string(type));
    return 1;
  };
  ipc::NewsHeadlineRecord news{};
  news.code = 1902;
  news.word4 = 4;
  news.entries[0].word0 = 114;
  std::memset(news.entries[0].text, 'N', sizeof news.entries[0].text);  // no terminator
  Deliver(2, news);
  ASSERT_EQ(ticker.size(), 1u);
  EXPECT_EQ(ticker[0], std::string(40, 'N') + "/114");
  // The log keeps 39 characters of the unterminated headline, while the ticker got all 40.
  EXPECT_EQ(LogLines().back(), "10 : 15 : 00 : 000, 1902, News Headline Broadcast, 4, " + std::string(39, 'N'));

  std::vector<uint32_t> indexMessages;
  Broadcast().hooks.indexWindowRecord = [&](uint32_t message, const uint8_t*) { indexMessages.push_back(message); };
  ipc::IndexDetailRecord index{};
  index.code = 1947;
  index.word4 = 2;
  index.count = 1;
  index.marketSession = 3;
  index.asReceived10[0] = 10;  // +10: hour
  index.asReceived10[1] = 0;
  index.asReceived10[2] = 45;
  index.entries[0].words[5] = 0;
  int32_t value = 1'234'567;
  // The index value is read from byte 36 of the record; copying its bytes there needs no named
  // field and no aligned pointer.
  std::memcpy(reinterpret_cast<uint8_t*>(&index) + 36, &value, 4);
  Deliver(2, index);
  EXPECT_EQ(MarketSessionState(), 3);
  EXPECT_EQ(Broadcast().latestIndexValue, value);
  int32_t posted = 0;
  // In the block handed to the windows the value stands at byte 8, the hour at 12 and the second
  // at 14.
  std::memcpy(&posted, Broadcast().indexBlock.data() + 8, 4);
  EXPECT_EQ(posted, value);
  EXPECT_EQ(Broadcast().indexBlock[12], 10);
  EXPECT_EQ(Broadcast().indexBlock[14], 45);
  platform::Message m;
  ASSERT_TRUE(platform::PeekMessage(&m, main_, 1146, 1146, platform::PM_REMOVE));
  // The message carries the address of the shared block itself, so its receiver reads the block as
  // it is when the message is handled.
  EXPECT_EQ(m.lParam, reinterpret_cast<intptr_t>(Broadcast().indexBlock.data()));
  EXPECT_EQ(indexMessages, std::vector<uint32_t>{2114});
  EXPECT_EQ(LogLines().back(), "10 : 15 : 00 : 000, 1947, MORVAL DETAIL Broadcast, 2, 1234567");

  ipc::IndexDetailRecord all{};
  all.code = 1948;
  all.word4 = 5;
  all.count = 12;
  Deliver(2, all);
  // 1947 reaches the index window as 2114 and 1948 as 2113. The log line of the second ends with
  // its count, 12, where the first has the index value.
  EXPECT_EQ(indexMessages, (std::vector<uint32_t>{2114, 2113}));
  EXPECT_EQ(LogLines().back(), "10 : 15 : 00 : 000, 1948, All Indices Detail Broadcast, 5, 12");
}

TEST_F(SessionTest, PcasIndexAuctionSessionsAndReferenceRates) {
  // 2011: the entry whose id is 1, posted as 2276 with the low bytes of the time.
  ipc::PcasIndexDetailRecord index{};
  index.code = 2011;
  index.word8 = 31;
  index.count = 3;
  index.marketSession = 1;
  index.hour = 9;
  index.minute = 7;
  index.second = 300;  // only its low byte travels
  index.entries[0] = {5, {}, 111, {}};
  // The wanted entry is placed last, after one with id 5, so taking the first entry or going by
  // position would give 111 instead of 333.
  index.entries[2] = {1, {}, 333, {}};
  index.entries[2].asReceived24[7] = 'P';
  Deliver(2, index);
  EXPECT_EQ(MarketSessionState(), 1);
  EXPECT_EQ(Broadcast().latestIndexValue, 333);
  EXPECT_EQ(Broadcast().latestIndexFlag, 'P');
  // 300 is 0x12C, so the block gets 0x2C, which is 44.
  EXPECT_EQ(Broadcast().indexBlock[14], 300 & 0xFF);
  platform::Message m;
  ASSERT_TRUE(platform::PeekMessage(&m, main_, 2276, 2276, platform::PM_REMOVE));
  EXPECT_EQ(LogLines().back(), "10 : 15 : 00 : 000, 2011, MORVAL DETAIL Broadcast, 31, 333");

  // Auction sessions: 41..45 reach the captions, 2003 is remembered.
  std::vector<AuctionWindowCaptions> captions;
  Broadcast().hooks.auctionCaptions = [&](const AuctionWindowCaptions& c) { captions.push_back(c); };
  AuctionTables().currentAuctionText = "A123/2024";
  // Both records change the captions: code 50 has a text of its own, though it lies outside 41 to
  // 45. The auction number is cut at the slash, "A123/2024" to "A123".
  Deliver(2, ipc::SessionChangeRecord{10901, 41, 0});
  Deliver(2, ipc::SessionChangeRecord{10901, 50, 0});
  ipc::PcasAuctionSessionRecord auction{};
  auction.code = 2003;
  auction.sessionCode = 44;
  Deliver(2, auction);
  // Still two after three records: the 2003 sets the remembered session to 44 without touching the
  // captions, and it is not counted in the auction session row either.
  ASSERT_EQ(captions.size(), 2u);
  EXPECT_EQ(captions[0], (AuctionWindowCaptions{"Offer Entry :       Start of Auction Session  (A123)",
                                                "Pending Auction Offers :       Start of Auction Session  (A123)",
                                                "Auction Batch Offer Entry :       Start of Auction Session  (A123)",
                                                "Auction Reports Download :       Start of Auction Session  (A123)"}));
  EXPECT_EQ(captions[1].offerEntry, "Offer Entry :       Reports Download Session  (A123)");
  EXPECT_EQ(Broadcast().auctionSession, 44);
  EXPECT_EQ(Count(broadcast_row::kAuctionSession), 2);

  // 52022: the reference rate table; the order entry's scrip stops the record.
  ScripMaster().referenceRates = {{7001, 0}, {7002, 0}};
  std::vector<int32_t> asked;
  // Returning true says that the order entry window shows this scrip. The rate arrives as text in
  // ten-thousandths, padded on the left: 75000 becomes " 7.5000".
  Broadcast().hooks.orderEntryReferenceRate = [&](int32_t code, std::string_view text) {
    asked.push_back(code);
    return code == 7001 && text == " 7.5000";
  };
  ipc::ReferenceRateRecord rates{};
  rates.code = 52022;
  rates.count = 2;
  rates.entries[0] = {7001, 75000, 0, 0, {}};
  rates.entries[1] = {7002, 80000, 0, 0, {}};
  Deliver(2, rates);
  EXPECT_EQ(int32_t(ScripMaster().referenceRates[0].Rate), 75000);
  EXPECT_EQ(int32_t(ScripMaster().referenceRates[1].Rate), 0) << "the shown rate ends the record";
  // Scrip 7002 was never offered to the hook, as the loop stopped after 7001 was taken.
  EXPECT_EQ(asked, std::vector<int32_t>{7001});
}

TEST(SessionTexts, AuctionStatusByCodeAndAuctionNumber) {
  struct Case {
    int32_t code;
    const char* auction;
    const char* expect;
  };
  // The number in brackets ends at the slash, or is the whole text when there is none, as with
  // "Y1". Code 40 gives a text without any number.
  const Case cases[] = {
      {41, "A123/2024", "      Start of Auction Session  (A123)"},
      {42, "X12/2024", " B/D  Offer Entry Session       (X12)"},
      {45, "Y1", " B/D  End Of Auction Session    (Y1)"},
      {40, "A123", "      Auction Not Started"},
  };
  for (const Case& c : cases) EXPECT_EQ(AuctionSessionStatus(c.code, c.auction), c.expect) << c.code;
}

}  // namespace
}  // namespace broadcast_test
