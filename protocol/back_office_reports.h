// The back-office reports between the workstation and the older host: the
// five auction reports (query, pages, end notice and the report files'
// records), the client break-up (download, change and default requests,
// pages and answers), the broker query pages of the day's trades and the news
// headlines and texts. Little-endian, packed, each body opening with its
// 32-bit transaction code; bytes no field names are zero.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

// The backup auction numbers (10013 asked, BackupAuctionNumbersReply answered) are there.
#include "protocol/main_window_messages.h"

namespace protocol {

// The entries a page really holds: its count (i32 at +4; a negative one is
// none) cut to the page's capacity and to the entries the received bytes hold.
inline size_t ClampedEntryCount(const uint8_t* page, size_t length, size_t firstEntry, size_t entrySize,
                                size_t capacity) {
  // A page needs 8 bytes before its count can be read. The test against firstEntry keeps the
  // subtraction below from wrapping to a huge size, and the one on entrySize prevents a division
  // by zero.
  if (!page || length < 8 || length < firstEntry || entrySize == 0) return 0;
  int32_t count;
  // Copied, not read through a pointer, because page may have any alignment. The bytes are taken
  // in host order, so this expects a little-endian machine.
  std::memcpy(&count, page + 4, 4);
  // Has to come before the cast: a count of -1 would become a huge size_t and be cut to the full
  // capacity instead of none.
  if (count <= 0) return 0;
  size_t n = size_t(count) < capacity ? size_t(count) : capacity;
  // Counts whole entries only. A money statement page (first entry at 14, 104 bytes each, capacity
  // 8) with a count of 9 and 500 bytes received gives n = 8 and fit = 486 / 104 = 4, so the result
  // is 4.
  const size_t fit = (length - firstEntry) / entrySize;
  return n < fit ? n : fit;
}

// ---- Auction reports ------------------------------------------------------------
inline constexpr int32_t kAuctionReportEndCode = 10501;
// A kind is not a transaction code; the reports' codes are listed in the request below.
inline constexpr int kAuctionReportQueryKind = 64;

#pragma pack(push, 1)

// One shape serves all five reports, and only the code says which one is asked for.
struct AuctionReportRequest {
  int32_t code;           // 10006, 10007, 10005, 10009 or 10010
  // Sub-trader 3 is sent as 3 << 16 = 0x00030000, which puts the id in bytes 6 and 7 of the body.
  uint32_t subTraderWord;  // SubTrdId in the high half
  int16_t auctionNumber;
  // Ten characters at most, as the NUL takes the last byte.
  char noticeNumber[11];  // NUL-terminated
};

// Rupees and paise of one amount don't sit together: the debit is at 36 and 48, the credit at 52
// and 50. The order of the fields is the host's and differs from MoneyStatementRecord, so a row is
// converted field by field.
struct MoneyStatementEntry {  // 104 bytes
  char type[3];
  char scripName[13];
  int32_t bdcNumber, scripCode, quantity, auctionRate, auctionCommission, debitRupees, standardRate, closeOutRate;
  uint16_t debitPaise, creditPaise;
  int32_t creditRupees, bankCode;
  char bankName[44];
};

// The texts have odd lengths (41 and 13), so subId falls at 62 and the numbers after it at 64 only
// because of the packing and this exact order.
struct DeliveryStatementEntry {  // 144 bytes
  int32_t scripCode, oppositeMemberId;
  char oppositeMemberName[41];
  char scripName[13];
  int16_t subId;
  int32_t quantity, deliveryOrderId, bdcNumber, standardRate;
  char clientId[12];
  char flag;
  char deliveryType[3];
  int32_t bankCode;
  char bankName[44];
};

struct OfferStatusEntry {  // 56 bytes
  int32_t scripCode, offerRate, offerQuantity, highestOfferRate, selectedQuantity, standardRate, closeOutRate;
  char clientId[12];
  char scripName[13];
  char deliveryType[3];
};

// The name has 14 bytes here, against 13 in the other report entries.
struct CloseOutEntry {  // 38 bytes
  int32_t scripCode, bdcNumber, quantityAuctioned, quantityClosedOut, auctionRate, closeOutRate;
  char scripName[14];
};

// The one-byte side and three-byte type together fill the first 4 bytes, so scripCode starts at 4.
struct RejectedEntitlementEntry {  // 80 bytes
  char side;
  char entitlementType[3];
  int32_t scripCode, oppositeMemberId;
  char oppositeMemberName[41];
  char scripName[13];
  uint16_t entitlementWord;
  int32_t bdcNumber, closingRate, entitlementRate;
};

// The report pages (unsolicited, codes 10006, 10007, 10005, 10009, 10010):
// the code, the entry count, head bytes not read, the entries.
struct MoneyStatementDownloadRecord {
  // The count sits at +4, where ClampedEntryCount looks for it. Six head bytes put the first entry
  // at 14, and 14 + 8 x 104 = 846 bytes make a full page.
  int32_t code, count;
  uint8_t head8[6];
  MoneyStatementEntry entries[8];
};
struct DeliveryStatementDownloadRecord {
  // A full page is 14 + 5 x 144 = 734 bytes.
  int32_t code, count;
  uint8_t head8[6];
  DeliveryStatementEntry entries[5];
};
struct OfferStatusDownloadRecord {
  // A full page is 14 + 15 x 56 = 854 bytes.
  int32_t code, count;
  uint8_t head8[6];
  OfferStatusEntry entries[15];
};
struct CloseOutDownloadRecord {
  // The head is two bytes longer than in the other four report pages, so entries start at 16, not
  // 14: 16 + 22 x 38 = 852. Taking 14 here would shift every field of every row.
  int32_t code, count;
  uint8_t head8[8];
  CloseOutEntry entries[22];
};
struct RejectedEntitlementDownloadRecord {
  // A full page is 14 + 10 x 80 = 814 bytes.
  int32_t code, count;
  uint8_t head8[6];
  RejectedEntitlementEntry entries[10];
};

// The report files: the header, then one record per row.
struct AuctionReportHeader {  // 62 bytes
  uint16_t settlementNumber;
  char noticeNumber[12];
  int16_t auctionNumber;
  int32_t memberId;
  // The digits in such names are the byte offset: the named fields end at 20, and 42 more bytes
  // bring the header to 62. Shrink this array by the size of any field added before it.
  uint8_t zero20[42];
};

// Holds the fields of MoneyStatementEntry in another order. The bank name has 42 bytes against 44
// in the entry, so a copy has to be bounded by this smaller field.
struct MoneyStatementRecord {  // 102 bytes
  int32_t scripCode;
  char scripName[13];
  char type[3];
  int32_t bdcNumber, quantity, standardRate, closeOutRate, auctionRate, debitRupees;
  uint16_t debitPaise, creditPaise;
  int32_t creditRupees, auctionCommission, bankCode;
  char bankName[42];
};

// Some texts shrink on the way from DeliveryStatementEntry (bank name 44 to 41, delivery type 3 to
// 2) and others gain a byte (client id 12 to 13, member name 41 to 42), so no copy may use the
// source's length.
struct DeliveryStatementRecord {  // 256 bytes
  int32_t scripCode;
  char scripName[13];
  char flag;
  int32_t standardRate, deliveryOrderId, oppositeMemberId, bdcNumber;
  char oppositeMemberName[42];
  int32_t quantity, bankCode;
  char bankName[41];
  char deliveryType[2];
  char clientId[13];
  int16_t subId;
  // Fills the record from 142 up to 256 bytes.
  uint8_t zero142[114];
};

struct OfferStatusRecord {  // 64 bytes
  int32_t scripCode;
  char scripName[14];
  int32_t offerRate, offerQuantity, highestOfferRate, selectedQuantity;
  // Not in OfferStatusEntry, so it is worked out for the file: 300000 at a rate of 10000 gives
  // 3000000000, more than an int32_t holds but exact in a double. It sits at 34, off its natural
  // alignment, so copy it by value and don't take its address.
  double selectedValue;  // selected quantity x offer rate, paise
  int32_t standardRate, closeOutRate;
  char clientId[12];
  char deliveryType[2];
};

// Two fields have no counterpart in CloseOutEntry, totalAuctionQuantity and closeOutValue, so they
// can't simply be copied from a page row. The two rates also stand in the opposite order to the
// entry's.
struct CloseOutRecord {  // 46 bytes
  int32_t scripCode;
  char scripName[14];
  int32_t bdcNumber, totalAuctionQuantity, quantityAuctioned, quantityClosedOut, closeOutRate, auctionRate;
  // For example, 40 closed out at a rate of 12500 gives 500000.
  int32_t closeOutValue;  // close-out rate x quantity closed out
};

// The entitlement word moves to the end here, from between the name and the numbers in the entry.
struct RejectedEntitlementRecord {  // 84 bytes
  char side;
  char zero1;
  int32_t scripCode;
  char scripName[14];
  int32_t oppositeMemberId;
  char oppositeMemberName[42];
  int32_t bdcNumber;
  char entitlementType[4];
  int32_t closingRate, entitlementRate;
  uint16_t entitlementWord;
};

#pragma pack(pop)

// These checks stop the build when a field changes size or a checked field moves. They don't see
// two fields of equal size swapped within a run, such as auctionRate and standardRate in
// MoneyStatementEntry, so such an edit needs checking by hand.
static_assert(sizeof(AuctionReportRequest) == 21);
static_assert(offsetof(AuctionReportRequest, auctionNumber) == 8);
static_assert(offsetof(AuctionReportRequest, noticeNumber) == 10);
static_assert(sizeof(MoneyStatementEntry) == 104);
static_assert(offsetof(MoneyStatementEntry, bdcNumber) == 16);
static_assert(offsetof(MoneyStatementEntry, debitPaise) == 48);
static_assert(offsetof(MoneyStatementEntry, creditRupees) == 52);
static_assert(offsetof(MoneyStatementEntry, bankName) == 60);
static_assert(sizeof(DeliveryStatementEntry) == 144);
static_assert(offsetof(DeliveryStatementEntry, scripName) == 49);
static_assert(offsetof(DeliveryStatementEntry, subId) == 62);
static_assert(offsetof(DeliveryStatementEntry, clientId) == 80);
static_assert(offsetof(DeliveryStatementEntry, flag) == 92);
static_assert(offsetof(DeliveryStatementEntry, bankCode) == 96);
static_assert(sizeof(OfferStatusEntry) == 56);
static_assert(offsetof(OfferStatusEntry, clientId) == 28);
static_assert(offsetof(OfferStatusEntry, deliveryType) == 53);
static_assert(sizeof(CloseOutEntry) == 38);
static_assert(offsetof(CloseOutEntry, scripName) == 24);
static_assert(sizeof(RejectedEntitlementEntry) == 80);
static_assert(offsetof(RejectedEntitlementEntry, oppositeMemberName) == 12);
static_assert(offsetof(RejectedEntitlementEntry, entitlementWord) == 66);
static_assert(offsetof(RejectedEntitlementEntry, entitlementRate) == 76);
static_assert(sizeof(MoneyStatementDownloadRecord) == 846);
static_assert(sizeof(DeliveryStatementDownloadRecord) == 734);
static_assert(sizeof(OfferStatusDownloadRecord) == 854);
static_assert(sizeof(CloseOutDownloadRecord) == 852);
static_assert(offsetof(CloseOutDownloadRecord, entries) == 16);
static_assert(sizeof(RejectedEntitlementDownloadRecord) == 814);
static_assert(sizeof(AuctionReportHeader) == 62);
static_assert(offsetof(AuctionReportHeader, auctionNumber) == 14);
static_assert(offsetof(AuctionReportHeader, memberId) == 16);
static_assert(sizeof(MoneyStatementRecord) == 102);
static_assert(offsetof(MoneyStatementRecord, type) == 17);
static_assert(offsetof(MoneyStatementRecord, debitPaise) == 44);
static_assert(offsetof(MoneyStatementRecord, auctionCommission) == 52);
static_assert(offsetof(MoneyStatementRecord, bankName) == 60);
static_assert(sizeof(DeliveryStatementRecord) == 256);
static_assert(offsetof(DeliveryStatementRecord, flag) == 17);
static_assert(offsetof(DeliveryStatementRecord, oppositeMemberName) == 34);
static_assert(offsetof(DeliveryStatementRecord, quantity) == 76);
static_assert(offsetof(DeliveryStatementRecord, bankName) == 84);
static_assert(offsetof(DeliveryStatementRecord, deliveryType) == 125);
static_assert(offsetof(DeliveryStatementRecord, clientId) == 127);
static_assert(offsetof(DeliveryStatementRecord, subId) == 140);
static_assert(sizeof(OfferStatusRecord) == 64);
static_assert(offsetof(OfferStatusRecord, offerRate) == 18);
static_assert(offsetof(OfferStatusRecord, selectedValue) == 34);
static_assert(offsetof(OfferStatusRecord, clientId) == 50);
static_assert(offsetof(OfferStatusRecord, deliveryType) == 62);
static_assert(sizeof(CloseOutRecord) == 46);
static_assert(offsetof(CloseOutRecord, bdcNumber) == 18);
static_assert(offsetof(CloseOutRecord, closeOutValue) == 42);
static_assert(sizeof(RejectedEntitlementRecord) == 84);
static_assert(offsetof(RejectedEntitlementRecord, scripCode) == 2);
static_assert(offsetof(RejectedEntitlementRecord, oppositeMemberId) == 20);
static_assert(offsetof(RejectedEntitlementRecord, bdcNumber) == 66);
static_assert(offsetof(RejectedEntitlementRecord, entitlementType) == 70);
static_assert(offsetof(RejectedEntitlementRecord, entitlementWord) == 82);

// ---- Client break-up --------------------------------------------------------------
inline constexpr int32_t kBreakupDownloadCode = 1201;
inline constexpr int32_t kBreakupChangeCode = 1202;
inline constexpr int32_t kBreakupDetailCode = 1203;
inline constexpr int32_t kBreakupNoticeCode = 1601;
// Kinds and codes are separate numbers: the download is code 1201 but kind 57, the change 1202 but
// 58. Only the detail request uses 1203 for both.
inline constexpr int kBreakupDownloadKind = 57;
inline constexpr int kBreakupChangeKind = 58;
inline constexpr int kBreakupDetailKind = 1203;

#pragma pack(push, 1)

// Shared by the data page, the change request and the detail reply, so a change of its size alters
// all three.
struct BreakupClientWire {  // 28 bytes
  int16_t clientCode;
  uint8_t spare2[2];
  int32_t pd, sd, pc, sc, vb, sb;
};

struct BreakupPageEntry {  // 164 bytes
  int32_t scripCode;
  int32_t rate;
  // Four fixed slots; no field of the entry says how many are in use.
  BreakupClientWire clients[4];
  // The order differs from BreakupClientWire, which has pd and sd before pc and sc, so the totals
  // can't be matched to a client's fields by position.
  int32_t cumPc, cumSc, cumPd, cumSd, cumVb, cumSb;
  int32_t grossPurchase, grossSale, badGrossPurchase, badGrossSale;
  int32_t cumNetPosition;
};

// Entries start at 12, after a spare word: 12 + 4 x 164 = 668.
struct BreakupDataPage {  // 668 bytes
  int32_t code;
  int32_t count;
  uint8_t spare8[4];
  BreakupPageEntry entries[4];
};

// The end of the break-up download (1601, unsolicited): its count is not read.
struct BreakupNotice {  // 12 bytes
  // The same three fields open BreakupDataPage, so the code, not the shape, tells the two apart.
  int32_t code;
  int32_t count;
  uint8_t spare8[4];
};

struct BreakupDownloadRequest {  // 8 bytes
  int32_t code;
  uint32_t subTraderWord;
};

// The first 24 bytes are laid out as in BreakupDetailRequest; the four client slots follow, 24 + 4
// x 28 = 136.
struct BreakupChangeRequest {  // 136 bytes
  int32_t code;
  int32_t scripCode;
  uint8_t zero8[12];
  uint32_t subTraderWord;
  BreakupClientWire clients[4];
};

struct BreakupDetailRequest {  // 24 bytes
  int32_t code;
  int32_t scripCode;
  uint8_t zero8[12];
  uint32_t subTraderWord;
};

// The status is at 8 here but at 12 in BreakupDetailReply, where this reply already has its text,
// so the code must be known before the status is read.
struct BreakupChangeReply {  // 92 bytes
  int32_t code;
  uint8_t spare4[4];
  int16_t status;
  uint8_t spare10[2];
  char text[80];
};

// The 42-byte text ends at 56, where the client slots begin: 56 + 4 x 28 = 168.
struct BreakupDetailReply {  // 168 bytes
  int32_t code;
  uint8_t spare4[8];
  int16_t status;
  char text[42];
  BreakupClientWire clients[4];
};

#pragma pack(pop)

static_assert(sizeof(BreakupClientWire) == 28);
static_assert(sizeof(BreakupPageEntry) == 164);
static_assert(offsetof(BreakupPageEntry, cumPc) == 120);
static_assert(offsetof(BreakupPageEntry, grossPurchase) == 144);
static_assert(offsetof(BreakupPageEntry, cumNetPosition) == 160);
// Follows from the two sizes above, so a change to BreakupClientWire shows up here as well.
static_assert(sizeof(BreakupDataPage) == 668);
static_assert(offsetof(BreakupDataPage, entries) == 12);
static_assert(sizeof(BreakupNotice) == 12);
static_assert(sizeof(BreakupDownloadRequest) == 8);
static_assert(sizeof(BreakupChangeRequest) == 136);
static_assert(offsetof(BreakupChangeRequest, subTraderWord) == 20);
static_assert(offsetof(BreakupChangeRequest, clients) == 24);
static_assert(sizeof(BreakupDetailRequest) == 24);
static_assert(sizeof(BreakupChangeReply) == 92);
static_assert(offsetof(BreakupChangeReply, status) == 8);
static_assert(offsetof(BreakupChangeReply, text) == 12);
static_assert(sizeof(BreakupDetailReply) == 168);
static_assert(offsetof(BreakupDetailReply, status) == 12);
static_assert(offsetof(BreakupDetailReply, text) == 14);
static_assert(offsetof(BreakupDetailReply, clients) == 56);

// ---- Broker query of the day ---------------------------------------------------------
inline constexpr int32_t kBrokerQueryCode = 1096;

#pragma pack(push, 1)

// One trade of the day's broker query page (1096, unsolicited), 92 bytes.
struct BrokerQueryPageEntry {
  int32_t word0;
  int32_t traderId;
  int32_t scripCode;
  int32_t word12;
  int32_t rate;
  int32_t quantity;
  int32_t word24;  // -1: none
  int32_t word28;
  // Year first, and counted from 1900: 109 stands for 2009.
  int8_t year, month, day, hour, minute, second;  // year since 1900
  char clientId[12];
  char orderSuffix;
  char side;
  char text52[20];
  // Aligned within the entry but not on the page: entries are 92 bytes apart from +8, so the
  // second one's number lies at 8 + 92 + 72 = 172. Read it by value, not through an int64_t
  // pointer.
  int64_t orderNumber;
  uint8_t unused80[8];
  uint16_t clientType;
  uint8_t unused90[2];
};

// No spare word follows the count, so entries start at 8, not at 12 as in the break-up page: 8 +
// 10 x 92 = 928.
struct BrokerQueryPage {  // at most 928 bytes
  int32_t code;
  int32_t count;
  BrokerQueryPageEntry entries[10];
};

// The start-of-day chain's request for the day's broker query (1096), 12 bytes.
struct BrokerQueryRequest {
  int32_t code;
  uint32_t subTraderWord;
  int32_t count;  // the broker query count so far: 0
};

#pragma pack(pop)

static_assert(sizeof(BrokerQueryPageEntry) == 92);
static_assert(offsetof(BrokerQueryPageEntry, year) == 32);
static_assert(offsetof(BrokerQueryPageEntry, clientId) == 38);
static_assert(offsetof(BrokerQueryPageEntry, orderSuffix) == 50);
static_assert(offsetof(BrokerQueryPageEntry, text52) == 52);
static_assert(offsetof(BrokerQueryPageEntry, orderNumber) == 72);
static_assert(offsetof(BrokerQueryPageEntry, clientType) == 88);
static_assert(sizeof(BrokerQueryPage) == 928);
static_assert(sizeof(BrokerQueryRequest) == 12);

// ---- News headlines and texts -----------------------------------------------------------
inline constexpr int32_t kNewsHeadlinesCode = 1121;
inline constexpr int32_t kNewsDetailCode = 1122;
inline constexpr int kNewsHeadlinesKind = 38;
inline constexpr int kNewsDetailKind = 39;

#pragma pack(push, 1)

// The direction and the zero byte after it bring newsId to 12.
struct NewsHeadlinesRequest {  // 16 bytes
  int32_t code;
  uint32_t subTraderWord;
  uint16_t categoryCode;
  char direction;  // 'P' or 'N'
  uint8_t zero11;
  uint32_t newsId;
};

struct NewsHeadlineWire {  // 50 bytes
  uint32_t newsId;
  uint8_t unread4[6];
  // Nothing here promises a closing NUL, so bound a read by the 40 bytes.
  char text[40];
};

// ClampedEntryCount doesn't suit this reply: the count is 16 bits wide at 8, and the four bytes at
// 4 are the status and word6. The count has to be read from its field and held to the 15 entries
// and the bytes received. Entries start at 14: 14 + 15 x 50 = 764.
struct NewsHeadlinesReply {  // 764 bytes
  int32_t code;
  uint16_t status;
  uint16_t word6;
  int16_t count;
  uint32_t word10;
  NewsHeadlineWire entries[15];
};

// Without the direction and zero bytes of the headlines request, newsId comes right after the
// category, at 10 and not 12.
struct NewsDetailRequest {  // 14 bytes
  int32_t code;
  uint32_t subTraderWord;
  uint16_t categoryCode;
  uint32_t newsId;
};

struct NewsDetailReply {  // 416 bytes
  int32_t code;
  uint16_t status;
  uint16_t word6;
  uint32_t word8, word12;
  // The text takes all that follows the 16-byte head, 400 bytes; bound a read by that size.
  char text[400];
};

#pragma pack(pop)

// The offsets checked here are the ones that differ between the two requests and between the two
// replies.
static_assert(sizeof(NewsHeadlinesRequest) == 16);
static_assert(offsetof(NewsHeadlinesRequest, direction) == 10);
static_assert(offsetof(NewsHeadlinesRequest, newsId) == 12);
static_assert(sizeof(NewsHeadlineWire) == 50);
static_assert(sizeof(NewsHeadlinesReply) == 764);
static_assert(offsetof(NewsHeadlinesReply, count) == 8);
static_assert(offsetof(NewsHeadlinesReply, entries) == 14);
static_assert(sizeof(NewsDetailRequest) == 14);
static_assert(offsetof(NewsDetailRequest, newsId) == 10);
static_assert(sizeof(NewsDetailReply) == 416);
static_assert(offsetof(NewsDetailReply, text) == 16);

}  // namespace protocol
