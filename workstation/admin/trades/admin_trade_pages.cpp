/*
 * Turns one raw admin trade message into store records. The length, the code and the count are
 * checked in that order before an entry is read, so a message is taken whole or refused with a
 * reason. RecordOf then maps each entry to a record.
 */
#include "workstation/admin/trades/admin_trade_pages.h"

#include <cstring>

#include "protocol/admin_trades.h"
#include "protocol/byte_reader.h"

namespace {

// Fields the entry does not supply, such as the settlement number and the rectification status,
// stay zero from the initialiser.
AdminTradeRecord RecordOf(const protocol::AdminTradeEntry& e) {
  AdminTradeRecord r{};
  r.exchangeOrderId = e.exchangeOrderId;
  r.traderId = e.traderId;
  r.scripCode = e.scripCode;
  r.tradeNumber = uint32_t(e.tradeNumber);
  r.rate = e.rate;
  // The trade's own quantity; the order's running total only when the
  // message carries no other.
  r.quantity = e.quantity > 0 ? e.quantity : e.cumulativeQty;
  r.confirmationWord = e.confirmationWord;
  r.dealCode = e.tradeNumber;
  r.tradeFlags = e.tradeFlags;
  r.kind = e.kind[0];
  r.side = e.side[0];
  r.scripIndex = -1;
  // The copies below use the entry's field sizes, so equal sizes keep them inside the record. The
  // last byte is then forced to zero, which cuts a text that fills its whole field by one
  // character.
  static_assert(sizeof r.tradeTime == sizeof e.tradeTime && sizeof r.clientId == sizeof e.clientId);
  std::memcpy(r.tradeTime, e.tradeTime, sizeof e.tradeTime);
  r.tradeTime[sizeof r.tradeTime - 1] = '\0';
  std::memcpy(r.clientId, e.clientId, sizeof e.clientId);
  r.clientId[sizeof r.clientId - 1] = '\0';
  r.pendingQuantity = e.leavesQty;
  r.locationId = 0;  // the gateway's entry carries none
  return r;
}

}  // namespace

std::optional<std::vector<AdminTradeRecord>> ReadAdminTradeMessage(const uint8_t* message, size_t length,
                                                                   std::string& error) {
  if (!message || length < protocol::kAdminTradeEntriesAt) {
    error = "admin trade message of " + std::to_string(length) + " bytes: too short";
    return std::nullopt;
  }
  const int32_t code = int32_t(protocol::LoadLe32(message));
  if (code != protocol::code::kAdminTradeDownloadRecord && code != protocol::code::kAdminTradeNotice2) {
    error = "admin trade message with code " + std::to_string(code);
    return std::nullopt;
  }
  const int32_t count = int32_t(protocol::LoadLe32(message + 4));
  const size_t room = (length - protocol::kAdminTradeEntriesAt) / sizeof(protocol::AdminTradeEntry);
  // Room is rounded down to whole entries: 250 bytes of 120-byte entries hold 2, so a count of 3
  // is refused. A count of 0 passes and gives an empty list, not nullopt.
  if (count < 0 || size_t(count) > protocol::kAdminTradeEntriesPerPage || size_t(count) > room) {
    error = "admin trade message " + std::to_string(code) + " counts " + std::to_string(count) +
            " trades, room for " + std::to_string(std::min(room, protocol::kAdminTradeEntriesPerPage));
    return std::nullopt;
  }
  std::vector<AdminTradeRecord> records;
  records.reserve(size_t(count));
  for (int32_t i = 0; i < count; ++i) {
    protocol::AdminTradeEntry e;
    // Copied into a local because the message bytes need not be aligned for the entry type.
    std::memcpy(&e, message + protocol::kAdminTradeEntriesAt + size_t(i) * sizeof e, sizeof e);
    records.push_back(RecordOf(e));
  }
  return records;
}
