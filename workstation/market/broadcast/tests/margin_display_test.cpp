// The margins of a margin broadcast shown in the open order entry (its
// 2748 and 2749 lines) as the real ring-3 handler reaches them: equity
// scrips from the scrip master, derivatives from their underlying's search
// row, -1 leaving the line blank; a hidden order entry is not touched.
#include "ipc/broadcast_records.h"
#include "ipc/private_messages.h"
#include "platform/window/dialog.h"
#include "workstation/market/broadcast/margin_display.h"
#include "workstation/market/broadcast/tests/broadcast_fixture.h"
#include "workstation/shell/hostlink/reply_routing.h"

namespace broadcast_test {
namespace {

// Sends margin broadcasts through ring 3 and reads the two margin lines of a small window
// registered as the order entry. The handler stores the margins and calls the showReceivedMargins
// hook, which asks the window for its scrip and writes the lines. This variable is the window's
// answer, an index into the scrip master with -1 for no scrip, and the test changes it between
// broadcasts.
int32_t g_entryScrip = -1;

// Answers the scrip question by writing through the pointer in lParam, after a null check, and
// returns 1. It reads the variable on each request, so a new value takes effect at the next
// broadcast.
platform::LResult EntryProc(platform::Hwnd hwnd, uint32_t message, platform::WParam wParam, platform::LParam lParam) {
  if (message == ipc::AM_GET_ENTRY_SCRIP) {
    if (auto* cell = reinterpret_cast<int32_t*>(lParam)) *cell = g_entryScrip;
    return 1;
  }
  return platform::DefWindowProc(hwnd, message, wParam, lParam);
}

class MarginDisplayTest : public BroadcastFixture {
 public:
  // The base set-up comes first because it resets the broadcast state, the scrip master and the
  // host link, and would otherwise undo what is prepared here.
  void SetUp() override {
    BroadcastFixture::SetUp();
    platform::WndClass wc;
    wc.lpszClassName = "MarginTestEntry";
    wc.lpfnWndProc = EntryProc;
    platform::RegisterClass(wc);
    entry_ = platform::CreateWindowEx(0, "MarginTestEntry", "Order Entry", platform::WS_POPUP, 0, 0, 300, 200, 0, 0,
                                      0, nullptr);
    for (int id : {kOrderEntryFirstMarginControl, kOrderEntrySecondMarginControl}) {
      platform::CreateWindowEx(0, "STATIC", "", platform::WS_CHILD, 0, 0, 50, 12, entry_,
                               static_cast<platform::HMenu>(id), 0, nullptr);
    }
    RegisterReceiver("ORDERENTRY", entry_);
    // The window must be visible, since margins are not written into a hidden order entry.
    platform::ShowWindow(entry_, platform::SW_SHOW);
    Broadcast().hooks.showReceivedMargins = ShowReceivedMargins;
    ScripSearchRecord row{};
    row.ReferenceScripCode = kFirstCode + 5;
    row.MarginPercent[0] = row.MarginPercent[1] = -1;
    ScripMaster().dervScripSearch = {row};
  }
  void TearDown() override {
    // The receiver is withdrawn before its window is destroyed, so the registration never names a
    // dead window.
    RegisterReceiver("ORDERENTRY", 0);
    platform::DestroyWindow(entry_);
    BroadcastFixture::TearDown();
  }
  std::string Line(int id) { return platform::GetDlgItemText(entry_, id); }
  // Sends a record with one entry. The hook runs within the delivery, so the lines can be read as
  // soon as this returns.
  void Margins(int32_t code, int32_t first, int32_t second, char segment) {
    ipc::VarPercentagesRecord r{};
    r.code = 2016;
    r.word22 = 1;
    r.count = 1;
    r.entries[0] = {code, first, second, {}, segment, {}};
    Deliver(3, r);
  }

  platform::Hwnd entry_ = 0;
};

TEST_F(MarginDisplayTest, AMarginBroadcastShowsInTheOpenOrderEntry) {
  // Margins are in hundredths of a percent: 1250 gives 12.50 and 7 gives 0.07, each after one
  // space. For -1 the text is empty, but the control itself then holds a single space.
  EXPECT_EQ(MarginPercentText(1250), " 12.50");
  EXPECT_EQ(MarginPercentText(7), " 0.07");
  EXPECT_EQ(MarginPercentText(-1), "");
  struct Case {
    const char* what;
    int32_t entryScrip;  // the order entry's scrip index
    int32_t code, first, second;
    char segment;
    const char* firstLine;
    const char* secondLine;
  };
  // The cases run in order and build on each other. The third sends margins for scrip 3 while the
  // entry holds scrip 4, so it still expects the 18.75 stored by the second.
  const Case cases[] = {
      {"an equity scrip", 4, kFirstCode + 4, 1250, 500, 'E', " 12.50", " 5.00"},
      {"no second margin", 4, kFirstCode + 4, 1875, -1, 'E', " 18.75", " "},
      {"another scrip's margins", 4, kFirstCode + 3, 999, 999, 'E', " 18.75", " "},
      {"a derivative by its underlying", 6, kFirstCode + 5, 900, 300, 'D', " 9.00", " 3.00"},
      {"no scrip in the order entry", -1, kFirstCode + 4, 100, 100, 'E', " ", " "},
  };
  // Scrip 6, its search row and the broadcast entry all carry code kFirstCode + 5, which is how
  // the margins sent for the underlying reach the derivative in the order entry.
  Scrip(6).Segment = 'D';
  Scrip(6).UnderlyingCode = kFirstCode + 5;
  ScripMaster().dervScripSearch[0].AssetCode = kFirstCode + 5;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    g_entryScrip = c.entryScrip;
    Margins(c.code, c.first, c.second, c.segment);
    EXPECT_EQ(Line(kOrderEntryFirstMarginControl), c.firstLine);
    EXPECT_EQ(Line(kOrderEntrySecondMarginControl), c.secondLine);
  }
  // A hidden order entry keeps its lines.
  platform::ShowWindow(entry_, platform::SW_HIDE);
  g_entryScrip = 4;
  // A visible entry would now show 20.00 for scrip 4. The single space left by the last case
  // proves that nothing was written.
  Margins(kFirstCode + 4, 2000, 2000, 'E');
  EXPECT_EQ(Line(kOrderEntryFirstMarginControl), " ");
}

}  // namespace
}  // namespace broadcast_test
