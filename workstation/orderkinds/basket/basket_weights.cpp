/*
 * Works out each chosen scrip's share of a basket and its number of shares, then turns the result
 * into a new user basket record. RecalculateBasketWeights fills the table in BasketWeights; the
 * total, the save check and FillProfiledBasket's weighted branch read it back, so it has to run
 * before them. In a weighted basket the entry after a scrip's own holds its weightage times 10000.
 * The name search and the choice of an id scan the shared basket table.
 */
#include "workstation/orderkinds/basket/basket_weights.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "workstation/orderkinds/basket/basket_order_store.h"

namespace {

constexpr double kStoredWeightScale = 10000.0;
constexpr std::string_view kNameCharacters = "1234567890ABCDEFGHIJKLMNOPQRSTUVWXYZ";
constexpr size_t kNameMost = 8;

// A following value of 250000 reads as 25.0 percent; the last entry has no successor and reads as
// 0.
double StoredWeightage(const BasketMasterRecord& b, int32_t entry) {
  return entry + 1 < protocol::kBasketScripsMax ? double(b.Entries[entry + 1].value) / kStoredWeightScale : 0.0;
}

bool ValidEntry(int32_t entry) { return entry >= 0 && entry < protocol::kBasketScripsMax; }

}  // namespace

int32_t ProfileScripRate(const TouchlineRecord& row) {
  return row.LastTradedPrice > 0 ? row.LastTradedPrice : row.Close;
}

int32_t ApproximateBasketQuantity(int16_t multiplier, double weightage, int32_t morval, int32_t rate) {
  if (rate < 1) return 0;
  // Multiplier 1, weightage 40, morval 2000000 and rate 40000 give 80000000 / 4000000 = 20.
  const double q = double(multiplier) * weightage * double(morval) / (double(rate) * 100.0);
  // The negated test also turns away a NaN, and the upper bound keeps the result inside int32_t.
  if (!(q > 0) || q > 2e9) return 0;
  const double whole = std::floor(q);
  return int32_t(q - whole >= 0.5 ? whole + 1 : whole);
}

double RoundedWeightage(double value) {
  char text[64];
  std::snprintf(text, sizeof text, "%.2f", value);
  return std::strtod(text, nullptr);
}

int RecalculateBasketWeights(BasketWeights& w, std::span<const int32_t> profiled, int32_t entry, ProfileRowOf rowOf) {
  const BasketMasterRecord* b = w.basket;
  if (!b || !ValidEntry(entry)) return 0;
  const TouchlineRecord* changed = rowOf(b->Entries[entry].scripCode);
  if (!changed) return 0;
  // Without a rate the changed scrip adds no market value, so just its own row is written and the
  // others keep their figures.
  if (ProfileScripRate(*changed) <= 0) {
    w.table[size_t(entry)] = {b->Entries[entry].scripCode, 0, b->UserWeighted ? StoredWeightage(*b, entry) : 0.0};
    return 1;
  }
  // The first pass sums the market value and finds an unlisted scrip before the table is touched.
  // 10 shares at 40000 and 20 at 30000 make 1000000, so the second pass gives 40 and 60 percent.
  int64_t total = 0;
  for (int32_t k : profiled) {
    if (!ValidEntry(k)) return 0;
    const TouchlineRecord* row = rowOf(b->Entries[k].scripCode);
    if (!row) return 0;
    const int64_t shares = b->Entries[k].value;
    if (row->LastTradedPrice > 0) total += shares * row->LastTradedPrice;
    else if (row->Close >= 0) total += shares * row->Close;
  }
  double sum = 0;
  for (int32_t k : profiled) {
    const TouchlineRecord* row = rowOf(b->Entries[k].scripCode);
    if (!row) return 0;
    const int32_t rate = ProfileScripRate(*row);
    ProfiledScripEntry& e = w.table[size_t(k)];
    e.scripCode = b->Entries[k].scripCode;
    if (b->UserWeighted) {
      e.weightage = StoredWeightage(*b, k);
    } else {
      // A basket without market value has no weightages: all stay 0.
      const double share = total > 0 ? double(b->Entries[k].value * int64_t(rate > 0 ? rate : 0) * 100) / double(total) : 0.0;
      e.weightage = share != 0 ? RoundedWeightage(share) : 0.0;
    }
    sum += e.weightage;
    e.approximateQty = ApproximateBasketQuantity(b->IndexMultiplier, e.weightage, w.morval, rate);
  }
  // Rounding can leave the sum off 100, and the last scrip takes the difference: three equal
  // scrips get 33.33 each, 99.99 together, and the last becomes 33.34.
  if (!b->UserWeighted && total > 0 && !profiled.empty()) w.table[size_t(profiled.back())].weightage += 100.0 - sum;
  return 1;
}

double ProfiledWeightageTotal(const BasketWeights& w, std::span<const int32_t> profiled) {
  double sum = 0;
  for (int32_t k : profiled)
    if (ValidEntry(k)) sum += w.table[size_t(k)].weightage;
  return RoundedWeightage(sum);
}

ProfileCheck ReadEditedWeightage(std::string_view text, double current) {
  if (text.size() > 19) text = text.substr(0, 19);
  if (text.size() > 6) return {"Invalid Weightage", 2, true};
  if (text.empty()) return {"Please give Weightage"};
  if (text.find_first_not_of("0123456789.") != std::string_view::npos) return {"Weightage : Illegal characters", 3};
  const std::string copy(text);
  const float single = std::strtof(copy.c_str(), nullptr);
  // A lone point passes the character test but parses as 0 and is refused here.
  if (!(single > 0) || single > 100) return {"Weightage - Invalid ", 3};
  // The current weightage is compared at two decimals, so 33.33 typed over 33.333 counts as
  // unchanged.
  if (single == float(RoundedWeightage(current))) return {"Weightage : Not changed", 1};
  ProfileCheck taken;
  // Kept in double precision: a single-precision 2.3 would be stored as 22999.
  taken.value = std::strtod(copy.c_str(), nullptr);
  return taken;
}

ProfileCheck CheckWeightedSave(const BasketWeights& w, std::span<const int32_t> profiled,
                               std::string (*scripIdOf)(int32_t scripCode)) {
  char text[96];
  if (profiled.size() > size_t(kWeightedScripsMax)) {
    std::snprintf(text, sizeof text, "A weighted basket holds at most %d scrips", kWeightedScripsMax);
    return {text, 3};
  }
  for (int32_t k : profiled) {
    if (!ValidEntry(k) || w.table[size_t(k)].weightage != 0) continue;
    std::snprintf(text, sizeof text, "Weightage for Scrip %s is Zero", scripIdOf(w.table[size_t(k)].scripCode).c_str());
    return {text, 3};
  }
  // The total comes back rounded to two decimals, so 100.004 passes as 100.00; a total below 100
  // is accepted too.
  const double total = ProfiledWeightageTotal(w, profiled);
  if (total > 100.0) {
    std::snprintf(text, sizeof text, "Total Weightage exceeds 100%% by %.2f", total - 100.0);
    return {text, 3};
  }
  return {};
}

std::string CheckProfiledBasketName(std::string_view name) {
  if (name.empty()) return "Please give your basket name";
  if (name.size() > kNameMost) return "Max 8 characters are allowed for basket name";
  if (name.find_first_not_of(kNameCharacters) != std::string_view::npos) return "basket name consists of invalid characters";
  return {};
}

int32_t FindBasketNamed(std::string_view name) {
  for (int32_t i = 0; i < BasketCount(); ++i) {
    const BasketMasterRecord& b = *BasketAt(i);
    std::string_view own = BasketText(b.Name);
    if (IsSystemBasket(b)) own = own.substr(0, own.find(' '));
    if (own == name && !b.Deleted) return i;
  }
  return -1;
}

// Deleted records count too, so an id is not given out again while its record stays in the table.
// A highest id of 999 or 1000 gives 1001, and 1005 gives 1006.
uint32_t NextUserBasketId() {
  uint32_t highest = 0;
  for (int32_t i = 0; i < BasketCount(); ++i) highest = std::max(highest, uint32_t(BasketAt(i)->BasketId));
  return highest >= 1000 ? highest + 1 : 1001;
}

int32_t CountDerivedBaskets(uint32_t baseBasketId) {
  int32_t count = 0;
  for (int32_t i = 0; i < BasketCount(); ++i) {
    const BasketMasterRecord& b = *BasketAt(i);
    if (!b.Deleted && !IsSystemBasket(b) && b.BaseBasketId == baseBasketId) ++count;
  }
  return count;
}

void FillProfiledBasket(BasketMasterRecord& out, const BasketMasterRecord& selected, std::string_view name,
                        std::span<const int32_t> profiled, bool weighted, const BasketWeights& w) {
  // The output must not be the selected record itself, which is read after this clearing.
  std::memset(&out, 0, sizeof out);
  out.BaseBasketId = selected.BaseBasketId;
  out.BasketId = NextUserBasketId();
  CopyBasketText(out.Name, name);
  out.IndexMultiplier = selected.IndexMultiplier;
  out.ScripCount = int16_t(profiled.size());
  out.UserWeighted = weighted ? 1 : 0;
  size_t i = 0;
  for (int32_t k : profiled) {
    if (!ValidEntry(k)) continue;
    if (weighted) {
      if (2 * i + 1 >= size_t(protocol::kBasketScripsMax)) break;
      // Scrip and weightage go in pairs: the third scrip (i = 2) takes entries 4 and 5, with 25.5
      // percent stored as 255000.
      out.Entries[2 * i] = selected.Entries[k];
      out.Entries[2 * i + 1] = {selected.Entries[k].scripCode, int64_t(w.table[size_t(k)].weightage * kStoredWeightScale)};
    } else {
      if (i >= size_t(protocol::kBasketScripsMax)) break;
      out.Entries[i] = selected.Entries[k];
    }
    ++i;
  }
  // Replaces the count set above, so that skipped indexes and scrips beyond the room are not
  // counted.
  out.ScripCount = int16_t(i);
}
