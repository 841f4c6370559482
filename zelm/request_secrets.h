// The passwords a request carries (log-on, log-off and the password
// changes). Zelm takes a request out of its slot and then blanks these bytes
// in the slot itself, so no password stays in the shared request mapping for
// the rest of the session; the copy it sends from is blanked once sent.
#pragma once

#include <cstddef>
#include <span>

namespace zelm {

// Zeroes the password fields of the request in `message` (its code first);
// true when it held any. Other requests are left alone.
bool BlankRequestSecrets(std::span<std::byte> message);

}  // namespace zelm
