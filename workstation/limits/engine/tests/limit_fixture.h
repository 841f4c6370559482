// A small world for the limit engine's tests: a scrip master of a few
// instruments, an order book, a stop-loss book, a trade book, net positions
// and a spread, and the texts, beeps and batch rows the engine produced.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "workstation/limits/engine/limit_engine.h"

using limits::LimitBookingRecord;

// The values are positions in LimitWorld::scrips and serve as the scrip index in engine calls;
// kScripCount, last, gives the size of the master.
enum FixtureScrip : int32_t { kEq = 0, kEqNoGroup, kFut, kPut, kCur, kCurOpt, kNearLeg, kFarLeg, kSpread, kAvm, kScripCount };

// Serves as order, stop-loss and trade alike. Rates are in hundredths, so 5000 is 50.00. An order
// with pending false can stay in its book, but the walks over pending orders pass it by.
struct FakeOrder {
  int32_t code = 0;
  char type = 'L';
  char side = 'B';
  int32_t rate = 0;
  int32_t qty = 0;
  bool pending = true;
};

// The engine's callbacks capture this world's address, so it must stay where it was built. The
// engine is declared last and is therefore destroyed first, while the books its callbacks read
// still exist.
struct LimitWorld {
  std::vector<ScripMasterRecord> scrips;
  std::map<int32_t, FakeOrder> orders;
  std::map<int32_t, FakeOrder> stopLosses;  // rate = limit price
  std::vector<FakeOrder> trades;
  std::map<int32_t, std::pair<int32_t, int32_t>> netPositions;  // bought, sold
  std::map<int32_t, int32_t> legPrices;
  std::vector<std::string> statusTexts;
  std::vector<std::string> batchReasons;
  std::vector<std::string> questions;
  int beeps = 0;
  int refusedPosts = 0;
  bool answerYes = true;
  OrderWarningSettings warnings;
  // The trade book's traded net values (paise), per segment.
  std::atomic<double> tradedEquity{0}, tradedDerivatives{0}, tradedCurrency{0};
  LimitEngine engine;

  // The record starts as zeros and at most size less one bytes are copied, so the id and group
  // always end in a zero, even when cut.
  static ScripMasterRecord Scrip(int32_t code, const char* id, char kind, const char* group, int32_t lot = 1) {
    ScripMasterRecord s{};
    s.ScripCode = code;
    std::memcpy(s.ScripId, id, std::min(std::strlen(id), sizeof s.ScripId - 1));
    s.Segment = kind;
    std::memcpy(s.Group, group, std::min(std::strlen(group), sizeof s.Group - 1));
    s.LotMultiplier = lot;
    s.MarketLot = lot;
    return s;
  }

  LimitWorld() {
    scrips.resize(kScripCount);
    scrips[kEq] = Scrip(500001, "ALPHA", 'E', "A");
    scrips[kEqNoGroup] = Scrip(500002, "BETA", 'E', "ZZ");
    scrips[kFut] = Scrip(800001, "NIFTYFUT", 'F', "F");
    scrips[kPut] = Scrip(800002, "NIFTYPE", 'P', "F");
    scrips[kPut].StrikePrice = 10000;  // 100.00
    scrips[kCur] = Scrip(900001, "USDINR", 'X', "X", 1000);
    scrips[kCurOpt] = Scrip(900002, "USDINRCE", 'X', "X", 1000);
    scrips[kCurOpt].OptionKind = 'C';
    scrips[kCurOpt].StrikePrice = 8300;
    scrips[kNearLeg] = Scrip(800010, "NEARFUT", 'F', "F");
    scrips[kFarLeg] = Scrip(800011, "FARFUT", 'F', "G");
    scrips[kSpread] = Scrip(800012, "SPREADFUT", 'F', "F");
    scrips[kSpread].SpreadColumn28 = 'S';
    scrips[kAvm] = Scrip(500003, "AVMSCRIP", 'E', "A");
    scrips[kAvm].AvmFlag = 'Y';
    legPrices[kNearLeg] = 10050;  // 100.50
    legPrices[kFarLeg] = 10125;

    LimitSources& s = engine.sources;
    // The span is made afresh on each call and is good only until the vector is resized.
    s.scrips = [this] { return std::span<const ScripMasterRecord>(scrips); };
    auto item = [this](int32_t index, const FakeOrder& o) {
      PendingLimitItem p;
      p.index = index;
      p.scripCode = o.code;
      p.orderType = o.type;
      p.side = o.side;
      p.rate = o.rate;
      p.quantity = o.qty;
      return p;
    };
    s.forEachPendingOrder = [this, item](const std::function<void(const PendingLimitItem&)>& f) {
      for (auto& [i, o] : orders) if (o.pending) f(item(i, o));
    };
    s.forEachPendingStopLoss = [this, item](const std::function<void(const PendingLimitItem&)>& f) {
      for (auto& [i, o] : stopLosses) if (o.pending) f(item(i, o));
    };
    s.forEachTrade = [this](const std::function<void(const TradeLimitItem&)>& f) {
      for (const FakeOrder& t : trades) {
        // A trade is handed over by scrip id, not by code, so the code is looked up first; a trade
        // whose code is not in the master is left out.
        const ScripMasterRecord* sc = nullptr;
        for (auto& x : scrips) if (x.ScripCode == t.code) sc = &x;
        if (sc) f(TradeLimitItem{sc->ScripId, t.rate, t.qty, t.side});
      }
    };
    // Answers only for an order still pending. The two lookups after it, orderFacts and
    // orderBefore, also answer for one that is no longer pending.
    s.pendingOrder = [this, item](int32_t i, PendingLimitItem& out) {
      auto found = orders.find(i);
      if (found == orders.end() || !found->second.pending) return false;
      out = item(i, found->second);
      return true;
    };
    s.orderFacts = [this](int32_t i, char& type, char& side, int32_t& revealed) {
      auto found = orders.find(i);
      if (found == orders.end()) return false;
      type = found->second.type;
      side = found->second.side;
      revealed = 0;
      return true;
    };
    s.orderBefore = [this](int32_t i, int32_t& qty, int32_t& rate) {
      auto found = orders.find(i);
      if (found == orders.end()) return false;
      qty = found->second.qty;
      rate = found->second.rate;
      return true;
    };
    // A scrip without an entry has bought and sold nothing, so both outputs are set to 0 and never
    // left as they came in.
    s.netPosition = [this](int32_t i, int32_t& b, int32_t& so) {
      auto found = netPositions.find(i);
      b = found == netPositions.end() ? 0 : found->second.first;
      so = found == netPositions.end() ? 0 : found->second.second;
    };
    s.spreadLegs = [this](int32_t code, int32_t& nearIndex, int32_t& farIndex) {
      if (code != scrips[kSpread].ScripCode) return false;
      nearIndex = kNearLeg;
      farIndex = kFarLeg;
      return true;
    };
    // Looking with count first keeps a query for an unpriced scrip from adding an entry to the
    // map; such a scrip has price 0.
    s.legPrice = [this](int32_t i) { return legPrices.count(i) ? legPrices[i] : 0; };
    s.tradedNetValue = [this](char kind) {
      return kind == 'E' ? tradedEquity.load() : kind == 'X' ? tradedCurrency.load() : tradedDerivatives.load();
    };
    LimitUi& ui = engine.ui;
    ui.setStatus = [this](uintptr_t, int, const std::string& t) { statusTexts.push_back(t); };
    ui.beep = [this](int n) { beeps += n; };
    ui.ask = [this](uintptr_t, const std::string& t, const std::string&) {
      questions.push_back(t);
      return answerYes;
    };
    ui.postOrderRefused = [this](uintptr_t) { ++refusedPosts; };
    ui.setBatchReason = [this](int32_t, const std::string& t) { batchReasons.push_back(t); };
    ui.warnings = [this] { return warnings; };

    // The callbacks are set before the first engine call, so the engine can see the scrip master
    // while it builds its rows and group table.
    engine.LoadSelfLimitRows();
    engine.AllocGroupLimitData();
    engine.BuildGroupLimitTable();
    // Each segment starts with 10 lakhs to buy and 10 to sell, that is 1,000,000.00 each way; the
    // -1 values set no limit.
    for (int32_t seg : {kSegmentEquityCode, kSegmentDerivativesCode, kSegmentCurrencyCode})
      engine.StoreSegmentLimits(seg, 10, 10, -1, -1, -1, -1, -1);
    // Without decoded rights the buy switch stays off and bookings would leave the remaining buy
    // value alone.
    for (int32_t seg : {kSegmentCurrencyCode, kSegmentDerivativesCode, kSegmentEquityCode})
      engine.DecodeTraderRights(seg, 0x1FFFFFFF);
    engine.ApplyDefaultScripLimits();
  }

  // The order entry's road: check, send in `slot`, then the reply applies the slot's booking.
  int Book(const OrderLimitCheck& check, int32_t orderIndex, int slot = 0) {
    if (!engine.CheckOrderLimits(check)) return 0;
    engine.MoveStagedBooking(slot);
    engine.ReleaseOrderLimits(check.masterIndex, orderIndex, slot);
    return 1;
  }
  // The price is in rupees, unlike the rate of a FakeOrder. A new order keeps record at -1; a
  // change or cancellation passes the index of the order it concerns.
  static OrderLimitCheck Order(int32_t index, char action, char side, int32_t qty, double price, char type = 'L',
                               int32_t record = -1) {
    OrderLimitCheck c;
    c.masterIndex = index;
    c.action = action;
    c.side = side;
    c.orderType = type;
    c.recordIndex = record;
    c.quantity = qty;
    c.price = price;
    return c;
  }
};
