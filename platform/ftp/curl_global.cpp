/*
 * Runs curl_global_init once per process, even when several threads call it together.
 */
#include "platform/ftp/curl_global.h"

#include <curl/curl.h>

#include <mutex>

namespace platform {

void CurlGlobalInit() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

}  // namespace platform
