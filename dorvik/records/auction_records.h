// The auction report files ("MONY", "DELY", "OFFS", "CLBD", "ENTL" + eight
// characters): a 62-byte header, then fixed-size records of one kind.
// Texts end at their first NUL or their width.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace dorvik {

#pragma pack(push, 1)
struct AuctionFileHeader {
  int16_t settlementNo;
  char noticeNo[12];  // its first character is the auction kind letter
  int16_t auctionNo;
  int32_t memberNo;
  char memberName[40];
  uint8_t reserved60[2];
};
struct AuctionDeliveryRecord {
  int32_t scripCode;
  char scripName[13];
  char flag;  // 'O' receive side, 'B' deliver side
  int32_t standardRate;
  int32_t deliveryOrderId;
  int32_t oppositeMemberId;  // -2 and -3 the clearing house
  int32_t bdcNo;
  char oppositeMemberName[42];
  int32_t quantity;
  int32_t bankCode;
  char bankName[41];
  char deliveryType[2];
  char clientId[13];
  int16_t subId;
  uint8_t reserved142[114];
};
#pragma pack(pop)
static_assert(sizeof(AuctionFileHeader) == 62);
static_assert(offsetof(AuctionFileHeader, auctionNo) == 14);
static_assert(offsetof(AuctionFileHeader, memberNo) == 16);
static_assert(offsetof(AuctionFileHeader, memberName) == 20);
static_assert(sizeof(AuctionDeliveryRecord) == 256);
static_assert(offsetof(AuctionDeliveryRecord, flag) == 17);
static_assert(offsetof(AuctionDeliveryRecord, oppositeMemberId) == 26);
static_assert(offsetof(AuctionDeliveryRecord, oppositeMemberName) == 34);
static_assert(offsetof(AuctionDeliveryRecord, quantity) == 76);
static_assert(offsetof(AuctionDeliveryRecord, bankCode) == 80);
static_assert(offsetof(AuctionDeliveryRecord, deliveryType) == 125);
static_assert(offsetof(AuctionDeliveryRecord, clientId) == 127);
static_assert(offsetof(AuctionDeliveryRecord, subId) == 140);

inline constexpr size_t kAuctionHeaderSize = sizeof(AuctionFileHeader);
inline constexpr size_t kAuctionDeliverySize = sizeof(AuctionDeliveryRecord);

struct AuctionHeader {
  int16_t settlementNo = 0;
  std::string noticeNo;
  int16_t auctionNo = 0;
  int32_t memberNo = 0;
  std::string memberName;
  char kindLetter() const { return noticeNo.empty() ? '\0' : noticeNo[0]; }
};

struct AuctionDelivery {
  int32_t scripCode = 0;
  std::string scripName;
  char flag = 0;
  int32_t standardRate = 0, deliveryOrderId = 0, oppositeMemberId = 0, bdcNo = 0;
  std::string oppositeMemberName;
  int32_t quantity = 0, bankCode = 0;
  char deliveryType = 0;
  std::string clientId;
  int16_t subId = 0;
};

// A whole header or record; a shorter span decodes as zeros.
AuctionHeader DecodeAuctionHeader(std::span<const uint8_t> bytes);
AuctionDelivery DecodeAuctionDelivery(std::span<const uint8_t> record);

}  // namespace dorvik
