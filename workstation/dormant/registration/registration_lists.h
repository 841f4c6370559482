// The entries of the registration form's lists, and the form helpers the
// window's procedure calls.
#pragma once

#include <array>
#include <string_view>

inline constexpr std::array<std::string_view, 37> kRegistrationStates = {
    "--SELECT STATE--", "ANDHRA PRADESH", "ARUNACHAL PRADESH", "ASSAM", "BIHAR", "CHHATTISGARH", "DELHI", "GOA",
    "GUJARAT", "HARYANA", "HIMACHAL PRADESH", "JAMMU & KASHMIR", "JHARKHAND", "KARNATAKA", "KERALA",
    "MADHYA PRADESH", "MAHARASHTRA", "MANIPUR", "MEGHALAYA", "MIZORAM", "NAGALAND", "ORISSA", "PUNJAB", "RAJASTHAN",
    "SIKKIM", "TAMIL NADU", "TRIPURA", "UTTAR PRADESH", "UTTARANCHAL", "WEST BENGAL", "ANDAMAN & NICOBAR",
    "CHANDIGARH", "DADRA & NAGAR HAVELI", "DAMAN & DIU", "LAKSHADWEEP", "PONDICHERRY", "OTHER"};
inline constexpr std::array<std::string_view, 5> kNaturesOfOffice = {"Branch", "Head", "Other", "Registered",
                                                                     "SubBroker"};
inline constexpr std::array<std::string_view, 4> kRelations = {"AuthPerson", "Dealer", "Employee", "SubBroker"};
inline constexpr std::array<std::string_view, 5> kConnectivityModes = {"Dialup", "Internet", "LAN", "Other", "Vsat"};
inline constexpr std::array<std::string_view, 8> kProgramTradingValues = {"0", "1", "2", "3", "4", "5", "6", "7"};

// Fills the form's lists once (the active-terminal list each time: "Yes",
// "No", "Delete" in single entry, "Yes" only in batch upload).
void FillRegistrationLists(bool singleEntry);
// A state list's notification: its "OTHER" edit shown or hidden.
void StateListChanged(int listId);
