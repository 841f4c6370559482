// Texts ranked once in an order, so that a sort by key compares integers:
// rank[i] < rank[j] exactly when `compare(texts[i], texts[j]) < 0`, and equal
// ranks for texts the order finds equal. Each distinct text is compared only
// with other distinct texts (a list of 100,000 trades holds a few hundred
// scrip ids).
#pragma once

#include <algorithm>
#include <cstdint>
#include <span>
#include <string_view>
#include <unordered_map>
#include <vector>

// Texts known to be distinct (no two alike) ranked in the order `compare`
// gives: rank[i] < rank[j] exactly when `compare(texts[i], texts[j]) < 0`,
// equal ranks where the order finds two texts equal.
template <class Compare>
std::vector<uint32_t> RankDistinctTexts(std::span<const std::string_view> texts, Compare compare) {
  std::vector<uint32_t> order(texts.size());
  for (uint32_t k = 0; k < order.size(); ++k) order[k] = k;
  std::sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) { return compare(texts[a], texts[b]) < 0; });
  std::vector<uint32_t> rankOf(texts.size());
  uint32_t rank = 0;
  for (size_t j = 0; j < order.size(); ++j) {
    if (j > 0 && compare(texts[order[j - 1]], texts[order[j]]) != 0) ++rank;
    rankOf[order[j]] = rank;
  }
  return rankOf;
}

// `compare` returns < 0, 0 or > 0 and orders texts (a strict weak order).
template <class Compare>
std::vector<uint32_t> RankTexts(std::span<const std::string_view> texts, Compare compare) {
  std::unordered_map<std::string_view, uint32_t> distinct;
  std::vector<std::string_view> kinds;
  std::vector<uint32_t> kindOf(texts.size());
  for (size_t i = 0; i < texts.size(); ++i) {
    const auto [at, added] = distinct.try_emplace(texts[i], static_cast<uint32_t>(kinds.size()));
    if (added) kinds.push_back(texts[i]);
    kindOf[i] = at->second;
  }
  const std::vector<uint32_t> rankOfKind = RankDistinctTexts(kinds, compare);
  for (uint32_t& r : kindOf) r = rankOfKind[r];
  return kindOf;
}
