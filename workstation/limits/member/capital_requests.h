// The member's capital information query (1922) and the trading member's
// limit set (25001), and the two flags the limit windows share:
// `capitalInfoRequester` (0: the CM limits window receives the capital
// information answers, 1: the trade limits window, 2: the client-wise
// exposure window) and `requestInProgress`
// (a CM download or set is under way).
#pragma once

#include <array>
#include <cstdint>
#include <functional>

#include "common/named_hook.h"
#include "platform/kernel/message.h"
#include "protocol/capital_info.h"

// What the requests reach outside themselves; the program's defaults unless a test sets them.
struct CapitalRequestServices {
  // SendHostRequest with the status window: the slot, or -1.
  NamedHook<int(const void* message, int length, platform::Hwnd statusWindow)> sendRequest{"CapitalRequestServices::sendRequest"};
  NamedHook<uint16_t()> subTraderId{"CapitalRequestServices::subTraderId"};
  // Points the dispatchers' 1922/1923 routes at the requester.
  NamedHook<void(int requester)> routeCapitalInfo{"CapitalRequestServices::routeCapitalInfo"};
};

struct CapitalRequestState {
  int capitalInfoRequester = 0;
  bool requestInProgress = false;
  platform::Hwnd statusWindow = 0;  // the CM limits window, whose status line takes the failures
  CapitalRequestServices services;
};
CapitalRequestState& CapitalRequests();
void ResetCapitalRequests();

protocol::CapitalInfoRequest BuildCapitalInfoRequest(uint16_t subTraderId);
protocol::CmLimitSetRequest BuildCmLimitSetRequest(uint16_t subTraderId, int32_t memberCode, int64_t limit);

void SetCapitalInfoRequester(int requester);
// The request slot, or -1.
int SendCapitalInfoQuery();
int SendCmLimitSet(int32_t memberCode, int64_t limit);
