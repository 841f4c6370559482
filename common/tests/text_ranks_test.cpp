/*
 * Checks that RankTexts numbers texts by the caller's order, using a comparison that ignores
 * letter case so that texts with different bytes can tie.
 */
#include "common/text_ranks.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string_view>
#include <vector>

namespace {

// Case-blind: texts of different bytes can be equal, and then share a rank.
int CaseBlind(std::string_view a, std::string_view b) {
  for (size_t i = 0; i < a.size() && i < b.size(); ++i) {
    const int x = std::tolower(static_cast<unsigned char>(a[i])), y = std::tolower(static_cast<unsigned char>(b[i]));
    if (x != y) return x - y;
  }
  // When one text is a prefix of the other the shorter sorts first, so alpha comes before alphas.
  return int(a.size()) - int(b.size());
}

TEST(TextRanks, RanksFollowTheOrderAndEqualTextsShareOne) {
  // In order the groups are empty 0, alpha 1, alphas 2, beta 3 and gamma 4; ties leave no gap in
  // the ranks.
  const std::vector<std::string_view> texts = {"beta", "Alpha", "", "BETA", "alpha", "gamma", "beta", "alphas"};
  const std::vector<uint32_t> ranks = RankTexts(texts, CaseBlind);
  EXPECT_EQ(ranks, (std::vector<uint32_t>{3, 1, 0, 3, 1, 4, 3, 2}));
  EXPECT_TRUE(RankTexts(std::vector<std::string_view>{}, CaseBlind).empty());
}

}  // namespace
