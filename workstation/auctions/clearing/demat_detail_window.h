// The detail demat break-up window (DETAILDMBRK): one scrip's rows per ISIN
// code with their nine quantities and a totals row; Change checks and stores
// a row, Revert restores the last downloaded or accepted values, Submit sends
// the scrip alone. Created hidden with "Demat Breakup"; 1954 opens a scrip.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/window/dialog_template.h"
#include "platform/window/types.h"

inline constexpr int kDetailHeader = 1373, kDetailList = 1372, kDetailTotals = 1374, kDetailIsin = 1375;
inline constexpr int kDetailChange = 1383, kDetailSubmit = 1382, kDetailRevert = 1384, kDetailClose = 1385,
                     kDetailReply = 1386;
// The nine boxes in the order of the record's quantities: normal delivery,
// share badla, receive (physical, DEPRA, CDS each).
inline constexpr int kDetailBoxes[9] = {1376, 1377, 1592, 1378, 1379, 1594, 1380, 1381, 1593};

extern const platform::DialogTemplate DETAILDMBRK;
// The name the frame records the window under.
inline constexpr std::string_view kDetailWindowName = "DETAILDMBRK";

platform::Hwnd CreateDetailDematBreakupWindow(platform::Hwnd mainWindow);
intptr_t DetailDematBreakupDlgProc(platform::Hwnd dialog, uint32_t message, platform::WParam wParam,
                                   platform::LParam lParam);
// The box's check (the scrip's trading unit): 1, or 0 after writing the text into the reply box.
int CheckDematQuantityField(std::string_view text, int box, int32_t& value);
// The detail window's reply box (the demat window's replies to its submission).
void SetDetailDematReply(std::string_view text);
// The buttons of the detail window.
void EnableDetailDematButtons(bool enable);
// The scrip shown, -1 for none.
int DetailDematScrip();
