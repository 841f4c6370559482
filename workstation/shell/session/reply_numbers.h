// Signed little-endian numbers of a host reply or notice, read at a byte
// offset the caller has already checked against the message's length.
#pragma once

#include <cstddef>
#include <cstdint>

#include "protocol/byte_reader.h"

inline int32_t ReplyI32(const uint8_t* p, size_t offset) { return static_cast<int32_t>(protocol::LoadLe32(p + offset)); }
inline int16_t ReplyI16(const uint8_t* p, size_t offset) { return static_cast<int16_t>(protocol::LoadLe16(p + offset)); }
