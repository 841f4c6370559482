#include "dorvik/records/auction_records.h"

#include <cstring>

#include "dorvik/records/trade_records.h"

namespace dorvik {

AuctionHeader DecodeAuctionHeader(std::span<const uint8_t> bytes) {
  AuctionFileHeader h{};
  if (bytes.size() >= sizeof h) std::memcpy(&h, bytes.data(), sizeof h);
  AuctionHeader out;
  out.settlementNo = h.settlementNo;
  out.noticeNo = BoundedText(h.noticeNo);
  out.auctionNo = h.auctionNo;
  out.memberNo = h.memberNo;
  out.memberName = BoundedText(h.memberName);
  return out;
}

AuctionDelivery DecodeAuctionDelivery(std::span<const uint8_t> record) {
  AuctionDeliveryRecord r{};
  if (record.size() >= sizeof r) std::memcpy(&r, record.data(), sizeof r);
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
  d.deliveryType = r.deliveryType[0];
  d.clientId = BoundedText(r.clientId);
  d.subId = r.subId;
  return d;
}

}  // namespace dorvik
