// The CM limits upload file: a header line and up to 1000 lines of
// "member code,limit" (paise), checked against the window's rows.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "workstation/limits/member/cm_limit_table.h"

struct CmUploadRecord {
  int32_t memberCode = 0;
  int64_t limit = 0;
  int16_t status = 0;  // 0 pending, 1 "Success", 2 "Failure"
};

inline constexpr int kCmUploadMaxRecords = 1000;
inline constexpr int kCmUploadNoRecords = 1;
inline constexpr int kCmUploadInvalidEntry = 4;
inline constexpr int kCmUploadInvalidRecord = 11;

struct CmUploadLine {
  int error = 0;  // 0, 4 or 11
  CmUploadRecord record;
};

// One line after the header, with or without its line end.
CmUploadLine ParseCmUploadLine(std::string_view line, const CmLimitTable& table);
std::string_view CmUploadErrorText(int error);
std::string_view CmUploadStatusText(int16_t status);
