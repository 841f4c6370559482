// The log-in block handed to the outside lending program in TSLogIn_mapfile,
// under TSLogDetail_semaphore. The outside program reads the password as
// plain text in this block: that is its contract, and the block is the only
// place the workstation writes it.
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
