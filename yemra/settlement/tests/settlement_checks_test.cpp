// What the settlement boxes accept of typed values, and the names the
// settlement actions build from them.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "yemra/settlement/settlement_actions.h"
#include "yemra/settlement/settlement_checks.h"
#include "yemra/settlement/settlement_ids.h"

namespace yemra {
namespace {

// The count of characters is judged before their kind: "" and "CD" get the one-letter text, while
// "1" and "/" pass the count and are refused as characters. An accepted letter comes back in upper
// case, so "q" gives 'Q'.
TEST(SettlementBoxChecks, DriveLetter) {
  struct Case {
    const char* typed;
    std::optional<char> drive;
    std::string_view error;
  } cases[] = {
      {"q", 'Q', ""},
      {"c    ", std::nullopt, "Error : Only One Letter Accepted.....Try Again "},  // four characters are read
      {"C", 'C', ""},
      {"CD", std::nullopt, "Error : Only One Letter Accepted.....Try Again "},
      {"", std::nullopt, "Error : Only One Letter Accepted.....Try Again "},
      {"1", std::nullopt, "Error : Invalid Characters in Drive Name"},
      {"/", std::nullopt, "Error : Invalid Characters in Drive Name"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    std::string error;
    EXPECT_EQ(CheckDriveLetter(c.typed, &error), c.drive);
    // The error text is compared for refusals only; the table promises nothing about it when a
    // letter is accepted.
    if (!c.drive) {
      EXPECT_EQ(error, c.error);
    }
  }
}

// An accepted number ends up with three or four digits. One leading zero is dropped from four
// digits, so "0042" becomes "042" and "0000" becomes "000", and shorter input is padded to three,
// so "7" becomes "007". Five or more digits, an empty box and anything with a non-digit give no
// value; "../1" has an acceptable length and fails on its characters alone.
TEST(SettlementBoxChecks, BrokerNumberLosesLeadingZerosOfFourDigitsAndPadsShortOnes) {
  struct Case {
    const char* typed;
    std::optional<std::string> broker;
  } cases[] = {
      {"0042", "042"}, {"0123", "123"}, {"1234", "1234"}, {"7", "007"}, {"12", "012"}, {"123", "123"}, {"0000", "000"},
      {"12345", {}},   {"123456", {}},  {"", {}},         {"13a", {}},  {"1.2", {}},   {"../1", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    EXPECT_EQ(BrokerNumberFromTyped(c.typed), c.broker);
  }
}

// Both ends of the range are tried on each side: 0 and 12 characters fail, 1 and 11 pass. The
// space in "Twelve chars" counts as a character.
TEST(SettlementBoxChecks, SettlementPasswordIsOneToElevenCharacters) {
  EXPECT_FALSE(SettlementPasswordLengthValid(""));
  EXPECT_TRUE(SettlementPasswordLengthValid("x"));
  EXPECT_TRUE(SettlementPasswordLengthValid("Elevenchars"));
  EXPECT_FALSE(SettlementPasswordLengthValid("Twelve chars"));
}

// An empty error view means accepted. The number may have up to three characters and the group one
// or two; ".." has an acceptable length and is still refused for what it contains.
TEST(SettlementBoxChecks, SeboxNumberAndGroup) {
  struct Case {
    const char* number;
    const char* group;
    std::string_view error;
    const char* keptGroup;
  } cases[] = {
      {"101", "a", "", "A"},
      {"1", "AB", "", "AB"},
      {"1234", "A", kInvalidSettlementNumber, nullptr},
      {"", "A", kInvalidSettlementNumber, nullptr},
      {"1/", "A", kInvalidSettlementNumber, nullptr},
      {"101", "ABC", kInvalidSettlementGroup, nullptr},
      {"101", "", kInvalidSettlementGroup, nullptr},
      {"101", "..", kInvalidSettlementGroup, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.number) + "/" + c.group);
    // The check rewrites its group argument in place ("a" becomes "A"), so it needs a string of
    // its own rather than the table's literal.
    std::string group = c.group;
    EXPECT_EQ(CheckSettlementNumberAndGroup(c.number, group), c.error);
    // A null keptGroup marks a refused row, where the content left in the group is not part of the
    // contract.
    if (c.keptGroup) {
      EXPECT_EQ(group, c.keptGroup);
    }
  }
}

// Month and day are padded to two characters, so "3" and "5" become "03" and "05", while "13a" is
// kept as typed. Length is judged before characters: "1234" gets the month text and "a1" the month
// characters text. An empty group is accepted, an empty month or day is not.
TEST(SettlementBoxChecks, GrpboxGroupMonthDay) {
  struct Case {
    const char* group;
    const char* month;
    const char* day;
    std::string_view error;
    const char* keptMonth;
    const char* keptDay;
  } cases[] = {
      {"a", "3", "5", "", "03", "05"},
      {"A", "13a", "12", "", "13a", "12"},  // starts with a digit and has 3 characters
      {"", "12", "31", "", "12", "31"},
      {"A", "1234", "5", kInvalidMonth, nullptr, nullptr},
      {"A", "", "5", kInvalidMonth, nullptr, nullptr},
      {"A", "a1", "5", kInvalidMonthCharacters, nullptr, nullptr},
      {"A", "1/.", "5", kInvalidMonthCharacters, nullptr, nullptr},
      {"A", "3", "", kInvalidDay, nullptr, nullptr},
      {"A", "3", "1234", kInvalidDay, nullptr, nullptr},
      {"A", "3", "x", kInvalidDayCharacters, nullptr, nullptr},
      {"A", "3", "5\\", kInvalidDayCharacters, nullptr, nullptr},
      {"A/", "3", "5", kInvalidGroupCharacters, nullptr, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.group) + "/" + c.month + "/" + c.day);
    std::string group = c.group, month = c.month, day = c.day;
    EXPECT_EQ(CheckGroupMonthDay(group, month, day), c.error);
    if (c.keptMonth) {
      EXPECT_EQ(month, c.keptMonth);
      EXPECT_EQ(day, c.keptDay);
    }
  }
}

// Each refused row pairs a text with the edit box that gets the focus, and focus 0 goes with the
// empty text of a pass. Eight blanks as the new password satisfy the length rule and then get the
// blank text, whereas "Seven77", with seven characters, already fails on length.
TEST(SettlementBoxChecks, ChangePasswordStepsInOrder) {
  struct Case {
    const char* broker;
    const char* oldPassword;
    const char* newPassword;
    const char* reentered;
    std::string_view text;
    int focus;
    const char* sentBroker;  // when all pass
  } cases[] = {
      {"0042", "Setl@123", "Setl@2026", "Setl@2026", "", 0, "042"},
      {"1234", "Setl@123", "Setl@2026", "Setl@2026", "", 0, "1234"},
      {"7", "Setl@123", "Setl@2026", "Setl@2026", "", 0, "007"},
      {"12345", "Setl@123", "Setl@2026", "Setl@2026", kInvalidUserId, kChngBrokerEdit, nullptr},
      {"13a", "Setl@123", "Setl@2026", "Setl@2026", kInvalidUserId, kChngBrokerEdit, nullptr},
      {"", "Setl@123", "Setl@2026", "Setl@2026", kInvalidUserId, kChngBrokerEdit, nullptr},
      {"123", "", "Setl@2026", "Setl@2026", kBlankPassword, kChngOldEdit, nullptr},
      {"123", "   ", "Setl@2026", "Setl@2026", kBlankPassword, kChngOldEdit, nullptr},
      {"123", "Setl@123", "Seven77", "Seven77", kNewPasswordLength, kChngNewEdit, nullptr},
      {"123", "Setl@123", "Twelve chars", "Twelve chars", kNewPasswordLength, kChngNewEdit, nullptr},
      {"123", "Setl@123", "        ", "        ", kBlankPassword, kChngNewEdit, nullptr},
      {"123", "Setl@123", "Setl@2026", "Setl@2027", kNewPasswordsDiffer, kChngReenterEdit, nullptr},
      {"123", "Setl@2026", "Setl@2026", "Setl@2026", kPasswordsSame, kChngNewEdit, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.broker) + "/" + c.oldPassword + "/" + c.newPassword);
    // The broker is passed as a changeable string because a passing check replaces it with the
    // number to send, such as "0042" with "042".
    std::string broker = c.broker;
    const ChangeCheck check = CheckChangePassword(broker, c.oldPassword, c.newPassword, c.reentered);
    EXPECT_EQ(check.text, c.text);
    EXPECT_EQ(check.focus, c.focus);
    if (c.sentBroker) {
      EXPECT_EQ(broker, c.sentBroker);
    }
  }
}

// Names are built from the converted broker number, so "0123" and "123" lead to the same login and
// folder, and "12" gives "mbr012".
TEST(SettlementNames, MemberLoginFolderAndDatedGroupFiles) {
  EXPECT_EQ(MemberLogin(*BrokerNumberFromTyped("0123")), "mbr123");
  EXPECT_EQ(MemberFolder(*BrokerNumberFromTyped("0123")), "/usr1/setl/member/mbr123");
  EXPECT_EQ(MemberLogin(*BrokerNumberFromTyped("12")), "mbr012");

  SettlementValues values;
  values.brokerNumber = "123";
  std::string group = "a", month = "3", day = "5";
  // The rest depends on this call having padded month and day in place, hence ASSERT. The built
  // names put the day first: month "3" and day "5" give "0503", followed in some remote names by
  // the group and then by the broker number as extension.
  ASSERT_EQ(CheckGroupMonthDay(group, month, day), "");
  values.group = group;
  values.month = month;
  values.day = day;
  struct Case {
    const char* remote;
    const char* local;
    const char* builtRemote;
    const char* builtLocal;
  } cases[] = {
      {"VA", "VA", "VA0503.123", "VA0503.123"},
      {"DL", "DL", "DL0503A.123", "DL0503.123"},
      {"VAL", "V", "VAL0503A.123", "V0503.123"},  // only exactly "VA" goes without the group
  };
  // Both names go in as bare prefixes and are replaced by the full file names. The local one
  // carries no group letter in any row, even where the remote one does.
  for (const Case& c : cases) {
    std::string remote = c.remote, local = c.local;
    DatedGroupNames(remote, local, values);
    EXPECT_EQ(remote, c.builtRemote);
    EXPECT_EQ(local, c.builtLocal);
  }
}

TEST(SettlementNames, OnlyTheSettlementCodesAreSettlementActions) {
  // The sweep runs past both ends of the accepted codes and over the gap at 9, so a range widened
  // to 3 through 10 would fail here.
  for (int code = 0; code <= 16; ++code) {
    EXPECT_EQ(IsSettlementAction(code), (code >= 3 && code <= 8) || code == 10) << code;
  }
}

}  // namespace
}  // namespace yemra
