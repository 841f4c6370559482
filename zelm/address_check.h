// The checks of the configured host addresses and of the gateway port.
#pragma once

#include <cstdint>
#include <string_view>

namespace zelm {

// Four decimal numbers separated by dots, the first 1..255 and the others
// 0..255, and exactly the text "%u.%u.%u.%u" gives back: no leading zeros,
// no blanks, nothing after the last number.
bool IsValidHostAddress(std::string_view text);

// The port as the site file's `GAQPort` gives it: the leading decimal
// number of the value (atoi's reading), 0 when there is none. A number no
// TCP port can have is 0 too, so it is reported as a bad port rather than
// reaching another port by wrapping.
int32_t ParseGatewayPort(std::string_view text);

}  // namespace zelm
