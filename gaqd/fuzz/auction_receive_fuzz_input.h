// One input of the auction receiver's fuzz target: the bytes are what the
// auction host sent on a slot's logged-on link with requests pending, fed in
// pieces as receives would bring them (the first byte gives the piece size).
// Whatever they hold, the receiver must not read or write past its buffers,
// must keep less than a buffer's worth of bytes, and must end its work.
// Shared by the libFuzzer target (auction_receive_fuzz.cpp) and the replay of
// the committed corpus (gaqd/tests/auction_receive_corpus_test.cpp).
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string_view>

#include "gaqd/app/gateway.h"
#include "gaqd/hosts/narvplus_links.h"

namespace auctionfuzz {

struct Rig {
  Gateway g;
  NarvPlusHostLinks* links = nullptr;
  Rig() {
    auto owned = std::make_unique<NarvPlusHostLinks>();
    links = owned.get();
    g.hosts = std::move(owned);
  }
};

inline Rig& TheRig() {
  static Rig rig;
  return rig;
}

inline int ReceiveOneInput(const uint8_t* data, size_t size) {
  Rig& r = TheRig();
  TraderSlot& slot = r.g.slots[1];
  slot.slotIndex = 1;
  slot.Logged = 2;
  slot.traderId = 101;
  slot.memberId = 1001;
  slot.auctionConnected = 1;
  slot.dozLink.sendHook = [](std::span<const uint8_t>) { return 0; };
  slot.mapLink.sendHook = [](std::span<const uint8_t>) { return 0; };
  AuctionLink& auction = r.links->Auction();
  auction.StateOf(slot) = AuctionSlotState{};
  slot.auctionRecordCount = {};
  slot.auctionPageCount = {};
  slot.auctionDownloadSent = {};
  // Requests 1 to 10 wait for their answers.
  for (int i = 1; i < kPendingEntries; ++i) slot.pendingAuction[size_t(i)] = AuctionPendingEntry{i <= 10 ? i : 0, i, 10001};
  if (size == 0) return 0;
  const size_t piece = size_t(data[0] % 97) + 1;
  const std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
  for (size_t at = 0; at < bytes.size(); at += piece) auction.ReceiveBytes(slot, bytes.substr(at, piece));
  const AuctionSlotState& st = auction.StateOf(slot);
  if (st.held.size() >= AuctionLink::kReceiveBuffer || st.page.size() > kSlotBufferSize) std::abort();
  return 0;
}

}  // namespace auctionfuzz
