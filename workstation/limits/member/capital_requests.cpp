/*
 * Builds two host requests and sends them through replaceable hooks, which by default lead to the
 * host link and the logon state. One state object, built on first use, is shared by the callers.
 * The requester should be set before a query is sent, so that its answers are routed to the right
 * window.
 */
#include "workstation/limits/member/capital_requests.h"

#include <memory>

#include "workstation/shell/hostlink/host_link_state.h"
#include "workstation/shell/hostlink/request_path.h"
#include "workstation/shell/logon/logon_state.h"

namespace {

std::unique_ptr<CapitalRequestState> MakeCapitalRequestState() {
  auto s = std::make_unique<CapitalRequestState>();
  s->services.sendRequest = [](const void* message, int length, platform::Hwnd status) {
    return SendHostRequest(message, length, 0, status);
  };
  s->services.subTraderId = [] { return Logon().subTraderId; };
  s->services.routeCapitalInfo = [](int requester) {
    HostLink().marks.capitalInfoRoute = requester;
  };
  return s;
}

// A reset replaces the object, so a reference taken from CapitalRequests() must not be kept across
// ResetCapitalRequests().
std::unique_ptr<CapitalRequestState>& CapitalRequestStatePointer() {
  static std::unique_ptr<CapitalRequestState> state = MakeCapitalRequestState();
  return state;
}

}  // namespace

CapitalRequestState& CapitalRequests() { return *CapitalRequestStatePointer(); }
void ResetCapitalRequests() { CapitalRequestStatePointer() = MakeCapitalRequestState(); }

protocol::CapitalInfoRequest BuildCapitalInfoRequest(uint16_t subTraderId) {
  protocol::CapitalInfoRequest r{};
  r.code = protocol::kCapitalInfoCode;
  // The id goes into the upper 16 bits: 5 becomes 0x00050000.
  r.subTrader = uint32_t(subTraderId) << 16;
  return r;
}

protocol::CmLimitSetRequest BuildCmLimitSetRequest(uint16_t subTraderId, int32_t memberCode, int64_t limit) {
  protocol::CmLimitSetRequest r{};
  r.code = protocol::kCmLimitSetCode;
  r.subTrader = uint32_t(subTraderId) << 16;
  r.memberCode = memberCode;
  r.tradingLimit = limit;
  return r;
}

void SetCapitalInfoRequester(int requester) {
  CapitalRequestState& s = CapitalRequests();
  s.capitalInfoRequester = requester;
  // With no hook set, the requester is still recorded but no route changes.
  if (s.services.routeCapitalInfo) s.services.routeCapitalInfo(requester);
}

int SendCapitalInfoQuery() {
  CapitalRequestState& s = CapitalRequests();
  const protocol::CapitalInfoRequest r = BuildCapitalInfoRequest(s.services.subTraderId());
  const int slot = s.services.sendRequest(&r, int(sizeof r), s.statusWindow);
  // A failed send leaves the flag as it was, so the query can be tried again at once.
  if (slot >= 0) s.requestInProgress = true;
  return slot;
}

int SendCmLimitSet(int32_t memberCode, int64_t limit) {
  CapitalRequestState& s = CapitalRequests();
  const protocol::CmLimitSetRequest r = BuildCmLimitSetRequest(s.services.subTraderId(), memberCode, limit);
  return s.services.sendRequest(&r, int(sizeof r), s.statusWindow);
}
