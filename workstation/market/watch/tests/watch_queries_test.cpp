// The market watch's host queries over a fixture market of 30 scrips: the
// request bytes, the page runs of market pictures and auction market
// pictures with every kind of reply (a busy host, a refusal, a reply that
// never comes), the batched queries, and the same runs against a fake Zelm
// in another process through the real request and reply slots.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "ipc/market_tables.h"
#include "ipc/private_messages.h"
#include "ipc/scrip_master_record.h"
#include "platform/window/controls/listview.h"
#include "platform/window/message_loop.h"
#include "platform/window/messages.h"
#include "platform/window/msgbox_script.h"
#include "platform/window/styles.h"
#include "platform/window/window.h"
#include "platform/window/window_class.h"
#include "protocol/byte_reader.h"
#include "testing/peers/fake_zelm.h"
#include "workstation/auctions/auction_tables.h"
#include "workstation/market/market_data_tables.h"
#include "workstation/market/profile_master_files.h"
#include "workstation/market/scrip_master_state.h"
#include "workstation/market/watch/display_files.h"
#include "workstation/market/watch/touchline_window.h"
#include "workstation/market/watch/watch_queries.h"
#include "workstation/market/watch/watch_replies.h"
#include "workstation/market/watch/watch_state.h"
#include "workstation/shell/hostlink/reply_routing.h"
#include "workstation/shell/hostlink/request_path.h"
#include "workstation/shell/hostlink/tests/host_link_fixture.h"

namespace {

using platform::ListView;
namespace fs = std::filesystem;

// Chosen to need more than one batch: with two scrips left out of the query, 28 codes make one
// full batch of 21 and one of 7.
constexpr int kScrips = 30;
// Scrip i has code 500000 + i, so a code in a request tells at once which row was asked.
constexpr int32_t kFirstCode = 500000;

std::string Hex(const uint8_t* bytes, size_t n) {
  std::string out;
  // Two digits and the terminator; the digits are upper case to match the golden strings.
  char two[4];
  for (size_t i = 0; i < n; ++i) {
    std::snprintf(two, sizeof two, "%02X", bytes[i]);
    out += two;
  }
  return out;
}
template <class Bytes>
std::string Hex(const Bytes& b) {
  return Hex(b.data(), b.size());
}

TEST(WatchRequests, GoldenBytes) {
  QueryBatch two;
  two.count = 2;
  two.codes[0] = 700001;
  // Four different bytes, so a wrong byte order would show: it must come out as 04030201.
  two.codes[1] = 0x01020304;
  // A batch has 21 code slots and two are used, so the other 19 go out as zeros, each 4 bytes or 8
  // hex digits.
  const std::string zeros19(19 * 8, '0');
  struct Case {
    const char* what;
    std::string bytes, golden;
  };
  // Numbers are little-endian: 2111 is 0x083F and goes out as 3F080000, 500001 is 0x0007A121 and
  // goes out as 21A10700. The second word follows the segment: 1 for 'E', 2 for 'D', 3 for 'X'. In
  // both picture requests the scrip code lies at byte 12, where the tests below read it; in a
  // batch the codes start at byte 10.
  const Case cases[] = {
      {"2111 equity", Hex(EncodeMarketPictureRequest(500001, 'E')), "3F080000" "01000000" "00000000" "21A10700"},
      {"2111 currency", Hex(EncodeMarketPictureRequest(500001, 'X')), "3F080000" "03000000" "00000000" "21A10700"},
      {"2111 debt", Hex(EncodeMarketPictureRequest(500001, 'D')), "3F080000" "02000000" "00000000" "21A10700"},
      {"2111 for the common order entry", Hex(EncodeMarketPictureRequest(500001, 'E', 1)),
       "3F080000" "01000000" "01000000" "21A10700"},
      {"2222", Hex(EncodeAuctionMarketPictureRequest(700001)), "AE080000" "0100" "0000" "00000000" "61AE0A00"},
      {"2201, sub-trader 7", Hex(EncodeBatchQuery(2201, two, 7)),
       std::string("99080000" "0200" "0000" "0700" "61AE0A00" "04030201") + zeros19},
  };
  for (const Case& c : cases) EXPECT_EQ(c.bytes, c.golden) << c.what;
}

// One request as the in-process stand-in of Zelm took it from its slot.
struct Taken {
  // Stays 0 when the slot's message could not be read or is shorter than 4 bytes.
  int32_t code = 0;
  std::vector<uint8_t> bytes;
  // There is no bounds check: at + 4 must lie within bytes, so tests first make sure that a
  // request was taken.
  int32_t I32(size_t at) const { return static_cast<int32_t>(protocol::LoadLe32(bytes.data() + at)); }
};

// Runs the real touchline window against a host played by the test itself. A request the window
// posts is copied into taken_ and its slot freed at once; the test then hands the answer to the
// window with Reply(). Since both happen on one thread without waiting, taken_ shows what a call
// asked for as soon as that call returns.
class WatchQueryTest : public hostlinktest::HostLinkTest {
 protected:
  void SetUp() override {
    // Must come first, as the folder's name is made from the base fixture's namespace_.
    HostLinkTest::SetUp();
    folder_ = fs::temp_directory_path() / ("watch_queries_" + namespace_);
    fs::create_directories(folder_);
    setenv("KDP_MSGBOX_LOG", (folder_ / "boxes.txt").c_str(), 1);
    platform::ResetMessageBoxScript();
    ResetScripMaster();
    ResetMarketDataTables();
    ResetWatch();
    ResetWatchQueries();
    ResetAuctionTables();
    ResetTouchlineDisplay();
    MarketDataTables().showBox = [](platform::Hwnd, std::string_view, std::string_view, uint32_t) { return 1; };
    // Reads the member at each call, so a test can change the session between two runs.
    Watch().hooks.marketSession = [this] { return session_; };
    Watch().profileFolder = folder_;
    Watch().userIni = folder_ / "KDP.INI";
    ScripMaster().scripMaster.resize(kScrips);
    for (int i = 0; i < kScrips; ++i) {
      ScripMasterRecord& s = ScripMaster().scripMaster[static_cast<size_t>(i)];
      s.ScripCode = kFirstCode + i;
      s.Segment = 'C';
      s.InMarketWatch = 1;
      std::snprintf(s.ScripId, sizeof s.ScripId, "S%d", i);
      // The pairs go in by rising code, each leading from a scrip's code to its index.
      ScripMaster().scripCodeMap.push_back({s.ScripCode, i});
    }
    profiles_.touchlineColumns.fill(0xFFFF);
    profiles_.touchlineColumns[0] = 0;
    profiles_.touchlineColumns[1] = 7;
    // Lists 0 and 1 are then filled to the last slot, so they end with their length and hold no
    // -1.
    for (auto& list : profiles_.scripLists) list.assign(kScrips, -1);
    for (int i = 0; i < kScrips; ++i)
      profiles_.scripLists[0][static_cast<size_t>(i)] = profiles_.scripLists[1][static_cast<size_t>(i)] = i;
    Watch().profiles = &profiles_;

    // Replies go to the real window; requests are taken from their slots here.
    HostLinkState& s = HostLink();
    s.services.sendMessage = [](platform::Hwnd hwnd, uint32_t message, platform::WParam w, platform::LParam l) {
      return platform::SendMessage(hwnd, message, w, l);
    };
    // Stands for posting to other windows. A request for Zelm is taken on the spot or, with
    // inProcessZelm_ off, posted to the child's thread; messages for the main window go to the
    // test's own thread; anything else is reported as not delivered.
    s.services.postMessage = [this](platform::Hwnd hwnd, uint32_t message, platform::WParam w, platform::LParam l) {
      if (hwnd == hostlinktest::kZelmWindow && message == ipc::AM_SEND_REQUEST && inProcessZelm_) {
        // The message carries the slot number counted from 1.
        const int slot = static_cast<int>(l) - 1;
        const auto held = ipc::ReadRequestMessage(HostLink().requestView->slots[slot]);
        Taken t;
        // The bytes are copied out before the slot is freed, because a free slot may be filled by
        // the next request.
        if (held) t.bytes.assign(reinterpret_cast<const uint8_t*>(held->data()),
                                 reinterpret_cast<const uint8_t*>(held->data()) + held->size());
        if (t.bytes.size() >= 4) t.code = static_cast<int32_t>(protocol::LoadLe32(t.bytes.data()));
        taken_.push_back(std::move(t));
        FreeRequestSlot(slot);
        return true;
      }
      if (hwnd == hostlinktest::kMainWindow) return platform::PostThreadMessage(mainThread_, message, w, l);
      // Until the child's thread is known the post fails, as it would with no Zelm running.
      if (hwnd == hostlinktest::kZelmWindow) return zelmThread_ != 0 && platform::PostThreadMessage(zelmThread_, message, w, l);
      return false;
    };

    platform::WndClass wc;
    wc.lpszClassName = "WatchQueryOwner";
    wc.lpfnWndProc = platform::DefWindowProc;
    platform::RegisterClass(wc);
    owner_ = platform::CreateWindowEx(0, "WatchQueryOwner", "", platform::WS_POPUP, 0, 0, 600, 400, 0, 0, 0, nullptr);
    window_ = CreateTouchlineWindow(owner_);
    ASSERT_NE(window_, 0);
    // Registered under its receiver name so that the host link can find the window; the tests that
    // answer through Reply() go past this.
    RegisterReceiver(kTouchlineReceiver, window_);
    platform::SendMessage(window_, ipc::AM_SHOW_HIDE, 0, 0);
    // The runs below count on row i showing scrip i for all 30 rows.
    ASSERT_EQ(ListView(Watch().list).ItemCount(), kScrips);
  }
  void TearDown() override {
    // The window goes before the tables it draws on are reset, and may be 0 if SetUp stopped
    // early.
    if (window_) platform::DestroyWindow(window_);
    unsetenv("KDP_MSGBOX_LOG");
    platform::ResetMessageBoxScript();
    ResetWatchQueries();
    ResetAuctionTables();
    ResetMarketDataTables();
    ResetScripMaster();
    ResetWatch();
    HostLinkTest::TearDown();
    // With an error code given, a folder that cannot be removed does not throw out of TearDown.
    std::error_code ignored;
    fs::remove_all(folder_, ignored);
  }

  // A market picture reply for `code` as the gateway sends it (one entry, 276 bytes).
  std::vector<uint8_t> PictureReply(int32_t code, int16_t status, int16_t count = 1) {
    // The buffer has the full reply length, with zeros wherever nothing is put. Status and count
    // are two-byte fields at 8 and 10.
    std::vector<uint8_t> r(ipc::kMaxReplyLength, 0);
    auto put = [&](size_t at, int32_t v) { protocol::StoreLe32(r.data() + at, static_cast<uint32_t>(v)); };
    put(0, 2111);
    protocol::StoreLe16(r.data() + 8, static_cast<uint16_t>(status));
    protocol::StoreLe16(r.data() + 10, static_cast<uint16_t>(count));
    // The entry starts at byte 12 and is 264 bytes long, which makes up the 276. Offsets below are
    // counted from e.
    const size_t e = 12;
    put(e, code);
    put(e + 4, 10100);   // open
    put(e + 8, 10000);   // close
    put(e + 12, 10500);  // high
    put(e + 16, 9900);   // low
    put(e + 20, 7);      // trades
    put(e + 24, 1200);   // volume
    put(e + 36, 10250);  // last traded price
    put(e + 40, 10275);  // today's close
    // The five levels lie 32 bytes apart and each has its own figures, so a mixed-up level would
    // show. The sell quantity of level 4 is at 12 + 124 + 128 = 264 and is 204.
    for (int level = 0; level < 5; ++level) {
      put(e + 104 + 32 * level, 10200 - level);       // buy rate
      put(e + 108 + 32 * level, 100 + level);         // buy quantity
      put(e + 120 + 32 * level, 10300 + level);       // sell rate
      put(e + 124 + 32 * level, 200 + level);         // sell quantity
    }
    // A second entry the handler must never read.
    put(e + 264, code + 1);
    return r;
  }
  void Reply(uint32_t message, platform::WParam wParam, std::vector<uint8_t> bytes) {
    // The message carries only an address, so the bytes are kept for the rest of the test. A deque
    // leaves its elements where they are when one is added at the end, so earlier addresses stay
    // good.
    replies_.push_back(std::move(bytes));
    platform::SendMessage(window_, message, wParam, reinterpret_cast<platform::LParam>(replies_.back().data()));
  }
  bool ListEnabled() const { return platform::IsWindowEnabled(Watch().list); }
  std::string Transcript() const {
    std::ifstream in(folder_ / "boxes.txt");
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  // Ten seconds is a limit for a failing test only; it returns as soon as the condition holds, and
  // false if it never does.
  bool PumpUntil(const std::function<bool()>& done) {
    return platform::PumpUntil(done, platform::Now() + platform::seconds(10));
  }
  TouchlineRecord& Touchline(int i) { return MarketDataTables().Touchline()[static_cast<size_t>(i)]; }

  fs::path folder_;
  ProfileMasterState profiles_;
  platform::Hwnd owner_ = 0, window_ = 0;
  // The case table below uses 3 for the continuous session and 5 for post-close.
  int32_t session_ = 3;
  bool inProcessZelm_ = true;
  std::vector<Taken> taken_;
  std::deque<std::vector<uint8_t>> replies_;
};

TEST_F(WatchQueryTest, MarketPictureRepliesByStatus) {
  struct Case {
    const char* what;
    int32_t session;
    // The wParam of the reply message: whether a reply came or the request failed.
    platform::WParam handedAs;
    int16_t status, count;
    int32_t replyCode;
    int32_t ltp, close, referenceClose;  // of scrip 0 afterwards
    int nextRowAsked;                    // -1: the run ended
    bool failedBox;
  };
  // In session 5 the close is today's, 10275, and the reference close stays 0; in session 3 both
  // are 10000. The skipped row and the unknown scrip still lead to row 1 being asked, and only the
  // failed request ends the run.
  const Case cases[] = {
      {"continuous session", 3, ipc::AM_REPLY_READY, 0, 1, kFirstCode, 10250, 10000, 10000, 1, false},
      {"post-close: today's close", 5, ipc::AM_REPLY_READY, 0, 1, kFirstCode, 10250, 10275, 0, 1, false},
      {"count 3 reads one entry", 3, ipc::AM_REPLY_READY, 0, 3, kFirstCode, 10250, 10000, 10000, 1, false},
      {"another status skips the row", 3, ipc::AM_REPLY_READY, 1, 1, kFirstCode, 0, 0, 0, 1, false},
      {"an unknown scrip", 3, ipc::AM_REPLY_READY, 0, 1, 999999, 0, 0, 0, 1, false},
      {"a failed request ends the run", 3, ipc::AM_REQUEST_FAILED, 0, 1, kFirstCode, 0, 0, 0, -1, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    session_ = c.session;
    // Both rows are emptied, so a figure left by the case before cannot pass for this one's.
    Touchline(0) = TouchlineRecord{};
    Touchline(1) = TouchlineRecord{};
    taken_.clear();
    // Takes the first row and the number of rows, here rows 0 and 1.
    StartMarketPictureRun(0, 2);
    // One request is out at a time; the next row is asked only once this one is settled.
    ASSERT_EQ(taken_.size(), 1u);
    EXPECT_EQ(taken_[0].code, 2111);
    EXPECT_EQ(taken_[0].I32(12), kFirstCode);
    EXPECT_TRUE(HostLink().marks.touchlineMarketPicture);
    // The list is disabled for as long as the run lasts, and the mark shows that a picture is
    // awaited.
    EXPECT_FALSE(ListEnabled());
    // The transcript grows over all cases, so only what comes after this point belongs to this
    // one.
    const size_t boxesBefore = Transcript().size();

    Reply(5025, c.handedAs, PictureReply(c.replyCode, c.status, c.count));
    EXPECT_EQ(int32_t(Touchline(0).LastTradedPrice), c.ltp);
    EXPECT_EQ(int32_t(Touchline(0).Close), c.close);
    EXPECT_EQ(int32_t(Touchline(0).ReferenceClose), c.referenceClose);
    EXPECT_EQ(int32_t(Touchline(1).LastTradedPrice), 0);  // never the second entry
    if (c.ltp != 0) {
      EXPECT_EQ(int32_t(Touchline(0).BestBuyRate), 10200);
      EXPECT_EQ(int32_t(Touchline(0).BestSellRate), 10300);
      // The fifth level shows that the whole depth was read: 200 + 4 = 204.
      EXPECT_EQ(int64_t(MarketDataTables().ScripDetail()[0].Depth[4].SellQty), 204);
    }
    if (c.nextRowAsked >= 0) {
      ASSERT_EQ(taken_.size(), 2u);
      EXPECT_EQ(taken_[1].I32(12), kFirstCode + c.nextRowAsked);
      EXPECT_TRUE(HostLink().marks.touchlineMarketPicture);
      // The last row's reply ends the page.
      Reply(5025, ipc::AM_REPLY_READY, PictureReply(kFirstCode + 1, 0));
    } else {
      EXPECT_EQ(taken_.size(), 1u);
    }
    EXPECT_FALSE(HostLink().marks.touchlineMarketPicture);
    EXPECT_TRUE(ListEnabled());
    const std::string boxes = Transcript().substr(boxesBefore);
    EXPECT_EQ(boxes.find("text=\"Query For Market Picture Failed\"") != std::string::npos, c.failedBox) << boxes;
  }
}

TEST_F(WatchQueryTest, StandInWindowsThatAnswerNothingShowNoScrip) {
  // Windows that take 1148 and 1164 without writing their scrip: scrip 0's
  // picture must not be taken as what they show.
  const platform::Hwnd standIn =
      platform::CreateWindowEx(0, "WatchQueryOwner", "", platform::WS_POPUP, 0, 0, 10, 10, 0, 0, 0, nullptr);
  RegisterReceiver(HostLink().scripDetailsWindowInUse, standIn);
  RegisterReceiver("ORDERENTRY", standIn);
  // Both hooks raise the one counter, so 0 at the end means that neither was called.
  int refreshed = 0;
  WatchQueries().hooks.refreshScripDetails = [&](int32_t) { ++refreshed; };
  WatchQueries().hooks.showOrderEntryBestRates = [&](int32_t) { ++refreshed; };
  // It has to be scrip 0: an unanswered message gives zeros, which would read as that scrip's
  // index.
  StartMarketPictureRun(0, 1);
  Reply(5025, ipc::AM_REPLY_READY, PictureReply(kFirstCode, 0));
  EXPECT_EQ(int32_t(Touchline(0).LastTradedPrice), 10250);
  EXPECT_EQ(refreshed, 0);
  platform::DestroyWindow(standIn);
}

TEST_F(WatchQueryTest, BusyRowsAreAskedAgainOnATimerThenSkipped) {
  // Two repeats on top of the first request make three requests for row 0, which is why the loop
  // runs to 3.
  WatchQueries().busyRepeatLimit = 2;
  WatchQueries().busyDelay = std::chrono::milliseconds(1);
  StartMarketPictureRun(0, 2);
  for (size_t asked = 1; asked <= 3; ++asked) {
    ASSERT_EQ(taken_.size(), asked);
    EXPECT_EQ(taken_.back().I32(12), kFirstCode);  // the same row
    // Status 1000 is the busy answer; another status other than 0 skips the row without a repeat.
    Reply(5025, ipc::AM_REPLY_READY, PictureReply(kFirstCode, 1000));
    EXPECT_FALSE(ListEnabled());  // no sleep: the window goes on, the list waits
    // After the third busy answer there is nothing to wait for: the request for row 1 goes out
    // within the Reply() call.
    if (asked < 3) {
      ASSERT_TRUE(PumpUntil([&] { return taken_.size() == asked + 1; }));
    }
  }
  // Past the limit the row is skipped at once.
  ASSERT_EQ(taken_.size(), 4u);
  EXPECT_EQ(taken_.back().I32(12), kFirstCode + 1);
  Reply(5025, ipc::AM_REPLY_READY, PictureReply(kFirstCode + 1, 0));
  EXPECT_TRUE(ListEnabled());
  EXPECT_EQ(int32_t(Touchline(1).LastTradedPrice), 10250);
}

TEST_F(WatchQueryTest, PageDownPastTheLastRowAsksOnlyForRows) {
  // Three rows of thirty scrips: Page Down on the last row starts there and
  // the positions after it have no row.
  profiles_.scripLists[0].assign(kScrips, -1);
  // The rest of the list stays -1, and the refill stops at the first of them, which leaves three
  // rows.
  for (int i = 0; i < 3; ++i) profiles_.scripLists[0][static_cast<size_t>(i)] = i;
  RefillTouchlineRows();
  const ListView list(Watch().list);
  ASSERT_EQ(list.ItemCount(), 3);
  // Page Down starts at the focused row, here the last one.
  list.SetFocusedItem(2);
  platform::NmLvKeyDown key;
  key.hdr.hwndFrom = Watch().list;
  key.hdr.idFrom = kTouchlineList;
  key.hdr.code = platform::LVN_KEYDOWN;
  key.wVKey = platform::VK_NEXT;
  // The struct is on the stack, which is fine because SendMessage returns only when the window is
  // done with it.
  platform::SendMessage(window_, platform::WM_NOTIFY, kTouchlineList, reinterpret_cast<platform::LParam>(&key));
  // A page would reach past row 2, but only the one row that exists is asked for.
  ASSERT_EQ(taken_.size(), 1u);
  EXPECT_EQ(taken_[0].I32(12), kFirstCode + 2);
  Reply(5025, ipc::AM_REPLY_READY, PictureReply(kFirstCode + 2, 0));
  EXPECT_EQ(taken_.size(), 1u);
  EXPECT_TRUE(ListEnabled());
  EXPECT_FALSE(HostLink().marks.touchlineMarketPicture);

  // Without a focused row nothing happens.
  platform::LvItem unfocus;
  // The mask names the bits to change and the state gives their new value, so this clears the
  // focus and leaves the selection alone.
  unfocus.stateMask = platform::LVIS_FOCUSED;
  unfocus.state = 0;
  platform::SendMessage(Watch().list, platform::LVM_SETITEMSTATE, 2, reinterpret_cast<platform::LParam>(&unfocus));
  ASSERT_EQ(list.FocusedItem(), -1);
  platform::SendMessage(window_, platform::WM_NOTIFY, kTouchlineList, reinterpret_cast<platform::LParam>(&key));
  // Still the one request from before.
  EXPECT_EQ(taken_.size(), 1u);
}

TEST_F(WatchQueryTest, AReplyThatNeverComesEndsTheRunAndItsLateAnswerIsNotTheNextOnes) {
  WatchQueries().replyWait = std::chrono::milliseconds(20);
  StartMarketPictureRun(0, 3);
  ASSERT_EQ(taken_.size(), 1u);
  // The wait is ended by a timer, so messages have to be pumped; the list is enabled again when
  // the run gives up.
  ASSERT_TRUE(PumpUntil([&] { return ListEnabled(); }));
  EXPECT_FALSE(HostLink().marks.touchlineMarketPicture);
  EXPECT_NE(Transcript().find("caption=\"!Host Error!\" text=\"Query For Market Picture Failed\""), std::string::npos)
      << Transcript();
  EXPECT_EQ(taken_.size(), 1u);  // the run is over: nothing more is asked

  // The late answer of row 0 comes while the next run's row 1 is out: its
  // figures are taken, and row 1's own answer is still awaited.
  StartMarketPictureRun(1, 2);
  // One request is from the run that ended and one is for row 1 of the new run.
  ASSERT_EQ(taken_.size(), 2u);
  // The answer is matched by its scrip code. If it counted as the awaited one, row 2 would be
  // asked too early and every later answer would be off by one row.
  Reply(5025, ipc::AM_REPLY_READY, PictureReply(kFirstCode, 0));
  EXPECT_EQ(int32_t(Touchline(0).LastTradedPrice), 10250);
  EXPECT_EQ(taken_.size(), 2u);
  EXPECT_TRUE(HostLink().marks.touchlineMarketPicture);
  EXPECT_FALSE(ListEnabled());
  Reply(5025, ipc::AM_REPLY_READY, PictureReply(kFirstCode + 1, 0));
  // Only row 1's own answer moves the run on to row 2.
  ASSERT_EQ(taken_.size(), 3u);
  EXPECT_EQ(taken_[2].I32(12), kFirstCode + 2);
  Reply(5025, ipc::AM_REPLY_READY, PictureReply(kFirstCode + 2, 0));
  EXPECT_TRUE(ListEnabled());
}

TEST_F(WatchQueryTest, BatchesGoLastFirstAndAFailureDropsThemAll) {
  HostLinkState& s = HostLink();
  (void)s;
  WatchQueries().subTraderId = 3;
  // Scrip 4 is left out because its data has been seen, and scrip 5 because of its segment, so 28
  // of the 30 are asked.
  ScripMaster().scripMaster[4].MarketDataSeen = 1;  // the broadcast fills it
  ScripMaster().scripMaster[5].Segment = 'X';
  // The query covers the rows on view, so all 30 have to count as visible.
  Watch().visibleRows = kScrips;
  SendTouchlineQuery(0);
  // 28 codes: a full batch of 21 and a last one of 7, which goes first.
  ASSERT_EQ(taken_.size(), 1u);
  // The reference holds only until the next request is taken, as taken_ may then move its
  // elements. Its last use comes before the first Reply().
  const Taken& last = taken_[0];
  ASSERT_EQ(last.bytes.size(), kBatchQueryRequestLength);
  EXPECT_EQ(last.code, 1101);
  EXPECT_EQ(protocol::LoadLe16(last.bytes.data() + 4), 7);
  // Bytes 6 and 7 are zero and the sub-trader is at 8, so the two together read as 3 shifted up by
  // 16 bits.
  EXPECT_EQ(protocol::LoadLe32(last.bytes.data() + 6), 3u << 16);
  // The first batch takes scrips 0 to 3 and 6 to 22, which is 4 + 17 = 21, so the last one starts
  // at scrip 23 and ends at 29.
  EXPECT_EQ(last.I32(10), kFirstCode + 23);
  for (size_t slot = 7; slot < kBatchCodes; ++slot) EXPECT_EQ(last.I32(10 + 4 * slot), 0) << slot;  // zeroed
  EXPECT_FALSE(ListEnabled());
  // Held down until the last batch is settled, and checked again after both the good and the
  // failed run.
  EXPECT_FALSE(WatchQueries().queriesAllowed);

  // This reply has its session at 6, its count at 8 and its entries from byte 14, with the last
  // traded price 24 bytes into an entry.
  std::vector<uint8_t> reply(ipc::kMaxReplyLength, 0);
  protocol::StoreLe32(reply.data(), 1101);
  protocol::StoreLe16(reply.data() + 6, 3);   // session
  protocol::StoreLe16(reply.data() + 8, 1);
  protocol::StoreLe32(reply.data() + 14, kFirstCode + 23);
  protocol::StoreLe32(reply.data() + 14 + 24, 10400);  // last traded price
  Reply(1147, ipc::AM_REPLY_READY, reply);
  EXPECT_EQ(int32_t(Touchline(23).LastTradedPrice), 10400);
  ASSERT_EQ(taken_.size(), 2u);
  EXPECT_EQ(protocol::LoadLe16(taken_[1].bytes.data() + 4), 21);
  EXPECT_EQ(taken_[1].I32(10), kFirstCode);
  // The fifth code of the batch is that of scrip 6, directly after scrip 3.
  EXPECT_EQ(taken_[1].I32(10 + 4 * 4), kFirstCode + 6);  // 4 and 5 are not asked
  // A reply of zeros counts no entries and changes no row, yet it settles the batch and so ends
  // the run.
  Reply(1147, ipc::AM_REPLY_READY, std::vector<uint8_t>(ipc::kMaxReplyLength, 0));
  EXPECT_EQ(taken_.size(), 2u);
  EXPECT_TRUE(WatchQueries().queriesAllowed);
  EXPECT_TRUE(ListEnabled());

  // A failure ends the run and drops the batch still pending.
  SendTouchlineQuery(0);
  // Only the short batch has been sent; the full one waits for its answer and must not go out
  // after the failure.
  ASSERT_EQ(taken_.size(), 3u);
  Reply(1147, ipc::AM_REQUEST_FAILED, std::vector<uint8_t>(ipc::kMaxReplyLength, 0));
  EXPECT_EQ(taken_.size(), 3u);
  EXPECT_EQ(WatchQueries().pendingBatches, 0);
  EXPECT_TRUE(WatchQueries().queriesAllowed);
  EXPECT_TRUE(ListEnabled());
}

// Replies read within what came: a reply shorter than its entry, or whose
// count names more entries than its bytes hold (or than a batch has), takes
// nothing; the rows keep their values and the log says why.
TEST_F(WatchQueryTest, ShortAndLyingRepliesLeaveTheRowsAsTheyWere) {
  std::vector<std::string> log;
  // Collects the log lines, since a reply that is turned away shows only there and in rows that
  // stay the same.
  HostLink().services.log = [&](std::string_view line) { log.emplace_back(line); };
  AuctionTablesState& a = AuctionTables();
  a.scrips.resize(1);
  a.touchlines.resize(1);
  a.scrips[0].scripCode = 700001;
  // Called after the codes are set, as scrips are looked up by code.
  a.Index();
  auto touchlineReply = [](int16_t count) {
    std::vector<uint8_t> r(ipc::kMaxReplyLength, 0);
    protocol::StoreLe32(r.data(), 1101);
    protocol::StoreLe16(r.data() + 6, 3);
    protocol::StoreLe16(r.data() + 8, static_cast<uint16_t>(count));
    // All 21 entries are filled whatever the count says, so reading past the bytes that came would
    // put 20000 in a row and be noticed.
    for (int i = 0; i < 21; ++i) {
      protocol::StoreLe32(r.data() + 14 + 44 * i, static_cast<uint32_t>(kFirstCode + i));
      protocol::StoreLe32(r.data() + 14 + 44 * i + 24, 20000);  // an old reply's bytes beyond what came
    }
    return r;
  };
  // Here the count is at 10 and the entries start at 20, 40 bytes each. Only the first is filled,
  // which is enough to show whether the reply was read.
  std::vector<uint8_t> watchQuery(ipc::kMaxReplyLength, 0);
  protocol::StoreLe32(watchQuery.data(), 2201);
  protocol::StoreLe16(watchQuery.data() + 10, 5);
  protocol::StoreLe32(watchQuery.data() + 20, 700001);
  protocol::StoreLe32(watchQuery.data() + 20 + 20, 20000);  // rate D
  // The entry starts at 68. With 100 bytes come, rate D at 88 is among them but the entry is not
  // whole, so it must still not be taken.
  std::vector<uint8_t> auction(ipc::kMaxReplyLength, 0);
  protocol::StoreLe32(auction.data(), 2222);
  protocol::StoreLe16(auction.data() + 6, 1);
  protocol::StoreLe32(auction.data() + 68, 700001);
  protocol::StoreLe32(auction.data() + 68 + 20, 20000);
  struct Case {
    const char* what;
    uint32_t message;
    std::vector<uint8_t> bytes;
    size_t length;       // what came
    bool taken;          // its entries were read
    const char* logged;  // the log line's words, when not taken
  };
  // The entries held follow from the length: (102 - 14) / 44 = 2 is less than the 3 counted, and
  // (100 - 20) / 40 = 2 is less than the 5. A count of 99 is turned away even at full length,
  // because a batch has only 21. In the picture cut to 200 bytes the last traded price, at byte
  // 48, did come and must be left alone too.
  const std::vector<Case> cases = {
      {"a market picture shorter than its entry", 5025, PictureReply(kFirstCode, 0), 200, false,
       "market picture reply of 200 bytes holds no whole entry"},
      {"a market picture of its whole entry", 5025, PictureReply(kFirstCode, 0), 276, true, ""},
      {"a touchline query counting three in two entries' bytes", 1147, touchlineReply(3), 14 + 44 * 2, false,
       "touchline query reply counts 3 entries but its 102 bytes hold 2"},
      {"a touchline query counting past a batch", 1147, touchlineReply(99), ipc::kMaxReplyLength, false,
       "touchline query reply counts 99 entries"},
      {"a touchline query of what came", 1147, touchlineReply(2), 14 + 44 * 2, true, ""},
      {"a market watch query counting five in two entries' bytes", 2141, watchQuery, 20 + 40 * 2, false,
       "market watch query reply counts 5 entries but its 100 bytes hold 2"},
      {"an auction picture shorter than its entry", 4024, auction, 100, false,
       "auction market picture reply of 100 bytes holds no whole entry"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (int i = 0; i < kScrips; ++i) {
      Touchline(i) = TouchlineRecord{};
      // 5555 occurs in none of the replies, so finding it afterwards means that the row was not
      // written.
      Touchline(i).LastTradedPrice = 5555;
    }
    a.touchlines[0] = AuctionTouchlineRecord{};
    a.touchlines[0].RateD = 5555;
    log.clear();
    taken_.clear();
    // The picture replies are given a run to belong to. For the two batched queries one pending
    // batch is set by hand, without a request being sent.
    if (c.message == 5025) StartMarketPictureRun(0, 2);
    if (c.message == 4024) StartAuctionPictureRun(0, 1);
    if (c.message == 1147 || c.message == 2141) WatchQueries().pendingBatches = 1;
    // The buffer is always full length; this is what tells the handler how much of it came. It is
    // put back right after the reply.
    HostLink().CurrentReplyLength = c.length;
    Reply(c.message, ipc::AM_REPLY_READY, c.bytes);
    HostLink().CurrentReplyLength = ipc::kMaxReplyLength;
    const int32_t row0 = Touchline(0).LastTradedPrice;
    if (c.message == 5025) {
      EXPECT_EQ(row0, c.taken ? 10250 : 5555);
    }
    if (c.message == 1147) {
      EXPECT_EQ(row0, c.taken ? 20000 : 5555);
      // The buffer has an entry for row 2, but the accepted reply counts only rows 0 and 1.
      EXPECT_EQ(int32_t(Touchline(2).LastTradedPrice), 5555);  // never past what came
    }
    if (c.message == 2141 || c.message == 4024) {
      EXPECT_EQ(a.touchlines[0].RateD, c.taken ? 20000 : 5555);
    }
    std::string all;
    for (const std::string& line : log) all += line + "\n";
    if (c.taken) {
      EXPECT_EQ(all.find("the rows keep their values"), std::string::npos) << all;
    } else {
      EXPECT_NE(all.find(c.logged), std::string::npos) << all;
      EXPECT_NE(all.find("the rows keep their values"), std::string::npos) << all;
    }
    // The run goes on as after any reply.
    if (c.message == 5025) {
      // Row 1 is asked whether or not the reply for row 0 was taken.
      EXPECT_EQ(taken_.size(), 2u);
    }
    // Whatever the case left under way is ended here, so that the next one can start its own run.
    EndMarketPictureRun();
    EndAuctionPictureRun();
    WatchQueries().pendingBatches = 0;
  }
}

TEST_F(WatchQueryTest, AuctionPicturesFillKnownAuctionScripsOnly) {
  AuctionTablesState& a = AuctionTables();
  a.scrips.resize(2);
  a.touchlines.resize(2);
  a.scrips[0].scripCode = 700001;
  a.scrips[1].scripCode = 700002;
  // Makes the two codes known to the lookup; the code 123 used below is not among them.
  a.Index();
  // Scrip 0 is the first to be shown, so the start value has to be something other than 0.
  int shown = -1;
  WatchQueries().hooks.showAuctionDetails = [&](int32_t index) { shown = index; };
  auto reply = [](int32_t code) {
    std::vector<uint8_t> r(ipc::kMaxReplyLength, 0);
    protocol::StoreLe32(r.data(), 2222);
    // An auction picture has its count at 6 and its entry from byte 68; the offsets added to 68
    // are those within the entry.
    protocol::StoreLe16(r.data() + 6, 1);
    protocol::StoreLe32(r.data() + 68, static_cast<uint32_t>(code));
    protocol::StoreLe32(r.data() + 68 + 20, 5150);  // rate D
    protocol::StoreLe32(r.data() + 68 + 32, 5100);  // first offer rate
    return r;
  };
  StartAuctionPictureRun(0, 2);
  ASSERT_EQ(taken_.size(), 1u);
  EXPECT_EQ(taken_[0].code, 2222);
  EXPECT_EQ(taken_[0].I32(12), 700001);
  EXPECT_TRUE(HostLink().marks.touchlineAuctionPicture);
  Reply(4024, ipc::AM_REPLY_READY, reply(700001));
  EXPECT_EQ(a.touchlines[0].RateD, 5150);
  EXPECT_EQ(a.touchlines[0].OfferLevels[0].rate, 5100);
  // The row is marked as changed only when its figures were taken; the second row's mark stays 0
  // below.
  EXPECT_EQ(a.touchlines[0].ChangedMark, 1);
  EXPECT_EQ(shown, 0);
  ASSERT_EQ(taken_.size(), 2u);
  EXPECT_EQ(taken_[1].I32(12), 700002);
  shown = -1;
  Reply(4024, ipc::AM_REPLY_READY, reply(123));  // not an auction scrip: nothing refreshed, the run goes on
  EXPECT_EQ(shown, -1);
  EXPECT_EQ(a.touchlines[1].ChangedMark, 0);
  // The answer for an unknown scrip was the last one awaited, so it ends the run just as a good
  // one would.
  EXPECT_FALSE(HostLink().marks.touchlineAuctionPicture);
  EXPECT_TRUE(ListEnabled());
}

// Zelm answering the market watch: a picture of the asked scrip, a busy
// status for the second request, a refusal for the fourth; the auction
// picture of the asked auction scrip.
KDP_CHILD_ROLE(WatchZelm) {
  testpeers::FakeZelm zelm;
  // Exit code 100 tells a child that never got going from one that served and quit with 0.
  // Publishing the thread lets the test post requests to it.
  if (!zelm.Open() || !testpeers::PublishFakeZelmThread()) return 100;
  // Counts market pictures only, as the auction branch returns before it is raised.
  int pictures = 0;
  testpeers::ServeRequests(
      zelm,
      [&](std::span<const uint8_t> request) {
        testpeers::ScriptedReply answer;
        const int32_t code = static_cast<int32_t>(protocol::LoadLe32(request.data()));
        // Both kinds of picture request have the scrip code at byte 12.
        const int32_t scrip = static_cast<int32_t>(protocol::LoadLe32(request.data() + 12));
        answer.message.assign(276, 0);
        protocol::StoreLe32(answer.message.data(), static_cast<uint32_t>(code));
        // An auction answer is 140 bytes long and replaces the 276 prepared above.
        if (code == 2222) {
          answer.message.assign(140, 0);
          protocol::StoreLe32(answer.message.data(), 2222);
          protocol::StoreLe16(answer.message.data() + 6, 1);
          protocol::StoreLe32(answer.message.data() + 68, static_cast<uint32_t>(scrip));
          protocol::StoreLe32(answer.message.data() + 68 + 28, 77);  // cumulative quantity
          return answer;
        }
        ++pictures;
        // With row 1 asked twice, the requests come as row 0, row 1 (busy), row 1 again and row 2,
        // so the fourth is row 2's.
        if (pictures == 4) {
          answer.message = testpeers::FakeZelm::RefusalRecord(804, 1, 804, "Gateway Error");
          answer.refused = true;
          return answer;
        }
        protocol::StoreLe16(answer.message.data() + 8, pictures == 2 ? 1000 : 0);
        protocol::StoreLe16(answer.message.data() + 10, 1);
        protocol::StoreLe32(answer.message.data() + 12, static_cast<uint32_t>(scrip));
        // The price tells the row: 100 for scrip 0, 101 for scrip 1.
        protocol::StoreLe32(answer.message.data() + 12 + 36, scrip - 500000 + 100);  // last traded price
        return answer;
      },
      1000);
  return 0;
}

// The same window and tables, but requests and replies pass through the real slots to a child
// process, so answers arrive as posted messages and a test has to wait for them with Run().
class WatchQueryZelmTest : public WatchQueryTest {
 protected:
  void SetUp() override {
    WatchQueryTest::SetUp();
    // Switched off before a request is made, or the fixture would take it and the child would
    // never see it.
    inProcessZelm_ = false;
    zelm_.emplace(StartZelm("WatchZelm"));
    ASSERT_TRUE(LearnZelmThread());
  }
  void TearDown() override {
    // The child serves until it gets this message, so it has to be posted before the wait for its
    // end.
    platform::PostThreadMessage(zelmThread_, testpeers::kFakeZelmQuit, 0, 0);
    // Empty when SetUp stopped before the child was started.
    if (zelm_) {
      EXPECT_EQ(zelm_->Wait(std::chrono::seconds(10)), 0);
    }
    // The host link is taken down only after the child has left it.
    WatchQueryTest::TearDown();
  }
  // The main window's share: the host link's messages, and the window's timers.
  bool Run(const std::function<bool()>& done) {
    const platform::TimePoint deadline = platform::Now() + platform::seconds(20);
    while (!done()) {
      platform::Message m;
      if (platform::PeekMessage(&m, 0, 0, 0, platform::PM_REMOVE)) {
        // Messages without a window were posted to the thread and are offered to the host link
        // first. What it does not take, and all window messages including timers, are dispatched
        // as usual.
        if (m.hwnd == 0 && HandleHostLinkMessage(m.message, m.wParam, m.lParam)) continue;
        platform::DispatchMessage(&m);
        continue;
      }
      // Reached only with an empty queue, so messages that have already come are handled before
      // the time limit is looked at.
      if (platform::Now() > deadline) return false;
      // Woken by the next message; timers are due within a few milliseconds.
      platform::ThreadQueue::Current().Wait(platform::Now() + platform::milliseconds(2));
    }
    return true;
  }
  std::optional<testsupport::ChildProcess> zelm_;
};

TEST_F(WatchQueryZelmTest, APageRunThroughTheSlotsEndsAtAGatewayError) {
  WatchQueries().busyDelay = std::chrono::milliseconds(1);
  // Five rows are asked for, but rows 3 and 4 are never reached.
  StartMarketPictureRun(0, 5);
  // Row 0 answered, row 1 busy then answered, row 2 refused: the run ends there.
  ASSERT_TRUE(Run([&] { return Transcript().find("Query For Market Picture Failed") != std::string::npos; }))
      << Transcript();
  EXPECT_EQ(int32_t(Touchline(0).LastTradedPrice), 100);
  // The busy answer left no lasting mark: the repeat filled the row as if it had been the first
  // request.
  EXPECT_EQ(int32_t(Touchline(1).LastTradedPrice), 101);
  EXPECT_EQ(int32_t(Touchline(2).LastTradedPrice), 0);
  EXPECT_TRUE(ListEnabled());
  EXPECT_FALSE(HostLink().marks.touchlineMarketPicture);
  const std::vector<hostlinktest::Box> boxes = recorder_.Boxes();
  ASSERT_FALSE(boxes.empty());
  // The refusal shows two boxes in different places: the watch's own is in the transcript, the
  // host link's is kept by the recorder.
  EXPECT_EQ(boxes.back().text, "Gateway Error");  // the host link's own box of the refusal

  AuctionTablesState& a = AuctionTables();
  a.scrips.resize(2);
  a.touchlines.resize(2);
  a.scrips[0].scripCode = 700001;
  a.scrips[1].scripCode = 700002;
  a.Index();
  StartAuctionPictureRun(0, 2);
  // Both are awaited, so that the run is fully over before the figures are looked at.
  ASSERT_TRUE(Run([&] { return !HostLink().marks.touchlineAuctionPicture && ListEnabled(); }));
  // The quantity sits 28 bytes into the entry, and both scrips get the same 77.
  EXPECT_EQ(a.touchlines[0].CumQty, 77);
  EXPECT_EQ(a.touchlines[1].CumQty, 77);
}

}  // namespace
