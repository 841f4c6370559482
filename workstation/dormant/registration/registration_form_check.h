// The checks of the registration entry form, in the order the form is read:
// the first failing entry gives its status text and the control to focus.
// Pure: the window reads its controls into RegistrationFormEntries and hands
// them here (ValidateRegistrationForm in the window does both).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "protocol/user_registration.h"

// Controls of the entry form (dialog CLIENTREG).
inline constexpr int kRegKdpRadio = 2716, kRegGaqRadio = 2717;
inline constexpr int kRegPinCode = 2697, kRegBranchId = 2702, kRegUserId = 2703, kRegProgTrading = 3001,
                     kRegVendorCode = 2704;
inline constexpr int kRegLocationAddress = 2689, kRegLocationCity = 2690, kRegLocationState = 2705,
                     kRegLocationStateOther = 2949, kRegLocationPin = 2706;
inline constexpr int kRegNatureOfOffice = 2710, kRegPhone = 2693;
inline constexpr int kRegFirstName = 2701, kRegMiddleName = 2708, kRegLastName = 2709;
inline constexpr int kRegRelation = 2721, kRegMersa = 2698, kRegMapin = 2699, kRegDateOfBirth = 2685;
inline constexpr int kRegResidenceAddress = 2694, kRegResidenceCity = 2696, kRegResidenceState = 2723,
                     kRegResidenceStateOther = 2948, kRegResidencePin = 2692;
inline constexpr int kRegActive = 2718, kRegConnectivity = 2715;
inline constexpr int kRegActivationDate = 2707, kRegDeactivationDate = 2695;

enum class RegistrationFormMode { kAdd = 1, kChangeDownloaded = 2, kChangeBatch = 3 };

// What the form holds, as typed (the check cuts each text to the characters
// the form reads) and as chosen (list texts; empty when nothing is chosen).
struct RegistrationFormEntries {
  bool gaq = false;  // 2717 set rather than 2716
  std::string pinCode, branchId, userId;
  int programTrading = 0;  // index in 3001
  std::string vendorCode;
  std::string locationAddress, locationCity, locationState, locationStateOther, locationPin;
  std::string natureOfOffice, phone;
  std::string firstName, middleName, lastName;
  std::string relation, mersaNumber, mapinId, dateOfBirth;
  std::string residenceAddress, residenceCity, residenceState, residenceStateOther, residencePin;
  int activeIndex = -1;  // 0 Yes, 1 No, 2 Delete, -1 none
  std::string connectivity;
};

// The registration being changed in mode 2 (user type and stored id).
struct RegistrationUnderChange {
  uint16_t userType = 0;
  int64_t userId = 0;
};

struct RegistrationFormValues {
  protocol::RegistrationUserIdParts parts;
  protocol::UserRegistrationBody body{};  // every field but the two dates
};

struct RegistrationFormCheck {
  bool ok = false;
  std::string_view text;  // the failure's status text
  int focus = 0;          // the control to focus
  RegistrationFormValues values;
};

RegistrationFormCheck CheckRegistrationForm(const RegistrationFormEntries& entries, RegistrationFormMode mode,
                                            std::string_view tradingDate,
                                            const RegistrationUnderChange* underChange = nullptr);

// A valid "yyyy-mm-dd" date (year not 0, the month's length, leap Februaries).
bool IsValidDateText(std::string_view text);
// The "yyyy-mm-dd" date strictly before the reference.
bool IsDateBefore(std::string_view date, std::string_view reference);

// Shared with the batch reader: the character sets of cities and states, and names.
bool IsCityText(std::string_view text);
bool IsNameText(std::string_view text);
bool IsBlankText(std::string_view text);  // empty or only blanks
bool IsDigitsText(std::string_view text); // every character a digit (true when empty)
// The text's first `most` characters (all of a shorter text).
std::string_view RegistrationCut(std::string_view text, size_t most);
