/*
 * Looks up a code's rule by linear scan, falling back to the not-implemented rule, and tells
 * control frames from the rest.
 */
#include "zelm/link_control.h"

namespace zelm {

const ControlRule& FindControlRule(int32_t code) {
  for (const ControlRule& rule : kControlRules)
    if (rule.code == code) return rule;
  return kNotImplementedRule;
}

bool IsControlFrame(int32_t channel, int32_t firstWord) {
  if (protocol::IsLinkControlCode(firstWord)) return true;
  return channel == protocol::kChannelControl && firstWord == protocol::kEcastQueryRateReached;
}

}  // namespace zelm
