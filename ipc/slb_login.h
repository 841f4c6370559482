// The log-in block handed to the outside lending program in TSLogIn_mapfile,
// under TSLogDetail_semaphore. The suite keeps passwords out of shared
// objects: kdp writes the member and trader ids here and leaves the password
// bytes zero. The password reaches only the program kdp started, through the
// one-time private token "PROFILE/slblogon.token" in the launcher's form
// (ipc/logon_handover.h); a lending program must take it from there.
#pragma once

#include <cstddef>
#include <cstdint>

namespace ipc {

#pragma pack(push, 1)

struct SlbLogInBlock {
  uint32_t memberId;
  uint32_t traderId;
  char password[11];  // at most 10 characters and a zero byte
};
static_assert(sizeof(SlbLogInBlock) == 19);
static_assert(offsetof(SlbLogInBlock, traderId) == 4);
static_assert(offsetof(SlbLogInBlock, password) == 8);

#pragma pack(pop)

}  // namespace ipc
