// The gateway's link control codes and what Zelm does with each: one table,
// so the rules read side by side. A frame is a control message when its
// body's first word lies in 0..1,000, whatever its channel; the gateway's
// query-rate refusal 4001 lies above that range but is one too when it comes
// on channel -1 (else it would vanish and its request hang).
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "protocol/link_frame.h"

namespace zelm {

enum class ControlAction {
  kConnectReplyGuarded,  // the connect reply, under zelmsrv_semaphore
  kConnectReply,         // the connect reply
  kDuplicateTerminal,    // log, tell the workstation (0, 33)
  kFailedRequest,        // log, the body goes to the request's reply slot with 1174
  kRefused,              // log with 800, tell (800, error number), close the socket
  kLogOnly,              // log, nothing else
  kCloseQuietly,         // log, closing flag 1, close the socket, tell nobody
  kNotImplemented,       // the one row for a code no rule names
};

struct ControlRule {
  int32_t code;
  ControlAction action;
  std::string_view text;  // the log rows' description; empty: no row
};

inline constexpr ControlRule kControlRules[] = {
    {0, ControlAction::kConnectReplyGuarded, ""},
    {10, ControlAction::kConnectReply, ""},
    {33, ControlAction::kDuplicateTerminal, "Duplicate Termid msg Rcvd from Host"},
    {100, ControlAction::kFailedRequest, "Invalid msg was sent to Host"},
    {200, ControlAction::kFailedRequest, "Error rcvd from GAQ"},
    {300, ControlAction::kRefused, "Connection Refused by remote Host"},
    {301, ControlAction::kLogOnly, "PortNo is invalid"},
    {302, ControlAction::kCloseQuietly, "PortNo1 and PortNo2 are invalid"},
    {401, ControlAction::kLogOnly, "IP Address is invalid"},
    {402, ControlAction::kCloseQuietly, "PR IP and DR IP are invalid"},
    // The gateway's order-rate limits refuse one request; its slot must be freed.
    {500, ControlAction::kFailedRequest, "Error rcvd from GAQ"},
    {800, ControlAction::kRefused, "Connection Refused by remote Host"},
    {802, ControlAction::kFailedRequest, "Pathway error rcvd from Host"},
    {804, ControlAction::kFailedRequest, "Error rcvd from GAQ"},
    {805, ControlAction::kFailedRequest, "Error rcvd from GAQ"},
    {901, ControlAction::kFailedRequest, "Error rcvd from GAQ"},
    {1000, ControlAction::kFailedRequest, "Error rcvd from GAQ"},
    {protocol::kEcastQueryRateReached, ControlAction::kFailedRequest, "Error rcvd from GAQ"},
};

inline constexpr ControlRule kNotImplementedRule{-1, ControlAction::kNotImplemented,
                                                 "Msg type Not yet implemeted on FEND rcvd.."};

const ControlRule& FindControlRule(int32_t code);

// Whether a complete frame goes to the control handling.
bool IsControlFrame(int32_t channel, int32_t firstWord);

}  // namespace zelm
