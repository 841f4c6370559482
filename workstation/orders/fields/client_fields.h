// The order entry window's client fields: the look-up of the typed client in
// the short client list with its name line, the own-account client type
// "OWN", and the client fields each segment keeps while the window shows
// another one.
#pragma once

#include <string>
#include <string_view>

#include "platform/kernel/message.h"
#include "workstation/orders/fields/short_client_list.h"

inline constexpr size_t kOrderClientTextMax = 11;
inline constexpr std::string_view kOwnClientType = "OWN";
inline constexpr int kOwnClientTypeRow = 2;

// The client text as looked up: trimmed, cut to 11 characters, trimmed again
// (at most 29 characters are read from the control).
std::string OrderEntryClientText(platform::Hwnd window);
// "name type" of a short client row.
std::string ClientNameLine(std::string_view name, std::string_view type);

// Prefills the client fields for a known complete client id.
void FillOrderEntryClient(platform::Hwnd window, std::string_view clientId);
// Mode 0 shows the found client; mode 1 puts the order's client id into
// OrderEntryFields().orderClientId. Returns true when a client was found.
bool LookupOrderEntryClient(platform::Hwnd window, int mode);
// The short client list's row for a short or complete client id (the linked
// row of a linked one); null when the list has none.
const ShortClientRecord* FindShortListClient(std::string_view text);
// 1 when a client of a type other than "OWN" (compared on 8 characters) is in
// the short client list by its complete client id (a linked row by its
// linked row's id), else 0.
int IsClientInShortList(std::string_view clientType, std::string_view clientId);
// The "OWN" rule after a client type change.
void ApplyOwnClientType(platform::Hwnd window);
// Save the leaving segment's client fields and restore those of the named one.
void RestoreEquityOrderClient(platform::Hwnd window);
void RestoreDerivativeOrderClient(platform::Hwnd window);
void RestoreDebtOrderClient(platform::Hwnd window);
void RestoreCurrencyOrderClient(platform::Hwnd window);
// The one of a segment row.
void RestoreOrderClientOfSegment(platform::Hwnd window, int segment);
// A keep-client box was unticked for `segment`: its saved client texts go.
void ForgetSavedClient(int segment);
