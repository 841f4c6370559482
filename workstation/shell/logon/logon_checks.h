// The log-on box's field checks, apart from the window so that they can be
// tested as a table.
#pragma once

#include <cstdint>
#include <string_view>

inline constexpr std::string_view kInvalidMemberIdText = "Invalid MemberId";
inline constexpr std::string_view kTokenMemberIdText = "Token Member Id and Entered Member Id different";
inline constexpr std::string_view kInvalidTraderIdText = "Invalid TraderId";
inline constexpr std::string_view kPasswordTooLongText = "Passwd should not be more than 10 characters";
inline constexpr std::string_view kNoSegmentText = "Please select atleast one segment to Login.";
inline constexpr std::string_view kPleaseWaitText = "Please Wait...";
inline constexpr std::string_view kLogoffQuestion = "Are you sure you want to logoff?";
inline constexpr std::string_view kLogoffProgressText = "LogOff in Progress...";
inline constexpr std::string_view kLoginProgressText = "Login in Progress...";

struct LogonFieldCheck {
  std::string_view text;  // empty: all pass
  int focus = 0;          // the control to focus
  int beeps = 0;
};

// True for a non-empty text of digits only.
bool IsIdText(std::string_view text);
// The value of an id text of digits ("0012" is 12); 0 for anything else.
int32_t IdValue(std::string_view text);

// The checks of a log-on press, in order. `member` and `trader` are the edits
// read with at most 4 characters, `password` with at most 11.
LogonFieldCheck CheckLogonFields(std::string_view member, std::string_view trader, std::string_view password,
                                 bool tokenFlag, int32_t tokenMemberId);
