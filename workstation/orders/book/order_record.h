// The one record of the order table, shared by every part of the workstation
// that keeps, shows, saves or sends an order: 162 bytes, packed, little-endian.
// Its position in the table (the order index) travels to the host in every
// order request and comes back in every reply.
#pragma once

#include <cstddef>
#include <cstdint>

// Retention (time in force) values.
inline constexpr uint16_t kRetentionIoc = 0;
inline constexpr uint16_t kRetentionEndOfSession = 1;  // "EOSESS"
inline constexpr uint16_t kRetentionEndOfToday = 2;    // "EOTODY"
inline constexpr uint16_t kRetentionEod = 3;           // "EOD"
inline constexpr uint16_t kRetentionEostlm = 4;        // "EOSTLM"
inline constexpr uint16_t kRetentionNone = 0xFFFF;

// Client type codes (the buy or sell code of the client type row).
inline constexpr uint16_t kClientTypeOwn = 20;
inline constexpr uint16_t kClientTypeClient = 30;  // also the value of a free record
inline constexpr uint16_t kClientTypeSpecial = 40;
inline constexpr uint16_t kClientTypeInstitution = 90;

inline constexpr int32_t kFreeKindTag = -1;
// The orders of the Common Order Entry and lending and borrowing windows.
inline constexpr int32_t kDormantWindowKindTag = 3;
inline constexpr uint16_t kLastInBlock = 0xFFFF;  // NextFree of a block's last record

#pragma pack(push, 1)

struct OrderRecord {
  int32_t ScripCode;         // written only through SetOrderKey (order_table.h)
  uint16_t Retention;        // kRetention...
  char OrderType;            // 'L', 'M', 'G', 'O', 'K', 'C', 'P'; 'A' and 'B' from host data
  char Side;                 // 'B' or 'S'
  int32_t Rate;              // hundredths; ten-thousandths for currency (segment 'X')
  int32_t TotalQty;
  int32_t PendingQty;
  int32_t ExecutedQty;
  int32_t RevealedQty;
  char ClientId[12];         // NUL-terminated, at most 11 characters
  double ExecutedValue;      // rupees: sum of quantity x rate of the fills applied
  int64_t ExchangeOrderId;   // 0 until the host accepted the order; written only through SetOrderKey
  uint32_t LastTradeNo;      // a trade whose number is not above it is not applied again
  // Always hour, minute, second, day, month, year - 1900: every intake
  // converts (downloads and trades send the year first, returns a two-digit year).
  uint8_t OrderStamp[6];
  int32_t ScripIndex;        // scrip master index; -1 unknown
  uint16_t NextFree;         // chain written at initialisation; kLastInBlock in a block's last record
  uint16_t State;            // OrderState, or the origin code while the add reply is awaited
  int32_t KindTag;           // the window acting for the order; -1 free; min fill quantity for 'C'
  uint32_t HostTag;          // flags word / trigger class word from host data; 0 for orders entered here
  uint16_t ClientType;       // kClientType...
  uint32_t EntryQty;         // quantity first entered; the base of a modification's quantity change
  int64_t LocationId;        // the workstation's 16-digit location id at entry (8 host bytes of a download)
  uint32_t ReplyFlag;        // RRM mark: 1 while a risk-reduction update is awaited
  uint32_t ReturnReason;     // why the order was returned; 0 otherwise
  int32_t ReturnDetail;      // the return notice's own reason code
  uint32_t ModifiedMark;
  uint8_t Reserved[50];      // always zero
};

#pragma pack(pop)

static_assert(sizeof(OrderRecord) == 162);
static_assert(offsetof(OrderRecord, ScripCode) == 0);
static_assert(offsetof(OrderRecord, Retention) == 4);
static_assert(offsetof(OrderRecord, OrderType) == 6);
static_assert(offsetof(OrderRecord, Side) == 7);
static_assert(offsetof(OrderRecord, Rate) == 8);
static_assert(offsetof(OrderRecord, TotalQty) == 12);
static_assert(offsetof(OrderRecord, PendingQty) == 16);
static_assert(offsetof(OrderRecord, ExecutedQty) == 20);
static_assert(offsetof(OrderRecord, RevealedQty) == 24);
static_assert(offsetof(OrderRecord, ClientId) == 28);
static_assert(offsetof(OrderRecord, ExecutedValue) == 40);
static_assert(offsetof(OrderRecord, ExchangeOrderId) == 48);
static_assert(offsetof(OrderRecord, LastTradeNo) == 56);
static_assert(offsetof(OrderRecord, OrderStamp) == 60);
static_assert(offsetof(OrderRecord, ScripIndex) == 66);
static_assert(offsetof(OrderRecord, NextFree) == 70);
static_assert(offsetof(OrderRecord, State) == 72);
static_assert(offsetof(OrderRecord, KindTag) == 74);
static_assert(offsetof(OrderRecord, HostTag) == 78);
static_assert(offsetof(OrderRecord, ClientType) == 82);
static_assert(offsetof(OrderRecord, EntryQty) == 84);
static_assert(offsetof(OrderRecord, LocationId) == 88);
static_assert(offsetof(OrderRecord, ReplyFlag) == 96);
static_assert(offsetof(OrderRecord, ReturnReason) == 100);
static_assert(offsetof(OrderRecord, ReturnDetail) == 104);
static_assert(offsetof(OrderRecord, ModifiedMark) == 108);
static_assert(offsetof(OrderRecord, Reserved) == 112);

// The record's time stamp from the three orders the intakes receive it in.
// Hour, minute, second, then the date as day, month, year - 1900.
void SetOrderStamp(OrderRecord& record, uint8_t hour, uint8_t minute, uint8_t second, uint8_t day,
                   uint8_t month, uint8_t yearSince1900);
// Downloads and trades: the date comes year - 1900 first, then month, day.
void SetOrderStampYearFirst(OrderRecord& record, uint8_t hour, uint8_t minute, uint8_t second,
                            uint8_t yearSince1900, uint8_t month, uint8_t day);
// Returns: day, month and a two-digit year of this century.
void SetOrderStampTwoDigitYear(OrderRecord& record, uint8_t hour, uint8_t minute, uint8_t second,
                               uint8_t day, uint8_t month, uint8_t twoDigitYear);
