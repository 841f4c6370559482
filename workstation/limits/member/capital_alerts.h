// The live capital information notices (page kind other than 1): the alert
// caption and text, the four utilisation bands of the "Caution!!" box, and
// the information boxes about a member entering or leaving risk reduction
// mode or changing its utilisation.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "protocol/capital_info.h"

// Per band (below 70 %, 70-80 %, 80-90 %, 90 % and more): 0 the box may
// open, 1 it is open, 2 the user asked not to see this band again.
struct CapitalBands {
  std::array<int, 4> state{};
};
int CapitalBandOf(int32_t utilisationHundredths);
// The band whose box opens now (it becomes 1), or -1.
int OpenCapitalBand(CapitalBands& bands, int32_t utilisationHundredths);
// The box was closed, with or without "Do not show this message again".
void CloseCapitalBand(CapitalBands& bands, bool doNotShowAgain);

std::string CapitalAlertCaption(char segment);
// The entry's text with ".Now in RRM" or ".Now out of RRM".
std::string CapitalAlertText(const protocol::CapitalInfoEntry& entry);

struct AlertBox {
  std::string text, caption;
};
struct CollateralAlerts {
  std::vector<AlertBox> boxes;             // information boxes, in order
  std::optional<std::string> cautionText;  // a new caution text: the caution box follows its band
};
// What ShowCollateralAlertBoxes shows for the entry; `currentText` is the
// alert text as the notice left it (kept where no caution text applies).
CollateralAlerts CollateralAlertBoxes(const protocol::CapitalInfoEntry& entry, bool clearingMemberLogon,
                                      bool administrator, const std::string& currentText);
