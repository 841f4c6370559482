// The host's risk-reduction-mode order messages (notice 1920): while a
// member is in risk reduction mode the host accepts, changes, cuts and
// returns the member's orders itself. Each entry of the notice becomes one
// RrmOrderMessage; one for an order the workstation cannot handle yet (its
// add reply not in, or unknown) waits in the UnprocessedRrmStore until the
// pending orders window's reply of that order calls ApplyStoredRrmMessages.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "workstation/orders/returned/returned_state.h"

inline constexpr int16_t kRrmOrderAccepted = 0;
inline constexpr int16_t kRrmOrderReturned = 1;
inline constexpr int16_t kRrmOrderChanged = 2;
inline constexpr int16_t kRrmLogUpdate = 23;
inline constexpr int16_t kRrmLogChange = 24;
inline constexpr int32_t kRrmStoreBlock = 100;
// The entries one unsolicited message holds (the notice's count is bounded by them).
inline constexpr size_t kMaxRrmEntries = 6;

inline constexpr std::string_view kRrmBoxCaption = "RRM Message";
inline constexpr std::string_view kRrmReturnedStatus = "RRM ORDER RETURNED.";
inline constexpr std::string_view kRrmNotUpdatedStatus = "RRM ORDER NOT UPDATED.";
inline constexpr std::string_view kRrmStoreGrowFailure = "Unprocessed RRM UMS Re-Allocation of Memory failure";

// The exchange order id the message names.
int64_t RrmOrderId(const RrmOrderMessage& message);
// One entry as the dispatcher hands it on: cleared bytes zero, client id trimmed.
RrmOrderMessage RrmOrderMessageFrom(const protocol::RrmEntry& entry);
// The text of the "RRM Message" box after an order was returned.
std::string RrmReturnedBoxText(const RrmOrderMessage& message);

int32_t FindRrmOrder(const RrmOrderMessage& message);
// Kinds 0 and 2: 0 applied, -1 to be kept (unknown order, a reply awaited,
// another id, a change that could not be booked).
int ApplyRrmOrderUpdate(const RrmOrderMessage& message);
// Kind 1: 0 returned, -1 unknown, not live or of another scrip.
int ReturnRrmOrder(const RrmOrderMessage& message);
// 1 (nothing done) for an order in state 0, 5, 6 or 7, else the quantity's booking given back, state 1, 0.
int ReleaseRrmQuantityChange(int32_t quantity, int32_t orderIndex);

// Allocates the store's first 100 entries (at start-up); 1, or 0 when the memory refused.
int AllocUnprocessedRrmStore();
// 0 stored, 1 lost after the store could not grow (the box shown).
int StoreUnprocessedRrmUms(const RrmOrderMessage& message);
// Applies and removes every stored message of the order; 1 when one was found.
int ApplyStoredRrmMessages(int32_t orderIndex);
void RemoveStoredRrmMessage(int32_t entry);

// The dispatcher's notice 1920 (HostLinkHooks::showRrmNotice): `length` the
// bytes received. Answers the entries handled, or -1 for a count that does not fit.
int HandleRrmNotice(const uint8_t* notice, size_t length);
