// The test exchange's side of the broadcast: datagrams as the exchange sends
// them, big-endian, with market pictures delta-coded.
//
// Each encoder takes the little-endian record the receiver is expected to
// make of the datagram (the ring layouts of ipc/broadcast_records.h) and
// writes the datagram that carries it. Differences are written as 16-bit or
// 32-bit values from their base, escaped to the full value whenever the
// difference does not fit, is itself the escape, or would read as a depth
// list terminator; a depth side shorter than five levels ends with its
// terminator. The code written is the exchange's (2020 on the QEL feed, which
// the receiver turns into 52020), so `record.code` is taken as the code to send.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "ipc/broadcast_records.h"

namespace testexchange {

using Datagram = std::vector<uint8_t>;

// How many depth levels each side of one entry carries (0..5); levels past
// them are expected to be zero in the record.
struct DepthSides {
  int buy = 5;
  int sell = 5;
};

struct EncodeOptions {
  // Write every difference as an escaped full value (exercises the escapes).
  bool escapeAll = false;
};

Datagram EncodeTouchline(const ipc::TouchlineBroadcastRecord& record, EncodeOptions options = {});
Datagram EncodeMarketPicture(const ipc::MarketPictureRecord& record, std::span<const DepthSides> sides,
                             EncodeOptions options = {});
Datagram EncodeExtendedPicture(const ipc::ExtendedPictureRecord& record, std::span<const DepthSides> sides,
                               EncodeOptions options = {});
// `instrumentIds`, one per entry, for the 2021 form of the QEL feeds (which
// names instruments by id); empty for the forms that send scrip codes.
Datagram EncodePcasPicture(const ipc::PcasPictureRecord& record, std::span<const DepthSides> sides,
                           std::span<const int64_t> instrumentIds = {}, EncodeOptions options = {});
// One list per entry: the `sell` count is used.
Datagram EncodeAuctionPicture(const ipc::AuctionPictureRecord& record, std::span<const DepthSides> sides,
                              EncodeOptions options = {});

// The records that are the datagram itself: the numeric fields the receiver
// converts are written big-endian, the rest as in the record. Any of the
// codes of rings 2 and 3 and the auction market picture 2017; empty for any
// other code. The datagram has the record's full size.
Datagram EncodeInPlaceRecord(int32_t code, std::span<const uint8_t> record);

template <class Record>
Datagram EncodeInPlace(const Record& record) {
  return EncodeInPlaceRecord(record.code,
                             std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(&record), sizeof record));
}

}  // namespace testexchange
