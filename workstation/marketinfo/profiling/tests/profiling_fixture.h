// A small scrip master for the profiling tests: equities, debt codes, a
// stock whose monthly options have strikes 1000-1030 by 10 and a future,
// an index option, and a currency asset with a call, a put and a future.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>

#include "workstation/market/master_text.h"
#include "workstation/market/scrip_master_state.h"
#include "workstation/market/sort_comparators.h"
#include "workstation/market/watch/watch_profiles.h"
#include "workstation/marketinfo/profiling/profiling_state.h"

namespace profilingtest {

// These are scrip codes, not master indices; IndexOf turns one into the other. SetUp reaches the
// options as kCall1000 + k and kPut1000 + k, so each run of four must stay consecutive and in
// strike order.
inline constexpr int32_t kStock = 500003, kIndexAsset = 1;
inline constexpr int32_t kCall1000 = 700100, kCall1010 = 700101, kCall1020 = 700102, kCall1030 = 700103;
inline constexpr int32_t kPut1000 = 700200, kPut1010 = 700201, kPut1020 = 700202, kPut1030 = 700203;
inline constexpr int32_t kStockFuture = 700300, kIndexCall = 700400;
inline constexpr int32_t kCurrencyCall = 1000001, kCurrencyPut = 1000002, kCurrencyFuture = 1000003;
inline constexpr int32_t kCurrencyAsset = 77;

// Owns the tables the profiling state works on. ScripProfiling() only gets pointers to them, so
// they are valid for one test, and SetUp sets them again for the next.
struct Fixture : ::testing::Test {
  ScripMasterState master;
  ProfileMasterState profiles;
  std::array<DynamicProfileTable, 3> dynamic;
  std::map<int32_t, int32_t> prices;  // scrip code -> reference price

  // The reference points into the vector and may dangle after the next Add, so a caller finishes
  // its record first.
  ScripMasterRecord& Add(int32_t code, const std::string& id, char segment) {
    ScripMasterRecord r{};
    r.ScripCode = code;
    SetPadded(r.ScripId, id, 39);
    SetText(r.DisplayName, id);
    r.Segment = segment;
    SetText(r.Group, segment == 'E' ? "A " : "DF");
    master.scripMaster.push_back(r);
    return master.scripMaster.back();
  }
  // Strikes are in hundredths, 101000 for 1010. The future is made here as well, with kind 'F' and
  // strike 0.
  void Option(int32_t code, const std::string& id, char kind, int32_t strike, int32_t asset, char stockOrIndex) {
    ScripMasterRecord& r = Add(code, id, kind);
    r.StrikePrice = strike;
    r.UnderlyingCode = asset;
    r.UnderlyingScripCode = asset;
    r.ContractClass = stockOrIndex;
    r.ExpiryCycle = 'M';
    SetText(r.RecordDate, "2026-12-31");
  }

  // The order matters: all records first, then the sort, then the index, then the tables sized by
  // the record count, and last the shared state that points at them.
  void SetUp() override {
    Add(500001, "ABC", 'E');
    // Membership 'E' sets the single flag that InScripSet reads as MORVAL.
    Add(500002, "XYZ", 'E').IndexMembership = 'E';
    Add(kStock, "STK", 'E');
    // Debt scrips have segment 'E' like the equities; it is the code that tells them apart.
    Add(800010, "DEBTONE", 'E');
    Add(900002, "DEBTTWO", 'E');
    // An equity in group "A " with a code below 500001, for the test of the group's code range.
    Add(400001, "LOWGRP", 'E');
    const int32_t strikes[] = {100000, 101000, 102000, 103000};
    for (int k = 0; k < 4; ++k) {
      // For k = 1 this is code 700101, id STK1010CE and strike 101000.
      Option(kCall1000 + k, "STK" + std::to_string(1000 + 10 * k) + "CE", 'C', strikes[k], kStock, 'S');
      Option(kPut1000 + k, "STK" + std::to_string(1000 + 10 * k) + "PE", 'P', strikes[k], kStock, 'S');
    }
    Option(kStockFuture, "STKFUT", 'F', 0, kStock, 'S');
    Option(kIndexCall, "IDX5000CE", 'C', 500000, kIndexAsset, 'I');
    for (auto [code, cls, strike] : {std::tuple{kCurrencyCall, 'C', 8250}, {kCurrencyPut, 'P', 8250}, {kCurrencyFuture, 'F', 0}}) {
      ScripMasterRecord& r = Add(code, "USDINR" + std::to_string(code), 'X');
      r.ContractClass = cls;
      r.StrikePrice = strike;
      r.UnderlyingCode = kCurrencyAsset;
      r.ExpiryCycle = 'M';
      // Currency records hold their expiry day first, while the options above store it year first
      // in RecordDate.
      SetText(r.ExRightsDate, "26-12-2026");
      SetText(r.UnderlyingName, "USDINR");
    }
    // Index() stores positions, so it has to come after the sort; a record added later would need
    // both again.
    SortByScripId(master.scripMaster.data(), master.scripMaster.size());
    Index();
    // The stock's option chain and its search row.
    for (int k = 0; k < 4; ++k) {
      // One chain row holds the call and the put of a strike; the rows are in ascending strike
      // order.
      OptionChainEntry row{};
      row.UnderlyingScripCode = kStock;
      row.StrikePrice = strikes[k];
      SetText(row.ExpiryText, "2026-12-31");
      row.CallCode = kCall1000 + k;
      row.PutCode = kPut1000 + k;
      row.AssetCode = kStock;
      row.ExpiryCycle = 'M';
      master.optionChain.push_back(row);
    }
    ScripSearchRecord stock{};
    stock.AssetCode = kStock;
    stock.ReferenceScripCode = kStock;
    SetText(stock.Name, "STK");
    // The first and last chain row of the stock, both inclusive: rows 0 to 3 are its four strikes.
    stock.FirstOptionRow = 0;
    stock.LastOptionRow = 3;
    master.dervScripSearch.push_back(stock);
    CurrencyUnderlyingRecord usd{};
    usd.AssetCode = kCurrencyAsset;
    SetText(usd.UnderlyingName, "USDINR");
    master.currencyUnderlyings.push_back(usd);
    // The same three contracts again as currency contract records, because FillCurrencyExpiryList
    // reads this table and not the scrip master. Codes, strikes and dates must agree with the
    // records above.
    for (auto [code, cls, strike] : {std::tuple{kCurrencyCall, 'C', 8250}, {kCurrencyPut, 'P', 8250}, {kCurrencyFuture, 'F', 0}}) {
      CurrencyContractRecord c{};
      c.ContractCode = code;
      c.StrikePrice = strike;
      c.AssetCode = kCurrencyAsset;
      SetText(c.UnderlyingName, "USDINR");
      SetText(c.ExpiryText, "26-12-2026");
      c.ContractClass = cls;
      c.ExpiryCycle = 'M';
      master.currencyContracts.push_back(c);
    }
    const size_t n = master.scripMaster.size();
    // An index list has one place per scrip, and -1 marks a free one.
    for (auto& list : profiles.scripLists) list.assign(n, -1);
    for (DynamicProfileTable& t : dynamic) {
      t.rows.assign(n, DynamicProfileRow{});
      t.backup.assign(n, DynamicProfileRow{});
    }
    ResetWatchProfiles();
    ResetScripProfiling();
    ScripProfilingState& s = ScripProfiling();
    s.master = &master;
    s.profiles = &profiles;
    s.dynamic = &dynamic;
    // A failed ASSERT in SetUp keeps the test body from running on half-made lists.
    ASSERT_TRUE(AllocateProfileLists(s));
  }

  // Rebuilds both ways of finding a record: its own MasterIndex and the map from code to index,
  // which is sorted by code because the records are in id order.
  void Index() {
    master.scripCodeMap.clear();
    for (size_t i = 0; i < master.scripMaster.size(); ++i) {
      master.scripMaster[i].MasterIndex = int32_t(i);
      master.scripCodeMap.push_back({master.scripMaster[i].ScripCode, int32_t(i)});
    }
    std::sort(master.scripCodeMap.begin(), master.scripCodeMap.end(),
              [](const ScripCodeMapEntry& a, const ScripCodeMapEntry& b) { return a.ScripCode < b.ScripCode; });
  }

  // Searches the master itself and not scripCodeMap, so the expected values do not depend on the
  // map. An unknown code gives -1.
  int32_t IndexOf(int32_t code) const {
    for (size_t i = 0; i < master.scripMaster.size(); ++i)
      if (master.scripMaster[i].ScripCode == code) return int32_t(i);
    return -1;
  }
  // Takes valid indices only: a -1 turned into size_t would reach far past the master.
  std::vector<int32_t> CodesOf(const std::vector<int32_t>& rows) const {
    std::vector<int32_t> codes;
    for (int32_t i : rows) codes.push_back(int32_t(master.scripMaster[size_t(i)].ScripCode));
    return codes;
  }
  auto Price() {
    // The lookup captures the fixture and reads the map at each call, so a price set later is
    // still seen. A code without an entry gives 0, the value for no price.
    return [this](int32_t code) {
      const auto p = prices.find(code);
      return p == prices.end() ? 0 : p->second;
    };
  }
};

}  // namespace profilingtest
