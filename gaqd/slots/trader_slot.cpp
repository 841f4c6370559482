/*
 * Carries a trader slot's side work: logging under its Owner(), sending replies and polls over its
 * links, reporting socket failures, and searching its pending tables. Send errors from the links
 * pass through ReportSendFailure, which counts them and writes them to the event list and the
 * logs. The lookups share one convention: index 0 is never searched, a key of 0 marks a free
 * entry, and -1 means nothing was found. Counter formatting and an in-place field splitter
 * complete it.
 */
#include "gaqd/slots/trader_slot.h"

#include <cstdio>
#include <cstring>

#include "gaqd/app/gateway.h"
#include "gaqd/slots/error_replies.h"

TraderSlot::TraderSlot() = default;

void TraderSlot::LogRequest(int32_t sequence, int32_t tag, std::span<const uint8_t> frame, int32_t destination,
                            LogLayout layout) {
  gateway().logs.LogRequest(Owner(), sequence, tag, frame, destination, layout);
}

void TraderSlot::LogResponse(int32_t sequence, int32_t tag, std::span<const uint8_t> message, int32_t destination,
                             LogLayout layout) {
  gateway().logs.LogResponse(Owner(), sequence, tag, message, destination, layout);
}

void TraderSlot::LogSocketError(int32_t trader, int32_t code, const std::string& text) {
  gateway().logs.LogSocketError(Owner(), trader, code, text);
}

// Code 0 reports nothing, yet still passes through RetryWouldBlockSend, whose answer is the return
// value in both cases.
int TraderSlot::ReportSendFailure(int code, const std::string& text) {
  if (code != 0) {
    ++SockErr;
    const std::string described = text + ", Error Code: " + std::to_string(code);
    gateway().AddEvent(traderId, kEventSocketError, described);
    gateway().logs.Text(described + ", " + gateway().TimeOnDate() + ", TraderID: " + std::to_string(traderId) + "\n");
    LogSocketError(traderId, code, described);
  }
  return RetryWouldBlockSend(code);
}

void TraderSlot::ReportReceiveFailure(int result, const std::string& text) {
  // Read first, because the logging calls below could change the thread's last socket error.
  const int socketError = platform::LastSocketError();
  // Only a result of -1 shows the real code in the text. With result 0 and a last error of 10054,
  // the event says "Error Code: 0" while LogSocketError still receives 10054.
  const int reported = result == -1 ? socketError : 0;
  ++SockErr;
  const std::string described = text + ", Error Code: " + std::to_string(reported);
  gateway().AddEvent(traderId, kEventSocketError, described);
  gateway().logs.Text(described + ", " + gateway().TimeOnDate() + ", TraderID: " + std::to_string(traderId) + "\n");
  LogSocketError(traderId, socketError, described);
}

void TraderSlot::SendToDOZ(std::span<const uint8_t> message, const char* what) {
  // A result of 0 may also mean held or queued; for a held message, a later failure reaches the
  // batch's End callback and not this check.
  const int error = dozLink.Send(message);
  if (error != 0) ReportSendFailure(error, what);
}

void TraderSlot::SendErrorReply(int32_t requestSlot, int32_t error) {
  const ErrorReplyFrame reply = BuildErrorReply(error, requestSlot, messageTag);
  ++DozErrRep;
  // This event is separate from the data-error event below, which has its own condition.
  if (error == kErrEcastRate) gateway().AddEvent(traderId, kEventInfo, "Maximum Ecast Query rate reached");
  // The first-connect code raises no event, but its reply is still counted, logged and sent.
  if (error != kErrFirstConnectNarvPlus) gateway().AddEvent(traderId, kEventDataError, ErrorReplyText(error));
  // The older host's request number is free again; a number outside its
  // table names no request.
  if (error == kErrAllowedOnce && requestSlot >= 0 && requestSlot < kZubRequestKeys) {
    zubReqInUse[size_t(requestSlot)] = 0;
  }
  // Logged before sending, so the reply is on record even if the send fails.
  LogResponse(-98, -98, reply, 1);
  SendToDOZ(reply, "DOZ Send Failed in RE");
}

void TraderSlot::SendAuctionPoll() {
  // The auction host's poll: its number and a line feed.
  static const char kPoll[] = "90102\n";
  // sizeof counts the terminating zero, so 7 - 1 gives 6 bytes on the wire: five digits and the
  // line feed.
  const std::span<const uint8_t> text(reinterpret_cast<const uint8_t*>(kPoll), sizeof kPoll - 1);
  const int error = mapLink.Send(text);
  if (error != 0) ReportSendFailure(error, "MAP Send Failed in SendAuctionPoll");
  char line[96];
  std::snprintf(line, sizeof line, "\nRequest : Time: %s TraderId : %d      ", gateway().logs.Times().longText.c_str(),
                traderId);
  // Written whether or not the send succeeded; the line feed in kPoll also ends the log line.
  gateway().logs.MapText(std::string(line) + kPoll);
}

namespace {

// Returns the lowest matching index. With keys 57, 0 and 91 at indexes 1 to 3, key 91 gives 3 and
// key 0 gives 2, the first free entry.
int FindKey(const std::array<PendingEntry, kPendingEntries>& table, int32_t key) {
  for (int i = 1; i < kPendingEntries; ++i) {
    if (table[size_t(i)].key == key) return i;
  }
  return -1;
}

// Compares hostOrderId alone and does not look at whether the entry's key is 0.
int FindOrderId(const std::array<PendingEntry, kPendingEntries>& table, int64_t orderId) {
  for (int i = 1; i < kPendingEntries; ++i) {
    if (table[size_t(i)].hostOrderId == orderId) return i;
  }
  return -1;
}

}  // namespace

// Auction entries are matched by seq instead of key, hence the separate loop.
int TraderSlot::FindPendingEntry(int32_t key, bool auction) const {
  if (!auction) return FindKey(pendingEq, key);
  for (int i = 1; i < kPendingEntries; ++i) {
    if (pendingAuction[size_t(i)].seq == key) return i;
  }
  return -1;
}
int TraderSlot::FindPendingEntryDer(int32_t key) const { return FindKey(pendingDer, key); }
int TraderSlot::FindPendingEntryCur(int32_t key) const { return FindKey(pendingCur, key); }
int TraderSlot::FindPendingByOrderId(int64_t orderId) const { return FindOrderId(pendingEq, orderId); }
int TraderSlot::FindPendingByOrderIdDer(int64_t orderId) const { return FindOrderId(pendingDer, orderId); }
int TraderSlot::FindPendingByOrderIdCur(int64_t orderId) const { return FindOrderId(pendingCur, orderId); }
// Searching for 0 finds a free entry in either table, so an entry in use must carry a nonzero key
// or seq. A full table gives -1.
int TraderSlot::FindFreePendingEntry(bool auction) const { return FindPendingEntry(0, auction); }
int TraderSlot::FindFreePendingEntryDer() const { return FindKey(pendingDer, 0); }
int TraderSlot::FindFreePendingEntryCur() const { return FindKey(pendingCur, 0); }

// The two queue figures are the lengths at this moment, and the broadcast figures come from the
// caller. The casts to long match %ld whatever the width of the counters.
std::string TraderSlot::CounterLine(int32_t broadcastCount, int32_t broadcastMissing) const {
  char line[512];
  std::snprintf(line, sizeof line,
                "Logged : %ld, OrderReq : %ld, OrderRep : %ld, QueryReq : %ld, QueryRep : %ld, TotalReq : %ld, "
                "TotalRep : %ld, UMS : %ld, DozErrReq : %ld, DozErrRep : %ld, SockErr : %ld, OrdQ : %ld, QryQ : %ld, "
                "Bcast : %ld Bcast Missing Count : %ld\n",
                long(Logged), long(OrderReq), long(OrderRep), long(QueryReq), long(QueryRep), long(TotalReq),
                long(TotalRep), long(UMS), long(DozErrReq), long(DozErrRep), long(SockErr), long(orderQueue.size()),
                long(queryQueue.size()), long(broadcastCount), long(broadcastMissing));
  return line;
}

// Pass the text on the first call and null afterwards; the position is kept in next_. The buffer
// is cut in place, so it must be writable and outlive the fields. Empty fields between delimiters
// are returned: "A,,B" split at "," gives "A", "" and "B". An empty field at the very end is not:
// "A," gives "A" and then null.
char* NextField::operator()(char* text, const char* delimiters) {
  char* start = text ? text : next_;
  if (!start || *start == '\0') {
    next_ = nullptr;
    return nullptr;
  }
  char* end = start + std::strcspn(start, delimiters);
  if (*end == '\0') {
    // Left on the terminator, so the next call returns null.
    next_ = end;
  } else {
    *end = '\0';
    next_ = end + 1;
  }
  return start;
}
