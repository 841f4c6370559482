// The session's rules that are tables: the download list by segments and
// HFT modes, the failure texts, the answer and count checks, the location id,
// the settlement master, the host addresses, and the host counts that are
// believed only as far as their messages hold them.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <tuple>
#include <vector>

#include "platform/window/dialog.h"
#include "platform/window/messages.h"
#include "platform/window/window.h"
#include "ipc/ums_queue.h"
#include "workstation/market/market_data_tables.h"
#include "workstation/shell/hostlink/host_link_state.h"
#include "workstation/shell/logon/logon_state.h"
#include "workstation/shell/session/download_chain.h"
#include "workstation/shell/session/download_progress.h"
#include "workstation/shell/session/host_notices.h"
#include "workstation/shell/session/location_id.h"
#include "workstation/shell/session/logon_reply.h"
#include "workstation/shell/session/logon_time_requests.h"
#include "workstation/shell/session/session_state.h"
#include "workstation/shell/session/settlement_master.h"
#include "workstation/shell/session/site_addresses.h"
#include "workstation/shell/session/tests/session_fixture.h"

namespace sessiontest {
namespace {

// The pairs SendDownloadStep would walk, from the start, without sending.
std::vector<std::pair<int32_t, int32_t>> DayList() {
  std::vector<std::pair<int32_t, int32_t>> pairs;
  int32_t step = kStepOrders, segment = protocol::kSegmentEquity;
  // The walk ends when NextDownloadStep returns 0. The guard stops it after twenty rounds, so a
  // step table that runs in a circle shows up as a wrong list instead of a test that hangs.
  for (int guard = 0; guard < 20 && step != 0; ++guard) {
    if (DownloadPairQualifies(step, segment)) pairs.emplace_back(step, segment);
    // Both lookups need the step and the segment of the current pair. The next step is therefore
    // held back in a local until the segment has moved on. Assigning step first would ask for the
    // segment that follows the wrong step.
    const int32_t next = NextDownloadStep(step, segment);
    segment = NextDownloadSegment(step, segment);
    step = next;
  }
  return pairs;
}

// loggedOn and hft are indexed alike by segment: place 0 is 601, place 1 is 602 and place 2 is
// 603. A case with {0, 1, 0} therefore expects pairs for 602 alone.
struct ListCase {
  const char* name;
  std::array<int32_t, 3> loggedOn;
  std::array<int16_t, 3> hft;
  std::vector<std::pair<int32_t, int32_t>> expected;
};

TEST(SessionDownloadList, KindsAndSegmentsBySegmentsAndHftModes) {
  // A pair needs its segment logged on and a mode that allows the kind. In the first case equity
  // in mode 2 gets every kind listed, while currency in mode 1 adds just its trades, the pair 42
  // and 603. In the third case mode 0 drops step 41 but keeps 42, 68, 45 and 69. The last case
  // shows that a mode of 2 gives nothing without a logon.
  const ListCase cases[] = {
      {"equity and currency, equity mode 2, currency mode 1",
       {1, 0, 1},
       {2, 0, 1},
       {{41, 601}, {42, 601}, {42, 603}, {68, 601}, {45, 601}, {69, 601}, {43, 601}}},
      {"equity alone in mode 1: trades only", {1, 0, 0}, {1, 0, 0}, {{42, 601}}},
      {"no HFT notice: no orders", {0, 1, 0}, {0, 0, 0}, {{42, 602}, {68, 602}, {45, 602}, {69, 602}}},
      {"nothing logged on", {0, 0, 0}, {2, 2, 2}, {}},
  };
  for (const ListCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Logon() and HostLink() hand out state shared by the whole process, so each case starts from
    // a reset; otherwise the flags and modes of the case before would still count.
    ResetLogon();
    ResetHostLink();
    Logon().segmentLogonFlags = c.loggedOn;
    for (int i = 0; i < 3; ++i) HostLink().hftStatus[static_cast<size_t>(i)] = c.hft[static_cast<size_t>(i)];
    EXPECT_EQ(DayList(), c.expected);
  }
  // The last case leaves its modes at 2, so the shared state is cleared once more for whichever
  // test runs next in this process.
  ResetLogon();
  ResetHostLink();
}

// Two functions share one table here. The count flag picks between them, and with it the meaning
// of codeOrStep: an answer code such as 1092 when false, a download step such as 45 when true.
TEST(SessionDownloadTexts, AnswerAndCountFailureTexts) {
  struct Case {
    bool count;
    int32_t codeOrStep;
    int32_t segment;
    const char* text;
  };
  // The text is built from a kind and a segment, and a pair without an entry falls back to the
  // bare "Failure In DownLoad". Segment 604 has a text for step 45 but none for step 68. Block
  // deals name no segment, so 43 with 603 ends at "Block Deals".
  const Case cases[] = {
      {false, 1092, 602, "Failure In DownLoad Of Orders For Derivative's"},
      {false, 1170, 604, "Failure In DownLoad"},
      {false, 1173, 601, "Failure In DownLoad Of Return SL Orders For Equity"},
      {false, 1094, 601, "Failure In DownLoad"},
      {true, 45, 604, "Failure In DownLoad Of Returned Orders For NARV"},
      {true, 68, 604, "Failure In DownLoad"},
      {true, 43, 603, "Failure In DownLoad Of Block Deals"},
      {true, 42, 603, "Failure In DownLoad Of Trades For Currency"},
      {true, 69, 602, "Failure In DownLoad Of Returned SL Orders For Derivative's"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.count ? DownloadCountFailureText(c.codeOrStep, c.segment)
                      : DownloadReplyFailureText(c.codeOrStep, c.segment),
              c.text);
  }
}

class SessionDownloadCheckTest : public SessionTest {};

TEST_F(SessionDownloadCheckTest, AnswerStatusesAndCountChecks) {
  struct Case {
    int16_t status;
    int result;
    bool haltBox;
  };
  // The result is 1 for status 0, 2 for -1 and 0 for the other two. Both 5 and 363 give 0, but 363
  // also sets the halted flag.
  const Case cases[] = {{0, 1, false}, {-1, 2, false}, {5, 0, false}, {363, 0, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.status);
    // Clearing the flag in each round makes the check at the end of the loop speak for this status
    // alone.
    Session().halted = false;
    const std::vector<uint8_t> answer = DownloadAnswer(1092, 602, c.status);
    std::string text;
    EXPECT_EQ(CheckDownloadReply(answer.data(), text), c.result);
    if (c.result == 2) {
      EXPECT_EQ(text, "Failure In DownLoad Of Orders For Derivative's");
    }
    EXPECT_EQ(Session().halted, c.haltBox);
  }
  // The searched text holds a backslash followed by an n, not a line break, because the backslash
  // is doubled in the source.
  EXPECT_TRUE(SawBox("text=\"Downloading Failed\\nHalting KDP\""));

  // Block deals: a matching count checks 536 and adds to the running total.
  HostLink().downloadCounters["block deals"] = 4;
  // The counter of 4 equals the count of 4 passed below, so the check succeeds and adds it to the
  // total: 3 + 4 = 7, which is the text expected in control 537.
  Session().runningTotal = 3;
  std::string text;
  EXPECT_EQ(CheckDownloadCount(kStepBlockDeals, 4, text, 601), 1);
  EXPECT_EQ(platform::IsDlgButtonChecked(Session().logonDetails, 536), 1u);
  EXPECT_EQ(platform::GetDlgItemText(Session().logonDetails, 537), "7");
  // The counter is still 4, so a count of 5 does not match. The result is 0 and the text names the
  // kind that failed.
  EXPECT_EQ(CheckDownloadCount(kStepBlockDeals, 5, text, 601), 0);
  EXPECT_EQ(text, "Failure In DownLoad Of Block Deals");
  EXPECT_EQ(CheckDownloadCount(99, 5, text, 601), 1);  // not a kind: not checked
}

TEST(SessionLocationId, UsableValues) {
  struct Case {
    const char* text;
    bool usable;
  };
  // A usable id is exactly sixteen digits. Sixteen zeros pass, while fifteen or seventeen digits
  // fail, as do sixteen characters with a blank or a letter among them.
  const Case cases[] = {{"0000000000000000", true}, {"1234567890123456", true}, {"0", false},
                        {"", false},                {"                ", false}, {"123456789012345", false},
                        {"12345678901234567", false}, {"12345678 0123456", false}, {"123456789012345x", false}};
  // The quotation marks around the text keep the empty and the blank cases visible in a failure
  // message.
  for (const Case& c : cases) EXPECT_EQ(IsUsableLocationId(c.text), c.usable) << '"' << c.text << '"';
  // The key joins the member padded to four digits and the trader padded to three, so 7 and 5
  // become 0007 and 005. With fixed widths, two different pairs of that size cannot run together
  // into the same key.
  EXPECT_EQ(LocationIdKey(1001, 101), "LOCID1001101");
  EXPECT_EQ(LocationIdKey(7, 5), "LOCID0007005");
  EXPECT_EQ(FormatLocationId(42), "0000000000000042");
}

class SessionLocationIdBoxTest : public SessionTest {
 protected:
  // The handle is checked with EXPECT_NE because the ASSERT macros of GoogleTest return without a
  // value and cannot be used in a function that returns one.
  platform::Hwnd Box() {
    const platform::Hwnd box = platform::CreateDialog(LocationIdTemplate(), mainWindow_, LocationIdDlgProc);
    EXPECT_NE(box, 0u);
    return box;
  }
  // SendMessage returns after the dialog procedure has handled the command, so a test can look at
  // the box or the session straight after a press.
  void Press(platform::Hwnd box, int id) { platform::SendMessage(box, platform::WM_COMMAND, id, 0); }
};

// Close starts disabled and becomes available after OK has refused an id. The order matters: the
// test must fail with OK first, or it would press a button that is still disabled.
TEST_F(SessionLocationIdBoxTest, OkRefusesBadIdsAndCloseTakesSixteenDigits) {
  const platform::Hwnd box = Box();
  EXPECT_FALSE(platform::IsWindowEnabled(platform::GetDlgItem(box, kLocationIdClose)));
  // Each bad id leaves the box open. "0" is far too short and the second one lacks a single digit.
  for (const char* bad : {"0", "123456789012345"}) {
    platform::SetDlgItemText(box, kLocationIdEdit, bad);
    Press(box, kLocationIdOk);
    EXPECT_TRUE(platform::IsWindow(box));
    EXPECT_TRUE(platform::IsWindowEnabled(platform::GetDlgItem(box, kLocationIdClose)));
  }
  EXPECT_TRUE(SawBox("text=\"Location ID is not valid.\""));
  // The id is kept in two forms: as the number 777 in the session, and with all its sixteen digits
  // in KDP.INI, under the key made from member 1001 and trader 101.
  platform::SetDlgItemText(box, kLocationIdEdit, "0000000000000777");
  Press(box, kLocationIdClose);
  EXPECT_EQ(Session().locationId, 777);
  EXPECT_NE(ReadFile(folder_ / "PROFILE" / "KDP.INI").find("LOCID1001101=0000000000000777"), std::string::npos);
}

TEST_F(SessionLocationIdBoxTest, ModalBoxAnsweredByScriptCloses) {
  // The script has to be in place before the call, since a modal box does not return until
  // something has answered it.
  Script("dialog \"Location Id Info\" -> 9518\n");
  EXPECT_EQ(RunLocationIdBox(mainWindow_), 1);
}

class SessionSettlementTest : public SessionTest {
 protected:
  std::filesystem::path Masters() const { return folder_ / "Master files"; }
};

// The test has two halves. The first feeds single files to ReadSettlementMaster and checks its
// result codes; the second lets CheckSettlementMaster find the generated files in the master
// folder and checks the message shown as well.
TEST_F(SessionSettlementTest, SettlementMasterCases) {
  // Hand-written lines against the log-on date 5 March 2014 (year 114).
  struct LineCase {
    const char* name;
    std::string bytes;
    int result;
    int16_t number;
    int32_t year;
  };
  // Result 0 means today's line was found, 2 an empty file and 4 no usable line for today. RA
  // lines are passed over, but an NA line for today with a bad number ends the search, so the good
  // 125 after "12a" is not reached. The number is held in sixteen bits, at most 32767, so 1234567
  // is refused.
  const LineCase lines[] = {
      {"match", "NA,123/2014,05-Mar-2014,x\n", 0, 123, 2014},
      {"auction line skipped", "RA,999/2014,05-Mar-2014\nNA,124/2014,05-Mar-2014\n", 0, 124, 2014},
      {"only an auction line", "RA,999/2014,05-Mar-2014\n", 4, 0, 0},
      {"letter in today's number ends the search", "NA,12a/2014,05-Mar-2014\nNA,125/2014,05-Mar-2014\n", 4, 0, 0},
      {"CRLF lines", "NA,1/2013,04-Mar-2014\r\nNA,126/2014,05-Mar-2014\r\n", 0, 126, 2014},
      {"empty file", "", 2, 0, 0},
      {"number too large for the field", "NA,1234567/2014,05-Mar-2014\n", 4, 0, 0},
      {"no line for today", "NA,1/2014,06-Mar-2014\n", 4, 0, 0},
  };
  for (const LineCase& c : lines) {
    SCOPED_TRACE(c.name);
    // A fresh record for each line case keeps the number found by the case before from passing as
    // this one's result.
    Session().settlement = SettlementDay{};
    const std::filesystem::path file = folder_ / "one.txt";
    WriteFile(file, c.bytes);
    EXPECT_EQ(ReadSettlementMaster(file, 114, 3, 5), c.result);
    EXPECT_EQ(Session().settlement.found, c.result == 0 ? '1' : '0');
    if (c.result == 0) {
      EXPECT_EQ(Session().settlement.settlementNumber, c.number);
      EXPECT_EQ(Session().settlement.settlementNumberCopy, c.number);
      EXPECT_EQ(Session().settlement.financialYear, c.year);
    }
  }
  // The remaining two codes are 1 for a file that is not there and 3 for a date that cannot be.
  // The second call names a file that does exist, left by the loop, so its 3 comes from month 13.
  EXPECT_EQ(ReadSettlementMaster(folder_ / "missing.txt", 114, 3, 5), 1);
  EXPECT_EQ(ReadSettlementMaster(folder_ / "one.txt", 114, 13, 5), 3);

  // The test exchange's files: newest and previous generations.
  using testexchange::SettlementScenario;
  struct FileCase {
    SettlementScenario scenario;
    int result;
    const char* box;
  };
  // When today's line is in the previous generation alone, the check still succeeds. It fails with
  // 4 and a box when today's number is bad or today's line is missing altogether.
  const FileCase files[] = {
      {SettlementScenario::kToday, 0, nullptr},
      {SettlementScenario::kOnlyInPrevious, 0, nullptr},
      {SettlementScenario::kBlank, 0, nullptr},
      {SettlementScenario::kBadNumber, 4, "Settlement No. for Today not found in Settlement Master File."},
      {SettlementScenario::kTodayMissing, 4, "Settlement No. for Today not found in Settlement Master File."},
  };
  for (const FileCase& c : files) {
    SCOPED_TRACE(static_cast<int>(c.scenario));
    ResetScripMaster();
    // The folder is set after the reset, which would otherwise clear it, and it is the parent of
    // the folder that Masters() returns.
    ScripMaster().applicationFolder = folder_;
    Session().settlement = SettlementDay{};
    testexchange::SettlementPlan plan;
    plan.date = kToday;
    plan.scenario = c.scenario;
    testexchange::SettlementFiles written;
    ASSERT_TRUE(testexchange::WriteSettlementMasters(plan, Masters(), written));
    // The year travels as a count from 1900 in one byte, so 2014 would be passed as 114.
    EXPECT_EQ(CheckSettlementMaster(static_cast<uint8_t>(kToday.year - 1900), kToday.month, kToday.day), c.result);
    EXPECT_EQ(Session().settlement.settlementNumber, written.today.number);
    EXPECT_EQ(Session().settlement.financialYear, written.today.financialYear);
    if (c.box) {
      EXPECT_TRUE(SawBox(c.box));
    }
  }
}

TEST(SessionSiteAddresses, AddressPortAndGroupSyntax) {
  for (const char* good : {"127.0.0.1", "10.1.2.3", "223.255.255.255"}) EXPECT_TRUE(IsValidHostAddress(good)) << good;
  for (const char* bad : {"", "256.1.1.1", "1.2.3", "1.2.3.4.5", "1..2.3", "1.2.3.4 ", "a.b.c.d", "0.0.0.0",
                          "224.0.0.1", "1.2.3.0004", "127.0.0.1\n[RSC]"}) {
    EXPECT_FALSE(IsValidHostAddress(bad)) << bad;
  }
  EXPECT_TRUE(IsValidMulticastGroup("239.1.2.3"));
  EXPECT_FALSE(IsValidMulticastGroup("127.0.0.1"));
  EXPECT_FALSE(IsValidMulticastGroup("240.0.0.1"));
  EXPECT_FALSE(IsValidHostPort(0));
  EXPECT_TRUE(IsValidHostPort(65535));
  // A field filled to its end without a NUL is not an address.
  protocol::TraderLogonReply reply{};
  std::memset(reply.primaryHost, '1', sizeof reply.primaryHost);
  // The secondary address and the ports are filled with usable values, so that the refusal points
  // to the primary address, which the reason must name.
  protocol::SetFixedText(reply.secondaryHost, "127.0.0.1");
  reply.hostPort1 = reply.hostPort2 = reply.oddLotStatus = 7000;
  std::string why;
  EXPECT_FALSE(ReadNewHostAddresses(reply, why));
  EXPECT_NE(why.find("primary"), std::string::npos);
}

class SessionHostCountTest : public SessionTest {};

TEST_F(SessionHostCountTest, CountsAreBoundedByTheirMessages) {
  // Error codes: a count past the 35 entries the answer holds keeps nothing.
  protocol::ErrorCodesDownloadReply codes{};
  codes.code = 1192;
  codes.count = 36;
  EXPECT_EQ(FillErrorCodeTable(reinterpret_cast<const uint8_t*>(&codes), sizeof codes), 0);
  // A code that is not two digits does not fit its row and is left out, said.
  codes.count = 2;
  // The entry with code 123 is dropped and 9 is stored as "09". It lands in row 0 although it was
  // entry 1, so the kept entries close up and the result counts them.
  codes.entries[0].code = 123;
  codes.entries[1].code = 9;
  protocol::SetFixedText(codes.entries[1].text, "Fine");
  EXPECT_EQ(FillErrorCodeTable(reinterpret_cast<const uint8_t*>(&codes), sizeof codes), 1);
  EXPECT_STREQ(Session().errorCodes[0].code, "09");

  // Hawala: a page announcing more entries than it holds adds nothing.
  protocol::HawalaRatePage hawala{};
  hawala.code = 1126;
  // A page with 116 announced is refused as a whole, not cut down to what fits. The same page with
  // a count of 3 then raises the total from 0 to 3.
  hawala.count = 116;
  HandleHawalaPage(reinterpret_cast<const uint8_t*>(&hawala));
  EXPECT_EQ(Session().hawalaReceived, 0);
  hawala.count = 3;
  HandleHawalaPage(reinterpret_cast<const uint8_t*>(&hawala));
  EXPECT_EQ(Session().hawalaReceived, 3);

  // Group limits: a count past the 25 entries applies none.
  Session().groupLimits = {GroupLimitRow{" A ", 0, -1.0, -1.0}};
  // The segment waited for is the one in the answer, so the count of 26 is what keeps the limits
  // at -1. The row's name is still trimmed from " A " to "A".
  Session().limitsSegment = 601;
  std::vector<uint8_t> group = GroupLimitsAnswer(601, 26);
  HandleGroupLimitsAnswer(ipc::AM_REPLY_READY, group.data());
  EXPECT_EQ(Session().groupLimits[0].name, "A");
  EXPECT_EQ(Session().groupLimits[0].buyValueLimit, -1.0);

  // Member reactivation: a trader's page counts what it holds; the end's total must match.
  protocol::MemberReactivationPage members{};
  members.code = 1528;
  members.count = 91;
  HandleMemberReactivationPage(reinterpret_cast<const uint8_t*>(&members));
  EXPECT_EQ(Session().memberReactivationCount, 0);
  members.count = 2;
  // The page names two traders. The session takes the rights from its own entry, 7, and not the 9
  // that belongs to 2002.
  members.entries[0] = {kTrader, 7};
  members.entries[1] = {2002, 9};
  protocol::SetFixedText(members.text, "Reactivated");
  HandleMemberReactivationPage(reinterpret_cast<const uint8_t*>(&members));
  // The end announces 2, the same as the entries counted from the accepted page. The refused page
  // of 91 added nothing, or the totals would differ.
  protocol::MemberReactivationEnd end{1529, 2};
  HandleMemberReactivationEnd(reinterpret_cast<const uint8_t*>(&end));
  EXPECT_TRUE(seen_.closes.empty());
  EXPECT_EQ(Session().sharedLimits.rights, 7);
  EXPECT_TRUE(SawBox("text=\"Reactivated\""));
}

TEST_F(SessionHostCountTest, CircuitFiltersReachTheTouchlineOfKnownScrips) {
  // The map leads from a scrip code to its row: 500100 to row 0 and 500200 to row 1. The touchline
  // is therefore made with two rows.
  ScripMaster().scripCodeMap = {{500100, 0}, {500200, 1}};
  ResetMarketDataTables();
  ASSERT_EQ(CreateTouchlineMap(MarketDataTables(), 2), 1);
  std::vector<std::tuple<int32_t, int32_t, int32_t>> week52;
  Session().hooks.store52WeekCircuitFilters = [&week52](int32_t row, int32_t lower, int32_t upper) {
    week52.emplace_back(row, lower, upper);
  };
  // Row 1 alone is given a row in the 52-week table, so the hook is expected once, with row 7 and
  // the limits 450 and 550.
  MarketDataTables().Touchline()[1].Week52Row = 7;
  std::vector<uint8_t> page(ipc::kUmsMessageSize, 0);
  // After the message code and the count of 3 come triples of scrip code, lower and upper limit.
  // The middle one, 999999, is not in the map and is skipped without stopping the one after it.
  const int32_t words[] = {1098, 3, 500100, 900, 1100, 999999, 1, 2, 500200, 450, 550};
  std::memcpy(page.data(), words, sizeof words);
  ApplyCircuitFilterRecords(page.data());
  EXPECT_EQ(int32_t(MarketDataTables().Touchline()[0].LowerCircuit), 900);
  EXPECT_EQ(int32_t(MarketDataTables().Touchline()[0].UpperCircuit), 1100);
  EXPECT_EQ(int32_t(MarketDataTables().Touchline()[1].UpperCircuit), 550);
  EXPECT_EQ(week52, (std::vector<std::tuple<int32_t, int32_t, int32_t>>{{7, 450, 550}}));
  // A count the page cannot hold applies nothing.
  const int32_t tooMany = 100;
  std::memcpy(page.data() + 4, &tooMany, 4);
  // The limit is zeroed first because the page still holds the earlier records; if they were
  // applied again, it would return to 900.
  MarketDataTables().Touchline()[0].LowerCircuit = 0;
  ApplyCircuitFilterRecords(page.data());
  EXPECT_EQ(int32_t(MarketDataTables().Touchline()[0].LowerCircuit), 0);
  ResetMarketDataTables();
}

// The one title of the main window for every market status and month.
TEST(SessionCaption, MarketStatusCaptionTable) {
  ResetSession();
  ResetHostLink();
  HostLink().memberId = 1001;
  HostLink().traderId = 101;
  Session().day = 7;
  Session().year = 126;
  Session().settlement.settlementNumber = 52;
  const std::string head = "NARV - Version 68.00    Mem/Trader-[1001/101]";
  struct Case {
    int32_t status;
    uint8_t month;
    std::string rest;
  };
  const std::vector<Case> cases = {
      {0, 1, "   07 Jan 2026    Sett.No : 52"},
      {1, 2, " Pre-open / Order Entry  07 Feb 2026    Sett.No : 52"},
      {2, 3, "  Pre-open / Matching   07 Mar 2026    Sett.No : 52"},
      {3, 12, "    Continuous   07 Dec 2026    Sett.No : 52"},  // three blanks before the day
      {4, 4, "    Closing   07 Apr 2026    Sett.No : 52"},
      {5, 5, "    PostClosing   07 May 2026    Sett.No : 52"},
      {6, 6, "    Trading Halted   07 Jun 2026    Sett.No : 52"},
      {7, 7, "    MemberQuery   07 Jul 2026    Sett.No : 52"},
      {8, 8, "    BreakUpOpen   07 Aug 2026    Sett.No : 52"},
      {9, 9, "    BreakUpQuery   07 Sep 2026    Sett.No : 52"},
      {10, 0, "   07     2026    Sett.No : 52"},  // no month: an empty name in its three places
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.status);
    Session().month = c.month;
    // The caption is the head, the status text, one blank and then the date. Status 1 ends in one
    // blank and so shows two before the day, while status 0 is two blanks and shows three.
    EXPECT_EQ(MarketStatusCaption(c.status), head + c.rest);
  }
}

TEST(SessionCaption, MarketStatusTexts) {
  EXPECT_STREQ(MarketStatusText(1), " Pre-open / Order Entry ");
  EXPECT_STREQ(MarketStatusText(9), "    BreakUpQuery  ");
  // Statuses outside 1 to 9 give two blanks, not an empty text, which keeps the spacing of the
  // caption.
  EXPECT_STREQ(MarketStatusText(0), "  ");
  EXPECT_STREQ(MarketStatusText(10), "  ");
}

}  // namespace
}  // namespace sessiontest
