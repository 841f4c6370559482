// libcurl's process-wide set-up, made once for every client of this layer
// (the FTP client and the HTTP fetch) before their first transfer handle.
#pragma once

namespace platform {

void CurlGlobalInit();

}  // namespace platform
