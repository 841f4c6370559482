/*
 * Holds the steps that limit set services share: refusing a session not logged on, checking the
 * set, finding the traders it changes and building the reply. The checks read the trader store and
 * the configured refusals through the context, whose store pointer must be set first, and they
 * change neither.
 */
#include "testing/exchange/older/older_limit_sets.h"

#include <algorithm>
#include <cstring>

#include "protocol/byte_reader.h"

namespace testexchange {

std::vector<uint8_t> LimitSetReply(int32_t code, int16_t status, const std::string& text, bool bigEndianStatus) {
  std::vector<uint8_t> m(52, 0);
  protocol::StoreLe32(m.data(), uint32_t(code));
  if (bigEndianStatus) protocol::StoreBe16(m.data() + 4, uint16_t(status));
  else protocol::StoreLe16(m.data() + 4, uint16_t(status));
  // At most 39 characters from offset 12 end at byte 50, so the zeroed byte 51 always terminates
  // the text.
  std::memcpy(m.data() + 12, text.data(), std::min<size_t>(text.size(), 39));
  return m;
}

bool RefusedBeforeLogOn(const OlderHostRequest& request, const OlderHostAnswer& answer) {
  if (request.loggedOn) return false;
  // The refusal has already gone out when this returns true, so the caller must stop without
  // replying again.
  answer.refuse(16054, "Trader not logged on");
  return true;
}

std::optional<LimitSetRefusal> CheckLimitSet(const LimitSetContext& context, const OlderHostRequest& request,
                                             size_t length, int32_t target) {
  if (request.message.size() < length) return LimitSetRefusal{kLimitSetInvalid, "Incomplete Request"};
  const std::optional<StoredTrader> self = context.store->Find(request.memberId, request.traderId);
  if (!self || !self->administrator)
    return LimitSetRefusal{kLimitSetNotAdministrator, "Limits set by administrators only"};
  if (target != 0) {
    const std::optional<StoredTrader> t = context.store->Find(request.memberId, target);
    if (!t || t->userCategory == kCollateralOperatorCategory) return LimitSetRefusal{kLimitSetInvalid, "Invalid Trader Id"};
  }
  // Looked up last and by the exact target, so a genuine fault is reported first, and a refusal
  // stored under 0 does not touch a set naming one trader.
  if (const auto it = context.refusals->find(target); it != context.refusals->end()) return it->second;
  return std::nullopt;
}

std::vector<StoredTrader> LimitSetTargets(const LimitSetContext& context, int32_t member, int32_t target) {
  std::vector<StoredTrader> out;
  for (const StoredTrader& t : context.store->TradersOf(member)) {
    // A named trader is matched even when an administrator; administrators are left out for target
    // 0 alone. No match gives an empty list.
    if (target == 0 ? !t.administrator : t.trader == target) out.push_back(t);
  }
  return out;
}

}  // namespace testexchange
