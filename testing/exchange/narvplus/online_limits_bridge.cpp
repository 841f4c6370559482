/*
 * Builds a set of four callbacks that pass a trader's overall, scrip and group limits, and the
 * copying of limits, on to the NARVPlus engine. Each callback hands its engine calls to
 * NarvPlusHost::Run as one piece of work, naming users by the key HostUserKey makes of member and
 * trader. The callbacks hold the host by reference, so it must outlive them.
 */
#include "testing/exchange/narvplus/online_limits_bridge.h"

namespace testexchange {

namespace {

HostEngine::TraderLimitValues ValuesOf(const StoredTrader& t) {
  HostEngine::TraderLimitValues v;
  v.grossBuy = t.grossBuy;
  v.grossSell = t.grossSell;
  v.net = t.netValue;
  v.buyQty = t.netBuyQty;
  v.sellQty = t.netSellQty;
  v.orderQty = t.singleOrderQty;
  v.orderValue = t.singleOrderValue;
  v.rights = t.rights;
  return v;
}

}  // namespace

OnlineLimits OnlineLimitsOf(NarvPlusHost& host) {
  OnlineLimits online;
  online.traderLimits = [&host](const StoredTrader& t) {
    host.Run([&](HostEngine& engine, HostEngine::Effects& effects) {
      // One stored set of limits goes to all three segments alike.
      for (HostSegment s : {HostSegment::kEquity, HostSegment::kDerivatives, HostSegment::kCurrency})
        engine.SetSegmentLimits(HostUserKey(t.member, t.trader), s, ValuesOf(t), effects);
    });
  };
  // A removal returns what the engine reports; a setting returns true once the engine has been
  // called.
  online.scripLimit = [&host](int32_t member, int32_t trader, int32_t scrip, int32_t buy, int32_t sell, bool remove) {
    bool done = false;
    host.Run([&](HostEngine& engine, HostEngine::Effects& effects) {
      const int32_t key = HostUserKey(member, trader);
      if (remove) {
        done = engine.RemoveScripLimit(key, scrip, effects);
        return;
      }
      HostSegment segment = HostSegment::kEquity;
      engine.SetScripLimit(key, scrip, buy, sell, segment, effects);
      done = true;
    });
    return done;
  };
  online.groupLimit = [&host](int32_t member, int32_t trader, const std::string& group, int64_t buy, int64_t sell) {
    host.Run([&](HostEngine& engine, HostEngine::Effects& effects) {
      const int32_t key = HostUserKey(member, trader);
      // The caller names no segment, so the engine picks it from the user's key.
      engine.SetGroupLimit(key, engine.GroupLimitSegment(key), group, buy, sell, effects);
    });
  };
  online.copyLimits = [&host](int32_t member, int32_t source, int32_t target) {
    host.Run([&](HostEngine& engine, HostEngine::Effects& effects) {
      engine.CopyUserLimits(HostUserKey(member, source), HostUserKey(member, target), effects);
    });
  };
  return online;
}

}  // namespace testexchange
