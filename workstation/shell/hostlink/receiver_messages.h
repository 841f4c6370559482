// Messages to the receiver windows the host link hands replies and notices
// to, found by template name (ReceiverWindow).
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/kernel/message.h"

struct HostLinkState;

// Sends a message to a receiver window by template name; 0 when the window
// does not exist or no sender is set.
platform::LResult SendToReceiver(HostLinkState& s, std::string_view receiver, uint32_t message,
                                 platform::WParam wParam, platform::LParam lParam);
