/*
 * Builds trade rectification requests from a booked trade or a trade log entry and queues them,
 * one at a time for both windows. Both sources pass through a TradeLogEntry, from which one
 * function fills the message. The shared state is marked as in flight only once the request path
 * has accepted the message. It stays so until EndRectificationRequest is called, and until then
 * each sender returns 0. The routing kind in HostLink().marks has to agree with that state, as it
 * decides which window gets the reply.
 */
#include "workstation/trades/rectification/rectification_requests.h"

#include <cstring>
#include <memory>

#include "workstation/market/client_types.h"
#include "workstation/shell/hostlink/host_link_state.h"
#include "workstation/shell/hostlink/request_path.h"
#include "workstation/trades/book/trade_book.h"

namespace {

// Returns the pointer itself so that a reset can replace the whole state. A reference obtained
// from RectificationRequests() before a reset is dangling afterwards and must be fetched again.
std::unique_ptr<RectificationRequestState>& Instance() {
  static std::unique_ptr<RectificationRequestState> state = std::make_unique<RectificationRequestState>();
  return state;
}

int Send(const protocol::TradeRectificationRequest& request, platform::Hwnd owner) {
  RectificationRequestState& s = RectificationRequests();
  if (s.send) return s.send(&request, int(sizeof request), owner);
  return SendHostRequest(&request, int(sizeof request), 0, owner);
}

void ErrorBox(platform::Hwnd owner, std::string_view text) {
  if (RectificationRequests().errorBox) RectificationRequests().errorBox(owner, text, "ERR");
}

bool IsAdministrator(int32_t trader) { return trader == 0 || trader == 200; }

// Clears all 12 bytes first, so the id is terminated and no old characters follow it. Ids longer
// than 11 characters are cut.
void CopyId(char (&to)[12], std::string_view id) {
  std::memset(to, 0, sizeof to);
  std::memcpy(to, id.data(), std::min(id.size(), sizeof to - 1));
}

// Queues a trades window request under its routing kind.
int SendSingle(const protocol::TradeRectificationRequest& request, RectificationSender kind, platform::Hwnd owner) {
  RectificationRequestState& s = RectificationRequests();
  if (RectificationInFlight()) return 0;
  // Set before sending, so the kind is already in place when the reply is routed, and put back to
  // 'N' if no slot was free.
  HostLink().marks.rectificationKind = char(kind);
  if (Send(request, owner) < 0) {
    HostLink().marks.rectificationKind = 'N';
    ErrorBox(owner, kSlotsFullText);
    return 0;
  }
  // Reached only after a successful send; a failed one leaves the state idle, so the user can try
  // again.
  s.inFlight = kind;
  return 1;
}

}  // namespace

RectificationRequestState& RectificationRequests() { return *Instance(); }
void ResetRectificationRequests() { Instance() = std::make_unique<RectificationRequestState>(); }

bool RectificationInFlight() { return RectificationRequests().inFlight != RectificationSender::kNone; }

// Must follow each queued request, whether it was answered or failed, or no further one can leave.
// RectOldClientId keeps its value until the next trades window request overwrites it.
void EndRectificationRequest() {
  RectificationRequestState& s = RectificationRequests();
  s.inFlight = RectificationSender::kNone;
  s.batchEntry = -1;
  HostLink().marks.rectificationKind = 'N';
}

namespace {

// The request of an entry on behalf of `traderId`.
protocol::TradeRectificationRequest RequestOf(const TradeLogEntry& e, int32_t traderId, uint16_t subTrader) {
  protocol::TradeRectificationRequest r{};
  r.code = protocol::kTradeRectificationCode;
  // The id goes into the upper 16 bits: 5 becomes 327680. Widening to unsigned first keeps ids
  // from 32768 up from overflowing a signed int.
  r.subTrader = uint32_t(subTrader) << 16;
  r.traderId = traderId;
  r.scripCode = e.scripCode;
  r.tradeNumber = e.tradeNumber;
  r.rate = e.rate;
  r.quantity = e.quantity;
  r.oldClientType = e.clientType;
  r.newClientType = e.newClientType;
  r.orderNumber = e.orderNumber;
  CopyId(r.oldClientId, EntryText(e.clientId));
  CopyId(r.newClientId, EntryText(e.newClientId));
  r.side = e.side;
  return r;
}

}  // namespace

// The new client id and type start equal to the old ones, so a caller overwrites just the one it
// wants to change.
protocol::TradeRectificationRequest TradeRectificationRequestOf(const TradeRecord& t, int32_t scripCode,
                                                                int32_t traderId, uint16_t subTrader) {
  TradeLogEntry e = BlankTradeLogEntry();
  e.scripCode = scripCode;
  e.tradeNumber = int32_t(t.TradeNumber);
  e.rate = t.Rate;
  e.quantity = t.Quantity;
  e.clientType = e.newClientType = t.ClientType;
  e.orderNumber = t.OrderId;
  SetEntryText(e.clientId, TradeText(t.ClientId));
  SetEntryText(e.newClientId, TradeText(t.ClientId));
  e.side = t.Side;
  return RequestOf(e, traderId, subTrader);
}

protocol::TradeRectificationRequest BatchRectificationRequestOf(const TradeLogEntry& e, int32_t loggedInTrader,
                                                                uint16_t subTrader) {
  // Traders 0 and 200 act for the trader named in the entry: 200 with an entry of trader 101 sends
  // 101. For other traders the entry's trader is ignored and their own id is sent.
  return RequestOf(e, IsAdministrator(loggedInTrader) ? e.traderId : loggedInTrader, subTrader);
}

int SendClientIdRectification(int32_t tradeIndex, std::string_view newClientId, platform::Hwnd owner) {
  RectificationRequestState& s = RectificationRequests();
  const TradeRecord* t = TradeAt(tradeIndex);
  if (!t) return 0;
  protocol::TradeRectificationRequest r =
      TradeRectificationRequestOf(*t, s.scripCodeOfId(TradeText(t->ScripId)), s.traderId(), s.subTraderId());
  CopyId(r.newClientId, newClientId);
  // Checked before RectOldClientId is written, although SendSingle checks again: the request still
  // in flight needs the old id it stored there.
  if (RectificationInFlight()) return 0;
  CopyId(s.RectOldClientId, TradeText(t->ClientId));
  return SendSingle(r, RectificationSender::kClientId, owner);
}

int SendClientTypeRectification(int32_t tradeIndex, int clientTypeRow, platform::Hwnd owner) {
  RectificationRequestState& s = RectificationRequests();
  const TradeRecord* t = TradeAt(tradeIndex);
  if (!t || clientTypeRow < 0 || clientTypeRow >= int(ClientTypeTable.size())) return 0;
  protocol::TradeRectificationRequest r =
      TradeRectificationRequestOf(*t, s.scripCodeOfId(TradeText(t->ScripId)), s.traderId(), s.subTraderId());
  const ClientTypeRow& row = ClientTypeTable[size_t(clientTypeRow)];
  const uint16_t present = t->ClientType;
  // The trade's present type decides which of the row's two codes is sent. A trade of type 90 gets
  // BuyCode, one with a type outside these four gets SellCode.
  const bool buyCode = present == 90 || present == 30 || present == 40 || present == 20;
  r.newClientType = uint16_t(buyCode ? row.BuyCode : row.SellCode);
  if (RectificationInFlight()) return 0;
  // A change to OWN changes the client id too: the client it leaves is refreshed as well.
  CopyId(s.RectOldClientId, TradeText(t->ClientId));
  return SendSingle(r, RectificationSender::kClientType, owner);
}

int SendTradeRectification(int32_t entryIndex, platform::Hwnd owner) {
  RectificationRequestState& s = RectificationRequests();
  TradeLogStore& log = TradeLog();
  // The in-flight test has to come before the routing kind is touched, or a pending trades window
  // reply would be sent to the batch window.
  if (entryIndex < 0 || size_t(entryIndex) >= log.entries.size() || RectificationInFlight()) return 0;
  // Batch requests leave the routing kind at 'N': their replies go to the batch window.
  HostLink().marks.rectificationKind = 'N';
  const auto r = BatchRectificationRequestOf(log.entries[size_t(entryIndex)], s.traderId(), s.subTraderId());
  if (Send(r, owner) < 0) {
    if (s.errorBox) s.errorBox(owner, kBatchSlotsFullText, "ERR");
    return 0;
  }
  // The entry index is kept in both the request state and the trade log, and only once the request
  // is queued.
  s.inFlight = RectificationSender::kBatch;
  s.batchEntry = entryIndex;
  log.inFlight = entryIndex;
  return 1;
}
