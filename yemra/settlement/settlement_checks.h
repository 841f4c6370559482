// The checks the settlement boxes make of what the user typed (SETTLBOX,
// SETTLDRIVE, SEBOX, GRPBOX and CHNGPASS), apart from the boxes so that each
// rule can be tried alone.
//
// Every typed value that ends up in a file name or a folder (drive, broker
// number, settlement number and group, group, month, day) must be letters or
// digits only: a separator, a dot or a blank would let a typed value lead a
// path out of the settlement folders, so such a value is refused with the
// box's own text for that field.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace yemra {

inline constexpr char kBrokerIdLength[] = " Error: Entered Broker Id. is of invalid length. Try Again...";
inline constexpr char kSettlementPasswordLength[] = "Password length not valid should be between 1 & 11.";
inline constexpr char kInvalidSettlementNumber[] = "Error : Invalid Group.....Try Again ";
inline constexpr char kInvalidSettlementGroup[] = "Invalid Number.....Try Again ";
inline constexpr char kInvalidMonth[] = "Error : Invalid month.....Try Again ";
inline constexpr char kInvalidMonthCharacters[] = "Error : Invalid Characters in month field";
inline constexpr char kInvalidDay[] = "Invalid day.....Try Again ";
inline constexpr char kInvalidDayCharacters[] = "Error : Invalid Characters in Day field";
inline constexpr char kInvalidGroupCharacters[] = "Error : Invalid Characters in Group field";
inline constexpr char kInvalidUserId[] = "Invalid UserId.";
inline constexpr char kBlankPassword[] = "Blank/Null Passwd Not Acceptable";
inline constexpr char kNewPasswordLength[] = "Password length should be between 8 & 11.";
inline constexpr char kNewPasswordsDiffer[] = "New Passwords don't match.";
inline constexpr char kPasswordsSame[] = "Old & New Passwds cannot be same";

// How many characters each box reads of a field.
inline constexpr size_t kDriveChars = 4;
inline constexpr size_t kBrokerChars = 5;
inline constexpr size_t kSettlementPasswordChars = 14;
inline constexpr size_t kOldPasswordChars = 13;
inline constexpr size_t kNewPasswordChars = 14;  // enough to see one past the 11 allowed
inline constexpr size_t kBoxFieldChars = 9;      // SEBOX and GRPBOX

// A drive letter as SETTLBOX and SETTLDRIVE check it (the first four
// characters typed, DRIVEBOX's rule and texts): the upper-case letter, or the
// text of the first failing check in `error`.
std::optional<char> CheckDriveLetter(std::string_view typed, std::string* error);

// `BrokerNumber` from the typed text: exactly four digits are read as a
// number (0042 becomes 42), then one or two digits are padded with zeros to
// three (042). Nothing when the result is empty, longer than four digits, or
// not all digits.
std::optional<std::string> BrokerNumberFromTyped(std::string_view typed);

// SETTLBOX's password: 1 to 11 characters.
bool SettlementPasswordLengthValid(std::string_view typed);

// SEBOX: settlement number (1 to 3) and group (1 to 2, upper case). The
// failing check's text, empty when both pass; `group` comes back in upper case.
std::string_view CheckSettlementNumberAndGroup(std::string_view number, std::string& group);

// GRPBOX: group (upper case), month and day (1 to 3 characters starting with a
// digit; a single digit gets a leading zero). The failing check's text, empty
// when all pass; the values come back as they are kept.
std::string_view CheckGroupMonthDay(std::string& group, std::string& month, std::string& day);

// CHNGPASS's "&Change", steps 1 to 6: the text for the reply line, the control
// to focus and which fields to empty; `broker` comes back as it is sent.
struct ChangeCheck {
  std::string_view text;  // empty: all passed
  int focus = 0;
  bool emptyBroker = false;
  bool emptyNew = false;        // 1066 and 1067
  bool emptyReentered = false;  // 1067 only
};
ChangeCheck CheckChangePassword(std::string& broker, std::string_view oldPassword, std::string_view newPassword,
                                std::string_view reentered);

}  // namespace yemra
