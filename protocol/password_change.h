// The password change request (1134, 22010) and the expired-password change
// request (1133, 22011): one 30-byte layout; and the size of their reply.
#pragma once

#include <cstddef>
#include <cstdint>

namespace protocol {

#pragma pack(push, 1)
struct PasswordChangeRequest {
  int32_t code;
  char oldPassword[11];  // NUL-terminated, at most 10 characters
  char newPassword[11];
  uint32_t subTrader;    // the sub-trader id in the upper 16 bits
};
#pragma pack(pop)
static_assert(sizeof(PasswordChangeRequest) == 30);
static_assert(offsetof(PasswordChangeRequest, oldPassword) == 4);
static_assert(offsetof(PasswordChangeRequest, newPassword) == 15);
static_assert(offsetof(PasswordChangeRequest, subTrader) == 26);
using ExpiredPasswordChangeRequest = PasswordChangeRequest;

// PasswordChangeReply as read: i32 code, i16 status at 4 (0 changed, 1
// changed with a failure at the QEL host, else refused), text from 6.
inline constexpr size_t kPasswordChangeReplySize = 50;

}  // namespace protocol
