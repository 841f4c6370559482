// What the mass cancellation's tests and benchmark share: one part of a
// notice (1927) as the dispatcher hands it over, a whole unsolicited
// message; and a fresh book over a scrip master of one equity scrip.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "ipc/ums_queue.h"
#include "protocol/byte_reader.h"
#include "workstation/market/scrip_master_state.h"
#include "workstation/orders/book/order_table.h"
#include "workstation/orders/masscancel/mass_cancel_store.h"
#include "workstation/orders/masscancel/mass_cancellation.h"

namespace masscanceltest {

struct NoticeFields {
  NoticeFields(uint8_t lastPart = 1, int8_t cancelReason = 3, int64_t byInstrument = 0, int32_t byProduct = 0,
               int32_t inSegment = 1, std::vector<int64_t> sparedIds = {})
      : last(lastPart), reason(cancelReason), instrument(byInstrument), product(byProduct), segment(inSegment),
        spared(std::move(sparedIds)) {}
  uint8_t last;
  int8_t reason;
  int64_t instrument;
  int32_t product;
  int32_t segment;
  std::vector<int64_t> spared;
  std::string when = "2026-12-15:10:30:45";
};

// `count` other than -2 is written in place of the spared ids' number.
inline std::vector<uint8_t> NoticeBytes(const NoticeFields& f, int16_t count = -2) {
  std::vector<uint8_t> bytes(ipc::kUmsMessageSize, 0);
  protocol::StoreLe32(&bytes[0], 1927);
  bytes[4] = f.last;
  bytes[5] = uint8_t(f.reason);
  std::memcpy(&bytes[6], f.when.data(), std::min<size_t>(f.when.size(), 19));
  protocol::StoreLe64(&bytes[28], uint64_t(f.instrument));
  protocol::StoreLe32(&bytes[36], uint32_t(f.product));
  protocol::StoreLe32(&bytes[40], uint32_t(f.segment));
  protocol::StoreLe16(&bytes[54], uint16_t(count == -2 ? int16_t(f.spared.size()) : count));
  for (size_t i = 0; i < f.spared.size() && 56 + 16 * i + 16 <= bytes.size(); ++i)
    protocol::StoreLe64(&bytes[56 + 16 * i], uint64_t(f.spared[i]));
  return bytes;
}

// An empty order table, mass cancel store and hooks over one equity scrip
// (scrip master index 0); AllocOrderTable's result.
inline int FreshBookOfOneScrip(int32_t scripCode) {
  ResetScripMaster();
  ScripMasterRecord scrip{};
  scrip.ScripCode = scripCode;
  scrip.Segment = 'E';
  ScripMaster().scripMaster.push_back(scrip);
  ScripMaster().scripCodeMap.push_back({scripCode, 0});
  ResetOrderTable();
  ResetMassCancelStore();
  ResetMassCancellation();
  return AllocOrderTable();
}

}  // namespace masscanceltest
