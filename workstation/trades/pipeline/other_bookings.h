// The two bookings that do not come from a confirmation: one trade of the
// administrator trades view (administrator log-on, window thread, no lock),
// and the trades of the trade backup file at log-on (the caller holds
// MutexToTradePrcs). Their callers come with the administration subsystem.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#pragma pack(push, 1)
// The administrator trade store's record: the fields the booking reads, in
// their order, then what the view, its files and rectification keep.
struct AdminTradeRecord {
  int64_t exchangeOrderId;
  int32_t traderId;
  int32_t scripCode;
  uint32_t tradeNumber;
  int32_t rate;
  int32_t quantity;
  int32_t confirmationWord;
  int32_t dealCode;
  uint32_t tradeFlags;
  uint16_t dmaMarker;
  uint16_t clientTypeCode;
  char kind;
  char side;
  int32_t scripIndex;  // cached by the booking; -1 unknown
  char tradeTime[20];        // "YYYY-MM-DD:hh:mm:ss"
  char clientId[12];
  int32_t pendingQuantity;   // -1 when the host gives none
  int64_t locationId;
  uint16_t settlementNumber; // the workstation's when the trade was stored
  char rectStatus[4];        // "A" accepted, "R" rejected, empty for none
  char orderTimeStamp[20];   // cleared when stored
  uint8_t unused120[2];
};
#pragma pack(pop)
static_assert(sizeof(AdminTradeRecord) == 122);
static_assert(offsetof(AdminTradeRecord, tradeTime) == 50);
static_assert(offsetof(AdminTradeRecord, unused120) == 120);

// Books `trade` (caching its scrip master index); false when its scrip is unknown or the book is full.
bool AddAdminTradeToBook(AdminTradeRecord& trade);

// The backup file's bytes (checksum word, 20-byte header, 124-byte records):
// the trades of known, non-currency scrips the book does not hold yet are
// booked and valued; the number booked. A cut-off last record is left out.
int32_t LoadTradesFromFile(std::span<const std::byte> file);
