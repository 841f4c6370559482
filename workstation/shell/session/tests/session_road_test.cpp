// The log-on reply and the start-of-day download chain against the fake
// Zelm: each user category's road to the session start, the chain's answers
// and end notices in either order, the failure boxes answered by script, and
// the halts that end a chain that could not go on.
#include <gtest/gtest.h>

#include "platform/window/dialog.h"
#include "platform/window/message_box.h"
#include "platform/window/timer.h"
#include "platform/window/window.h"
#include "workstation/shell/logon/logon_box.h"
#include "workstation/shell/session/download_chain.h"
#include "workstation/shell/session/logon_reply.h"
#include "workstation/shell/session/tests/session_fixture.h"

namespace sessiontest {
namespace {

using Pair = std::pair<int32_t, int32_t>;

// The longest road: equity and derivative are logged on and the odd-lot market is connected. Every
// request is compared as a pair of message code and segment code, in exact order, so a step that
// is added, dropped or moved fails here.
TEST_F(SessionTest, Category0TraderReachesSessionReadyWithAnswersAndNoticesInEitherOrder) {
  Logon().segmentLogonFlags = {1, 1, 0};
  SendLogonReply(LogonReply());
  // Answer first and notice first, by turns (counted from the first exchange step).
  const auto asked = ServeUntilReady([](size_t i) {
    StepPlan plan;
    // Step 0 sends the notice first with 2 records, step 1 the answer first with 0, step 2 the
    // notice first with 1, and so on. Both orders and an empty download are thus met along the
    // chain.
    plan.order = (i + 1) % 2 == 0 ? Order::kAnswerFirst : Order::kNoticeFirst;
    plan.records = static_cast<int32_t>((i + 2) % 3);
    return plan;
  });
  // The day's basket orders come first from the older host (the odd-lot market is connected).
  const std::vector<Pair> expected = {
      {1174, 604}, {1095, 601}, {1095, 602}, {1097, 601}, {1097, 602}, {1170, 601}, {1170, 602}, {1173, 601}, {1173, 602},
      {1094, 601}, {1092, 604}, {1095, 604}, {1170, 604}, {22002, 601}, {22002, 602}, {22012, 601}, {22012, 602}};
  // The segment codes are 601 for equity, 602 for derivative and 604 for odd-lot, whose orders and
  // trades come after the steps of the other two.
  EXPECT_EQ(asked, expected);
  ASSERT_TRUE(SessionReady());
  EXPECT_TRUE(seen_.closes.empty());
  EXPECT_EQ(seen_.startLinks, 1);
  EXPECT_EQ(Session().locationId, 123456789012);
  EXPECT_EQ(Session().settlement.settlementNumber, settlement_.today.number);
  const std::string title = platform::GetWindowText(mainWindow_);
  EXPECT_NE(title.find(" Mem/Trader-[1001/101]    Continuous   15 Dec 2026    Sett.No : " +
                       std::to_string(settlement_.today.number)),
            std::string::npos)
      << title;
  const platform::Hwnd details = Session().logonDetails;
  EXPECT_TRUE(platform::IsWindowEnabled(platform::GetDlgItem(details, kLogonDetailsOk)));
  EXPECT_EQ(platform::GetDlgItemText(details, kLogonDetailsStatus), "Personal download Over.");
  // Trades of equity (0), derivative (1) and odd-lot (1) were checked and totalled.
  EXPECT_EQ(platform::IsDlgButtonChecked(details, 534), 1u);
  // The trades requests are steps 1, 2 and 11 of the list, and (i + 2) % 3 gives them 0, 1 and 1
  // records, which makes 2.
  EXPECT_EQ(platform::GetDlgItemText(details, 535), "2");
  EXPECT_EQ(platform::GetDlgItemText(details, 551), "2");  // the basket orders' two records
  EXPECT_EQ(Session().traderLimits[0].grossBuyValue, 50 * 100000.0);
  // The location id keeps its leading zeros in the user file.
  EXPECT_NE(ReadFile(folder_ / "PROFILE" / "KDP.INI").find("LOCID1001101=0000123456789012"), std::string::npos);
  // OK hides the window, records the version and starts the main window's second timer.
  EXPECT_TRUE(platform::IsWindowVisible(details));
  // The checks that follow rely on the command being handled before the call returns; no messages
  // are pumped in between.
  platform::SendMessage(details, platform::WM_COMMAND, kLogonDetailsOk, 0);
  EXPECT_FALSE(platform::IsWindowVisible(details));
  EXPECT_NE(ReadFile(folder_ / "PROFILE" / "KDP.INI").find("CURRENTVERSION=6800"), std::string::npos);
  EXPECT_EQ(platform::TimerCount(mainWindow_), 2);  // 9401 (market watch) and 24014
}

// A refusal of the first request, 1174, must not halt the chain or ask a question: the next
// request is already the equity trades.
TEST_F(SessionTest, ARefusedBasketDownloadLeavesTheBasketOrdersOutAndTheDayGoesOn) {
  Logon().segmentLogonFlags = {1, 0, 0};
  SendLogonReply(LogonReply());
  const int basket = NextRequest();
  ASSERT_NE(basket, 0);
  // The message code is the first 32-bit field of a request, so offset 0 identifies the step.
  EXPECT_EQ(I32(RequestBytes(basket), 0), 1174);
  EXPECT_EQ(platform::GetDlgItemText(Session().logonDetails, kLogonDetailsStatus),
            "Downloading Basket Orders. Please Wait...");
  // The last argument marks the answer as a refusal, as in the other tests that send one.
  Answer(basket, testpeers::FakeZelm::RefusalRecord(0, basket, 100, "Invalid Message Type"), true);
  const int next = NextRequest();
  ASSERT_NE(next, 0);
  EXPECT_EQ(I32(RequestBytes(next), 0), 1095);
  EXPECT_FALSE(halted());
}

// Cancel is sent while the window is shown but no download has finished. It must neither hide the
// window nor start a timer, unlike OK after the refresh in the first test.
TEST_F(SessionTest, EscapeDoesNothingBeforeTheRefresh) {
  const platform::Hwnd details = Session().logonDetails;
  platform::ShowWindow(details, platform::SW_SHOW);
  platform::SendMessage(details, platform::WM_COMMAND, platform::IDCANCEL, 0);
  EXPECT_TRUE(platform::IsWindowVisible(details));
  EXPECT_EQ(platform::TimerCount(mainWindow_), 0);
}

// A sub-trader id switches the log-on to the personal download: the host opens with code 1195
// instead of a log-on reply, and 1092 (orders) and 1095 (trades) follow.
TEST_F(SessionTest, PersonalDownloadFollowsTheHostsAnswersAndNotices) {
  Logon().subTraderId = 5;
  // The host starts it with an answer of its own; its notice takes it to the orders step.
  const int slot = SendLogonRequest();
  std::vector<uint8_t> answer(10, 0);
  // Only the leading code is filled in, in little-endian order; the other six bytes stay zero.
  protocol::StoreLe32(answer.data(), 1195);
  Answer(slot, answer);
  // Waiting here fixes the order: the answer has been taken before the end notice is pushed. The
  // next test covers the opposite order.
  Pump([] { return Session().stepAnswered; });
  protocol::DownloadEndNotice end{1197, 0, {}};
  Push(Bytes(end));
  const int next = NextRequest();
  ASSERT_NE(next, 0);
  const std::vector<uint8_t> request = RequestBytes(next);
  EXPECT_EQ(I32(request, 0), 1092);
  EXPECT_EQ(request[7], 0);  // no segment letter
  // The sub-trader travels as a converted word at offset 8, not as the plain number 5.
  EXPECT_EQ(static_cast<uint32_t>(I32(request, 8)), protocol::SubTraderWord(5));
  // A refused answer goes on at once: trades.
  Answer(next, testpeers::FakeZelm::RefusalRecord(0, next, 5, "refused"), true);
  const int trades = NextRequest();
  ASSERT_NE(trades, 0);
  EXPECT_EQ(I32(RequestBytes(trades), 0), 1095);
  EXPECT_EQ(platform::IsDlgButtonChecked(Session().logonDetails, 532), 1u);
}

// A step is over only when both its answer and its end notice have come. The early notice has to
// be remembered, and the next request may go out only after the answer.
TEST_F(SessionTest, PersonalDownloadNoticeBeforeItsAnswerEndsTheStepWhenTheAnswerComes) {
  Logon().subTraderId = 5;
  const protocol::DownloadEndNotice end{1197, 0, {}};
  std::vector<uint8_t> answer(10, 0);
  protocol::StoreLe32(answer.data(), 1195);
  // The host's opening step and the orders step alike: the notice comes first.
  int slot = SendLogonRequest();
  // The value is the request expected after the step being finished: the opening step leads to
  // 1092, the orders step to 1095.
  for (const int32_t expected : {1092, 1095}) {
    Push(Bytes(end));
    ASSERT_TRUE(Pump([] { return Session().stepEnded; }));
    EXPECT_FALSE(Session().stepAnswered);
    Answer(slot, answer);
    const int next = NextRequest();
    ASSERT_NE(next, 0) << "no request after the answer to the step before " << expected;
    EXPECT_EQ(I32(RequestBytes(next), 0), expected);
    // The request just received is the one to answer in the next round.
    slot = next;
  }
}

// With mode 1 for the first segment and the odd-lot question answered YES, only three requests
// remain: the equity trades, then 22002 and 22012. Several later tests use this setup to get a
// short chain.
TEST_F(SessionTest, HftModeOneLeavesOnlyTradesAndNoOddLotMarketGoesStraightToLimits) {
  HostLink().hftStatus[0] = 1;
  Script("box \"! Warning !\" \"Connection to OddLot Mkt failed.*\" -> YES\n");
  SendLogonReply(LogonReply(0, 0, 5));
  const auto asked = ServeUntilReady();
  const std::vector<Pair> expected = {{1095, 601}, {22002, 601}, {22012, 601}};
  EXPECT_EQ(asked, expected);
  EXPECT_TRUE(SessionReady());
}

// The host tells the HFT modes only after its log-on reply: the chain's
// first step waits for them, and downloads the orders of a mode-2 segment.
struct HftWaitCase {
  const char* name;
  // Milliseconds, kept as text because the value goes straight into an environment variable.
  const char* waitMs;
  std::vector<std::pair<int16_t, int16_t>> notices;  // (segment, mode)
  // Only the beginning of the request list; what comes after it is not compared.
  std::vector<Pair> firstAsked;
};

// The parameter interface is added to the ordinary session fixture, so the parameterised test has
// the same fake host and helpers as the others.
class HftWaitTest : public SessionTest, public ::testing::WithParamInterface<HftWaitCase> {};

TEST_P(HftWaitTest, TheFirstStepWaitsForTheHftNoticesThatFollowTheLogonReply) {
  const HftWaitCase& c = GetParam();
  // Set before the log-on reply goes out, because that reply starts the chain and with it the
  // wait.
  setenv("KDP_WAIT_HFT_NOTICE_MS", c.waitMs, 1);
  Logon().segmentLogonFlags = {1, 1, 0};
  Script("box \"! Warning !\" \"Connection to OddLot Mkt failed.*\" -> YES\n");
  SendLogonReply(LogonReply(0, 0, 5));
  for (const auto& [segment, mode] : c.notices) Push(HftNotice(segment, mode));
  const auto asked = ServeUntilReady();
  // Stops the test when fewer requests came than expected; the iterator arithmetic in the next
  // check would otherwise run past the end.
  ASSERT_GE(asked.size(), c.firstAsked.size());
  EXPECT_EQ(std::vector<Pair>(asked.begin(), asked.begin() + std::ptrdiff_t(c.firstAsked.size())), c.firstAsked);
  EXPECT_TRUE(SessionReady());
  EXPECT_FALSE(Session().awaitingHftModes);
}

// With segment 1 in mode 2 and segment 2 in mode 1, orders (1092) are asked for 601 only. With
// both in mode 2 they are asked for 601 and then 602, although the notices arrive the other way
// round. Without a notice the 100 ms run out and the chain starts with the trades. The 20000 ms
// leave the notices ample time to arrive first.
INSTANTIATE_TEST_SUITE_P(
    HftModes, HftWaitTest,
    ::testing::Values(
        HftWaitCase{"EquityMode2DerivativeMode1", "20000", {{1, 2}, {2, 1}}, {{1092, 601}, {1095, 601}, {1095, 602}, {1097, 601}}},
        HftWaitCase{"BothMode2", "20000", {{2, 2}, {1, 2}}, {{1092, 601}, {1092, 602}, {1095, 601}}},
        HftWaitCase{"NoNoticeWithinTheWait", "100", {}, {{1095, 601}, {1095, 602}, {1097, 601}}}),
    [](const ::testing::TestParamInfo<HftWaitCase>& info) { return std::string(info.param.name); });

TEST_F(SessionTest, CountMismatchIsRetriedThenIgnoredByScript) {
  // The first rule serves a single box, so the first mismatch is answered RETRY and the second
  // falls through to IGNORE.
  Script("box \"!DOWNLOAD ERROR!\" -> RETRY once\nbox \"!DOWNLOAD ERROR!\" -> IGNORE\n"
         "box \"! Warning !\" \"Connection to OddLot Mkt failed.*\" -> YES\n");
  HostLink().hftStatus[0] = 1;
  SendLogonReply(LogonReply(0, 0, 5));
  // Trades of equity: the notice announces 7 where 2 came, twice.
  const auto asked = ServeUntilReady([](size_t i) {
    StepPlan plan;
    // Steps 0 and 1 are the trades request and its repeat. Both announce a wrong count, so 1095
    // appears twice in the list and the chain then moves on to 22002.
    if (i < 2) plan.announced = 7;
    return plan;
  });
  const std::vector<Pair> expected = {{1095, 601}, {1095, 601}, {22002, 601}, {22012, 601}};
  EXPECT_EQ(asked, expected);
  EXPECT_TRUE(SessionReady());
  EXPECT_TRUE(SawBox("text=\"Failure In DownLoad Of Trades For Equity\""));
  EXPECT_NE(ReadFile(folder_ / "LogFiles" / "KDP" / "KDPLog.txt").find("--Failure In DownLoad Of Trades For Equity\n"),
            std::string::npos);
}

// Here the end of the download reports a failed status instead of a wrong count. The box is the
// same as for a mismatch, and ABORT closes the main window with wParam 2.
TEST_F(SessionTest, HostFailureAnsweredAbortHalts) {
  Script("box \"!DOWNLOAD ERROR!\" -> ABORT\nbox \"! Warning !\" -> YES\n");
  HostLink().hftStatus[0] = 1;
  SendLogonReply(LogonReply(0, 0, 5));
  const int slot = NextRequest();
  ASSERT_NE(slot, 0);
  StepPlan plan;
  plan.status = -1;
  ServeDownload(slot, plan);
  // The halt comes through the message loop, so the test pumps until it is seen.
  ASSERT_TRUE(Pump([this] { return halted(); }));
  EXPECT_EQ(seen_.closes, std::vector<platform::WParam>{2});
  EXPECT_TRUE(SawBox("text=\"Failure In DownLoad Of Trades For Equity\""));
  EXPECT_FALSE(SessionReady());
}

// A refused log-on is no reason to close: the host's text goes to the status line of the log-on
// box, no download is started and the main window stays.
TEST_F(SessionTest, RefusedLogonShowsTheHostsText) {
  protocol::TraderLogonReply reply = LogonReply(16);
  protocol::SetFixedText(reply.logonMessage, "Invalid Password");
  SendLogonReply(reply);
  EXPECT_EQ(platform::GetDlgItemText(Logon().logonBox, kLogonStatusLine), "Invalid Password");
  EXPECT_FALSE(Session().logonAccepted);
  EXPECT_FALSE(SessionReady());
  // Zero means that no request turned up within the 200 ms, so the chain did not start.
  EXPECT_EQ(NextRequest(platform::milliseconds(200)), 0);
  EXPECT_TRUE(seen_.closes.empty());
}

TEST_F(SessionTest, RefusedLogonRequestShowsOperationFailed) {
  // The reply carries default contents, but the request itself is marked as refused, so the box
  // shows a fixed text and not one from the host.
  SendLogonReply(LogonReply(), true);
  EXPECT_EQ(platform::GetDlgItemText(Logon().logonBox, kLogonStatusLine), "Operation Failed");
}

// Category 5 skips the trading downloads: it asks for the error codes (1192), then the news
// headlines (1124), and is ready once the news has ended.
TEST_F(SessionTest, Category5DownloadsErrorCodesAndNewsThenStarts) {
  SendLogonReply(LogonReply(0, 5));
  int slot = NextRequest();
  ASSERT_NE(slot, 0);
  EXPECT_EQ(I32(RequestBytes(slot), 0), 1192);
  protocol::ErrorCodesDownloadReply codes{};
  codes.code = 1192;
  codes.count = 2;
  codes.entries[0].code = 7;
  protocol::SetFixedText(codes.entries[0].text, "Bad quantity");
  codes.entries[1].code = 42;
  protocol::SetFixedText(codes.entries[1].text, "Bad price");
  Answer(slot, Bytes(codes));
  slot = NextRequest();
  ASSERT_NE(slot, 0);
  EXPECT_EQ(I32(RequestBytes(slot), 0), 1124);
  protocol::StatusReply10 news{1124, 0, {}};
  Answer(slot, Bytes(news));
  protocol::NewsHeadlinePage page{};
  page.code = 1124;
  page.count = 1;
  Push(Bytes(page));
  // The announced count of 1 agrees with the single headline on the page above.
  protocol::DownloadEndNotice end{1125, 1, {}};
  Push(Bytes(end));
  ASSERT_TRUE(Pump([this] { return SessionReady(); }));
  EXPECT_EQ(Session().errorCodeCount, 2);
  // Codes are kept as text with at least two digits, so 7 becomes "07".
  EXPECT_STREQ(Session().errorCodes[0].code, "07");
  EXPECT_STREQ(Session().errorCodes[1].text, "Bad price");
  EXPECT_EQ(Session().newsHeadlineCount, 1);
  EXPECT_EQ(seen_.sessionMessages.back(), 1944u);
  EXPECT_EQ(seen_.startLinks, 1);
}

// The older host's index history may end before the log-on reply: the news
// request follows, and its end leaves the group-wise limits to the chain the
// log-on reply starts (nothing is asked for, nothing halts).
TEST_F(SessionTest, AnIndexHistoryBeforeTheLogonReplyLeavesTheGroupLimitsToTheChain) {
  // Pushed with no log-on request or reply before it, which is the order of events under test.
  protocol::DownloadEndNotice indexEnd{1114, 0, {}};
  Push(Bytes(indexEnd));
  const int slot = NextRequest();
  ASSERT_NE(slot, 0);
  EXPECT_EQ(I32(RequestBytes(slot), 0), 1124);
  protocol::StatusReply10 news{1124, 0, {}};
  Answer(slot, Bytes(news));
  protocol::DownloadEndNotice end{1125, 0, {}};
  Push(Bytes(end));
  // The silence has to last the full 500 ms; a request for the group-wise limits within that time
  // would fail the test.
  EXPECT_EQ(NextRequest(platform::milliseconds(500)), 0);
  EXPECT_FALSE(halted());
  EXPECT_FALSE(SawBox("GroupWise"));
}

// Neither case downloads anything: category 10 with an ordinary trader, and category 0 with trader
// 200, go straight to the session start with messages 1995 and 2085 in that order.
TEST_F(SessionTest, Category10AndTheAdministratorTerminalStartAtOnce) {
  struct Case {
    int16_t category;
    int32_t trader;
  };
  for (const Case c : {Case{10, kTrader}, Case{0, 200}}) {
    SCOPED_TRACE(c.trader);
    HostLink().traderId = c.trader;
    // Readiness from the first round would satisfy the pump below at once, so the state is put
    // back before the second reply.
    HostLink().sessionStarted = false;
    seen_.sessionMessages.clear();
    Session().logonReplyArrived = false;
    SendLogonReply(LogonReply(0, c.category));
    ASSERT_TRUE(Pump([this] { return SessionReady(); }));
    EXPECT_EQ(seen_.sessionMessages, (std::vector<uint32_t>{1995, 2085}));
    EXPECT_EQ(NextRequest(platform::milliseconds(200)), 0);
    EXPECT_TRUE(HostLink().adminStateFlag);
  }
  // This counter is not cleared between the rounds, hence one start for each of the two cases.
  EXPECT_EQ(seen_.startLinks, 2);
}

// The end notice 1399 announces 2 records and the store hook has run once for each of the two 1100
// pages. The session starts because the stored count equals the announced one.
TEST_F(SessionTest, Category15StartsWhenTheCollateralCountMatches) {
  int stored = 0;
  Session().hooks.sendCollateralDataQuery = [] { return true; };
  Session().hooks.storeCollateralPdRecords = [&stored](const uint8_t*) { ++stored; };
  Session().hooks.storedCollateralCount = [&stored] { return stored; };
  SendLogonReply(LogonReply(0, 15));
  protocol::DownloadEndNotice page{1100, 0, {}};
  Push(Bytes(page));
  Push(Bytes(page));
  protocol::DownloadEndNotice end{1399, 2, {}};
  Push(Bytes(end));
  ASSERT_TRUE(Pump([this] { return SessionReady(); }));
  EXPECT_EQ(stored, 2);
  EXPECT_EQ(seen_.startLinks, 1);
}

// The host announces 3 records while the count hook reports 0. Both boxes are expected, first the
// reason and then the halt, and the session must not become ready.
TEST_F(SessionTest, Category15CollateralMismatchHalts) {
  Session().hooks.sendCollateralDataQuery = [] { return true; };
  Session().hooks.storedCollateralCount = [] { return 0; };
  SendLogonReply(LogonReply(0, 15));
  protocol::DownloadEndNotice end{1399, 3, {}};
  Push(Bytes(end));
  ASSERT_TRUE(Pump([this] { return halted(); }));
  EXPECT_TRUE(SawBox("text=\"Mismatch in downloaded and received No. of Records\""));
  EXPECT_TRUE(SawBox("text=\"Collateral Personal Download Failed\\nHalting KDP\""));
  EXPECT_FALSE(SessionReady());
}

TEST_F(SessionTest, RequestThatCannotBeQueuedHaltsTheChain) {
  HostLink().hftStatus[0] = 1;
  Script("box \"! Warning !\" -> YES\n");
  // Every slot but the log-on request's is taken by requests that are never answered.
  const int logonSlot = SendLogonRequest();
  for (int i = 0; i < ipc::kSlotCount; ++i) HostLink().requestView->slots[i].status = ipc::kSlotBusy;
  Answer(logonSlot, Bytes(LogonReply(0, 0, 5)));
  ASSERT_TRUE(Pump([this] { return halted(); }));
  EXPECT_EQ(seen_.closes, std::vector<platform::WParam>{2});
  EXPECT_TRUE(SawBox("text=\"Downloading Failed\\nHalting KDP\""));
}

// Time moves only when the test advances the clock. After 4000 ms of the 5000 ms limit the chain
// is still waiting; the next 2000 ms bring it to 6000 ms and it halts.
TEST_F(SessionTest, StepWhoseAnswerNeverComesTimesOut) {
  platform::ScopedManualClock clock;
  setenv("KDP_WAIT_DOWNLOAD_STEP_MS", "5000", 1);
  HostLink().hftStatus[0] = 1;
  Script("box \"! Warning !\" -> YES\n");
  SendLogonReply(LogonReply(0, 0, 5));
  ASSERT_NE(NextRequest(), 0);
  clock->Advance(platform::milliseconds(4000));
  platform::PumpMessages();
  EXPECT_FALSE(halted());
  clock->Advance(platform::milliseconds(2000));
  ASSERT_TRUE(Pump([this] { return halted(); }));
  EXPECT_EQ(seen_.closes, std::vector<platform::WParam>{2});
  EXPECT_TRUE(SawBox("text=\"Downloading Failed\\nHalting KDP\""));
}

// The limit applies to silence, not to the length of a step: when it runs out, the chain looks
// whether more has been collected and, if so, waits again.
TEST_F(SessionTest, AStepStillReceivingPagesWaitsOnAndHaltsOnceTheHostFallsSilent) {
  platform::ScopedManualClock clock;
  setenv("KDP_WAIT_DOWNLOAD_STEP_MS", "5000", 1);
  HostLink().hftStatus[0] = 1;
  Script("box \"! Warning !\" -> YES\n");
  SendLogonReply(LogonReply(0, 0, 5));
  ASSERT_NE(NextRequest(), 0);
  // Pages keep arriving across two waits: the step goes on.
  for (int wait = 0; wait < 2; ++wait) {
    // Raising the collector's count stands for pages taken in. Each advance of 5500 ms exceeds the
    // 5000 ms limit, so without this the first round would already halt.
    HostLink().collector.taken += 100;
    clock->Advance(platform::milliseconds(5500));
    platform::PumpMessages();
    EXPECT_FALSE(halted()) << "wait " << wait;
  }
  // Then nothing more: one wait later the chain halts.
  clock->Advance(platform::milliseconds(5500));
  ASSERT_TRUE(Pump([this] { return halted(); }));
  EXPECT_TRUE(SawBox("text=\"Downloading Failed\\nHalting KDP\""));
}

// The two roads outside the trading chain have the same time limit. Category 5 never gets its
// error codes and category 15 never gets its end notice, and each halts with its own text.
TEST_F(SessionTest, ErrorCodesAndCollateralThatNeverComeTimeOut) {
  platform::ScopedManualClock clock;
  setenv("KDP_WAIT_DOWNLOAD_STEP_MS", "5000", 1);
  Session().hooks.sendCollateralDataQuery = [] { return true; };
  struct Case {
    int16_t category;
    const char* text;
  };
  for (const Case& c : {Case{5, "Error in downloading of Error Codes!"},
                        Case{15, "Collateral Personal Download Failed\\nHalting KDP"}}) {
    SCOPED_TRACE(c.category);
    seen_.closes.clear();
    // Left set, the flag would satisfy the second round's wait before anything had timed out.
    Session().halted = false;
    Session().logonReplyArrived = false;
    SendLogonReply(LogonReply(0, c.category));
    clock->Advance(platform::milliseconds(6000));
    ASSERT_TRUE(Pump([this] { return halted(); }));
    EXPECT_TRUE(SawBox(std::string("text=\"") + c.text + "\""));
  }
}

// The user file holds a location id of only five digits, where the first test stores sixteen. The
// box is opened once, and since the hook supplies no new id the chain halts instead of becoming
// ready.
TEST_F(SessionTest, UnusableLocationIdOpensTheBoxAndClosingItHalts) {
  WriteFile(folder_ / "PROFILE" / "KDP.INI", std::string("[Login Settings]\n") + kLocationKey + "=12345\n");
  intptr_t boxes = 0;
  Session().hooks.runLocationIdBox = [&boxes](platform::Hwnd) {
    ++boxes;
    return intptr_t{1};
  };
  HostLink().hftStatus[0] = 1;
  Script("box \"! Warning !\" -> YES\n");
  SendLogonReply(LogonReply(0, 0, 5));
  ServeUntilReady();
  EXPECT_EQ(boxes, 1);
  EXPECT_EQ(seen_.closes, std::vector<platform::WParam>{2});
  EXPECT_FALSE(SessionReady());
}

struct AddressCase {
  int16_t status;
  const char* primary;
  uint16_t port1;
  // Tells whether the case's addresses are expected in Narv.ini; if not, the file must stay as it
  // was.
  bool written;
};

TEST_F(SessionTest, NewHostAddressesAreWrittenOnlyWhenValid) {
  // Status 712 and 172 both bring new addresses. The rejected cases have one flaw each: 999 is
  // beyond the 255 an address part can hold, port 0 cannot be connected to, and ";x=1" is extra
  // text after a good address that must not reach the INI file.
  const AddressCase cases[] = {
      {712, "127.0.0.2", 7101, true},
      {172, "127.0.0.3", 7201, true},
      {712, "999.1.1.1", 7301, false},
      {172, "127.0.0.4", 0, false},
      {712, "127.0.0.1;x=1", 7401, false},
  };
  Logon().segmentLogonFlags = {0, 0, 0};
  for (const AddressCase& c : cases) {
    SCOPED_TRACE(c.primary);
    // Read anew in each round, because earlier valid cases have already changed the file.
    const std::string before = ReadFile(folder_ / "Narv.ini");
    protocol::TraderLogonReply reply = LogonReply(c.status);
    protocol::SetFixedText(reply.primaryHost, c.primary);
    protocol::SetFixedText(reply.secondaryHost, "127.0.0.9");
    reply.hostPort1 = c.port1;
    reply.hostPort2 = 7002;
    // The third port travels in the odd-lot status field and is written as PortNo3.
    reply.oddLotStatus = 7003;
    Session().logonReplyArrived = false;
    SendLogonReply(reply);
    const std::string after = ReadFile(folder_ / "Narv.ini");
    if (c.written) {
      EXPECT_NE(after.find(std::string("Primary=") + c.primary + "\n"), std::string::npos) << after;
      EXPECT_NE(after.find("PortNo1=" + std::to_string(c.port1) + "\n"), std::string::npos) << after;
      EXPECT_NE(after.find("PortNo3=7003\n"), std::string::npos) << after;
      EXPECT_TRUE(Session().logonAccepted);
    } else {
      EXPECT_EQ(after, before);
    }
    // The reset also drops the window handles, so both are put back before the next reply needs
    // them.
    ResetSession();
    Session().mainWindow = mainWindow_;
    Session().logonDetails = Logon().logonDetailsWindow;
  }
  EXPECT_TRUE(SawBox("The host addresses received at log-on are not valid."));
}

}  // namespace
}  // namespace sessiontest
