// The rows of the client-wise position stores: one ClientTradeRecord per
// trade copied from the book, one ScripTradeRecord per trade of the selected
// client, one ClientWiseNetPosRecord per client (per client and client type
// on a trader's log-on) and one ScripWiseNetPosRecord per scrip of the
// selected client. Packed; amounts in rupees.
#pragma once

#include <cstddef>
#include <cstdint>

#pragma pack(push, 1)

struct ClientTradeRecord {
  char ScripId[40];
  uint32_t TradeNumber;
  int32_t Rate;              // hundredths; ten-thousandths for segment 'X'
  int32_t Quantity;
  int32_t ConfirmationWord;
  int32_t DealCode;
  uint8_t TradeTime[3];      // hour, minute, second
  uint8_t TradeDate[3];      // year - 1900, month, day
  char ClientId[17];
  char Side;
  char Kind;
  uint8_t Reserved1;
  int64_t OrderId;
  uint8_t Reserved2[4];
  uint16_t ClientType;
  int16_t DmaMarker;         // 1 a DMA trade
};

struct ScripTradeRecord {
  ClientTradeRecord Trade;
  char RealScripId[40];      // a "DMA" row's own scrip id
};

struct ClientWiseNetPosRecord {
  char ClientId[18];
  double BuyValue;
  int32_t BuyQty;
  double SellValue;
  int32_t SellQty;
  double NetProfit;
  double UnrealisedProfit;
  double RealisedProfit;
  uint8_t Reserved[28];
  uint16_t ClientType;
};

struct ScripWiseNetPosRecord {
  char ScripId[40];          // or "DMA"
  double BuyValue;
  int32_t BuyQty;
  double SellValue;
  int32_t SellQty;
  double NetProfit;
  double UnrealisedProfit;
  double RealisedProfit;
  uint8_t Reserved[20];
  uint16_t ClientType;
  int32_t ScripIndex;        // -1 none
};

#pragma pack(pop)

static_assert(sizeof(ClientTradeRecord) == 102);
static_assert(offsetof(ClientTradeRecord, ClientId) == 66);
static_assert(offsetof(ClientTradeRecord, OrderId) == 86);
static_assert(offsetof(ClientTradeRecord, ClientType) == 98);
static_assert(sizeof(ScripTradeRecord) == 142);
static_assert(sizeof(ClientWiseNetPosRecord) == 96);
static_assert(sizeof(ScripWiseNetPosRecord) == 114);

// A fresh row: empty texts, zero numbers, blank side and kind.
ClientTradeRecord FreeClientTradeRecord();
ScripTradeRecord FreeScripTradeRecord();
// Zero values; a scrip-wise row's scrip index -1.
ClientWiseNetPosRecord FreeClientWiseRecord();
ScripWiseNetPosRecord FreeScripWiseRecord();
