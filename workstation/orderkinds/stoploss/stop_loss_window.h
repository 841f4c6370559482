// The "Stoploss" window (template NEWSTOPLOSS): the stop-loss entry form and
// the book of the trader's stop-loss orders waiting at the host, and the
// "Returned Stop Loss Orders" window (RETSLORDERS) created beside it.
#pragma once

#include <cstdint>
#include <string>

#include "platform/kernel/message.h"
#include "platform/window/dialog_template.h"

extern const platform::DialogTemplate StopLossEntryTemplate;
extern const platform::DialogTemplate ReturnedStopLossTemplate;

// Creates both windows hidden, the main window their parent; 1, or 0 after
// "StopLoss Entry Dialog Creation Failed" / "StopLoss Returned Order Dialog Creation Failed".
int CreateStopLossWindows(platform::Hwnd mainWindow);
intptr_t StopLossEntryProc(platform::Hwnd dialog, uint32_t message, platform::WParam wParam, platform::LParam lParam);
intptr_t ReturnedStopLossProc(platform::Hwnd dialog, uint32_t message, platform::WParam wParam,
                              platform::LParam lParam);

// The entry fields back to a new order.
void ResetStopLossEntry();
// B/S, scrip, quantities, rates and the status line emptied (not the client id).
void ClearStopLossFields();
// Submit, Apply and Select All on (the focus to `focus` then) or off.
void EnableStopLossButtons(platform::Hwnd focus, bool enable);
// The entry filled from record `index` for a modification.
void FillStopLossEntry(int32_t index);
// The caption with the remaining gross limits of the segment in lakhs.
void SetStopLossTitle();
// The title text for a segment letter ('E', 'X', other) and remaining limits in rupees; the
// multiple-selection title when `several`.
std::string StopLossTitleText(char segment, double buyRemaining, double sellRemaining, bool several);
// "D&eselect All" when every row is selected, else "S&elect All".
void ShowSelectAllCaption();
// The status line (9081).
void SetStopLossStatus(std::string_view text);
// The selected rows' record indexes, in list order.
std::vector<int32_t> SelectedStopLossRecords();
// 1 when a trade of the trade book or an order of the order table has this order id.
int OrderIdExists(int32_t scripCode, int64_t orderId);
// Writes the book to a file the trader chooses; 1 when written.
int SaveStopLossOrders(platform::Hwnd window, int rowCount);
// The book as the save file holds it (header and one line per row).
std::string StopLossSaveText();
