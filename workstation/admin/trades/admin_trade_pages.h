// The administrator's trade messages read into store records: a download
// page 50004 or an online notice 50010 (code, count, 120-byte entries).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "workstation/trades/pipeline/other_bookings.h"

// The entries of one message of `length` bytes; nullopt with the reason when
// its code is neither 50004 nor 50010 or its count does not fit the message.
std::optional<std::vector<AdminTradeRecord>> ReadAdminTradeMessage(const uint8_t* message, size_t length,
                                                                   std::string& error);
