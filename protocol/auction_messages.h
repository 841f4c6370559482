// The auction messages between the workstation and the gateway: the
// connection, the auction scrip master, the offers (add, change, cancel), the
// trader's pending offers, the auction trades and the auction market picture.
// Little-endian, each body opening with its 32-bit transaction code.
#pragma once

#include <cstddef>
#include <cstdint>

// The connection answer and notice (AuctionConnectionReply), the scrip master
// answer and the download ends (AuctionEndNotice) are in main_window_messages.h.
#include "protocol/main_window_messages.h"

namespace protocol {

inline constexpr int32_t kAuctionConnectCode = 10018;
inline constexpr int32_t kAuctionDisconnectCode = 10019;
inline constexpr int32_t kAuctionScripMasterCode = 10011;
inline constexpr int32_t kAuctionScripEndCode = 10012;
inline constexpr int32_t kAuctionReportsCode = 10013;
inline constexpr int32_t kOfferAddCode = 10001;
inline constexpr int32_t kOfferModifyCode = 10002;
inline constexpr int32_t kOfferCancelCode = 10003;
inline constexpr int32_t kPendingOffersCode = 10008;
inline constexpr int32_t kPendingOffersEndCode = 10500;
inline constexpr int32_t kAuctionTradesCode = 10020;
inline constexpr int32_t kAuctionTradesEndCode = 10505;
inline constexpr int32_t kAuctionPictureCode = 2222;

// Conversion kinds handed to the request path with each request.
inline constexpr int kAuctionConnectKind = 202;
inline constexpr int kAuctionScripMasterKind = 10011;
inline constexpr int kOfferAddKind = 60;
inline constexpr int kOfferModifyKind = 61;
inline constexpr int kOfferCancelKind = 62;
inline constexpr int kPendingOffersKind = 63;
inline constexpr int kAuctionTradesKind = 10020;
inline constexpr int kAuctionPictureKind = 91;

#pragma pack(push, 1)

// 10018, 10011, 10013 and 10020: the code and the sub-trader word.
struct AuctionQueryRequest {
  int32_t code;
  int32_t subTraderWord;  // sub-trader id in the upper half
};
static_assert(sizeof(AuctionQueryRequest) == 8);

struct AuctionScripDownloadEntry {
  int32_t scripCode;
  int32_t ceilingRate;
  int32_t firstFurtherRate;
  int32_t closingRate;
  int32_t secondFurtherRate;
  int32_t floorRate;
  int32_t auctionQuantity;
  int32_t tradingUnit;
  int16_t tickSize;
  char scripId[12];
  char scripName[13];
  char flag;
};
static_assert(sizeof(AuctionScripDownloadEntry) == 60);
static_assert(offsetof(AuctionScripDownloadEntry, scripId) == 34);

inline constexpr int kAuctionScripsPerPage = 14;
struct AuctionScripDownloadRecord {
  int32_t code;
  int32_t count;
  int32_t unused;
  int16_t auctionNumber;
  int16_t settlementNumber;
  char noticeNumber[11];
  char unused2;
  AuctionScripDownloadEntry entries[kAuctionScripsPerPage];
};
static_assert(sizeof(AuctionScripDownloadRecord) == 868);

// 10001 (add) and 10002 (modify).
struct AuctionOfferRequest {
  int32_t code;
  int32_t scripCode;
  uint16_t slot;
  uint16_t subTraderId;
  int32_t quantity;
  int32_t rate;
  int32_t offerId;
  char clientId[12];
  char noticeNumber[13];
};
static_assert(sizeof(AuctionOfferRequest) == 49);
static_assert(offsetof(AuctionOfferRequest, clientId) == 24);
static_assert(offsetof(AuctionOfferRequest, noticeNumber) == 36);

struct AuctionOfferCancelRequest {
  int32_t code;
  int32_t scripCode;
  uint16_t slot;
  uint16_t subTraderId;
  int32_t offerId;
  char noticeNumber[11];
};
static_assert(sizeof(AuctionOfferCancelRequest) == 27);

// The answer to 10001, 10002 and 10003.
struct AuctionOfferReply {
  int32_t code;
  uint16_t slot;
  uint16_t unused;
  int16_t status;
  int32_t offerId;
  uint8_t date[3];
  uint8_t time[3];
  char text[80];
};
static_assert(sizeof(AuctionOfferReply) == 100);

struct PendingOffersRequest {
  int32_t code;
  uint16_t zero;
  uint16_t subTraderId;
  uint16_t auctionNumber;
  char noticeNumber[11];
};
static_assert(sizeof(PendingOffersRequest) == 21);

// The answer to 10008 as the gateway hands it on.
struct PendingOffersReply {
  int32_t code;
  int16_t status;
  int32_t word;
};
static_assert(sizeof(PendingOffersReply) == 10);

struct PendingOfferEntry {
  int32_t scripCode;
  int32_t offerId;
  int32_t rate;
  int32_t quantity;
  int32_t unused;
  uint8_t date[3];
  uint8_t time[3];
  char filler[2];
  char clientId[12];
};
static_assert(sizeof(PendingOfferEntry) == 40);

inline constexpr int kPendingOffersPerPage = 11;
struct PendingOfferDownloadRecord {
  int32_t code;
  int32_t count;
  int32_t unused;
  PendingOfferEntry entries[kPendingOffersPerPage];
};
static_assert(sizeof(PendingOfferDownloadRecord) == 452);

struct AuctionTradeEntry {
  int32_t traderId;
  int32_t scripCode;
  int32_t offerId;
  int32_t rate;
  int32_t unused;
  int32_t executedQuantity;
  int32_t carried;
  uint8_t date[3];
  uint8_t time[3];
  char filler[2];
  char clientId[12];
  char noticeNumber[12];
  int16_t auctionNumber;
  int16_t zero;
};
static_assert(sizeof(AuctionTradeEntry) == 64);

inline constexpr int kAuctionTradesPerPage = 12;
struct AuctionTradeDownloadRecord {
  int32_t code;
  int32_t count;
  int32_t unused;
  AuctionTradeEntry entries[kAuctionTradesPerPage];
};
static_assert(sizeof(AuctionTradeDownloadRecord) == 780);

struct AuctionTradeEnd {
  int32_t code;
  int32_t count;
  int32_t unused;
};
static_assert(sizeof(AuctionTradeEnd) == 12);

struct AuctionTradeReply {
  int32_t code;
  int16_t status;
  int16_t zero;
  int32_t unused;
  char text[40];
};
static_assert(sizeof(AuctionTradeReply) == 52);

// 2222: one auction scrip's market picture.
struct AuctionPictureRequest {
  int32_t code;
  uint16_t entries;  // always 1
  uint16_t unused;
  int32_t unused2;
  int32_t scripCode;
};
static_assert(sizeof(AuctionPictureRequest) == 16);

// The names each request and answer goes by.
using AuctionConnectRequest = AuctionQueryRequest;      // 10018
using AuctionScripMasterRequest = AuctionQueryRequest;  // 10011
using AuctionTradeRequest = AuctionQueryRequest;        // 10020
using AuctionConnectReply = AuctionConnectionReply;     // 10018 answered; 10019 alike
using AuctionScripEnd = AuctionEndNotice;               // 10012
using AuctionOfferAddRequest = AuctionOfferRequest;     // 10001
using AuctionOfferModifyRequest = AuctionOfferRequest;  // 10002
using AuctionOfferAddReply = AuctionOfferReply;
using AuctionOfferModifyReply = AuctionOfferReply;
using AuctionOfferCancelReply = AuctionOfferReply;
using AuctionTradeNotice = AuctionTradeDownloadRecord;  // 10521, 10522: one entry

// The 72-byte picture entry of the 2222 answer and of the auction picture broadcasts.
struct AuctionMarketPictureEntry {
  int32_t scripCode;
  int32_t unused;
  int32_t auctionQuantity;
  int32_t ceilingRate;
  int32_t floorRate;
  int32_t baseRate;
  int32_t lowestRate;
  int32_t totalOfferQuantity;
  struct {
    int32_t rate;
    int32_t quantity;
  } bestOffers[5];
};
static_assert(sizeof(AuctionMarketPictureEntry) == 72);

struct AuctionMarketPictureReply {
  int32_t code;
  uint16_t status;  // 0: the picture follows
  int16_t entries;
  uint8_t unused[60];
  AuctionMarketPictureEntry entry;
};
static_assert(sizeof(AuctionMarketPictureReply) == 140);

#pragma pack(pop)

}  // namespace protocol
