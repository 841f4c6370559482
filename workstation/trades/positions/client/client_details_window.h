// The client position details window (CPDETAILS, "CP DETAILS"): the
// scrip-wise rows of the selected client with eleven columns and coloured
// P/L cells, the client's three totals, "Square &Off" for one row, and the
// '|' ("S&ave ScripNetPosition") and CSV saves.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/kernel/message.h"
#include "platform/window/dialog_template.h"

inline constexpr int kClientDetailsList = 620;
inline constexpr int kDetailsRealisedField = 611;
inline constexpr int kDetailsUnrealisedField = 9208;
inline constexpr int kDetailsNetField = 9290;
inline constexpr int kDetailsStatusLine = 9119;
inline constexpr int kDetailsSquareOffButton = 9117;
inline constexpr uint32_t kDetailsPipeSaveItem = 1211;
inline constexpr uint32_t kDetailsCsvItem = 9603;
inline constexpr std::string_view kClientDetailsPositionName = "CPDETAILS";
// The name the window is registered under while it is open (findWindow("CPDETAILS")).
inline constexpr std::string_view kClientDetailsReceiver = "CPDETAILS";

inline constexpr std::string_view kSelectSingleRowText = "Select single row to square off";
inline constexpr std::string_view kInvalidNetQtyText = "Invalid NetQty";

extern const platform::DialogTemplate CPDETAILS;

// What "Square &Off" hands to the order entry: the opposite side for the net quantity.
struct SquareOffPreset {
  bool sell = false;
  int32_t quantity = 0;  // the absolute net quantity
  int32_t scripIndex = -1;
  uint16_t clientType = 0;
  std::string clientId;
  bool own = false;      // client type "OWN": no client id
  // The fast order entry's square-off mode: 2 from CP DETAILS, 1 from NP DETAILS.
  int fastEntryMode = 2;
  std::string positionClient;  // the row's client id, also for "OWN" (the fast entry's client text)
};

// The preset for a net quantity, or nothing for 0.
std::optional<SquareOffPreset> MakeSquareOffPreset(int64_t netQuantity, int32_t scripIndex, uint16_t clientType,
                                                   std::string_view clientId);

// The order entry presetting (the program's order entry; unset, nothing opens).
std::function<void(const SquareOffPreset&)>& SquareOffOpener();

// Double click or Enter in the client-wise window: the focused and selected item's client.
void OpenClientDetails(platform::Hwnd clientWiseWindow);
platform::Hwnd CreateClientPositionDetailsWindow(platform::Hwnd owner);
void FillClientPositionDetails(platform::Hwnd details);
// The list emptied and refilled from the scrip-wise rows, sorted.
void RefillClientDetailsList(platform::Hwnd details);
intptr_t ClientDetailsProc(platform::Hwnd dialog, uint32_t message, platform::WParam wParam, platform::LParam lParam);
void SquareOffSelectedRow(platform::Hwnd dialog);
void SaveClientScripPositionFile(platform::Hwnd dialog);
void SaveClientDetailsCsv(platform::Hwnd dialog);
