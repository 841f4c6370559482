/*
 * Builds each auction request as a zeroed protocol structure, fills in its fields and returns its
 * memory as a byte vector for the caller to send. Fields a builder doesn't set therefore go out as
 * zero, and the byte layout is exactly that of the protocol structure.
 */
#include "workstation/auctions/auction_requests.h"

#include <algorithm>
#include <cstring>

#include "protocol/byte_reader.h"

namespace {

// Copies the object's raw memory, so it suits just plain structures without pointers or strings.
template <typename T>
std::vector<uint8_t> Bytes(const T& request) {
  std::vector<uint8_t> out(sizeof request);
  std::memcpy(out.data(), &request, sizeof request);
  return out;
}

// At most width - 1 characters and a NUL.
template <size_t N>
void Put(char (&field)[N], std::string_view text) {
  // Longer text is cut without notice: a field of 11 takes 10 characters.
  protocol::SetFixedText(field, N, text.substr(0, std::min(text.size(), N - 1)));
}

}  // namespace

std::vector<uint8_t> AuctionQueryBytes(int32_t code, uint16_t subTraderId) {
  // AuctionConnectRequest, AuctionScripMasterRequest, AuctionTradeRequest: one layout.
  protocol::AuctionQueryRequest r{};
  r.code = code;
  // Widened to unsigned before the shift, since an id such as 40000 would overflow a signed value.
  // Id 5 gives 327680.
  r.subTraderWord = static_cast<int32_t>(static_cast<uint32_t>(subTraderId) << 16);
  return Bytes(r);
}

std::vector<uint8_t> AuctionOfferBytes(int32_t code, int32_t scripCode, uint16_t slot, uint16_t subTraderId,
                                       int32_t quantity, int32_t rate, int32_t offerId, std::string_view clientId,
                                       std::string_view noticeNumber) {
  protocol::AuctionOfferRequest r{};
  r.code = code;
  r.scripCode = scripCode;
  r.slot = slot;
  r.subTraderId = subTraderId;
  r.quantity = quantity;
  r.rate = rate;
  r.offerId = offerId;
  Put(r.clientId, clientId);
  Put(r.noticeNumber, noticeNumber);
  return Bytes(r);
}

std::vector<uint8_t> AuctionCancelBytes(int32_t scripCode, uint16_t slot, uint16_t subTraderId, int32_t offerId,
                                        std::string_view noticeNumber) {
  protocol::AuctionOfferCancelRequest r{};
  r.code = protocol::kOfferCancelCode;
  r.scripCode = scripCode;
  r.slot = slot;
  r.subTraderId = subTraderId;
  r.offerId = offerId;
  Put(r.noticeNumber, noticeNumber);
  return Bytes(r);
}

std::vector<uint8_t> PendingOffersBytes(uint16_t subTraderId, int16_t auctionNumber, std::string_view noticeNumber) {
  protocol::PendingOffersRequest r{};
  r.code = protocol::kPendingOffersCode;
  r.subTraderId = subTraderId;
  // Keeps the 16 bits as they are, so -1 travels as 65535.
  r.auctionNumber = static_cast<uint16_t>(auctionNumber);
  Put(r.noticeNumber, noticeNumber);
  return Bytes(r);
}

std::vector<uint8_t> AuctionPictureBytes(int32_t scripCode) {
  protocol::AuctionPictureRequest r{};
  r.code = protocol::kAuctionPictureCode;
  // Must agree with the single scrip code that follows.
  r.entries = 1;
  r.scripCode = scripCode;
  return Bytes(r);
}
