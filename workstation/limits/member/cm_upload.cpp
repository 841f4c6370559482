/*
 * Turns one line of the limits upload file into a record, or into an error code that the caller
 * can show as text. The line is cut at its commas, both fields go through the same number reader,
 * and the member code is then looked up in the window's rows. The first check that fails decides
 * the error and leaves the record at its defaults.
 */
#include "workstation/limits/member/cm_upload.h"

#include <limits>

namespace {

constexpr size_t kMemberCodeWidth = 5;
constexpr size_t kLimitWidth = 14;

std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

// 0 a whole number in `value`; 11 a negative one; 4 anything else (too long,
// not digits, past 64 bits): a typed amount is never wrapped.
int ReadAmount(std::string_view field, size_t width, int64_t& value) {
  // The width counts blanks too, as it is checked before trimming: 14 digits pass as a limit, but
  // the same digits with a space in front do not.
  if (field.size() > width) return kCmUploadInvalidEntry;
  field = Trim(field);
  bool negative = false;
  if (!field.empty() && field.front() == '-') {
    negative = true;
    field.remove_prefix(1);
  }
  if (field.empty()) return kCmUploadInvalidEntry;
  uint64_t v = 0;
  for (char c : field) {
    if (c < '0' || c > '9') return kCmUploadInvalidEntry;
    const uint64_t digit = uint64_t(c - '0');
    if (v > (uint64_t(std::numeric_limits<int64_t>::max()) - digit) / 10) return kCmUploadInvalidEntry;
    v = v * 10 + digit;
  }
  // The sign is judged after the digits, so "-5x" gives 4 and "-5" gives 11, while "-0" passes as
  // 0.
  if (negative && v != 0) return kCmUploadInvalidRecord;
  value = int64_t(v);
  return 0;
}

}  // namespace

CmUploadLine ParseCmUploadLine(std::string_view line, const CmLimitTable& table) {
  CmUploadLine out;
  // Only a line end is dropped: a last line without one keeps its last digit.
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
  const size_t comma = line.find(',');
  const std::string_view codeField = line.substr(0, comma);
  int64_t code = 0;
  if (const int e = ReadAmount(codeField, kMemberCodeWidth, code)) return out.error = e, out;
  int64_t limit = 0;
  if (comma != std::string_view::npos) {
    std::string_view rest = line.substr(comma + 1);
    const std::string_view limitField = rest.substr(0, rest.find(','));
    // A missing or blank limit stands for 0, so "123" and "123," read alike; text after a second
    // comma is ignored.
    if (!Trim(limitField).empty())
      if (const int e = ReadAmount(limitField, kLimitWidth, limit)) return out.error = e, out;
  }
  // The cast loses nothing, as a code has at most five characters.
  if (FindCmLimitRow(table, int32_t(code)) < 0) return out.error = kCmUploadInvalidRecord, out;
  out.record = {int32_t(code), limit, 0};
  return out;
}

std::string_view CmUploadErrorText(int error) {
  switch (error) {
    case kCmUploadNoRecords: return "No Records Present for TMCM Limit";
    case kCmUploadInvalidEntry: return "Invalid Entry for TM Code/TM Limit";
    case kCmUploadInvalidRecord: return "Invalid Records for TMCM Limit";
    default: return {};
  }
}

std::string_view CmUploadStatusText(int16_t status) {
  return status == 1 ? "Success" : status == 2 ? "Failure" : "";
}
