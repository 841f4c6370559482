/*
 * Sets limits, suspends or activates, and copies limits between traders, working on the trader
 * store in the context. Each request goes through Passes before a field is used, is then applied
 * to the store, and gets one answer however many traders it touched. Limit sets and copies are
 * also reported through the context's online callbacks, after the store has changed. The
 * "refuse-limits" command edits the refusals map, which the context holds by pointer.
 */
#include "testing/exchange/older/older_trader_batch_service.h"

#include <sstream>

#include "protocol/byte_reader.h"

namespace testexchange {
namespace {

// Each request names its target trader at a different offset: +20 in the limits set, +4 in the
// suspension and +12 in the copy.
constexpr int32_t kLimitsSetCode = 22001;
constexpr size_t kLimitsSetLength = 60;
constexpr int32_t kSuspensionCode = 22018;
constexpr size_t kSuspensionLength = 18;
constexpr int32_t kCopyCode = 22014;
constexpr size_t kCopyLength = 16;

// Reads without a bounds check, so the caller must know that the message reaches at + 4.
int32_t Word(const OlderHostRequest& r, size_t at) { return int32_t(protocol::LoadLe32(r.message.data() + at)); }

class OlderTraderBatchService : public OlderHostService {
 public:
  explicit OlderTraderBatchService(LimitSetContext context) : c_(std::move(context)) {}

  bool Answers(int32_t code) const override {
    return code == kLimitsSetCode || code == kSuspensionCode || code == kCopyCode;
  }

  void Answer(const OlderHostRequest& r, const OlderHostAnswer& answer) override {
    if (RefusedBeforeLogOn(r, answer)) return;
    switch (r.code) {
      case kLimitsSetCode: SetLimits(r, answer); return;
      case kSuspensionCode: Suspend(r, answer); return;
      case kCopyCode: Copy(r, answer); return;
      default: return;
    }
  }

  OlderCommandResult Command(const std::string& line, std::string& error) override {
    std::istringstream in(line);
    std::string verb, text;
    in >> verb;
    if (verb != "refuse-limits") return OlderCommandResult::NotMine;
    long trader = -1, status = -1;
    // A failed read stores 0 in its variable, and 0 is a valid status: without this line
    // "refuse-limits 5 x" would pass for status 0 and remove the refusal of trader 5.
    if (!(in >> trader >> status)) trader = -1;
    std::getline(in >> std::ws, text);
    // The upper limit of 32767 lets the status fit the int16_t it is stored in. The text may be
    // missing only when status 0 ends a refusal.
    if (trader < 0 || trader > 99999 || status < 0 || status > 32767 || (status != 0 && text.empty())) {
      error = "usage: refuse-limits TRADER CODE TEXT (TRADER 0: every trader; CODE 0 ends it)";
      return OlderCommandResult::Bad;
    }
    // Ending a refusal that was never set does nothing; setting one again replaces its status and
    // text.
    if (status == 0) c_.refusals->erase(int32_t(trader));
    else (*c_.refusals)[int32_t(trader)] = {int16_t(status), text};
    return OlderCommandResult::Done;
  }

 private:
  // Checks the set; answers its refusal and returns false, or true to go on.
  bool Passes(const OlderHostRequest& r, const OlderHostAnswer& answer, size_t length, size_t targetAt) {
    // The length is not yet checked here, so a message too short for the target counts as target
    // 0.
    const int32_t target = r.message.size() >= targetAt + 4 ? Word(r, targetAt) : 0;
    if (const std::optional<LimitSetRefusal> refusal = CheckLimitSet(c_, r, length, target)) {
      // The last argument marks the reply to a copy, matching the one Copy passes in its own
      // answers.
      answer.reply(r.key, LimitSetReply(r.code, refusal->status, refusal->text, r.code == kCopyCode), r.code);
      return false;
    }
    return true;
  }

  void SetLimits(const OlderHostRequest& r, const OlderHostAnswer& answer) {
    if (!Passes(r, answer, kLimitsSetLength, 20)) return;
    int32_t limits[7];
    // The seven words fill +32 to +59, the end of the 60-byte message.
    for (int k = 0; k < 7; ++k) limits[k] = Word(r, 32 + 4 * size_t(k));
    // All values are tested before the store is touched, so one bad value leaves the traders
    // unchanged. -1 is the lowest allowed.
    for (int32_t value : limits) {
      if (value < -1) {
        answer.reply(r.key, LimitSetReply(r.code, kLimitSetInvalid, "Invalid Limit Value"), r.code);
        return;
      }
    }
    const uint32_t rights = protocol::LoadLe32(r.message.data() + 24);
    // The set may reach several traders. Only the id of each returned copy is used; the change
    // itself is made on the stored record.
    for (const StoredTrader& target : LimitSetTargets(c_, r.memberId, Word(r, 20))) {
      c_.store->Update(r.memberId, target.trader, [&](StoredTrader& t) {
        t.grossBuy = limits[0], t.grossSell = limits[1], t.netValue = limits[2];
        t.netBuyQty = limits[3], t.netSellQty = limits[4], t.singleOrderQty = limits[5], t.singleOrderValue = limits[6];
        // Only the suspension changes the active bit.
        t.rights = (rights & ~kActiveRight) | (t.rights & kActiveRight);
      });
      // The trader is looked up again because the copy in the loop still has the old limits.
      if (c_.online.traderLimits) c_.online.traderLimits(*c_.store->Find(r.memberId, target.trader));
    }
    answer.reply(r.key, LimitSetReply(r.code, 0, "Trader Limits Set Successfully"), r.code);
  }

  void Suspend(const OlderHostRequest& r, const OlderHostAnswer& answer) {
    if (!Passes(r, answer, kSuspensionLength, 4)) return;
    // Only the active bit of this word counts; the other rights sent with it are ignored.
    const bool active = (protocol::LoadLe32(r.message.data() + 8) & kActiveRight) != 0;
    for (const StoredTrader& target : LimitSetTargets(c_, r.memberId, Word(r, 4))) {
      c_.store->Update(r.memberId, target.trader, [&](StoredTrader& t) {
        // Sets or clears that one bit and keeps the rest, so repeating the request changes nothing
        // more.
        t.rights = active ? t.rights | kActiveRight : t.rights & ~kActiveRight;
      });
    }
    answer.reply(r.key,
                 LimitSetReply(r.code, 0, active ? "Trader Activated Successfully" : "Trader Suspended Successfully"),
                 r.code);
  }

  void Copy(const OlderHostRequest& r, const OlderHostAnswer& answer) {
    if (!Passes(r, answer, kCopyLength, 12)) return;
    const int32_t source = Word(r, 8), target = Word(r, 12);
    // The source is looked up under the requesting member, so limits cannot be copied from another
    // member's trader.
    const std::optional<StoredTrader> from = c_.store->Find(r.memberId, source);
    // A copy needs one named target, so 0 is refused here even if Passes let it through. An
    // unknown source, the target itself as source, or a collateral operator as source is refused
    // too.
    if (target == 0 || source == target || !from || from->userCategory == kCollateralOperatorCategory) {
      answer.reply(r.key, LimitSetReply(r.code, kLimitSetInvalid, "Invalid Trader Id", true), r.code);
      return;
    }
    // Takes over the seven limits and the rights except the active bit: a suspended target stays
    // suspended even when the source is active.
    c_.store->Update(r.memberId, target, [&](StoredTrader& t) {
      t.grossBuy = from->grossBuy, t.grossSell = from->grossSell, t.netValue = from->netValue;
      t.netBuyQty = from->netBuyQty, t.netSellQty = from->netSellQty;
      t.singleOrderQty = from->singleOrderQty, t.singleOrderValue = from->singleOrderValue;
      t.rights = (from->rights & ~kActiveRight) | (t.rights & kActiveRight);
    });
    // The target's new limits are reported first, then the copy itself with both ids; either
    // callback may be unset.
    if (c_.online.traderLimits) c_.online.traderLimits(*c_.store->Find(r.memberId, target));
    if (c_.online.copyLimits) c_.online.copyLimits(r.memberId, source, target);
    answer.reply(r.key, LimitSetReply(r.code, 0, "Limits Copied Successfully", true), r.code);
  }

  LimitSetContext c_;
};

}  // namespace

std::unique_ptr<OlderHostService> MakeOlderTraderBatchService(LimitSetContext context) {
  return std::make_unique<OlderTraderBatchService>(std::move(context));
}

}  // namespace testexchange
