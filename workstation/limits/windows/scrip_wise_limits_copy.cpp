// "Set Same &Limits For": the shown trader's limits copied to the traders
// of the targets edit, one LimitsCopyRequest (22014) at a time (replies
// 2024, the next target 2025).
#include <string>

#include "workstation/limits/admin/admin_action_log.h"
#include "workstation/limits/windows/copy_targets.h"
#include "workstation/limits/windows/scrip_wise_limits_internal.h"

using namespace platform;

namespace scrip_limits {
namespace {

LimitsCopyCalls CopyCalls() {
  LimitsCopyCalls c;
  c.send = [](int32_t source, int32_t target) {
    const auto request = BuildLimitsCopyRequest(source, target, V().subTraderId());
    const bool queued = V().sendRequest(request.data(), int(request.size()), S().window) >= 0;
    S().copyAwaiting = queued;
    return queued;
  };
  c.status = [](std::string_view text) { Status(text); };
  c.enableCopyButton = [](bool enable) { EnableId(kCopyButton, enable); };
  c.copyRow = [](int32_t source, int32_t target) { V().copyTraderRow(source, target); };
  c.log = [](int action, int32_t target, std::string_view text) {
    // A done copy names the target's row of the trader limits table; a failed one its number.
    const int32_t index = action == kCopyLogFailed ? target : V().traderRow(target);
    LogAdminAction(index, int16_t(action), std::string(text).c_str());
  };
  c.beep = [](int times) { Beeps(times); };
  return c;
}

}  // namespace

void StartLimitsCopy() {
  ScripWiseLimitsState& s = S();
  if (s.copy && s.copy->Running()) return;
  s.copy.reset();
  const std::vector<int32_t> ids = V().traderIds();
  CopyTargets targets = ParseCopyTargets(Text(kCopyTargetsEdit), ids);
  if (!targets.ok()) {
    Status(targets.error);
    return;
  }
  s.copy = std::make_unique<LimitsCopyRun>(CopyCalls());
  s.copy->Start(s.currentTrader, std::move(targets.targets));
}

void OnLimitsCopyReply(WParam wParam, const uint8_t* reply) {
  ScripWiseLimitsState& s = S();
  if (!s.copy) return;
  s.copyAwaiting = false;
  constexpr size_t kCopyReplyBytes = 52;
  s.copy->OnReply(wParam == kReplyFailed || !reply, ReadLimitsCopyReply(reply, reply ? kCopyReplyBytes : 0));
}

void NextLimitsCopy() {
  ScripWiseLimitsState& s = S();
  if (s.copy && s.copy->Running() && !s.copyAwaiting) s.copy->Step();
}

}  // namespace scrip_limits
