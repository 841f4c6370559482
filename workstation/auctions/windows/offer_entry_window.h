// "Offer Entry" (OFFERENTRY): a sell offer in the current auction. It
// prepares the offers table when the auction becomes ready, asks for the
// trader's pending offers, and sends the adds and changes (10001, 10002).
#pragma once

#include <cstdint>

#include "platform/window/window.h"
#include "workstation/auctions/offers_table.h"

inline constexpr int kOfferScripIdList = 1010, kOfferScripCodeList = 1007, kOfferScripName = 1012,
                     kOfferAuctionQty = 1014, kOfferMktLot = 1011, kOfferTick = 1009, kOfferClosing = 1015,
                     kOfferFloor = 1843, kOfferCeiling = 1035, kOfferQty = 1016, kOfferRate = 1017,
                     kOfferClient = 1018, kOfferAdd = 1019, kOfferClose = 1020, kOfferRefresh = 9023,
                     kOfferReply = 1201, kOfferFiveLakh = 1756;

// Creates OFFERENTRY and PENDAUCOFF hidden; returns the offer entry.
platform::Hwnd CreateOfferWindows(platform::Hwnd mainWindow);
void FillOfferEntryFromAuctionScrip(int32_t auctionIndex);
void ClearOfferQtyRate();
// Empties the fields and, with `lists`, the scrip lists.
void ClearOfferEntryFields(bool lists);
void SetOfferEntryReply(const std::string& text);
void EnableOfferButtons(bool enable);
// 60 add (from the slot), 61 modify (from the change's working fields). False when nothing was queued.
bool SendOfferRequest(int kind, int32_t auctionScrip, int32_t slot);
void FocusOfferScripList();
// One batch offer added for the batch window; false when nothing was sent (the
// batch window is told by message 1632).
struct BatchOfferRecord;
bool SubmitBatchOffer(platform::Hwnd batchWindow, const BatchOfferRecord& offer);
