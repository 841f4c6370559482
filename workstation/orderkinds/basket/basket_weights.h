// The basket profile's arithmetic: each profiled scrip's weightage (its share
// of the basket in percent, by market value or as the trader gave it) and its
// approximate quantity in a basket of the current MORVAL value; the checks of
// a hand-edited weightage, of a weighted save and of a new basket's name; and
// the new user basket's record.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "ipc/market_tables.h"
#include "workstation/orderkinds/basket/basket_table.h"

// A plain basket profiles at most this many scrips; a weighted one, two entries each, fewer.
inline constexpr int kProfiledScripsMax = 60;

struct ProfiledScripEntry {
  int32_t scripCode = 0;
  int32_t approximateQty = 0;
  double weightage = 0;
};

// The weightage table of the selected basket, indexed by entry index.
struct BasketWeights {
  const BasketMasterRecord* basket = nullptr;
  int32_t morval = 0;  // hundredths
  std::array<ProfiledScripEntry, protocol::kBasketScripsMax> table{};
  void Clear() { table = {}; }
};

// The rate of a profiled scrip: its last traded price when above 0, else its previous close.
int32_t ProfileScripRate(const TouchlineRecord& row);
// m x w x I / (r x 100), halves up; 0 for a rate below 1.
int32_t ApproximateBasketQuantity(int16_t multiplier, double weightage, int32_t morval, int32_t rate);
// "%.2f" read back.
double RoundedWeightage(double value);

// What the weightages need of the market: the touchline row of a scrip code, or nullptr when it is not listed.
using ProfileRowOf = const TouchlineRecord* (*)(int32_t scripCode);

// Every profiled scrip's weightage and quantity after entry `entry` was added
// or removed; 1 done, 0 a profiled scrip is not listed.
int RecalculateBasketWeights(BasketWeights& w, std::span<const int32_t> profiled, int32_t entry, ProfileRowOf rowOf);
// The total weightage of the profiled scrips, two decimals.
double ProfiledWeightageTotal(const BasketWeights& w, std::span<const int32_t> profiled);

struct ProfileCheck {
  std::string refusal;  // empty: taken
  int beeps = 0;
  bool clearField = false;
  double value = 0;
};
// Edit Weightage's field (at most 19 characters read) against the scrip's current weightage.
ProfileCheck ReadEditedWeightage(std::string_view text, double current);
// Save Basket's checks of a weighted profile; `scripIdOf` names a scrip code.
ProfileCheck CheckWeightedSave(const BasketWeights& w, std::span<const int32_t> profiled,
                               std::string (*scripIdOf)(int32_t scripCode));
// The new basket's name: empty when it may be used, else the refusal.
std::string CheckProfiledBasketName(std::string_view name);
// The first record (not deleted) whose name is `name`: a system basket by its name's first word; -1 for none.
int32_t FindBasketNamed(std::string_view name);
// The highest basket id plus 1 when that is 1000 or more, else 1001.
uint32_t NextUserBasketId();
// The user baskets (not deleted) derived from a base basket.
int32_t CountDerivedBaskets(uint32_t baseBasketId);
// The new basket from the selected one and the profiled entries (in list order).
void FillProfiledBasket(BasketMasterRecord& out, const BasketMasterRecord& selected, std::string_view name,
                        std::span<const int32_t> profiled, bool weighted, const BasketWeights& w);
