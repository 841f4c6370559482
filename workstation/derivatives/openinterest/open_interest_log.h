// How the open interest log "OIBCast.csv" is opened at log-on: a file of an
// earlier trading day is started again, the same day's file (a restart of the
// workstation during the day) is appended to, so the day's lines are kept.
#pragma once

#include <cstdint>
#include <filesystem>

// "w" or "a" for the log at `path` on the trading day given, the file's last
// write read as exchange time (`utcOffsetSeconds` east of UTC).
const char* OpenInterestLogMode(const std::filesystem::path& path, int day, int month, int year,
                                int32_t utcOffsetSeconds);
