/*
 * Turns the raw text of the settlement boxes into values ready for use, or into the message the
 * box is to show. The public checks cut the text to the number of characters a box reads, test it,
 * and stop at the first failure. An empty message, a filled optional or true means the text
 * passed. Values taken by non-const reference are rewritten in place, so the caller keeps the
 * normalised form.
 */
#include "yemra/settlement/settlement_checks.h"

#include <algorithm>
#include <cctype>

#include "yemra/settlement/settlement_ids.h"
#include "yemra/shell/safe_names.h"
#include "yemra/shell/yemra_windows.h"

namespace yemra {
namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

std::string Upper(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

// The limits leave room to see an entry that is too long: a broker number may have four characters
// but five are read, so "12345" is refused instead of being cut to "1234".
std::string_view Read(std::string_view typed, size_t chars) { return typed.substr(0, chars); }

bool AllBlanks(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return c == ' '; });
}

void PadWithZeros(std::string& text, size_t width) {
  if (text.size() < width) text.insert(0, width - text.size(), '0');
}

// A month or a day of GRPBOX: 1 to 3 characters, the first a digit, and
// letters or digits only.
std::string_view CheckDatePart(std::string& part, std::string_view lengthText, std::string_view charactersText) {
  if (part.empty() || part.size() > 3) return lengthText;
  if (!IsDigit(part[0]) || !IsLettersOrDigits(part)) return charactersText;
  return {};
}

}  // namespace

std::optional<char> CheckDriveLetter(std::string_view typed, std::string* error) {
  char letter = 0;
  std::string text = CheckDriveText(Read(typed, kDriveChars), &letter);
  if (text.empty()) return letter;
  if (error) *error = std::move(text);
  return std::nullopt;
}

std::optional<std::string> BrokerNumberFromTyped(std::string_view typed) {
  std::string broker(Read(typed, kBrokerChars));
  if (broker.empty() || broker.size() > 4 || !std::all_of(broker.begin(), broker.end(), IsDigit)) {
    return std::nullopt;
  }
  // The text is one to four digits by now, so stoi can neither throw nor overflow. "0042" becomes
  // "42" and then "042", "0000" ends as "000", and "1234" stays as it is.
  if (broker.size() == 4) broker = std::to_string(std::stoi(broker));
  if (broker.size() <= 2) PadWithZeros(broker, 3);
  return broker;
}

bool SettlementPasswordLengthValid(std::string_view typed) {
  const std::string_view password = Read(typed, kSettlementPasswordChars);
  return !password.empty() && password.size() <= 11;
}

std::string_view CheckSettlementNumberAndGroup(std::string_view number, std::string& group) {
  const std::string_view settlement = Read(number, kBoxFieldChars);
  // Upper-cased in the caller's string before the tests, so it comes back changed even when a
  // check fails.
  group = Upper(Read(group, kBoxFieldChars));
  if (settlement.empty() || settlement.size() > 3 || !IsLettersOrDigits(settlement)) return kInvalidSettlementNumber;
  if (group.empty() || group.size() > 2 || !IsLettersOrDigits(group)) return kInvalidSettlementGroup;
  return {};
}

std::string_view CheckGroupMonthDay(std::string& group, std::string& month, std::string& day) {
  group = Upper(Read(group, kBoxFieldChars));
  month = std::string(Read(month, kBoxFieldChars));
  day = std::string(Read(day, kBoxFieldChars));
  if (std::string_view text = CheckDatePart(month, kInvalidMonth, kInvalidMonthCharacters); !text.empty()) return text;
  if (std::string_view text = CheckDatePart(day, kInvalidDay, kInvalidDayCharacters); !text.empty()) return text;
  if (!group.empty() && !IsLettersOrDigits(group)) return kInvalidGroupCharacters;
  // Padding waits until every check has passed: month "4" and day "7" come back as "04" and "07".
  // An empty group passes, unlike an empty month or day.
  PadWithZeros(day, 2);
  PadWithZeros(month, 2);
  return {};
}

ChangeCheck CheckChangePassword(std::string& broker, std::string_view oldPassword, std::string_view newPassword,
                                std::string_view reentered) {
  const std::optional<std::string> number = BrokerNumberFromTyped(broker);
  if (!number) return {kInvalidUserId, kChngBrokerEdit, true};
  broker = *number;
  oldPassword = Read(oldPassword, kOldPasswordChars);
  newPassword = Read(newPassword, kNewPasswordChars);
  reentered = Read(reentered, kNewPasswordChars);
  // An empty text counts as all blanks, so a missing old password is refused here too.
  if (AllBlanks(oldPassword)) return {kBlankPassword, kChngOldEdit};
  if (newPassword.size() < 8 || newPassword.size() > 11) return {kNewPasswordLength, kChngNewEdit, false, true};
  if (AllBlanks(newPassword)) return {kBlankPassword, kChngNewEdit};
  if (newPassword != reentered) return {kNewPasswordsDiffer, kChngReenterEdit, false, false, true};
  if (oldPassword == newPassword) return {kPasswordsSame, kChngNewEdit, false, true};
  return {};
}

}  // namespace yemra
