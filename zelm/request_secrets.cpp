/*
 * Picks the password fields by the transaction code in the message's first four bytes and
 * overwrites them with zeros in place. The result follows the code alone; other codes leave the
 * message as it was.
 */
#include "zelm/request_secrets.h"

#include <algorithm>
#include <cstring>

#include "protocol/byte_reader.h"
#include "protocol/logon.h"
#include "protocol/password_change.h"
#include "protocol/transaction_codes.h"

namespace zelm {
namespace {

struct SecretSpan {
  size_t offset;
  size_t size;
};

void Blank(std::span<std::byte> message, SecretSpan field) {
  // A field is cut at the message's end: 12 bytes at offset 8 of a 14-byte message clear only 6,
  // and a field starting at or past the end clears nothing.
  if (field.offset >= message.size()) return;
  std::memset(message.data() + field.offset, 0, std::min(field.size, message.size() - field.offset));
}

}  // namespace

bool BlankRequestSecrets(std::span<std::byte> message) {
  if (message.size() < sizeof(int32_t)) return false;
  const auto code = static_cast<int32_t>(protocol::LoadLe32(reinterpret_cast<const uint8_t*>(message.data())));
  switch (code) {
    case protocol::code::kTraderLogon:
    case protocol::code::kTraderLogoff:
      Blank(message, {offsetof(protocol::TraderLogonRequest, password), sizeof(protocol::TraderLogonRequest::password)});
      return true;
    // These four changes share one layout, and both the old and the new password must go.
    case protocol::code::kExpiredPasswordChange:
    case protocol::code::kPasswordChange:
    case protocol::code::kLimitsPasswordChange:
    case protocol::code::kLimitsExpiredPasswordChange:
      Blank(message, {offsetof(protocol::PasswordChangeRequest, oldPassword),
                      sizeof(protocol::PasswordChangeRequest::oldPassword)});
      Blank(message, {offsetof(protocol::PasswordChangeRequest, newPassword),
                      sizeof(protocol::PasswordChangeRequest::newPassword)});
      return true;
    default: return false;
  }
}

}  // namespace zelm
