// Step 20 of the main window's creation over the profile files the stager
// ships (every table filled, no box), each file missing in turn (its box, the
// creation goes on), and the scrip master reload that message 1824 runs.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/files/profile.h"
#include "platform/window/messages.h"
#include "platform/window/window.h"
#include "testing/generators/master_generator.h"
#include "testing/stager/profile_files.h"
#include "workstation/market/master_text.h"
#include "workstation/market/scrip_lookups.h"
#include "workstation/market/tests/market_test_support.h"
#include "workstation/shell/frame/frame_state.h"
#include "workstation/shell/hostlink/host_link_state.h"
#include "workstation/shell/program/wire_masters.h"
#include "workstation/shell/scrip_master_loading.h"
#include "workstation/shell/session/host_notices.h"
#include "workstation/shell/session/session_state.h"

namespace {

namespace fs = std::filesystem;
using markettest::BoxRecorder;
using markettest::TempInstall;

// A loaded scrip master over a generated market and the shipped profiles in
// the installation's "PROFILE" folder (spelt as the stager spells it).
struct ShippedInstall {
  TempInstall install;
  BoxRecorder boxes;
  ScripMasterState state;
  ScripLoadingState loading;
  testexchange::GeneratedMarket market;

  ShippedInstall() {
    testexchange::MarketPlan plan;
    plan.date = {2024, 1, 15};
    market = testexchange::GenerateMarket(plan);
    testexchange::WriteMasterFiles(market, install.Masters());
    markettest::Prepare(state, install, boxes);
    fs::remove_all(install.Root() / "Profile");
    std::vector<fs::path> made;
    std::string error;
    EXPECT_TRUE(teststager::WriteShippedProfiles(Profile(), market, made, error)) << error;
    EXPECT_TRUE(LoadMasterFilesAtStartup(state, loading));
    boxes.boxes.clear();
  }
  fs::path Profile() const { return install.Root() / "PROFILE"; }
  // The scrip master index of the i-th equity, looked up by its blank-padded id.
  int32_t Equity(size_t i) const {
    std::string key = market.equities[i].id;
    key.resize(39, ' ');
    return FindScripById(state, key);
  }
  std::string Texts() const {
    std::string all;
    for (const auto& b : boxes.boxes) all += "[" + b.caption + "] " + b.text + "\n";
    return all;
  }
};

TEST(LoadStartupProfiles, TheShippedFilesFillEveryTableWithoutABox) {
  ShippedInstall s;
  ASSERT_GE(s.market.equities.size(), 3 * teststager::kShippedMarketWatchRows);
  ProfileMasterState& p = s.loading.profiles;
  LoadStartupProfiles(s.state, p);
  EXPECT_TRUE(s.boxes.boxes.empty()) << s.Texts();

  // The three market watch lists hold ten scrips each (list 1 the market's
  // mix, the others equities), the one on show is list 1.
  const std::vector<std::string> mix = teststager::ShippedMarketWatchIds(s.market);
  ASSERT_EQ(mix.size(), teststager::kShippedMarketWatchRows);
  for (size_t list = 1; list <= 3; ++list) {
    for (size_t row = 0; row < teststager::kShippedMarketWatchRows; ++row) {
      std::string key = mix[row];
      key.resize(39, ' ');
      const int32_t index =
          list == 1 ? FindScripById(s.state, key) : s.Equity((list - 1) * teststager::kShippedMarketWatchRows + row);
      ASSERT_GE(index, 0);
      EXPECT_EQ(p.scripLists[list][row], index) << "list " << list << " row " << row;
      EXPECT_EQ(int16_t(s.state.scripMaster[size_t(index)].InMarketWatch), 1);
    }
    EXPECT_EQ(p.scripLists[list][teststager::kShippedMarketWatchRows], -1);
  }
  EXPECT_EQ(p.scripLists[0], p.scripLists[1]);

  // Colours as shipped; the time-and-sale defaults applied once and the flag set to "N".
  EXPECT_EQ(p.colourTable[0][1], 0xFFFF00u);
  EXPECT_EQ(p.colourTable[1][6], 0x8000FFu);
  EXPECT_EQ(p.colourTable[4][1], 0x008000u);
  char flag[4] = {};
  platform::GetPrivateProfileString("TNS", "TIME & SALE", "", flag, sizeof flag,
                                    (s.Profile() / "KDP.INI").c_str());
  EXPECT_STREQ(flag, "N");

  // The masters and the touchline's columns.
  EXPECT_EQ(p.windowMasterCount, 3);
  EXPECT_STREQ(p.windowMaster[0].Name, "Touchline");
  EXPECT_EQ(p.columnMasterCount, teststager::kShippedTouchlineColumns);
  EXPECT_EQ(p.touchlineColumnCount, teststager::kShippedTouchlineColumns);
  EXPECT_STREQ(p.columnMaster[0].Caption, " Scrip ID");
  EXPECT_EQ(uint16_t(p.columnMaster[7].Width), 70);
  const std::vector<uint16_t> shown = teststager::ShippedTouchlineColumnProfile();
  for (size_t i = 0; i < shown.size(); ++i) EXPECT_EQ(p.touchlineColumns[i], shown[i]) << i;
  EXPECT_EQ(p.touchlineColumns[shown.size()], 0xFFFF);

  // The alert store is in scrip master order.
  ASSERT_EQ(p.alertsInfo.size(), s.state.scripMaster.size());
  for (size_t i = 0; i < s.state.scripMaster.size(); ++i)
    EXPECT_EQ(TextOf(p.alertsInfo[i].Bytes, 40), TextOf(s.state.scripMaster[i].ScripId)) << i;
}

TEST(LoadStartupProfiles, AMissingFileShowsItsBoxAndTheRestIsLoaded) {
  const struct {
    const char* file;
    std::vector<std::string> boxes;  // the texts, in order
  } cases[] = {
      {"default.cpr", {"Error in opening default.cpr"}},
      {"WINDOW.MAS", {"Opening Window Master File Failed"}},
      {"COLUMN.MAS", {"Opening Column Master File Failed"}},
      {"default.clp", {"Opening Column Profile File Failed"}},
      {"default.apr", {"*Error Opening [", "Error Creating File"}},
      {"MarketWatch1.spr", {}},  // made again from default.spr
      {"MarketWatch3.spr", {}},  // made empty
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    ShippedInstall s;
    fs::remove(s.Profile() / c.file);
    LoadStartupProfiles(s.state, s.loading.profiles);
    ASSERT_EQ(s.boxes.boxes.size(), c.boxes.size()) << s.Texts();
    for (size_t i = 0; i < c.boxes.size(); ++i) {
      if (c.boxes[i].front() == '*') EXPECT_NE(s.boxes.boxes[i].text.find(c.boxes[i].substr(1)), std::string::npos);
      else EXPECT_EQ(s.boxes.boxes[i].text, c.boxes[i]);
    }
    // The tables of the files that were there are filled all the same.
    const ProfileMasterState& p = s.loading.profiles;
    EXPECT_EQ(p.scripLists[1][0], s.Equity(0));
    EXPECT_EQ(p.windowMasterCount, std::string(c.file) == "WINDOW.MAS" ? 0 : 3);
    EXPECT_EQ(p.touchlineColumnCount, std::string(c.file) == "COLUMN.MAS" ? 0 : teststager::kShippedTouchlineColumns);
    EXPECT_TRUE(fs::exists(s.Profile() / "MarketWatch1.spr"));
    EXPECT_TRUE(fs::exists(s.Profile() / "MarketWatch3.spr"));
  }
}

// Message 1824 with a replaced scrip master: the session's handler runs the
// wired reload, which reads "Master files\scrip.mas".
TEST(WireMasters, TheScripMasterRedownloadReloadsScripMas) {
  platform::ScopedWindowSystem windows;
  ResetScripMaster();
  ResetSession();
  ResetFrame();
  ResetHostLink();
  // The halt that follows the reload is seen here, not posted to this thread.
  std::vector<std::pair<uint32_t, platform::WParam>> posted;
  HostLink().services.postMessage = [&](platform::Hwnd, uint32_t message, platform::WParam wParam, platform::LParam) {
    posted.push_back({message, wParam});
    return true;
  };
  FrameState& frame = Frame();
  WireMasters(frame.parts, Session().hooks);
  ASSERT_TRUE(frame.parts.loadProfiles);
  TempInstall install;
  BoxRecorder boxes;
  markettest::Prepare(ScripMaster(), install, boxes);
  std::string bytes(97 * 6, '\0');
  for (int i = 0; i < 5; ++i) {
    const int32_t code = 500100 + i;
    std::memcpy(&bytes[size_t(i) * 97], &code, 4);
    const std::string id = "RELOAD" + std::to_string(i);
    std::memcpy(&bytes[size_t(i) * 97 + 22], id.data(), id.size());
  }
  install.Write("Master files/scrip.mas", bytes);
  HandleScripMasterRedownload(1);
  EXPECT_EQ(ScripMaster().scripMaster.size(), 5u);
  EXPECT_GE(FindScripByCode(ScripMaster(), 500103), 0);
  // Then the workstation closes with its log-off, to restart with the new master.
  EXPECT_EQ(posted, (std::vector<std::pair<uint32_t, platform::WParam>>{{platform::WM_CLOSE, 2}}));

  // Without the file the reload fails with its box.
  fs::remove(install.Masters() / "scrip.mas");
  EXPECT_FALSE(Session().hooks.reloadScripMaster());
  EXPECT_TRUE(boxes.Saw("Error Opening scrips.mas File for Reading\n"));
  ResetSession();
  ResetFrame();
  ResetHostLink();
  ResetScripMaster();
}

}  // namespace
