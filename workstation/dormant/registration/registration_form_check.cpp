/*
 * Turns the texts and choices of the entry form into a registration, or into the first failure's
 * status text and the control to focus. CheckRegistrationForm takes the entries in a fixed order,
 * cuts each typed text to its field's length before testing it, and returns at the first refusal.
 * The small text tests judge characters and dates, and one lambda checks an address block, run
 * once for the location and once for the residence. Values go into the result as they pass, so a
 * refused result can be partly filled and only one with ok set is complete.
 */
#include "workstation/dormant/registration/registration_form_check.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

#include "common/upper_text.h"
#include "protocol/byte_reader.h"

namespace {

// Compared exactly, case included, with the chosen state: it counts as no state at all, like an
// empty choice.
constexpr std::string_view kNoState = "--SELECT STATE--";

// Values are read as decimal numbers from the start of the text, as far as it has digits.
long LeadingValue(std::string_view text) {
  long v = 0;
  for (char c : text) {
    if (c < '0' || c > '9') break;
    // Once nine significant digits are in, further digits are skipped, so the value stays at
    // 999999999 or below and fits a 32-bit long: "12345678901" gives 123456789. A leading blank or
    // sign stops the loop at once and gives 0.
    if (v < 100000000L) v = v * 10 + (c - '0');
  }
  return v;
}

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::toupper(static_cast<unsigned char>(x)) == std::toupper(static_cast<unsigned char>(y));
         });
}

// Does not test for digits, so the caller must know the text is a date. For "2024-03-15", position
// 5 and width 2 give 3. A text that ends early gives the value of the digits it has.
int DatePart(std::string_view text, size_t at, size_t width) {
  int v = 0;
  for (size_t i = at; i < at + width && i < text.size(); ++i) v = v * 10 + (text[i] - '0');
  return v;
}

// The text is only a view and is handed on in the result after the check returns, so it must come
// from a string literal, as it does throughout.
struct Failure {
  std::string_view text;
  int focus;
};

}  // namespace

// The result is a view into the caller's text and is valid only as long as that text is.
std::string_view RegistrationCut(std::string_view text, size_t most) { return text.substr(0, std::min(text.size(), most)); }

// Only the space character counts as blank; a tab does not.
bool IsBlankText(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return c == ' '; });
}

// Because an empty text passes, callers that require an entry pair this with IsBlankText or a
// length or value test.
bool IsDigitsText(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool IsCityText(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) {
    // The cast matters: isalpha is undefined for a negative char, which letters outside ASCII can
    // be. Names use the same test in IsNameText but allow no hyphen or comma.
    return std::isalpha(static_cast<unsigned char>(c)) || c == '-' || c == ',' || c == '.' || c == ' ';
  });
}

bool IsNameText(std::string_view text) {
  return std::all_of(text.begin(), text.end(),
                     [](char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '.' || c == ' '; });
}

bool IsValidDateText(std::string_view text) {
  // The length and both hyphens are settled first, so the fixed positions below exist and DatePart
  // later sees digits only.
  if (text.size() != 10 || text[4] != '-' || text[7] != '-') return false;
  for (size_t i : {0, 1, 2, 3, 5, 6, 8, 9})
    if (text[i] < '0' || text[i] > '9') return false;
  const int year = DatePart(text, 0, 4), month = DatePart(text, 5, 2), day = DatePart(text, 8, 2);
  if (year == 0 || month < 1 || month > 12) return false;
  static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // Century years are leap only when divisible by 400: 2000-02-29 is accepted, 1900-02-29 is not.
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  const int length = month == 2 && leap ? 29 : kDays[month - 1];
  return day >= 1 && day <= length;
}

bool IsDateBefore(std::string_view date, std::string_view reference) {
  const int a[3] = {DatePart(date, 0, 4), DatePart(date, 5, 2), DatePart(date, 8, 2)};
  const int b[3] = {DatePart(reference, 0, 4), DatePart(reference, 5, 2), DatePart(reference, 8, 2)};
  // Year decides first, then month, then day. Equal dates give false, which makes the comparison
  // strict.
  return std::lexicographical_compare(a, a + 3, b, b + 3);
}

RegistrationFormCheck CheckRegistrationForm(const RegistrationFormEntries& e, RegistrationFormMode mode,
                                            std::string_view tradingDate, const RegistrationUnderChange* underChange) {
  using protocol::SetFixedText;
  RegistrationFormCheck result;
  // Stores the failure in the result and returns a copy of it, so each check can refuse in one
  // return statement. ok is still false at that point.
  auto fail = [&result](Failure f) {
    result.text = f.text;
    result.focus = f.focus;
    return result;
  };
  // Both names refer into the result, so what is written through them is already in place when the
  // result is returned.
  protocol::RegistrationUserIdParts& parts = result.values.parts;
  protocol::UserRegistrationBody& body = result.values.body;
  body.userType = e.gaq ? 1 : 0;

  const std::string_view pin = RegistrationCut(e.pinCode, 6);
  // A value above 99999 in at most six characters means six digits with no leading zero: "012345"
  // reads as 12345 and is refused. Since the cut comes first, "1234567" is judged as "123456". The
  // digit test catches a late letter, as in "123456" typed with one at its end but within the cut.
  if (IsBlankText(pin) || LeadingValue(pin) <= 99999 || !IsDigitsText(pin))
    return fail({"Invalid Pin Code!", kRegPinCode});
  parts.pinCode = int32_t(LeadingValue(pin));
  const std::string_view branch = RegistrationCut(e.branchId, 4);
  // Unlike the user id and the vendor code below, there is no lower limit here, so "0" is
  // accepted.
  if (IsBlankText(branch) || !IsDigitsText(branch)) return fail({"Invalid KDP/GAQ User Id !", kRegBranchId});
  parts.kdpGaqId = int32_t(LeadingValue(branch));
  const std::string_view user = RegistrationCut(e.userId, 3);
  if (IsBlankText(user) || LeadingValue(user) < 1 || !IsDigitsText(user))
    return fail({"Invalid User Id !", kRegUserId});
  parts.userId = int32_t(LeadingValue(user));
  parts.programTrading = std::clamp(e.programTrading, 0, 7);
  // Not applied to a downloaded registration: there the value has to equal the stored one, and a
  // stored KDP id with a value above 0 would otherwise be impossible to change in its other
  // fields.
  if (!e.gaq && parts.programTrading >= 1 && mode != RegistrationFormMode::kChangeDownloaded)
    return fail({"For User Type KDP,Program Trading Allowed is 0 Only.", kRegProgTrading});
  const std::string_view vendor = RegistrationCut(e.vendorCode, 2);
  if (IsBlankText(vendor) || LeadingValue(vendor) < 1 || !IsDigitsText(vendor))
    return fail({"Invalid Vendor Code", kRegVendorCode});
  parts.vendorCode = int32_t(LeadingValue(vendor));

  // Every part of the stored id, and the user type, must be as it was, so a change cannot turn one
  // registration into another. The parts are compared one by one to name the control at fault; a
  // null underChange skips all of it.
  if (mode == RegistrationFormMode::kChangeDownloaded && underChange) {
    const protocol::RegistrationUserIdParts stored = protocol::SplitRegistrationUserId(underChange->userId);
    if ((underChange->userType != 0) != e.gaq) return fail({"User Type (KDP/GAQ) can not be changed.", kRegKdpRadio});
    if (stored.pinCode != parts.pinCode) return fail({"User Pin Code can not be changed.", kRegPinCode});
    if (stored.kdpGaqId != parts.kdpGaqId) return fail({"KDP/GAQ Id can not be changed.", kRegBranchId});
    if (stored.userId != parts.userId) return fail({"User Id can not be changed.", kRegUserId});
    if (stored.programTrading != parts.programTrading)
      return fail({"Prog Trad value can not be changed.", kRegProgTrading});
    if (stored.vendorCode != parts.vendorCode) return fail({"Vendor Code can not be changed.", kRegVendorCode});
  }

  // One address block: address, city, state (or the typed "OTHER"), pin code.
  struct Block {
    std::string_view address, city, state, stateOther, pin;
    // The failures live inside the block and checkBlock returns a pointer to one of them, so the
    // block must still exist when fail copies it.
    Failure noAddress, noCity, badCity, noState, badState, badPin;
    char* addressField;
    size_t addressWidth;
    char* cityField;
    size_t cityWidth;
    char* stateField;
    size_t stateWidth;
    uint32_t* pinField;
  };
  // Null means the block passed. The output fields are written only after the last test, so a
  // refused block leaves the record's address fields untouched.
  auto checkBlock = [&](const Block& b) -> const Failure* {
    const std::string_view address = RegistrationCut(b.address, 70);
    if (IsBlankText(address)) return &b.noAddress;
    const std::string_view city = RegistrationCut(b.city, 20);
    if (IsBlankText(city)) return &b.noCity;
    if (!IsCityText(city)) return &b.badCity;
    if (b.state.empty() || b.state == kNoState) return &b.noState;
    std::string state(RegistrationCut(b.state, 20));
    // The typed state replaces the word "OTHER" and is upper-cased, so "goa" is stored as "GOA".
    // It follows the same character rule as a city, and missing and malformed text give the same
    // failure.
    if (EqualsIgnoringCase(b.state, "OTHER")) {
      const std::string_view typed = RegistrationCut(b.stateOther, 20);
      if (IsBlankText(typed) || !IsCityText(typed)) return &b.badState;
      state = UpperText(typed);
    }
    const std::string_view pinText = RegistrationCut(b.pin, 6);
    if (!pinText.empty() && !IsDigitsText(pinText)) return &b.badPin;
    const long pinValue = LeadingValue(pinText);
    // An empty pin code passes the digit test above and is caught here by its length. The value
    // test then refuses a leading zero, so 100000 is the lowest code accepted.
    if (pinValue < 1 || pinText.size() != 6 || pinValue <= 99999) return &b.badPin;
    SetFixedText(b.addressField, b.addressWidth, address);
    SetFixedText(b.cityField, b.cityWidth, city);
    SetFixedText(b.stateField, b.stateWidth, state);
    *b.pinField = uint32_t(pinValue);
    return nullptr;
  };

  // The pin codes pass through locals because the block holds a uint32_t pointer; each is copied
  // into the record once its block has passed.
  uint32_t locationPin = 0, residencePin = 0;
  const Block location{e.locationAddress,
                       e.locationCity,
                       e.locationState,
                       e.locationStateOther,
                       e.locationPin,
                       {"KDP/GAQ Location Address not Entered.", kRegLocationAddress},
                       {"City not Entered for KDP/GAQ Location.", kRegLocationCity},
                       {"Please Enter Valid City Name for KDP/GAQ Location (Characters Only)", kRegLocationCity},
                       {"State not Entered for KDP/GAQ Location.", kRegLocationState},
                       {"Please Enter Valid State Name for KDP/GAQ Location (Characters Only)", kRegLocationStateOther},
                       {"Invalid Pin Code for KDP/GAQ Location", kRegLocationPin},
                       body.locationAddress,
                       sizeof body.locationAddress,
                       body.locationCity,
                       sizeof body.locationCity,
                       body.locationState,
                       sizeof body.locationState,
                       &locationPin};
  if (const Failure* f = checkBlock(location)) return fail(*f);
  body.locationPin = locationPin;
  SetFixedText(body.natureOfOffice, e.natureOfOffice.empty() ? std::string_view("Branch") : e.natureOfOffice);

  const std::string_view phone = RegistrationCut(e.phone, 12);
  // The phone number is optional, as an empty text counts as digits. Blanks, hyphens and a plus
  // sign are refused.
  if (!IsDigitsText(phone)) return fail({"Invalid phone Number", kRegPhone});
  SetFixedText(body.phone, phone);
  const std::string_view first = RegistrationCut(e.firstName, 20);
  if (IsBlankText(first)) return fail({"First Name not Entered.", kRegFirstName});
  if (!IsNameText(first)) return fail({"Please enter valid First Name for KDP/GAQ Location.", kRegFirstName});
  const std::string_view middle = RegistrationCut(e.middleName, 20);
  // The middle name is required too; missing and malformed share one message here, while the first
  // name has a separate one for each.
  if (IsBlankText(middle) || !IsNameText(middle))
    return fail({"Please enter valid Middle Name for KDP/GAQ Location.", kRegMiddleName});
  const std::string_view last = RegistrationCut(e.lastName, 20);
  if (IsBlankText(last) || !IsNameText(last))
    return fail({"Please enter valid Last Name for KDP/GAQ Location.", kRegLastName});
  SetFixedText(body.firstName, first);
  SetFixedText(body.middleName, middle);
  SetFixedText(body.lastName, last);
  SetFixedText(body.relation, e.relation.empty() ? std::string_view("AuthPerson") : e.relation);

  const std::string_view mersa = RegistrationCut(e.mersaNumber, 12);
  // Both of these numbers may be left empty, but an entry made only of blanks is refused. Their
  // characters are not tested further.
  if (!mersa.empty() && IsBlankText(mersa)) return fail({"Invalid Mersa Reg Number", kRegMersa});
  const std::string_view mapin = RegistrationCut(e.mapinId, 10);
  if (!mapin.empty() && IsBlankText(mapin)) return fail({"Invalid MapinID", kRegMapin});
  SetFixedText(body.mersaNumber, mersa);
  SetFixedText(body.mapinId, mapin);
  const std::string_view birth = RegistrationCut(e.dateOfBirth, 10);
  // Validity must come before the comparison below, because IsDateBefore reads the digits without
  // testing them. A birth date equal to the trading date is refused.
  if (!IsValidDateText(birth)) return fail({"Invalid Date of Birth", kRegDateOfBirth});
  if (!IsDateBefore(birth, tradingDate))
    return fail({"Date of Birth should be less than Current Date", kRegDateOfBirth});
  SetFixedText(body.dateOfBirth, birth);

  const Block residence{e.residenceAddress,
                        e.residenceCity,
                        e.residenceState,
                        e.residenceStateOther,
                        e.residencePin,
                        {"Residential Address not Entered.", kRegResidenceAddress},
                        {"City not Entered for Res. Address.", kRegResidenceCity},
                        {"Please Enter Valid City Name for Residence Address (Characters Only)", kRegResidenceCity},
                        {"State not Entered for Res. Address", kRegResidenceState},
                        {"Please Enter Valid State Name for Residence Address (Characters Only)",
                         kRegResidenceStateOther},
                        {"Invalid Pin Code for Res Address", kRegResidencePin},
                        body.residenceAddress,
                        sizeof body.residenceAddress,
                        body.residenceCity,
                        sizeof body.residenceCity,
                        body.residenceState,
                        sizeof body.residenceState,
                        &residencePin};
  if (const Failure* f = checkBlock(residence)) return fail(*f);
  body.residencePin = residencePin;

  // Index 0 and no choice at all both give 'Y'.
  body.active = e.activeIndex == 1 ? 'N' : e.activeIndex == 2 ? 'D' : 'Y';
  SetFixedText(body.connectivity, e.connectivity.empty() ? std::string_view("Dialup") : e.connectivity);
  // The id is composed only now, when every part has been read and no check is left that could
  // refuse the form.
  body.userId = protocol::ComposeRegistrationUserId(parts);
  result.ok = true;
  return result;
}
