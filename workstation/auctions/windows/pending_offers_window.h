// "Pending Auction Offers" (PENDAUCOFF): the trader's standing offers of the
// current auction, their download (10008), filters and sorting, Change and
// Remove (10002, 10003) and the answers to every offer request.
#pragma once

#include <cstdint>

#include "platform/window/window.h"

inline constexpr int kPendingTlSel = 9004, kPendingScripFilter = 9002, kPendingClientFilter = 9003,
                     kPendingList = 1022, kPendingQty = 1023, kPendingRate = 1024, kPendingClient = 1025,
                     kPendingChange = 1030, kPendingRemove = 1027, kPendingReply = 1034;

platform::Hwnd CreatePendingOffersWindow(platform::Hwnd mainWindow);
// The request slot, or -1.
int SendPendingOffersQuery();
// One 10008 download page.
void StorePendingOffers(const uint8_t* record);
// The 10008 answer (accepted, refused or failed).
void HandlePendingOffersReply(int32_t code, const uint8_t* reply, uint32_t handedAs);
void EnablePendingOfferButtons(bool enable);
void ClearPendingOffersWindow();
