// The salted hash the workstation keeps of a password in place of the text.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "workstation/shell/ui/ui_state.h"

// SHA-256 of a byte string.
std::array<uint8_t, 32> Sha256(std::string_view bytes);
// A new random salt and the hash of the password under it.
PasswordHash HashPassword(std::string_view password);
// True when `typed` hashes to `held` (compared without an early exit).
bool PasswordMatches(const PasswordHash& held, std::string_view typed);
