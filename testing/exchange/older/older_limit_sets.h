// What the older host's limit set services share (the trader limits and
// suspension service, the scrip and group limits service): the trader
// store, the NARVPlus side of the limits, the refusals the run-time command
// "refuse-limits TRADER CODE TEXT" sets, and the checks every set passes.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "testing/exchange/older/older_host_service.h"
#include "testing/exchange/traders/online_limits.h"
#include "testing/exchange/traders/trader_store.h"

namespace testexchange {

struct LimitSetRefusal {
  int16_t status = 0;
  std::string text;
};

struct LimitSetContext {
  std::shared_ptr<TraderStore> store;
  OnlineLimits online;
  // By trader (0: the sets for every trader of the member), until ended with status 0.
  std::shared_ptr<std::map<int32_t, LimitSetRefusal>> refusals = std::make_shared<std::map<int32_t, LimitSetRefusal>>();
};

// Status of a set answered with a reason: a torn request, a session that is
// no administrator, a target that is no trader of the member.
inline constexpr int16_t kLimitSetInvalid = 1;
inline constexpr int16_t kLimitSetNotAdministrator = 16;

// The reply every set gets: code, status at 4 (little-endian, or big-endian
// for the copy), the text at 12 (at most 39 characters), 52 bytes.
std::vector<uint8_t> LimitSetReply(int32_t code, int16_t status, const std::string& text, bool bigEndianStatus = false);

// A set before the session's log-on is refused by the host (true: it was).
bool RefusedBeforeLogOn(const OlderHostRequest& request, const OlderHostAnswer& answer);

// The refusal of a set of `length` bytes naming `target` (0: every trader),
// or nullopt when it may go on.
std::optional<LimitSetRefusal> CheckLimitSet(const LimitSetContext& context, const OlderHostRequest& request,
                                             size_t length, int32_t target);

// The traders a set naming `target` changes: that trader, or for 0 every
// trader of the member who is no administrator.
std::vector<StoredTrader> LimitSetTargets(const LimitSetContext& context, int32_t member, int32_t target);

}  // namespace testexchange
