// The VaR rate pages into the scrip master and the derivative search rows,
// and the end's total against what arrived.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "protocol/scrip_help.h"
#include "workstation/market/scrip_master_state.h"
#include "workstation/marketinfo/scriphelp/var_rate_download.h"

namespace var_rate_download_test {

// Checks that VaR rate pages reach the right records and that the closing total is compared with
// what was received. Page and Ends build the messages, and Apply passes a page as raw bytes with a
// length that can be cut short. VarDownloadState carries the running count from page to page until
// the end message is judged against it.
struct Entry {
  int32_t code, var, elm;
  char segment;
};

// The default -999 means the true number of entries; another value is written as it is, so a page
// can claim more or fewer than it holds.
protocol::ScripHelpDownloadRecord Page(const std::vector<Entry>& entries, int32_t count = -999) {
  protocol::ScripHelpDownloadRecord page{};
  page.code = protocol::kScripHelpPageCode;
  page.count = count == -999 ? static_cast<int32_t>(entries.size()) : count;
  for (size_t i = 0; i < entries.size() && i < protocol::kVarRatesPerPage; ++i) {
    page.entries[i].scripCode = entries[i].code;
    page.entries[i].varMargin = entries[i].var;
    page.entries[i].extremeLossMargin = entries[i].elm;
    page.entries[i].segment = entries[i].segment;
  }
  return page;
}

int32_t Apply(ScripMasterState& m, VarDownloadState& d, const protocol::ScripHelpDownloadRecord& page,
              size_t length = sizeof(protocol::ScripHelpDownloadRecord)) {
  return ApplyVarRatePage(m, d, reinterpret_cast<const uint8_t*>(&page), length);
}

bool Ends(const VarDownloadState& d, int32_t total) {
  protocol::ScripHelpEnd end{protocol::kScripHelpEndCode, total, {}};
  return VarDownloadComplete(d, reinterpret_cast<const uint8_t*>(&end), sizeof end);
}

class VarRates : public ::testing::Test {
 protected:
  void SetUp() override {
    for (int32_t code : {500325, 500400}) {
      ScripMasterRecord r{};
      r.ScripCode = code;
      r.Segment = 'E';
      // -1 marks a rate as untouched, which a zeroed field could not tell from a received 0.
      r.VarMarginPercent = r.ExtremeLossMarginPercent = -1;
      m.scripCodeMap.push_back({code, static_cast<int32_t>(m.scripMaster.size())});
      m.scripMaster.push_back(r);
    }
    // The rows cover two contracts on underlying 1, one on an equity in the master and one on a
    // code the master lacks.
    for (int32_t underlying : {1, 1, 500325, 777777}) {
      ScripSearchRecord row{};
      row.ReferenceScripCode = underlying;
      row.MarginPercent[0] = row.MarginPercent[1] = -1;
      m.dervScripSearch.push_back(row);
    }
  }
  ScripMasterState m;
  VarDownloadState d;
};

TEST_F(VarRates, EquitiesTakeTheirRatesAndContractsTheirUnderlyingsRows) {
  Apply(m, d,
        Page({{500325, 1250, 350, 'E'},
              {999999, 1, 1, 'E'},    // not in the master: skipped
              {50, 2, 2, 'E'},        // an index code names no equity
              {1, 900, 300, 'D'},     // an index: every row of underlying 1
              {777777, 5, 5, 'D'},    // an underlying code not in the master: nothing
              {500325, 1500, 500, 'D'}}));
  // Segment E wrote 1250 into the scrip, and the later D entry for the same code, 1500, goes to
  // the search row without touching it.
  EXPECT_EQ(int32_t(m.scripMaster[0].VarMarginPercent), 1250);
  EXPECT_EQ(int32_t(m.scripMaster[0].ExtremeLossMarginPercent), 350);
  EXPECT_EQ(int32_t(m.scripMaster[1].VarMarginPercent), -1);
  EXPECT_EQ(int32_t(m.dervScripSearch[0].MarginPercent[0]), 900);
  EXPECT_EQ(int32_t(m.dervScripSearch[1].MarginPercent[1]), 300);
  EXPECT_EQ(int32_t(m.dervScripSearch[2].MarginPercent[0]), 1500);
  EXPECT_EQ(int32_t(m.dervScripSearch[3].MarginPercent[0]), -1);
  // All six entries count as received, including those that changed nothing, because the end's
  // total counts what was sent.
  EXPECT_EQ(d.received, 6);
}

TEST_F(VarRates, PagesOfSixtySixtyAndFiveMatchATotalOf125Only) {
  const std::vector<Entry> sixty(60, Entry{500400, 100, 50, 'E'});
  EXPECT_EQ(Apply(m, d, Page(sixty)), 60);
  EXPECT_EQ(Apply(m, d, Page(sixty)), 60);
  EXPECT_EQ(Apply(m, d, Page(std::vector<Entry>(5, Entry{500400, 100, 50, 'E'}))), 5);
  // 60 + 60 + 5 = 125. Repeated codes count each time they arrive.
  EXPECT_TRUE(Ends(d, 125));
  EXPECT_FALSE(Ends(d, 124));
}

TEST_F(VarRates, ACountBeyondThePageOrWhatArrivedIsBounded) {
  // A claimed 61 is held to the 60 entries a page can carry, and a negative count takes none.
  EXPECT_EQ(Apply(m, d, Page({{500325, 1, 1, 'E'}}, 61)), 60);
  EXPECT_EQ(Apply(m, d, Page({{500325, 1, 1, 'E'}}, -3)), 0);
  // Two entries said, one whole entry arrived.
  EXPECT_EQ(Apply(m, d, Page({{500325, 7, 7, 'E'}, {500400, 8, 8, 'E'}}), 12 + 16 + 8), 1);
  // The page was cut to 36 bytes: 12 of header, 16 for the first entry and 8 of the second, which
  // is therefore left out.
  EXPECT_EQ(int32_t(m.scripMaster[1].VarMarginPercent), -1);
  EXPECT_EQ(Apply(m, d, Page({}), 6), 0);
  // 60 + 0 + 1 + 0 = 61: the count follows the entries taken, not those claimed.
  EXPECT_EQ(d.received, 61);
  protocol::ScripHelpEnd cut{protocol::kScripHelpEndCode, 61, {}};
  // The total of 61 would match, but 6 bytes are too few for the message, so the download does not
  // count as complete.
  EXPECT_FALSE(VarDownloadComplete(d, reinterpret_cast<const uint8_t*>(&cut), 6));
}

}  // namespace var_rate_download_test
