// The bytes of the auction requests the workstation sends.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "protocol/auction_messages.h"

// 10018, 10011, 10013, 10020: the code and the sub-trader id in the upper half.
std::vector<uint8_t> AuctionQueryBytes(int32_t code, uint16_t subTraderId);
// 10001 and 10002.
std::vector<uint8_t> AuctionOfferBytes(int32_t code, int32_t scripCode, uint16_t slot, uint16_t subTraderId,
                                       int32_t quantity, int32_t rate, int32_t offerId, std::string_view clientId,
                                       std::string_view noticeNumber);
std::vector<uint8_t> AuctionCancelBytes(int32_t scripCode, uint16_t slot, uint16_t subTraderId, int32_t offerId,
                                        std::string_view noticeNumber);
std::vector<uint8_t> PendingOffersBytes(uint16_t subTraderId, int16_t auctionNumber, std::string_view noticeNumber);
// 2222 for one auction scrip.
std::vector<uint8_t> AuctionPictureBytes(int32_t scripCode);
