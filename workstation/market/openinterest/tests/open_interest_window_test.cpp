// The open interest window over a small master: the filter boxes let through
// what a trader asks for, the list follows them, and the figures switch
// between contracts and quantity.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "ipc/private_messages.h"
#include "platform/window/controls/basic.h"
#include "platform/window/controls/listview.h"
#include "platform/window/dialog.h"
#include "platform/window/message_loop.h"
#include "platform/window/messages.h"
#include "platform/window/window.h"
#include "protocol/byte_reader.h"
#include "workstation/derivatives/open_interest_rows.h"
#include "workstation/derivatives/openinterest/open_interest_apply.h"
#include "workstation/market/openinterest/open_interest_window.h"
#include "workstation/market/scrip_master_state.h"

namespace {

// Index futures and calls of asset 11 ("NIFTY"), a put of stock asset 22
// ("ACME", market lot 0) and a currency future of "USDINR" (multiplier 1000).
struct Contract {
  // The code doubles as the text expected in column 0, and a contract's place in kContracts is
  // also its row number and master index after SetUp, so row 2 is the ACME put. Inserting an entry
  // anywhere but at the end shifts the literal row numbers used in the tests.
  int32_t code;
  char segment, contractClass;
  int32_t underlying, lot, multiplier;
  const char* id;
};
constexpr Contract kContracts[] = {{801, 'F', 'I', 11, 50, 0, "NIFTY FUT"},
                                   {802, 'C', 'I', 11, 50, 0, "NIFTY CE"},
                                   {803, 'P', 'S', 22, 0, 0, "ACME PE"},
                                   {804, 'X', 'F', 33, 1, 1000, "USDINR FUT"}};

// The name is padded with blanks to 39 characters, or cut to the field's size. The boxes are
// nevertheless matched on text without the trailing blanks, such as " ACME", so the padding checks
// that they are trimmed.
ScripSearchRecord SearchRow(int32_t asset, const char* name, char contractClass) {
  ScripSearchRecord row{};
  row.AssetCode = asset;
  std::snprintf(row.Name, sizeof row.Name, "%-39s", name);
  row.ContractClass = contractClass;
  return row;
}

// The scrip master, the rows and the window state are globals shared by the tests, so the fixture
// empties them before and after each one. SetUp does not create the window; a test first adds
// scrips or hooks as it needs, then calls Open.
class OpenInterestWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetScripMaster();
    ResetOpenInterestRows();
    OpenInterestWindow().window = 0;
    OpenInterestWindow().typeAhead.clear();
    ScripMasterState& master = ScripMaster();
    for (const Contract& c : kContracts) {
      ScripMasterRecord r{};
      r.ScripCode = c.code;
      r.Segment = c.segment;
      r.ContractClass = c.contractClass;
      r.UnderlyingCode = c.underlying;
      r.MarketLot = c.lot;
      r.LotMultiplier = c.multiplier;
      std::snprintf(r.ScripId, sizeof r.ScripId, "%s", c.id);
      const auto index = static_cast<int32_t>(master.scripMaster.size());
      master.scripMaster.push_back(r);
      OpenPositionRecord row{};
      row.scripCode = c.code;
      row.masterIndex = index;
      // All four rows get the same figures. 100 contracts agrees with 5000 only for a lot of 50;
      // for USDINR the stored count is deliberately unrelated to its multiplier of 1000, which
      // shows whether a cell reads the count or works it out.
      row.openInterest = 5000;
      row.openInterestLots = 100;
      row.valueLakhs = 12.5;
      // Copies the full width of the row's field, so the master's ScripId must be at least that
      // wide.
      std::memcpy(row.scripId, r.ScripId, sizeof row.scripId);
      AppendOpenInterestRow(OpenInterestRows(), row);
    }
    master.dervScripSearch = {SearchRow(11, "NIFTY", 'I'), SearchRow(22, "ACME", 'S')};
    master.currencyScripSearch = {SearchRow(33, "USDINR", 'F')};
    CurrencyUnderlyingRecord usd{};
    std::snprintf(usd.UnderlyingName, sizeof usd.UnderlyingName, "USDINR");
    master.currencyUnderlyings = {usd};
  }
  void TearDown() override {
    if (window_) platform::DestroyWindow(window_);
    OpenInterestWindowState& w = OpenInterestWindow();
    // The tests' hooks capture their own locals by reference, and those are gone by now. The hooks
    // are emptied before the pump below, so a message still queued cannot call into them.
    w.countDownloaded = {};
    w.resetDownloaded = {};
    w.forwardToMessageScreen = {};
    w.workspaceStepDone = {};
    platform::PumpMessages();
    ResetOpenInterestRows();
    ResetScripMaster();
  }
  // The assertion leaves only this helper, not the calling test, when creation fails.
  void Open() {
    window_ = CreateOpenInterestWindow(0);
    ASSERT_NE(window_, 0u);
  }
  // Selects by exact text, leading blank included, then does what a user's click would. Setting a
  // selection from code raises no CBN_SELCHANGE in Win32, so the notification is sent by hand;
  // without it the filter would not follow the box.
  void Choose(int box, const std::string& text) {
    const platform::ComboBox combo(platform::GetDlgItem(window_, box));
    const int at = combo.FindExact(text);
    ASSERT_GE(at, 0) << text;
    combo.SetCurSel(at);
    platform::SendMessage(window_, platform::WM_COMMAND, (platform::CBN_SELCHANGE << 16) | box,
                          static_cast<platform::LParam>(combo.Handle()));
  }
  // An item's data is its row number, not its place in the list, so the codes can be read whatever
  // the sort order. The set drops order and duplicates: a row listed twice would not be noticed
  // here.
  std::set<std::string> ListedCodes() const {
    const platform::ListView list(platform::GetDlgItem(window_, kOiList));
    std::set<std::string> codes;
    for (int i = 0; i < list.ItemCount(); ++i)
      codes.insert(OpenInterestCellText(static_cast<int32_t>(list.ItemData(i)), 0, true));
    return codes;
  }
  platform::Hwnd window_ = 0;
};

TEST_F(OpenInterestWindowTest, BoxesNarrowTheListAsTheTraderAsks) {
  Open();
  EXPECT_EQ(ListedCodes(), (std::set<std::string>{"801", "802", "803", "804"}));
  struct Case {
    const char* asset;
    const char* underlying;
    const char* instrument;
    const char* optionType;
    std::set<std::string> listed;
  };
  // The cases run on one window and each starts from the boxes the one before left. After the PUT
  // case the next one chooses FUTURE without touching the option box, so a leftover option type
  // must not hide futures. The last case is empty because the only currency contract is a future.
  const std::vector<Case> cases = {
      {"INDEX", " ALL", "ALL", "ALL", {"801", "802"}},
      {"STOCK", " ACME", "ALL", "ALL", {"803"}},
      {"ALL", " NIFTY", "FUTURE", "ALL", {"801"}},
      {"ALL", " ALL", "OPTION", "PUT", {"803"}},
      {"ALL", " ALL", "FUTURE", "ALL", {"801", "804"}},  // a currency future by its class byte
      {"CURR", " USDINR", "ALL", "ALL", {"804"}},
      {"CURR", " ALL", "OPTION", "CALL", {}},
  };
  for (const Case& c : cases) {
    // The kind comes first because it decides what the underlying box offers. Going from STOCK to
    // the third case, " NIFTY" could not be found until the kind is back at ALL.
    Choose(kOiAssetKind, c.asset);
    Choose(kOiUnderlying, c.underlying);
    Choose(kOiInstrument, c.instrument);
    if (std::string(c.instrument) == "OPTION") Choose(kOiOptionType, c.optionType);
    EXPECT_EQ(ListedCodes(), c.listed) << c.asset << c.underlying << " " << c.instrument << " " << c.optionType;
    EXPECT_EQ(platform::IsWindowEnabled(platform::GetDlgItem(window_, kOiOptionType)),
              std::string(c.instrument) == "OPTION");
    // The broadcast handling asks the same question of one row.
    for (int32_t row = 0; row < 4; ++row)
      EXPECT_EQ(MatchesOpenInterestFilter(row), c.listed.count(std::to_string(kContracts[row].code)) == 1);
  }
  // The underlying box offers only the chosen kind's underlyings.
  Choose(kOiAssetKind, "STOCK");
  const platform::ComboBox underlyings(platform::GetDlgItem(window_, kOiUnderlying));
  // The two entries are " ALL" and " ACME".
  EXPECT_EQ(underlyings.Count(), 2);
  EXPECT_EQ(underlyings.Text(1), " ACME");
  // Typing in the underlying box picks the first name that begins with the word.
  Choose(kOiAssetKind, "ALL");
  // The last case left OPTION and CALL chosen, which would hide 803, a put, from the check on
  // typing below.
  Choose(kOiInstrument, "ALL");
  // The letters go to the box's own procedure. It keeps the word in capitals, "AC", and matches it
  // after the names' leading blank; the list must follow without a CBN_SELCHANGE from the test.
  for (char c : std::string("ac")) platform::SendMessage(underlyings.Handle(), platform::WM_CHAR, c, 0);
  EXPECT_EQ(underlyings.Text(underlyings.CurSel()), " ACME");
  EXPECT_EQ(ListedCodes(), (std::set<std::string>{"803"}));
  EXPECT_EQ(OpenInterestWindow().typeAhead, "AC");
}

TEST_F(OpenInterestWindowTest, CellsInContractsOrQuantityAndNewRowsTheBroadcastsBring) {
  Open();
  EXPECT_EQ(OpenInterestCellText(0, 1, true), "NIFTY FUT");
  EXPECT_EQ(OpenInterestCellText(0, 2, true), "100");
  EXPECT_EQ(OpenInterestCellText(0, 2, false), "5000");
  EXPECT_EQ(OpenInterestCellText(2, 2, true), "-");  // no trading unit
  // 5000 over the multiplier of 1000 would be 5, so 100 shows that the stored contract count is
  // used.
  EXPECT_EQ(OpenInterestCellText(3, 2, true), "100");
  // Two decimals, right-aligned in eleven characters.
  EXPECT_EQ(OpenInterestCellText(0, 5, true), "      12.50");
  // A row listed later is found by its number; one never listed is not.
  OpenPositionRecord row = OpenInterestRows().rows[0];
  // Only the code differs from row 0. The master index still points at the NIFTY future, so the
  // filter judges the new row as that contract.
  row.scripCode = 805;
  const int32_t at = AppendOpenInterestRow(OpenInterestRows(), row);
  EXPECT_EQ(RedrawOpenPositionRow(at), -1);
  EXPECT_EQ(InsertOpenPositionRow(at), 0);
  // The row is number 4 but stands at list position 0; the two numberings are independent.
  EXPECT_EQ(RedrawOpenPositionRow(at), 0);
  EXPECT_EQ(ListedCodes().count("805"), 1u);
  // Growth keeps a free row after the last.
  const size_t room = OpenInterestRows().rows.capacity();
  // Growing the capacity moves the rows in memory, so a reference or pointer into them does not
  // survive this call, while row numbers do.
  EXPECT_TRUE(ExpandOpenPositionData());
  EXPECT_GE(OpenInterestRows().rows.capacity(), room + kOiRowsPerGrowth);
}

TEST_F(OpenInterestWindowTest, ShownAndHiddenBy1165CloseAndEscWithTheToolbarButton) {
  std::vector<bool> button;
  // Set before Open, so a call made during creation would be recorded too. The four entries
  // expected at the end show that creating the window hidden does not touch the button.
  OpenInterestWindow().checkToolbar = [&](bool checked) { button.push_back(checked); };
  Open();
  EXPECT_FALSE(platform::IsWindowVisible(window_));
  platform::SendMessage(window_, ipc::AM_SHOW_HIDE, 2963, 0);
  EXPECT_TRUE(platform::IsWindowVisible(window_));
  // Closing must hide the window, not destroy it, since the same handle is shown again next.
  platform::SendMessage(window_, platform::WM_CLOSE, 0, 0);
  EXPECT_FALSE(platform::IsWindowVisible(window_));
  platform::SendMessage(window_, ipc::AM_SHOW_HIDE, 2963, 0);
  // Esc reaches a dialog as the IDCANCEL command.
  platform::SendMessage(window_, platform::WM_COMMAND, platform::IDCANCEL, 0);
  EXPECT_FALSE(platform::IsWindowVisible(window_));
  EXPECT_EQ(button, (std::vector<bool>{true, false, true, false}));
  // TearDown does not empty this hook, and the lambda refers to the local vector.
  OpenInterestWindow().checkToolbar = {};
}

}  // namespace

namespace {

// A download page of the host (transaction 1149) with the given entries.
struct PageEntry {
  int32_t code, openInterest;
  // Ten million units make one in the value column: 250,000,000 is shown as 25.00.
  int64_t value;
  int32_t change;
};
// Little-endian layout: transaction at 0, entry count at 4, entries of 32 bytes from 12, of which
// the first 20 are filled and the rest stay zero. 12 + 25 * 32 = 812 bytes, so more than 25
// entries would write past the buffer.
std::vector<uint8_t> DownloadPage(std::initializer_list<PageEntry> entries) {
  std::vector<uint8_t> page(kOpenInterestPageSize, 0);
  protocol::StoreLe32(page.data(), 1149);
  protocol::StoreLe32(page.data() + 4, static_cast<uint32_t>(entries.size()));
  size_t at = 12;
  for (const PageEntry& e : entries) {
    protocol::StoreLe32(page.data() + at, static_cast<uint32_t>(e.code));
    protocol::StoreLe32(page.data() + at + 4, static_cast<uint32_t>(e.openInterest));
    protocol::StoreLe64(page.data() + at + 8, static_cast<uint64_t>(e.value));
    protocol::StoreLe32(page.data() + at + 16, static_cast<uint32_t>(e.change));
    at += 32;
  }
  return page;
}

// The flush and rewind are required between writing and reading the same stream. The character is
// held in an int so that EOF stays distinct from a 0xFF byte.
std::string FileText(std::FILE* file) {
  std::fflush(file);
  std::rewind(file);
  std::string text;
  for (int c; (c = std::fgetc(file)) != EOF;) text.push_back(static_cast<char>(c));
  return text;
}

}  // namespace

// A page of the host's download: the known contract is updated in place, the
// new one appended, listed and logged as "Q" under the page's header line,
// the unknown code skipped; the page's count goes to the host link.
TEST_F(OpenInterestWindowTest, DownloadPageUpdatesKnownContractsAndAddsNewOnes) {
  ScripMasterRecord fresh{};
  fresh.ScripCode = 805;
  fresh.Segment = 'F';
  fresh.ContractClass = 'I';
  fresh.UnderlyingCode = 11;
  fresh.MarketLot = 25;
  std::snprintf(fresh.ScripId, sizeof fresh.ScripId, "NIFTY FUT2");
  // Added to the master without a row, so the page has to create one. Its code is the highest, so
  // filling the map in index order below leaves it sorted.
  ScripMaster().scripMaster.push_back(fresh);
  // The code map, sorted by code, finds the scrips a page names.
  for (int32_t i = 0; i < static_cast<int32_t>(ScripMaster().scripMaster.size()); ++i)
    ScripMaster().scripCodeMap.push_back({ScripMaster().scripMaster[static_cast<size_t>(i)].ScripCode, i});
  Open();
  // As the program wires them: the window filters and lists the new rows.
  OpenInterestRows().hooks.matchesFilter = MatchesOpenInterestFilter;
  OpenInterestRows().hooks.insertRow = [](int32_t row) { InsertOpenPositionRow(row); };
  std::FILE* log = std::tmpfile();
  ASSERT_NE(log, nullptr);
  OpenInterestRows().log = log;
  OpenInterestWindowState& w = OpenInterestWindow();
  std::vector<int32_t> counted;
  std::vector<int32_t> forwarded;
  w.countDownloaded = [&](int32_t n) { counted.push_back(n); };
  w.forwardToMessageScreen = [&](int32_t code, const void*, int length) {
    forwarded.push_back(code);
    EXPECT_EQ(length, 812);
  };
  const std::vector<uint8_t> page =
      DownloadPage({{801, 7000, 250'000'000, 700}, {805, 500, 50'000'000, -50}, {999, 1, 1, 1}});
  // SendMessage returns only after the page is handled, so the buffer outlives its use and the
  // results can be checked at once.
  platform::SendMessage(window_, kOiDownloadPage, 0, reinterpret_cast<platform::LParam>(page.data()));

  // The count is the page's own, so the skipped 999 is included.
  EXPECT_EQ(counted, std::vector<int32_t>{3});
  EXPECT_EQ(forwarded, std::vector<int32_t>{4029});
  const std::vector<OpenPositionRecord>& rows = OpenInterestRows().rows;
  ASSERT_EQ(rows.size(), 5u);
  const int64_t updated = rows[0].openInterest;
  const int32_t updatedLots = rows[0].openInterestLots;
  EXPECT_EQ(updated, 7000);
  // 7000 over the lot of 50.
  EXPECT_EQ(updatedLots, 140);
  EXPECT_EQ(OpenInterestCellText(0, 5, true), "      25.00");
  EXPECT_EQ(OpenInterestCellText(4, 0, true), "805");
  EXPECT_EQ(OpenInterestCellText(4, 2, true), "20");
  EXPECT_EQ(OpenInterestCellText(4, 3, false), "-50");
  EXPECT_EQ(ListedCodes(), (std::set<std::string>{"801", "802", "803", "804", "805"}));
  // Only the new contract is logged; the update of 801 leaves no line. For 805 the value is
  // 50,000,000 / 10,000,000 = 5, the contracts 500 / 25 = 20 and their change -50 / 25 = -2.
  EXPECT_EQ(FileText(log),
            "SerID_l, Qty, OIval, OIChg, NofCont, ChgCont, TLTTV, TTVCont, TTQ, Mlot,Q/B\n"
            "805,500,5,-50,20,-2,0,0,0,25,Q\n");
  // The rows only borrow the file, so the pointer is cleared before the file is closed.
  OpenInterestRows().log = nullptr;
  std::fclose(log);
}

TEST(OpenInterestPageCount, IsBoundedByTheTwentyFiveEntriesAndTheBytes) {
  struct Case {
    int32_t count;
    size_t bytes;
    int32_t expected;
  };
  // The result is the smallest of the stated count, 25 and the whole entries after the 12-byte
  // header, and not below 0. With 100 bytes, 88 remain and hold two entries of 32; 8 bytes do not
  // even cover the header.
  const Case cases[] = {{3, 812, 3}, {25, 812, 25}, {26, 812, 25}, {-4, 812, 0}, {25, 100, 2}, {5, 8, 0}};
  for (const Case& c : cases) {
    std::vector<uint8_t> page(812, 0);
    protocol::StoreLe32(page.data() + 4, static_cast<uint32_t>(c.count));
    EXPECT_EQ(OpenInterestPageCount(std::span<const uint8_t>(page.data(), c.bytes)), c.expected)
        << c.count << " in " << c.bytes;
  }
}

// The query's answer: accepted, it goes to the message screen and the
// workspace restore may go on; nothing is shown.
TEST_F(OpenInterestWindowTest, AcceptedQueryReplyLetsTheWorkspaceGoOn) {
  Open();
  OpenInterestWindowState& w = OpenInterestWindow();
  int steps = 0, resets = 0;
  std::vector<int32_t> forwarded;
  w.workspaceStepDone = [&] { ++steps; };
  w.resetDownloaded = [&] { ++resets; };
  w.forwardToMessageScreen = [&](int32_t code, const void*, int) { forwarded.push_back(code); };
  std::vector<uint8_t> reply(50, 0);
  protocol::StoreLe32(reply.data(), 1149);
  platform::SendMessage(window_, kOiQueryReply, ipc::AM_REPLY_READY, reinterpret_cast<platform::LParam>(reply.data()));
  EXPECT_EQ(steps, 1);
  // A reset belongs to a refused query, so an accepted one must leave the downloaded count alone.
  EXPECT_EQ(resets, 0);
  EXPECT_EQ(forwarded, std::vector<int32_t>{4028});
  EXPECT_FALSE(platform::IsWindowVisible(window_));
}
