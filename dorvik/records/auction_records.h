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
// Packing matters even here: the fields end at 62, but natural alignment would round the size up
// to 64 and shift the first record by two bytes.
struct AuctionFileHeader {
  int16_t settlementNo;
  char noticeNo[12];  // its first character is the auction kind letter
  int16_t auctionNo;
  int32_t memberNo;
  char memberName[40];
  uint8_t reserved60[2];
};
// The 13-character name and the flag end at 18, so standardRate starts there, misaligned; without
// packing it would move to 20 and take the later fields with it.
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
  // Not decoded, but it must keep its 41 bytes: they carry bankCode's end at 84 to deliveryType at
  // 125.
  char bankName[41];
  char deliveryType[2];
  char clientId[13];
  int16_t subId;
  uint8_t reserved142[114];
};
// Here the name is 13 wide and is followed by a 3-character entry type, which brings bdcNo to 20.
// The offer, close-out and entitlement records use a 14-character name instead, so the layouts
// can't share a common start.
struct AuctionMoneyRecord {
  int32_t scripCode;
  char scripName[13];
  char entryType[3];
  int32_t bdcNo;
  int32_t quantity;
  int32_t standardRate;
  int32_t closeOutRate;
  int32_t auctionRate;
  int32_t debitRupees;
  // The two paise halves lie side by side between the rupee halves: debit rupees at 40, debit
  // paise at 44, credit paise at 46, credit rupees at 48. The credit pair is therefore in the
  // reverse order of the debit pair.
  int16_t debitPaise;
  int16_t creditPaise;
  int32_t creditRupees;
  int32_t auctionCommission;
  int32_t bankCode;
  char bankName[42];
};
// The double starts at 34, after the 18-byte scrip part and four 32-bit numbers, so it is never
// naturally aligned within the record.
struct AuctionOfferStatusRecord {
  int32_t scripCode;
  char scripName[14];
  int32_t offerRate;
  int32_t offerQuantity;
  int32_t highestOfferRate;
  int32_t selectedQuantity;
  double creditAmount;  // paise
  int32_t standardRate;
  int32_t closeOutRate;
  char clientId[12];
  char deliveryType[2];
};
// An 18-byte scrip part and seven 32-bit numbers, 18 + 28 = 46 bytes, with no reserved space.
struct AuctionCloseOutRecord {
  int32_t scripCode;
  char scripName[14];
  int32_t bdcNo;
  int32_t totalAuctionQty;
  int32_t qtyAuctioned;
  int32_t qtyClosedOut;
  int32_t closeOutRate;
  int32_t auctionRate;
  int32_t closeOutValue;
};
// The only record here that doesn't begin with the scrip code: the flag and one reserved byte push
// it to offset 2.
struct AuctionRejectedEntitlementRecord {
  char buySellFlag;
  uint8_t reserved1;
  int32_t scripCode;
  char scripName[14];
  int32_t oppositeMemberId;
  char oppositeMemberName[42];
  int32_t bdcNo;
  char entitlementType[4];
  int32_t closingRate;
  int32_t entitlementRate;
  int16_t reason;
};
#pragma pack(pop)
// A total size alone would not notice fields that trade places, so key offsets are pinned as well
// and a wrong edit stops the build. Neighbours of equal width without their own check still depend
// on care: swapping closeOutRate and auctionRate in AuctionMoneyRecord would pass.
static_assert(sizeof(AuctionMoneyRecord) == 102);
static_assert(offsetof(AuctionMoneyRecord, entryType) == 17);
static_assert(offsetof(AuctionMoneyRecord, debitPaise) == 44);
static_assert(offsetof(AuctionMoneyRecord, creditRupees) == 48);
static_assert(offsetof(AuctionMoneyRecord, bankName) == 60);
static_assert(sizeof(AuctionOfferStatusRecord) == 64);
static_assert(offsetof(AuctionOfferStatusRecord, creditAmount) == 34);
static_assert(offsetof(AuctionOfferStatusRecord, clientId) == 50);
static_assert(sizeof(AuctionCloseOutRecord) == 46);
static_assert(offsetof(AuctionCloseOutRecord, bdcNo) == 18);
static_assert(sizeof(AuctionRejectedEntitlementRecord) == 84);
static_assert(offsetof(AuctionRejectedEntitlementRecord, scripCode) == 2);
static_assert(offsetof(AuctionRejectedEntitlementRecord, oppositeMemberName) == 24);
static_assert(offsetof(AuctionRejectedEntitlementRecord, entitlementType) == 70);
static_assert(offsetof(AuctionRejectedEntitlementRecord, reason) == 82);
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

// Also the offset of the first record. Delivery record n, counted from 0, starts at 62 + n * 256,
// so the third one is at 574.
inline constexpr size_t kAuctionHeaderSize = sizeof(AuctionFileHeader);
inline constexpr size_t kAuctionDeliverySize = sizeof(AuctionDeliveryRecord);

// Holds copies of the texts, so it stays valid after the file buffer is gone.
struct AuctionHeader {
  int16_t settlementNo = 0;
  std::string noticeNo;
  int16_t auctionNo = 0;
  int32_t memberNo = 0;
  std::string memberName;
  // A notice number that is empty, as after a short header, gives '\0', so callers need to handle
  // that value as no kind.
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

// The amounts keep the file's split into rupees and paise; use Debit and Credit for whole amounts.
struct AuctionMoney {
  int32_t scripCode = 0;
  std::string scripName, entryType;
  int32_t bdcNo = 0, quantity = 0, standardRate = 0, closeOutRate = 0, auctionRate = 0, debitRupees = 0;
  int16_t debitPaise = 0, creditPaise = 0;
  int32_t creditRupees = 0, auctionCommission = 0, bankCode = 0;
  // Multiplied as double because the product can pass 32 bits: 30,000,000 rupees are 3,000,000,000
  // paise. The paise are added with their own sign, so -5 rupees and 25 paise give -475.
  double Debit() const { return double(debitRupees) * 100 + debitPaise; }    // paise
  double Credit() const { return double(creditRupees) * 100 + creditPaise; }  // paise
};

struct AuctionOffer {
  int32_t scripCode = 0;
  std::string scripName;
  int32_t offerRate = 0, offerQuantity = 0, highestOfferRate = 0, selectedQuantity = 0;
  // Already one amount in paise, unlike the split amounts of AuctionMoney, so it must not be
  // multiplied by 100 again.
  double creditAmount = 0;
  int32_t standardRate = 0, closeOutRate = 0;
  std::string clientId, deliveryType;
};

// The quantities are taken as stored; nothing checks that the auctioned and closed-out parts add
// up to the total.
struct AuctionCloseOut {
  int32_t scripCode = 0;
  std::string scripName;
  int32_t bdcNo = 0, totalAuctionQty = 0, qtyAuctioned = 0, qtyClosedOut = 0, closeOutRate = 0, auctionRate = 0,
          closeOutValue = 0;
};

struct AuctionRejectedEntitlement {
  char buySellFlag = 0;
  int32_t scripCode = 0;
  std::string scripName;
  int32_t oppositeMemberId = 0;
  std::string oppositeMemberName;
  int32_t bdcNo = 0;
  std::string entitlementType;
  int32_t closingRate = 0, entitlementRate = 0;
  int16_t reason = 0;
};

// The record sizes differ by kind (102, 64, 46 and 84 bytes here), so the kind must be known
// before stepping through the records.
inline constexpr size_t kAuctionMoneySize = sizeof(AuctionMoneyRecord);
inline constexpr size_t kAuctionOfferSize = sizeof(AuctionOfferStatusRecord);
inline constexpr size_t kAuctionCloseOutSize = sizeof(AuctionCloseOutRecord);
inline constexpr size_t kAuctionEntitlementSize = sizeof(AuctionRejectedEntitlementRecord);

// A whole header or record; a shorter span decodes as zeros.
AuctionMoney DecodeAuctionMoney(std::span<const uint8_t> record);
// The decoders report no error. A short span looks the same as a record of zeros with empty texts,
// so the caller must check the length if the difference matters.
AuctionOffer DecodeAuctionOffer(std::span<const uint8_t> record);
AuctionCloseOut DecodeAuctionCloseOut(std::span<const uint8_t> record);
AuctionRejectedEntitlement DecodeAuctionEntitlement(std::span<const uint8_t> record);
// Reads only the first 62 bytes, so a span over the whole file works too.
AuctionHeader DecodeAuctionHeader(std::span<const uint8_t> bytes);
AuctionDelivery DecodeAuctionDelivery(std::span<const uint8_t> record);

}  // namespace dorvik
