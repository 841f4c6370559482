// 6A7A institutional confirmations between a custodian's workstation and the
// host: the 154-byte entry every such message carries, the download request
// (21601, 8 bytes) with its reply (50 bytes), the 782-byte pages of five
// entries (21601 downloads, 21603 custodian updates), the download's end
// (21602, 12 bytes), the confirmation and add requests (21605 and 21504, 162
// bytes each) and the confirmation's reply (54 bytes). Little-endian; texts
// NUL-terminated within their fields.
#pragma once

#include <cstddef>
#include <cstdint>

#include "protocol/transaction_codes.h"

namespace protocol {

#pragma pack(push, 1)

struct CustodialConfirmEntry {
  int32_t scripCode;
  int32_t confirmationId;    // "CTID", the host's; 0 in an add request
  int32_t counterpartyCode;  // the reporting member's to the custodian, the custodian's in an add request
  int32_t quantity;
  int64_t contractValue;     // paise
  int32_t tradeId;
  char contractDate[11];     // "yyyy-mm-dd"
  char buySell;              // 'B' or 'S'
  char clientCode[13];
  char confirmFlag;          // 'Y' or 'N'
  uint8_t confirmState;      // 2: a 'Y' confirmation was accepted
  char deliveryMethod;       // 'B' Bank, anything else PMS
  char transactionCode;
  char comment[21];
  char contractNumber[26];
  char settlementDate[11];
  char settlementType[3];
  char extraCode[4];         // kept and sent back unchanged
  int16_t settlementNumber;
  char isin[14];
  int32_t physicalQty;
  int32_t dematDepraQty;
  int32_t dematCdsQty;
  uint16_t blockDeal;        // 1 for a block deal
  uint8_t unused152[2];
};
static_assert(sizeof(CustodialConfirmEntry) == 154);
static_assert(offsetof(CustodialConfirmEntry, contractValue) == 16);
static_assert(offsetof(CustodialConfirmEntry, tradeId) == 24);
static_assert(offsetof(CustodialConfirmEntry, contractDate) == 28);
static_assert(offsetof(CustodialConfirmEntry, buySell) == 39);
static_assert(offsetof(CustodialConfirmEntry, clientCode) == 40);
static_assert(offsetof(CustodialConfirmEntry, confirmFlag) == 53);
static_assert(offsetof(CustodialConfirmEntry, confirmState) == 54);
static_assert(offsetof(CustodialConfirmEntry, deliveryMethod) == 55);
static_assert(offsetof(CustodialConfirmEntry, transactionCode) == 56);
static_assert(offsetof(CustodialConfirmEntry, comment) == 57);
static_assert(offsetof(CustodialConfirmEntry, contractNumber) == 78);
static_assert(offsetof(CustodialConfirmEntry, settlementDate) == 104);
static_assert(offsetof(CustodialConfirmEntry, settlementType) == 115);
static_assert(offsetof(CustodialConfirmEntry, extraCode) == 118);
static_assert(offsetof(CustodialConfirmEntry, settlementNumber) == 122);
static_assert(offsetof(CustodialConfirmEntry, isin) == 124);
static_assert(offsetof(CustodialConfirmEntry, physicalQty) == 138);
static_assert(offsetof(CustodialConfirmEntry, dematDepraQty) == 142);
static_assert(offsetof(CustodialConfirmEntry, dematCdsQty) == 146);
static_assert(offsetof(CustodialConfirmEntry, blockDeal) == 150);

// 21605 (confirm or reject one downloaded record) and 21504 (report a new one).
struct CustodialConfirmRequest {
  int32_t code;
  uint16_t recordIndex;  // the record's index in the sender's store (the request id's low half)
  uint16_t subTraderId;  // SubTrdId of section RSC (the high half)
  CustodialConfirmEntry entry;
};
static_assert(sizeof(CustodialConfirmRequest) == 162);
static_assert(offsetof(CustodialConfirmRequest, entry) == 8);
using CustodialConfirmAddRequest = CustodialConfirmRequest;

struct CustodialDownloadRequest {
  int32_t code;  // 21601
  uint16_t zero;
  uint16_t subTraderId;
};
static_assert(sizeof(CustodialDownloadRequest) == 8);

struct CustodialDownloadReply {
  int32_t code;  // 21601
  int16_t status;  // 0: accepted, the pages follow
  uint8_t unused6[4];
  char text[40];
};
static_assert(sizeof(CustodialDownloadReply) == 50);
static_assert(offsetof(CustodialDownloadReply, text) == 10);

inline constexpr int kCustodialEntriesPerPage = 5;

// CustodialDownloadRecord (21601) and CustodialDownloadRecord2 (21603).
struct CustodialDownloadPage {
  int32_t code;
  int32_t count;  // 0 to 5; only that many entries are read
  uint8_t unused8[4];
  CustodialConfirmEntry entries[kCustodialEntriesPerPage];
};
static_assert(sizeof(CustodialDownloadPage) == 782);
static_assert(offsetof(CustodialDownloadPage, entries) == 12);

struct CustodialEnd {
  int32_t code;   // 21602
  int32_t total;  // records the download sent
  uint8_t unused8[4];
};
static_assert(sizeof(CustodialEnd) == 12);

struct CustodialConfirmReply {
  int32_t code;  // 21605
  int16_t status;  // 0: accepted
  uint8_t unused6[4];
  uint16_t recordIndex;  // as the request's low half
  uint8_t unused12[2];
  char text[40];
};
static_assert(sizeof(CustodialConfirmReply) == 54);
static_assert(offsetof(CustodialConfirmReply, recordIndex) == 10);
static_assert(offsetof(CustodialConfirmReply, text) == 14);

// The broker's side (the single-entry window and the administrator's view):
// the download (21501) asks as 21601 does and its reply, pages (21501, and
// 21503 for the custodians' updates) and end (21502) are laid out as
// 21601's; 21504 adds a record and 21505 changes one, both answered with the
// 86-byte reply, whose first 54 bytes are laid out as the confirmation's.
using CustodialAdminDownloadRequest = CustodialDownloadRequest;
using CustodialAdminDownloadReply = CustodialDownloadReply;
using CustodialAdminDownloadRecord = CustodialDownloadPage;
using CustodialAdminEnd = CustodialEnd;
using CustodialAdminDownloadRecord2 = CustodialDownloadPage;  // 21503, the custodians' updates
using CustodialRecordEntry = CustodialConfirmEntry;
using CustodialConfirmModifyRequest = CustodialConfirmRequest;

struct CustodialConfirmAddReply {
  int32_t code;            // 21504 or 21505
  int16_t status;          // 0: accepted
  int32_t confirmationId;  // the 6A7A number the host gave
  uint16_t recordIndex;    // the request word's low half
  uint8_t unused12[2];
  char text[40];
  int16_t settlementNumber;
  char settlementDate[11];
  char settlementType[3];  // host code 1
  char extraCode[3];       // host code 2
  char isin[13];
};
static_assert(sizeof(CustodialConfirmAddReply) == 86);
static_assert(offsetof(CustodialConfirmAddReply, confirmationId) == 6);
static_assert(offsetof(CustodialConfirmAddReply, recordIndex) == 10);
static_assert(offsetof(CustodialConfirmAddReply, text) == 14);
static_assert(offsetof(CustodialConfirmAddReply, settlementNumber) == 54);
static_assert(offsetof(CustodialConfirmAddReply, settlementDate) == 56);
static_assert(offsetof(CustodialConfirmAddReply, settlementType) == 67);
static_assert(offsetof(CustodialConfirmAddReply, extraCode) == 70);
static_assert(offsetof(CustodialConfirmAddReply, isin) == 73);
using CustodialConfirmModifyReply = CustodialConfirmAddReply;

#pragma pack(pop)

}  // namespace protocol
