/*
 * Turns the three typed quantities into numbers and tests them in stages, stopping at the first
 * failure, whose text is returned. The parsed numbers are returned even when a later test fails.
 */
#include "workstation/auctions/custodial/custodial_submit_checks.h"

#include <cstdlib>
#include <optional>

namespace {

// The first nine characters must be digits or blanks; the value is the number at the start.
std::optional<int32_t> QuantityBox(const std::string& text) {
  // Text after the ninth character is ignored. Nine digits reach at most 999,999,999, which fits
  // an int32_t.
  const std::string first = text.substr(0, 9);
  for (char c : first)
    if (c != ' ' && (c < '0' || c > '9')) return std::nullopt;
  // Blank text gives 0, and "12 34" gives 12, since strtol stops at the inner blank.
  return int32_t(std::strtol(first.c_str(), nullptr, 10));
}

// The zero tests come first, so the remainder is not taken with a unit of 0.
bool Multiple(int32_t quantity, int32_t unit) { return quantity == 0 || unit == 0 || quantity % unit == 0; }

}  // namespace

SubmitCheck CheckCustodialSubmit(const CustodialConfirmRecord& record, const SubmitFields& fields, int32_t unit) {
  SubmitCheck c;
  const auto physical = QuantityBox(fields.physical), depra = QuantityBox(fields.depra), cds = QuantityBox(fields.cds);
  if (!physical || !depra || !cds) {
    c.error = "Qty : Non-Numeric";
    return c;
  }
  c.physical = *physical, c.depra = *depra, c.cds = *cds;
  // Summed in 64 bits: three boxes of 999,999,999 would overflow an int32_t.
  if (int64_t{c.physical} + c.depra + c.cds != record.quantity) {
    c.error = "Physical Qty + Dmat Qty Not equal to actual Qty  ";
    return c;
  }
  if (unit < 0) c.error = "Invalid ScripCode";
  else if (!Multiple(c.physical, unit)) c.error = "Physical Qty should be a multiple of market lot ";
  else if (!Multiple(c.depra, unit)) c.error = "DmatDEPRA Qty should be a multiple of market lot ";
  else if (!Multiple(c.cds, unit)) c.error = "CdsDEPRA Qty should be a multiple of market lot ";
  return c;
}
