/*
 * Judges a protection percentage and hands back either its value or a refusal code, with the
 * refusal's text already in the reply line. The field reader cuts the text to four characters and
 * passes it on to the text check, which stops at the first rule broken. `value` is written only on
 * success, so a refused text leaves the caller's number as it was.
 */
#include "workstation/orderkinds/batch/batch_protection_text.h"

#include <cstdlib>
#include <string>

#include "workstation/orderkinds/batch/batch_window_state.h"

namespace {

int RefuseProtectionText(int code, std::string_view text, bool beeps) {
  if (beeps) BatchBeep(3, false);
  SetBatchReply(text);
  return code;
}

std::string TrimmedProtectionText(std::string_view t) {
  while (!t.empty() && t.front() == ' ') t.remove_prefix(1);
  while (!t.empty() && t.back() == ' ') t.remove_suffix(1);
  return std::string(t);
}

}  // namespace

int CheckBatchProtectionText(std::string_view raw, BatchProtectionUse use, float& value) {
  // Only the change button forgives outer blanks; for the other two readers a blank counts as an
  // illegal character.
  const std::string text = use == kProtectionChange ? TrimmedProtectionText(raw) : std::string(raw);
  const bool file = use == kProtectionFromFile;
  if (text.empty())
    return RefuseProtectionText(kProtectionInvalid, file ? "MarketProtection :Cannot be blank" : "MarketProtection : Cannot be blank",
                  true);
  if (text.find_first_not_of("0123456789.") != std::string::npos)
    return RefuseProtectionText(kProtectionInvalid, "MarketProtection : Illegal characters", true);
  const size_t point = text.find('.');
  // The difference counts the point itself: "1.25" gives 4 - 1 = 3 and passes, ".125" gives 4 - 0
  // = 4 and is refused.
  if (point != std::string::npos && text.size() - point > 3)
    return RefuseProtectionText(kProtectionDecimals, "MarketProtection more than 2 decimal places not allowed", true);
  const double v = std::atof(text.c_str());
  // "&Change" tests the whole part only: 99.5 passes there.
  const bool tooHigh = use == kProtectionChange ? static_cast<long>(v) > 99 : v > 99.0;
  if (tooHigh) {
    if (file) return RefuseProtectionText(kProtectionInvalid, "MarketProtection : Cannot be greater than 99.00 %", true);
    return RefuseProtectionText(kProtectionInvalid, "MarketProtection:MProt can't greater than 99.00 %", false);
  }
  value = static_cast<float>(v);
  return 0;
}

int ReadBatchProtectionField(float& value, BatchProtectionUse use) {
  std::string text = BatchControlText(kBatchProtectionField);
  if (text.size() > 4) text.resize(4);
  return CheckBatchProtectionText(text, use, value);
}
