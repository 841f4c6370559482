// The registration form's check: each step's failure with its text and focus,
// the mode-2 comparison with the registration being changed, and the dates.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "protocol/byte_reader.h"
#include "workstation/dormant/registration/registration_form_check.h"

namespace {

constexpr std::string_view kTradingDay = "2026-12-17";

// Passes the check as it stands, so a test's own change is what makes it fail. The phone is empty,
// and the Mapin id and MERSA number are not set, so all three are optional; `gaq` is not set
// either, and the check then takes the user as KDP.
RegistrationFormEntries GoodForm() {
  RegistrationFormEntries e;
  e.pinCode = "400001";
  e.branchId = "12";
  e.userId = "7";
  e.programTrading = 0;
  e.vendorCode = "5";
  e.locationAddress = "12 Dalal Street";
  e.locationCity = "Mumbai";
  e.locationState = "MAHARASHTRA";
  e.locationPin = "400001";
  e.natureOfOffice = "Branch";
  e.phone = "";
  e.firstName = "Asha";
  e.middleName = "K";
  e.lastName = "Rao";
  e.relation = "Dealer";
  e.dateOfBirth = "1980-05-01";
  e.residenceAddress = "4 Marine Drive";
  e.residenceCity = "Mumbai";
  // With OTHER chosen, the typed text beside it counts; "konkan" ends up in the body as "KONKAN".
  e.residenceState = "OTHER";
  e.residenceStateOther = "konkan";
  e.residencePin = "400020";
  e.activeIndex = 0;
  e.connectivity = "LAN";
  return e;
}

// One deliberate fault: `change` spoils a good form, `text` and `focus` are the message and the
// control the check must answer with.
struct StepCase {
  const char* name;
  std::function<void(RegistrationFormEntries&)> change;
  std::string_view text;
  int focus;
};

TEST(ValidateRegistrationForm, FirstFailingStepGivesItsTextAndFocus) {
  // Some cases mark where one rule ends and the next begins. An empty or blank city is "not
  // Entered", while one with digits or a slash asks for characters only. 099999 has six digits and
  // still fails, so length alone does not make a pin code valid. "Other" is recognised in mixed
  // case: the fault is then laid on the typed edit, not on the list. Blanks in the Mapin id or
  // MERSA number fail, though leaving them unset passes.
  const StepCase cases[] = {
      {"pin code 099999", [](auto& e) { e.pinCode = "099999"; }, "Invalid Pin Code!", kRegPinCode},
      {"pin code with a letter", [](auto& e) { e.pinCode = "40000a"; }, "Invalid Pin Code!", kRegPinCode},
      {"KDP/GAQ id blank", [](auto& e) { e.branchId = "  "; }, "Invalid KDP/GAQ User Id !", kRegBranchId},
      {"user id 0", [](auto& e) { e.userId = "0"; }, "Invalid User Id !", kRegUserId},
      {"KDP with program trading 3", [](auto& e) { e.programTrading = 3; },
       "For User Type KDP,Program Trading Allowed is 0 Only.", kRegProgTrading},
      {"vendor code empty", [](auto& e) { e.vendorCode = ""; }, "Invalid Vendor Code", kRegVendorCode},
      {"location address blank", [](auto& e) { e.locationAddress = "   "; }, "KDP/GAQ Location Address not Entered.",
       kRegLocationAddress},
      {"location city empty", [](auto& e) { e.locationCity = ""; }, "City not Entered for KDP/GAQ Location.",
       kRegLocationCity},
      {"location city with digits", [](auto& e) { e.locationCity = "Mumbai 1"; },
       "Please Enter Valid City Name for KDP/GAQ Location (Characters Only)", kRegLocationCity},
      {"no state chosen", [](auto& e) { e.locationState = "--SELECT STATE--"; },
       "State not Entered for KDP/GAQ Location.", kRegLocationState},
      {"OTHER with a blank edit", [](auto& e) { e.locationState = "Other"; e.locationStateOther = " "; },
       "Please Enter Valid State Name for KDP/GAQ Location (Characters Only)", kRegLocationStateOther},
      {"location pin with a letter", [](auto& e) { e.locationPin = "40000x"; }, "Invalid Pin Code for KDP/GAQ Location",
       kRegLocationPin},
      {"location pin of five digits", [](auto& e) { e.locationPin = "40000"; }, "Invalid Pin Code for KDP/GAQ Location",
       kRegLocationPin},
      {"phone with a dash", [](auto& e) { e.phone = "22-123"; }, "Invalid phone Number", kRegPhone},
      {"first name empty", [](auto& e) { e.firstName = ""; }, "First Name not Entered.", kRegFirstName},
      {"first name with a digit", [](auto& e) { e.firstName = "A5ha"; },
       "Please enter valid First Name for KDP/GAQ Location.", kRegFirstName},
      {"middle name blank", [](auto& e) { e.middleName = " "; },
       "Please enter valid Middle Name for KDP/GAQ Location.", kRegMiddleName},
      {"last name with a comma", [](auto& e) { e.lastName = "Rao,"; },
       "Please enter valid Last Name for KDP/GAQ Location.", kRegLastName},
      {"MERSA of three blanks", [](auto& e) { e.mersaNumber = "   "; }, "Invalid Mersa Reg Number", kRegMersa},
      {"Mapin of blanks", [](auto& e) { e.mapinId = "  "; }, "Invalid MapinID", kRegMapin},
      {"birth 1900-02-29", [](auto& e) { e.dateOfBirth = "1900-02-29"; }, "Invalid Date of Birth", kRegDateOfBirth},
      {"birth on the trading date", [](auto& e) { e.dateOfBirth = std::string(kTradingDay); },
       "Date of Birth should be less than Current Date", kRegDateOfBirth},
      {"residence address empty", [](auto& e) { e.residenceAddress = ""; }, "Residential Address not Entered.",
       kRegResidenceAddress},
      {"residence city blank", [](auto& e) { e.residenceCity = " "; }, "City not Entered for Res. Address.",
       kRegResidenceCity},
      {"residence city with a slash", [](auto& e) { e.residenceCity = "Navi/Mumbai"; },
       "Please Enter Valid City Name for Residence Address (Characters Only)", kRegResidenceCity},
      {"residence state not chosen", [](auto& e) { e.residenceState = "--SELECT STATE--"; },
       "State not Entered for Res. Address", kRegResidenceState},
      {"residence OTHER with digits", [](auto& e) { e.residenceStateOther = "K1"; },
       "Please Enter Valid State Name for Residence Address (Characters Only)", kRegResidenceStateOther},
      {"residence pin with a letter", [](auto& e) { e.residencePin = "4000a0"; }, "Invalid Pin Code for Res Address",
       kRegResidencePin},
      {"residence pin 099999", [](auto& e) { e.residencePin = "099999"; }, "Invalid Pin Code for Res Address",
       kRegResidencePin},
  };
  for (const StepCase& c : cases) {
    // Built anew for each case, so no earlier fault is left to be reported first.
    RegistrationFormEntries e = GoodForm();
    c.change(e);
    const RegistrationFormCheck check = CheckRegistrationForm(e, RegistrationFormMode::kAdd, kTradingDay);
    EXPECT_FALSE(check.ok) << c.name;
    EXPECT_EQ(check.text, c.text) << c.name;
    EXPECT_EQ(check.focus, c.focus) << c.name;
  }
}

TEST(ValidateRegistrationForm, GoodFormComposesTheIdAndFillsTheBody) {
  RegistrationFormEntries e = GoodForm();
  e.branchId = "0";  // KDP/GAQ id 0 passes
  // An empty nature of office is accepted here and comes out as "Branch".
  e.natureOfOffice = "";
  // The second entry of the active list, "No", which the body holds as 'N'.
  e.activeIndex = 1;
  const RegistrationFormCheck check = CheckRegistrationForm(e, RegistrationFormMode::kAdd, kTradingDay);
  // The body is only worth reading after a pass; a refusal stops the test here and prints its
  // text.
  ASSERT_TRUE(check.ok) << check.text;
  const protocol::UserRegistrationBody& b = check.values.body;
  // KDP/GAQ id 0 still takes its four digits: 400001, 0000, 007, 0, 05.
  EXPECT_EQ(protocol::RegistrationUserIdText(b.userId), "4000010000007005");
  EXPECT_EQ(protocol::FixedText(b.natureOfOffice), "Branch");
  EXPECT_EQ(protocol::FixedText(b.residenceState), "KONKAN");  // the typed "OTHER" state, upper case
  EXPECT_EQ(protocol::FixedText(b.locationState), "MAHARASHTRA");
  EXPECT_EQ(uint32_t(b.residencePin), 400020u);
  EXPECT_EQ(b.active, 'N');
}

// For a KDP user, program trading 3 is refused when adding or changing a batch record; a GAQ user
// may have it. Changing a downloaded registration compares with the stored id instead, so there a
// stored 3 passes for KDP too.
TEST(ValidateRegistrationForm, ProgramTradingOfKdpPassesOnlyAsStoredInModeTwo) {
  RegistrationFormEntries e = GoodForm();
  e.programTrading = 3;
  EXPECT_FALSE(CheckRegistrationForm(e, RegistrationFormMode::kChangeBatch, kTradingDay).ok);
  e.gaq = true;
  EXPECT_TRUE(CheckRegistrationForm(e, RegistrationFormMode::kAdd, kTradingDay).ok);
  e.gaq = false;
  // The program trading digit is the third from the end: 4000010012007305.
  const int64_t storedWith3 = protocol::ComposeRegistrationUserId({400001, 12, 7, 3, 5});
  const RegistrationUnderChange same{0, storedWith3};
  EXPECT_TRUE(CheckRegistrationForm(e, RegistrationFormMode::kChangeDownloaded, kTradingDay, &same).ok);
  // Stored 0 against 3 on the form: the answer is the change message, not the "0 Only" one, so in
  // this mode the comparison decides.
  const RegistrationUnderChange with0{0, protocol::ComposeRegistrationUserId({400001, 12, 7, 0, 5})};
  const RegistrationFormCheck changed = CheckRegistrationForm(e, RegistrationFormMode::kChangeDownloaded, kTradingDay, &with0);
  EXPECT_EQ(changed.text, "Prog Trad value can not be changed.");
  EXPECT_EQ(changed.focus, kRegProgTrading);
}

// What refuses these entries is their difference from the stored registration, and each part has
// its own message. With a single part changed, the order of the comparisons cannot affect the
// text.
TEST(ValidateRegistrationForm, ModeTwoRefusesEachChangedIdPart) {
  // Matches GoodForm: user type 0 for KDP, and an id made of the same five parts, so only the part
  // a case changes can differ.
  const RegistrationUnderChange stored{0, protocol::ComposeRegistrationUserId({400001, 12, 7, 0, 5})};
  struct Case {
    std::function<void(RegistrationFormEntries&)> change;
    std::string_view text;
  } cases[] = {
      {[](auto& e) { e.gaq = true; }, "User Type (KDP/GAQ) can not be changed."},
      {[](auto& e) { e.pinCode = "400002"; }, "User Pin Code can not be changed."},
      {[](auto& e) { e.branchId = "13"; }, "KDP/GAQ Id can not be changed."},
      {[](auto& e) { e.userId = "8"; }, "User Id can not be changed."},
      {[](auto& e) { e.vendorCode = "6"; }, "Vendor Code can not be changed."},
  };
  for (const Case& c : cases) {
    RegistrationFormEntries e = GoodForm();
    c.change(e);
    EXPECT_EQ(CheckRegistrationForm(e, RegistrationFormMode::kChangeDownloaded, kTradingDay, &stored).text, c.text);
  }
}

// A century is a leap year only when 400 divides it: 2000 has a February 29, 1900 has not. The
// shape is strict as well: "2026-4-01" fails for its one-digit month and "2026/04/01" for its
// slashes, and the year 0000 is refused.
TEST(IsValidDateText, LeapYearsAndShapes) {
  EXPECT_TRUE(IsValidDateText("2000-02-29"));
  EXPECT_FALSE(IsValidDateText("1900-02-29"));
  EXPECT_FALSE(IsValidDateText("2001-02-29"));
  EXPECT_TRUE(IsValidDateText("2024-02-29"));
  EXPECT_FALSE(IsValidDateText("0000-01-01"));
  EXPECT_FALSE(IsValidDateText("2026-13-01"));
  EXPECT_FALSE(IsValidDateText("2026-04-31"));
  EXPECT_FALSE(IsValidDateText("2026/04/01"));
  EXPECT_FALSE(IsValidDateText("2026-4-01"));
  EXPECT_FALSE(IsValidDateText("2026-04-0a"));
}

// Equal dates are not before each other, in line with the form's refusal of a birth on the trading
// date. The year decides first, then the month: 2025-12-31 precedes 2026-01-01 in spite of its
// larger month and day, and 2026-02-01 is not before 2026-01-31 although its day is smaller.
TEST(IsDateBefore, StrictByYearMonthDay) {
  EXPECT_TRUE(IsDateBefore("2026-12-16", "2026-12-17"));
  EXPECT_FALSE(IsDateBefore("2026-12-17", "2026-12-17"));
  EXPECT_TRUE(IsDateBefore("2025-12-31", "2026-01-01"));
  EXPECT_FALSE(IsDateBefore("2026-02-01", "2026-01-31"));
}

}  // namespace
