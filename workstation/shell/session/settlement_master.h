// The settlement number and financial year of the day, read from the newest
// settlement master "Master files\SETLMAS_*.TXT" (or the one before it).
#pragma once

#include <cstdint>
#include <filesystem>

// Results: 0 found; 1 cannot be read; 2 empty; 3 bad month; 4 today's line
// missing or its settlement field not digits and '/'.
int ReadSettlementMaster(const std::filesystem::path& file, uint8_t year, uint8_t month, uint8_t day);
// Finds the files, reads the newest and the earlier one, reports the result.
int CheckSettlementMaster(uint8_t year, uint8_t month, uint8_t day);
