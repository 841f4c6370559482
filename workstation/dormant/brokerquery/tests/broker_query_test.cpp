#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

#include "workstation/dormant/brokerquery/broker_query_store.h"
#include "ipc/private_messages.h"
#include "platform/window/controls/drawn_cells.h"
#include "platform/window/messages.h"
#include "platform/window/window.h"
#include "workstation/dormant/brokerquery/broker_query_window.h"

using namespace protocol;

namespace {

BrokerQueryPageEntry Trade(int32_t code, int32_t word24 = 5) {
  BrokerQueryPageEntry e{};
  e.word0 = 1, e.traderId = 200, e.scripCode = code, e.word12 = 77, e.rate = 123456, e.quantity = 50;
  e.word24 = word24, e.word28 = 9;
  e.year = 126, e.month = 12, e.day = 14, e.hour = 10, e.minute = 5, e.second = 7;
  std::memcpy(e.clientId, "CLIENT01", 8);
  e.orderSuffix = 'A';
  e.side = 'B';
  std::memcpy(e.text52, "2026-12-14 10:05:07", 19);
  e.orderNumber = 1234567890123LL;
  e.clientType = 90;
  return e;
}

std::vector<uint8_t> Page(const std::vector<BrokerQueryPageEntry>& entries, int32_t count = -1) {
  BrokerQueryPage p{};
  p.code = 1096;
  p.count = count < 0 ? int32_t(entries.size()) : count;
  for (size_t i = 0; i < entries.size() && i < 10; ++i) p.entries[i] = entries[i];
  std::vector<uint8_t> bytes(sizeof p);
  std::memcpy(bytes.data(), &p, sizeof p);
  return bytes;
}

BrokerQueryLookups Lookups() {
  BrokerQueryLookups l;
  l.scripIdOfCode = [](int32_t code) -> std::optional<std::string> {
    if (code == 500112) return std::string("SBIN");
    return std::nullopt;
  };
  l.scripOfId = [](std::string_view id) -> std::optional<BrokerQueryLookups::Scrip> {
    if (id == "SBIN") return BrokerQueryLookups::Scrip{500112, "INE062A01020", "A "};
    return std::nullopt;
  };
  l.clientTypeName = [](uint16_t code) { return std::string(code == 90 ? "INST" : "CLIENT"); };
  return l;
}

}  // namespace

TEST(BrokerQuery, TheDayRequestIsTwelveBytes) {
  const BrokerQueryRequest r = BrokerQueryDayRequest(3);
  const uint8_t golden[12] = {0x48, 0x04, 0, 0, 0, 0, 3, 0, 0, 0, 0, 0};
  EXPECT_EQ(0, std::memcmp(&r, golden, 12));
}

TEST(BrokerQuery, RowsOfKnownAndUnknownScrips) {
  BrokerQueryStore s;
  ASSERT_TRUE(AllocBrokerQueryStore(s));
  std::vector<int32_t> listed;
  const auto page = Page({Trade(500112), Trade(999, -1)});
  EXPECT_EQ(2, AddBrokerQueryPage(s, page.data(), page.size(), Lookups(), [&](int32_t r) { listed.push_back(r); }));
  EXPECT_EQ(listed, (std::vector<int32_t>{0, 1}));
  const BrokerQueryRow& known = *s.rows.At(0);
  EXPECT_STREQ(known.scripId, "SBIN");
  EXPECT_STREQ(known.time, "10:05:07");
  EXPECT_STREQ(known.date, "2026/12/14");
  const BrokerQueryRow& unknown = *s.rows.At(1);
  EXPECT_EQ(std::string(unknown.scripId), std::string(31, '*'));

  const BrokerQueryFileRecord a = BrokerQueryRecordOf(known, Lookups(), 412, 2026);
  EXPECT_EQ(a.scripCode, 500112);
  EXPECT_STREQ(a.scripId, "SBIN");
  EXPECT_EQ(a.confirmationWord, 5);
  EXPECT_EQ(a.secondConfirmationWord, 9);
  EXPECT_STREQ(a.clientTypeName, "INST");
  EXPECT_STREQ(a.isin, "INE062A01020");
  EXPECT_EQ(a.tradeNumber, 77u);
  EXPECT_EQ(a.kind, 'A');
  EXPECT_EQ(a.settlementNumber, 412);
  EXPECT_EQ(a.financialYear, 2026);
  const BrokerQueryFileRecord b = BrokerQueryRecordOf(unknown, Lookups(), 412, 2026);
  EXPECT_EQ(b.scripCode, 0);
  EXPECT_EQ(std::string(b.scripId), std::string(11, '*'));
  EXPECT_EQ(b.confirmationWord, 0);        // word 24 of -1
  EXPECT_EQ(b.secondConfirmationWord, 0);  // and word 28 with it
  EXPECT_STREQ(b.isin, " ");
  EXPECT_STREQ(b.group, " ");

  EXPECT_EQ(BrokerQueryRowTexts(known, "SBIN", "INST"),
            (std::vector<std::string>{" B", "50", "SBIN", "  1234.56", " 200", "CLIENT01", "1234567890123A", "INST",
                                      "10:05:07"}));
}

TEST(BrokerQuery, PagesAreBoundedAndTheTwoThousandFirstRowGrows) {
  BrokerQueryStore s;
  const auto page = Page(std::vector<BrokerQueryPageEntry>(10, Trade(500112)), 10);
  EXPECT_EQ(0, AddBrokerQueryPage(s, page.data(), page.size(), Lookups(), nullptr));  // no store held
  ASSERT_TRUE(AllocBrokerQueryStore(s));
  EXPECT_EQ(3, AddBrokerQueryPage(s, page.data(), 8 + 3 * 92 + 10, Lookups(), nullptr));
  const auto tooMany = Page(std::vector<BrokerQueryPageEntry>(10, Trade(500112)), 11);
  EXPECT_EQ(10, AddBrokerQueryPage(s, tooMany.data(), tooMany.size(), Lookups(), nullptr));
  FreeBrokerQueryStore(s);
  ASSERT_TRUE(AllocBrokerQueryStore(s));
  for (int p = 0; p < 201; ++p) {
    std::vector<BrokerQueryPageEntry> ten(10, Trade(500112));
    for (auto& e : ten) e.quantity = p;
    const auto bytes = Page(ten);
    AddBrokerQueryPage(s, bytes.data(), bytes.size(), Lookups(), nullptr);
  }
  EXPECT_EQ(s.rowCount, 2010);
  EXPECT_EQ(s.rows.At(2000)->quantity, 200);

  BrokerQueryStore small;
  small.rowLimit = 2000;
  ASSERT_TRUE(AllocBrokerQueryStore(small));
  bool failed = false;
  for (int p = 0; p < 201; ++p) AddBrokerQueryPage(small, page.data(), page.size(), Lookups(), nullptr, &failed);
  EXPECT_TRUE(failed);
  EXPECT_EQ(small.rowCount, 2000);
}

TEST(BrokerQuery, TheFileHoldsTheHeaderAndEveryRowInArrivalOrder) {
  const auto folder = std::filesystem::temp_directory_path() / ("brkqry_" + std::to_string(getpid()));
  std::filesystem::create_directories(folder);
  const std::string path = (folder / "BR141226.BIN").string();
  BrokerQueryStore s;
  ASSERT_TRUE(AllocBrokerQueryStore(s));
  BrokerQueryFileHeaderValues h{100, 200, 14, 12, 20, 26, 9, 15, 0, 412, 2026};
  EXPECT_EQ(0, SaveBrokerQueryFile(s, path, Lookups(), h));
  EXPECT_FALSE(std::filesystem::exists(path));  // nothing to write
  auto first = Trade(500112), second = Trade(999);
  second.quantity = 7;
  const auto page = Page({first, second});
  AddBrokerQueryPage(s, page.data(), page.size(), Lookups(), nullptr);
  ASSERT_EQ(0, SaveBrokerQueryFile(s, path, Lookups(), h));
  std::ifstream f(path, std::ios::binary);
  std::stringstream ss;
  ss << f.rdbuf();
  const std::string bytes = ss.str();
  ASSERT_EQ(bytes.size(), 24u + 2 * 160u);
  ExportFileHeader header;
  std::memcpy(&header, bytes.data(), sizeof header);
  EXPECT_EQ(header.fileType, 'V');
  EXPECT_EQ(header.fileKind, 'B');
  EXPECT_EQ(header.memberId, 100);
  EXPECT_EQ(header.hour, 9);
  BrokerQueryFileRecord r;
  std::memcpy(&r, bytes.data() + 24 + 160, sizeof r);
  EXPECT_EQ(r.quantity, 7);
  EXPECT_EQ(1, SaveBrokerQueryFile(s, (folder / "none" / "x.BIN").string(), Lookups(), h));
  std::filesystem::remove_all(folder);
}

// The list still shows every trade, newest on top in its side's colour,
// after the download's end has set the row count back to 0.
TEST(BrokerQueryWindow, TheListShowsTheTradesNewestFirstAfterTheDownloadsEnd) {
  platform::ScopedWindowSystem windows;
  ResetBrokerQuery();
  BrokerQueryServices& v = BrokerQuery().services;
  v.sendRequest = [](const void*, int, int, platform::Hwnd) { return 0; };
  v.subTraderId = [] { return uint16_t(0); };
  v.showBox = [](platform::Hwnd, std::string_view, std::string_view, uint32_t) { return 1; };
  v.beep = [] {};
  v.toMessageScreen = [](uint32_t, const uint8_t*, size_t) {};
  v.mainWindow = [] { return platform::Hwnd(0); };
  v.toolbarButton = [](bool, bool) {};
  v.workspaceStepDone = [] {};
  v.lookups = Lookups();
  const std::filesystem::path file =
      std::filesystem::temp_directory_path() / ("brkqry_list_" + std::to_string(getpid()) + ".BIN");
  v.filePath = [file] { return file.string(); };
  const platform::Hwnd w = CreateBrokerQueryWindow(0);
  ASSERT_NE(w, 0u);
  platform::SendMessage(w, ipc::AM_SHOW_HIDE, 0, 0);
  BrokerQueryPageEntry first = Trade(500112), second = Trade(500112);
  second.quantity = 75, second.side = 'S';
  const std::vector<uint8_t> page = Page({first, second});
  platform::SendMessage(w, kBrokerQueryPageMessage, 0, platform::LParam(page.data()));
  platform::SendMessage(w, kBrokerQueryOver, 0, 0);
  EXPECT_EQ(BrokerQuery().store.rowCount, 0);
  const platform::Hwnd list = platform::GetDlgItem(w, kBrokerQueryList);
  const std::vector<platform::ListCell> top = platform::OwnerDrawnItemCells(list, platform::ODT_LISTBOX, 0);
  const std::vector<platform::ListCell> foot = platform::OwnerDrawnItemCells(list, platform::ODT_LISTBOX, 1);
  ASSERT_GE(top.size(), 2u);
  ASSERT_GE(foot.size(), 2u);
  EXPECT_EQ(top[0].text, " S");
  EXPECT_EQ(top[1].text, "75");
  EXPECT_EQ(top[0].textColor, platform::RGB(0, 0, 255));
  EXPECT_EQ(foot[1].text, "50");
  EXPECT_EQ(foot[0].textColor, platform::RGB(255, 0, 0));
  platform::DestroyWindow(w);
  std::filesystem::remove(file);
}
