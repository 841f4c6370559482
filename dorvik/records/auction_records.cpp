/*
 * Turns the raw bytes of the auction report files into plain structs that own their texts. Each
 * decoder copies its bytes into a zeroed packed record through Unpack, then moves the fields one
 * by one into the result, cutting texts with BoundedText. The decoders share no state and may run
 * in any order. None of them checks which kind of file the bytes came from, so the caller must
 * choose the decoder that matches the file.
 */
#include "dorvik/records/auction_records.h"

#include <cstring>

#include "dorvik/records/trade_records.h"

namespace dorvik {
namespace {

// The packed header or record a whole span holds; zeros for a shorter one.
template <class Packed>
Packed Unpack(std::span<const uint8_t> bytes) {
  // Zeroed first, so a span that is even one byte short yields all zeros and never a half-filled
  // record. The copy also avoids reading misaligned fields straight from the buffer. In a longer
  // span the bytes past the record are ignored.
  Packed packed{};
  if (bytes.size() >= sizeof packed) std::memcpy(&packed, bytes.data(), sizeof packed);
  return packed;
}

}  // namespace

AuctionHeader DecodeAuctionHeader(std::span<const uint8_t> bytes) {
  const AuctionFileHeader h = Unpack<AuctionFileHeader>(bytes);
  AuctionHeader out;
  out.settlementNo = h.settlementNo;
  out.noticeNo = BoundedText(h.noticeNo);
  out.auctionNo = h.auctionNo;
  out.memberNo = h.memberNo;
  out.memberName = BoundedText(h.memberName);
  return out;
}

// The bank name and the reserved tail are not carried over; only the bank code identifies the bank
// in the result.
AuctionDelivery DecodeAuctionDelivery(std::span<const uint8_t> record) {
  const AuctionDeliveryRecord r = Unpack<AuctionDeliveryRecord>(record);
  AuctionDelivery d;
  d.scripCode = r.scripCode;
  d.scripName = BoundedText(r.scripName);
  d.flag = r.flag;
  d.standardRate = r.standardRate;
  d.deliveryOrderId = r.deliveryOrderId;
  d.oppositeMemberId = r.oppositeMemberId;
  d.bdcNo = r.bdcNo;
  d.oppositeMemberName = BoundedText(r.oppositeMemberName);
  d.quantity = r.quantity;
  d.bankCode = r.bankCode;
  // Only the first of the two stored characters is kept, so the result holds a single char, while
  // DecodeAuctionOffer keeps its delivery type as text.
  d.deliveryType = r.deliveryType[0];
  d.clientId = BoundedText(r.clientId);
  d.subId = r.subId;
  return d;
}

AuctionMoney DecodeAuctionMoney(std::span<const uint8_t> record) {
  const AuctionMoneyRecord r = Unpack<AuctionMoneyRecord>(record);
  AuctionMoney m;
  m.scripCode = r.scripCode;
  m.scripName = BoundedText(r.scripName);
  m.entryType = BoundedText(r.entryType);
  m.bdcNo = r.bdcNo;
  m.quantity = r.quantity;
  m.standardRate = r.standardRate;
  m.closeOutRate = r.closeOutRate;
  m.auctionRate = r.auctionRate;
  // Rupees and paise stay apart here; AuctionMoney::Debit and Credit join them when asked.
  m.debitRupees = r.debitRupees;
  m.debitPaise = r.debitPaise;
  m.creditPaise = r.creditPaise;
  m.creditRupees = r.creditRupees;
  m.auctionCommission = r.auctionCommission;
  m.bankCode = r.bankCode;
  return m;
}

AuctionOffer DecodeAuctionOffer(std::span<const uint8_t> record) {
  const AuctionOfferStatusRecord r = Unpack<AuctionOfferStatusRecord>(record);
  AuctionOffer o;
  o.scripCode = r.scripCode;
  o.scripName = BoundedText(r.scripName);
  o.offerRate = r.offerRate;
  o.offerQuantity = r.offerQuantity;
  o.highestOfferRate = r.highestOfferRate;
  o.selectedQuantity = r.selectedQuantity;
  o.creditAmount = r.creditAmount;
  o.standardRate = r.standardRate;
  o.closeOutRate = r.closeOutRate;
  o.clientId = BoundedText(r.clientId);
  o.deliveryType = BoundedText(r.deliveryType);
  return o;
}

AuctionCloseOut DecodeAuctionCloseOut(std::span<const uint8_t> record) {
  const AuctionCloseOutRecord r = Unpack<AuctionCloseOutRecord>(record);
  AuctionCloseOut c;
  c.scripCode = r.scripCode;
  c.scripName = BoundedText(r.scripName);
  c.bdcNo = r.bdcNo;
  c.totalAuctionQty = r.totalAuctionQty;
  c.qtyAuctioned = r.qtyAuctioned;
  c.qtyClosedOut = r.qtyClosedOut;
  c.closeOutRate = r.closeOutRate;
  c.auctionRate = r.auctionRate;
  c.closeOutValue = r.closeOutValue;
  return c;
}

AuctionRejectedEntitlement DecodeAuctionEntitlement(std::span<const uint8_t> record) {
  const AuctionRejectedEntitlementRecord r = Unpack<AuctionRejectedEntitlementRecord>(record);
  AuctionRejectedEntitlement e;
  e.buySellFlag = r.buySellFlag;
  e.scripCode = r.scripCode;
  e.scripName = BoundedText(r.scripName);
  e.oppositeMemberId = r.oppositeMemberId;
  e.oppositeMemberName = BoundedText(r.oppositeMemberName);
  e.bdcNo = r.bdcNo;
  e.entitlementType = BoundedText(r.entitlementType);
  e.closingRate = r.closingRate;
  e.entitlementRate = r.entitlementRate;
  e.reason = r.reason;
  return e;
}

}  // namespace dorvik
