// The link's socket over the platform's TCP sockets.
#pragma once

#include <memory>

#include "zelm/zelm_environment.h"

namespace zelm {

// A new stream socket, or null with the error in platform::LastSocketError().
std::unique_ptr<HostSocket> OpenNetHostSocket();

}  // namespace zelm
