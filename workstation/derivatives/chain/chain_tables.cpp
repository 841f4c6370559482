/*
 * Fills the option and future rows for one underlying asset from the scrip master's chain tables
 * and the live touchline, and turns them into cell text. A load finds the asset's table rows and
 * collects its distinct expiries and strikes; a build then fixes one expiry or one strike and
 * makes a row for the values of the other. Contracts are looked up by code while rows are made,
 * and a refresh goes by the saved indices. The state lives in the caller's ChainTables, so a load
 * must come before a build.
 */
#include "workstation/derivatives/chain/chain_tables.h"

#include <algorithm>
#include <cstdio>
#include <new>

#include "workstation/derivatives/reference_price.h"
#include "workstation/market/master_text.h"
#include "workstation/market/scrip_lookups.h"

namespace {

const std::vector<OptionChainEntry>& ChainTable(const ChainSources& s, int32_t segment) {
  return segment == kChainCurrency ? s.master.currencyOptionChain : s.master.optionChain;
}

const TouchlineRecord* TouchlineOf(const ChainSources& s, int32_t index) {
  if (index < 0 || size_t(index) >= s.touchline.size()) return nullptr;
  return &s.touchline[size_t(index)];
}

const ScripMasterRecord* ScripOf(const ScripMasterState& master, int32_t index) {
  if (index < 0 || size_t(index) >= master.scripMaster.size()) return nullptr;
  return &master.scripMaster[size_t(index)];
}

// A linear search in which the first entry for the asset wins. 0 means no rate, and the premium
// and the underlying text treat it as no price.
int32_t ReferenceRate(const ScripMasterState& master, int32_t assetId) {
  for (const ReferenceRateEntry& e : master.referenceRates)
    if (int32_t(e.AssetCode) == assetId) return int32_t(e.Rate);
  return 0;
}

std::string Trim(std::string text) {
  const size_t begin = text.find_first_not_of(' ');
  if (begin == std::string::npos) return {};
  const size_t end = text.find_last_not_of(' ');
  return text.substr(begin, end - begin + 1);
}

// Starts the half afresh so that a figure which has gone does not linger, but carries the
// moneyness over, since that belongs to the build. An index of -1 is stored too and leaves zero
// figures.
void FillHalf(ChainHalf& half, const ChainSources& s, int32_t index) {
  const char moneyness = half.moneyness;
  half = ChainHalf{};
  half.moneyness = moneyness;
  half.index = index;
  const TouchlineRecord* t = TouchlineOf(s, index);
  if (!t) return;
  // The record is written in place by the broadcast receiver: each field is read once.
  const int32_t oi = t->OpenInterest, ltp = t->LastTradedPrice, ltq = t->LastTradedQty;
  const int32_t buyRate = t->BestBuyRate, sellRate = t->BestSellRate;
  const int64_t buyQty = t->BestBuyQty, sellQty = t->BestSellQty;
  half.openInterest = oi > 0 ? oi : 0;
  // A last price counts only with a traded quantity beside it: a price of 1250 with quantity 0 is
  // stored as 0.
  half.lastTradedPrice = ltp > 0 && ltq > 0 ? ltp : 0;
  half.buyRate = buyRate > 0 ? buyRate : 0;
  half.buyQty = buyQty > 0 ? buyQty : 0;
  half.sellRate = sellRate > 0 ? sellRate : 0;
  half.sellQty = sellQty > 0 ? sellQty : 0;
}

// Equity chains compare hundredths with hundredths; currency chains the
// strike x 100 with the rate in ten-thousandths.
char Moneyness(int32_t segment, int32_t strike, int32_t price, char kind) {
  // Widened before the multiplication so that a large strike cannot overflow 32 bits. A currency
  // strike of 8350 becomes 835000, the scale of a rate of 83.5000.
  const int64_t scaled = segment == kChainCurrency ? int64_t(strike) * 100 : int64_t(strike);
  return ClassifyMoneyness(scaled, price, kind);
}

// `expiry` may refer to an element of ChainExpiryList, so that list must not change in here.
void Build(ChainTables& t, const ChainSources& s, bool byStrike, const std::string& expiry, int32_t strike) {
  t.rows.clear();
  t.callsInTheMoney = 0;
  t.byStrike = byStrike;
  t.underlyingPrice = 0;
  const auto& table = ChainTable(s, t.segment);
  // The rows and the price are already cleared, so a chain without options, or a row range that no
  // longer fits the table, ends as an empty chain.
  if (t.noOptions || t.firstRow < 0 || size_t(t.lastRow) >= table.size()) return;
  t.underlyingPrice = ChainUnderlyingPrice(s, t.segment, t.underlyingKey);
  const size_t keys = byStrike ? t.ChainExpiryList.size() : t.ChainStrikeList.size();
  for (size_t k = 0; k < keys; ++k) {
    const std::string& wantExpiry = byStrike ? t.ChainExpiryList[k] : expiry;
    const int32_t wantStrike = byStrike ? strike : t.ChainStrikeList[k];
    // The scan stops at the first table row that matches, so a key gives at most one chain row. A
    // strike with no entry for the chosen expiry is left out, so there can be fewer rows than
    // keys.
    for (int32_t r = t.firstRow; r <= t.lastRow; ++r) {
      const OptionChainEntry& e = table[size_t(r)];
      if (int32_t(e.StrikePrice) != wantStrike || TextOf(e.ExpiryText) != wantExpiry) continue;
      ChainRow row;
      FillChainCallHalf(row, s, FindScripByCode(s.master, int32_t(e.CallCode)));
      row.call.moneyness = Moneyness(t.segment, wantStrike, t.underlyingPrice, 'C');
      row.middle = byStrike ? ChainExpiryText(t.segment, wantExpiry) : ChainStrikeText(t.segment, wantStrike);
      FillChainPutHalf(row, s, FindScripByCode(s.master, int32_t(e.PutCode)));
      row.put.moneyness = Moneyness(t.segment, wantStrike, t.underlyingPrice, 'P');
      // At the money counts too. By expiry the strikes ascend, so these calls come first; by
      // strike the rows share one strike and one price, so the count ends as 0 or the number of
      // rows.
      if (row.call.moneyness != 'O') ++t.callsInTheMoney;
      t.rows.push_back(std::move(row));
      break;
    }
  }
}

}  // namespace

// Both values must be on the same scale. Strike 20000 against price 21000 gives 'I' for a call and
// 'O' for a put.
char ClassifyMoneyness(int64_t strike, int64_t price, char kind) {
  if (strike == price) return 'A';
  if (kind == 'C') return strike > price ? 'O' : 'I';
  return strike < price ? 'O' : 'I';
}

int32_t ChainUnderlyingPrice(const ChainSources& s, int32_t segment, int32_t key) {
  if (segment == kChainCurrency) return ReferenceRate(s.master, key);
  return GetReferencePrice(s.master, s.touchline, key);
}

void LoadChainLists(ChainTables& t, const ChainSources& s, int32_t segment, int32_t assetId, int32_t contractIndex) {
  t.segment = segment;
  t.assetId = assetId;
  t.ChainExpiryList.clear();
  t.ChainStrikeList.clear();
  t.rows.clear();
  t.callsInTheMoney = 0;
  t.selectedExpiry = 0;
  t.firstRow = t.lastRow = -1;
  t.allocationFailure = {};
  const auto& table = ChainTable(s, segment);
  // The range runs from the asset's first row to its last, whatever lies between, which is why the
  // collecting loop below tests the asset code again.
  for (size_t r = 0; r < table.size(); ++r) {
    if (int32_t(table[r].AssetCode) != assetId) continue;
    if (t.firstRow < 0) t.firstRow = int32_t(r);
    t.lastRow = int32_t(r);
  }
  t.noOptions = t.firstRow < 0;
  if (t.noOptions) {
    t.underlyingKey = assetId;
    return;
  }
  // Each list has room for one entry per chain row of the asset.
  const size_t rows = size_t(t.lastRow - t.firstRow + 1);
  // Reserving up front lets the three lists fill without growing, as none can get more entries
  // than the range has rows. The first failure stops the checks and leaves its text for the caller
  // to show.
  auto room = [&](auto& list, std::string_view failure) {
    try {
      list.reserve(rows);
      return true;
    } catch (const std::bad_alloc&) {
      t.allocationFailure = failure;
      return false;
    }
  };
  if (!room(t.ChainExpiryList, kChainExpiryListFailure) || !room(t.ChainStrikeList, kChainStrikeListFailure) ||
      !room(t.rows, kChainRowsFailure)) {
    FreeChainLists(t);
    t.noOptions = true;
    t.underlyingKey = assetId;
    return;
  }
  const OptionChainEntry& last = table[size_t(t.lastRow)];
  t.underlyingKey = segment == kChainCurrency ? int32_t(last.AssetCode) : int32_t(last.UnderlyingScripCode);
  for (int32_t r = t.firstRow; r <= t.lastRow; ++r) {
    const OptionChainEntry& e = table[size_t(r)];
    if (int32_t(e.AssetCode) != assetId) continue;
    t.ChainExpiryList.emplace_back(TextOf(e.ExpiryText));
    t.ChainStrikeList.push_back(int32_t(e.StrikePrice));
  }
  // std::unique drops only neighbouring duplicates, so each list is sorted first: strikes 7300,
  // 7200, 7300 become 7200, 7300. Expiry texts written year first also end up in date order.
  std::sort(t.ChainExpiryList.begin(), t.ChainExpiryList.end());
  t.ChainExpiryList.erase(std::unique(t.ChainExpiryList.begin(), t.ChainExpiryList.end()), t.ChainExpiryList.end());
  std::sort(t.ChainStrikeList.begin(), t.ChainStrikeList.end());
  t.ChainStrikeList.erase(std::unique(t.ChainStrikeList.begin(), t.ChainStrikeList.end()), t.ChainStrikeList.end());
  // Without a valid contract, or when its expiry text is not in the list, selectedExpiry stays 0,
  // the first expiry.
  if (const ScripMasterRecord* c = ScripOf(s.master, contractIndex)) {
    const std::string expiry(segment == kChainCurrency ? TextOf(c->ExRightsDate) : TextOf(c->RecordDate));
    const auto at = std::find(t.ChainExpiryList.begin(), t.ChainExpiryList.end(), expiry);
    if (at != t.ChainExpiryList.end()) t.selectedExpiry = int32_t(at - t.ChainExpiryList.begin());
  }
}

// Swapping with an empty vector gives the memory back, which clear() would not. The futures are
// not touched and keep their reserved room.
void FreeChainLists(ChainTables& t) {
  std::vector<std::string>().swap(t.ChainExpiryList);
  std::vector<int32_t>().swap(t.ChainStrikeList);
  std::vector<ChainRow>().swap(t.rows);
  t.callsInTheMoney = 0;
}

void BuildChainByExpiry(ChainTables& t, const ChainSources& s, const std::string& expiry) {
  Build(t, s, false, expiry, 0);
}

void BuildChainByStrike(ChainTables& t, const ChainSources& s, int32_t strike) { Build(t, s, true, {}, strike); }

void LoadChainFutures(ChainTables& t, const ChainSources& s, int32_t segment, int32_t assetId) {
  t.futures.clear();
  const auto& series = segment == kChainCurrency ? s.master.currencyFutureSeries : s.master.dervFutureSeries;
  for (const FutureSeriesEntry& e : series) {
    if (int32_t(e.AssetCode) != assetId) continue;
    // Entries past the cap are dropped in table order, so the first ones in the series table are
    // kept.
    if (t.futures.size() >= kMaxFutureChainRows) break;
    FutureChainRow row;
    FillFutureChainRow(row, s, segment, FindScripByCode(s.master, int32_t(e.ContractCode)));
    t.futures.push_back(std::move(row));
  }
}

void FillChainCallHalf(ChainRow& row, const ChainSources& s, int32_t index) { FillHalf(row.call, s, index); }
void FillChainPutHalf(ChainRow& row, const ChainSources& s, int32_t index) { FillHalf(row.put, s, index); }

// `index` comes by value, so a caller may pass the row's own index although the row is reset
// first. Without a scrip or touchline record only the index is kept.
void FillFutureChainRow(FutureChainRow& row, const ChainSources& s, int32_t segment, int32_t index,
                        int32_t underlyingPrice) {
  row = FutureChainRow{};
  row.index = index;
  const ScripMasterRecord* scrip = ScripOf(s.master, index);
  const TouchlineRecord* t = TouchlineOf(s, index);
  if (!scrip || !t) return;
  const int32_t oi = t->OpenInterest, ltp = t->LastTradedPrice, ltq = t->LastTradedQty;
  const int32_t buyRate = t->BestBuyRate, sellRate = t->BestSellRate;
  const int64_t buyQty = t->BestBuyQty, sellQty = t->BestSellQty;
  row.scripId = Trim(std::string(TextOf(scrip->ScripId)));
  if (oi > 0) row.openInterest = oi;
  if (int32_t(scrip->SpreadFlag) == 1) {
    // A spread's prices can be negative or 0: its figures go by their quantities.
    if (buyQty > 0) {
      row.buyRate = buyRate;
      row.buyQty = int32_t(buyQty);
    }
    if (ltq > 0) row.lastTradedPrice = ltp;
    if (sellQty > 0) {
      row.sellRate = sellRate;
      row.sellQty = int32_t(sellQty);
    }
    return;
  }
  if (buyRate > 0) row.buyRate = buyRate;
  if (sellRate > 0) row.sellRate = sellRate;
  if (buyQty > 0) row.buyQty = int32_t(buyQty);
  if (sellQty > 0) row.sellQty = int32_t(sellQty);
  if ((scrip->ContractState == 'N' || scrip->ContractState == 'c') && ltp > 0 && ltq > 0) {
    row.lastTradedPrice = ltp;
    const int32_t key = segment == kChainCurrency ? int32_t(scrip->UnderlyingCode) : int32_t(scrip->UnderlyingScripCode);
    // A negative price asks for a lookup, while 0 means one was made and found nothing. In a
    // derivative chain a last price of 2215000 and an underlying of 2210000 give a premium of
    // 5000, shown as 50.00.
    const int32_t underlying = underlyingPrice >= 0 ? underlyingPrice : ChainUnderlyingPrice(s, segment, key);
    if (underlying > 0) row.premium = ltp - underlying;
  }
}

void RefreshChainRows(ChainTables& t, const ChainSources& s) {
  if (!t.noOptions)
    for (ChainRow& row : t.rows) {
      FillChainCallHalf(row, s, row.call.index);
      FillChainPutHalf(row, s, row.put.index);
    }
  // The futures of one asset share one underlying: its price is taken once.
  int32_t underlying = -1;
  for (FutureChainRow& row : t.futures) {
    // The first row with a valid index supplies the underlying. A price of 0 is no longer
    // negative, so a lookup that found nothing is not repeated for later rows.
    if (underlying < 0 && row.index >= 0 && size_t(row.index) < s.master.scripMaster.size()) {
      const ScripMasterRecord& scrip = s.master.scripMaster[size_t(row.index)];
      underlying = ChainUnderlyingPrice(
          s, t.segment, t.segment == kChainCurrency ? int32_t(scrip.UnderlyingCode) : int32_t(scrip.UnderlyingScripCode));
    }
    FillFutureChainRow(row, s, t.segment, row.index, underlying);
  }
}

// The derivative form drops the fraction, so 7250 becomes "72"; the currency form keeps it, and
// 8325 becomes "83.25".
std::string ChainStrikeText(int32_t segment, int32_t strike) {
  char text[32];
  if (segment == kChainCurrency)
    std::snprintf(text, sizeof text, "%.2f", double(strike) / 100);
  else
    std::snprintf(text, sizeof text, "%ld", long(strike / 100));
  return text;
}

std::string ChainExpiryText(int32_t segment, const std::string& expiry) {
  // Texts shorter than ten characters are returned as they are, since substr throws when its start
  // lies past the end.
  if (segment == kChainCurrency || expiry.size() < 10) return expiry;
  // "YYYY-MM-DD" to "DD-MM-YYYY".
  return expiry.substr(8, 2) + "-" + expiry.substr(5, 2) + "-" + expiry.substr(0, 4);
}

std::string ChainPriceText(int32_t segment, int64_t value) {
  char text[40];
  if (segment == kChainCurrency)
    std::snprintf(text, sizeof text, "%.4f", double(value) / 10000);
  else
    std::snprintf(text, sizeof text, "%.2f", double(value) / 100);
  return Trim(text);
}

std::string ChainUnderlyingText(int32_t segment, int32_t price) {
  if (price == 0) return {};
  char text[40];
  if (segment == kChainCurrency)
    std::snprintf(text, sizeof text, "% .4f", double(price) / 10000);
  else
    std::snprintf(text, sizeof text, "%5ld.%02ld", long(price / 100), long(std::abs(price % 100)));
  return text;
}

std::string OptionChainCellText(const ChainTables& t, const ChainRow& row, int column) {
  if (column == 6) return row.middle;
  if (column < 0 || column > 12) return {};
  const ChainHalf& h = column < 6 ? row.call : row.put;
  // Taking 7 from a put column folds both halves onto the same six cases: column 9 becomes 2, the
  // put's buy quantity.
  switch (column < 6 ? column : column - 7) {
    case 0: return std::to_string(h.openInterest);
    case 1: return ChainPriceText(t.segment, h.lastTradedPrice);
    case 2: return std::to_string(h.buyQty);
    case 3: return ChainPriceText(t.segment, h.buyRate);
    case 4: return std::to_string(h.sellQty);
    case 5: return ChainPriceText(t.segment, h.sellRate);
    default: return {};
  }
}

std::string FutureChainCellText(const ChainTables& t, const ScripMasterState& master, const FutureChainRow& row,
                                int column) {
  auto price = [&](int32_t value) {
    char text[40];
    if (t.segment == kChainCurrency)
      std::snprintf(text, sizeof text, "%5.4f", double(value) / 10000);
    else
      std::snprintf(text, sizeof text, "%5.2f", double(value) / 100);
    return std::string(text);
  };
  switch (column) {
    case 0: {
      const ScripMasterRecord* scrip = ScripOf(master, row.index);
      return scrip ? Trim(std::string(TextOf(scrip->DisplayName))) : std::string();
    }
    case 1: return std::to_string(row.openInterest);
    case 2: return price(row.lastTradedPrice);
    case 3: return std::to_string(row.buyQty);
    case 4: return price(row.buyRate);
    case 5: return std::to_string(row.sellQty);
    case 6: return price(row.sellRate);
    case 7: return row.premium == 0 ? std::string() : price(row.premium);
    default: return {};
  }
}

// In a chain by expiry this is the last strike whose call is in or at the money: 8 such rows
// select row 7. With none the first row is taken.
int32_t ChainSelectedRow(const ChainTables& t) {
  if (t.rows.empty()) return -1;
  return t.callsInTheMoney == 0 ? 0 : t.callsInTheMoney - 1;
}

// Aims seven rows below the selection, so that strikes past the price come into view. With 20 rows
// and 8 such calls that is row 14; with 15 rows and 10, only 5 are left and the last row is used.
int32_t ChainVisibleRow(const ChainTables& t) {
  const int32_t count = int32_t(t.rows.size());
  if (count == 0) return -1;
  if (count - t.callsInTheMoney < 7) return count - 1;
  return std::min(count - 1, t.callsInTheMoney + 6);
}
