// The framing of what a NARVPlus host sends: an i32 total length (counting
// itself) and a u16 message id, assembled a read at a time in the link's
// receive buffer, then matched to the request it answers and dispatched.
#include <cstdio>

#include "gaqd/app/gateway.h"
#include "gaqd/hosts/narvplus_links.h"
#include "protocol/byte_reader.h"

namespace {

// The smallest message has its length and its id; the largest fills the buffer.
constexpr int32_t kMinHostMessage = 6;

// Where the echoed context number lies, by message id: +24, +40 or none (-1).
int ContextOffset(uint16_t id) {
  switch (id) {
    case 10001: case 10003: case 10005: case 10009: case 10010: case 10019: case 10021: case 10024: case 10036:
    case 10045:
      return 24;
    case 10101: case 10102: case 10103: case 10107: case 10108: case 10110: case 10111: case 10998:
      return 40;
    default:
      return -1;
  }
}

}  // namespace

void NarvPlusHostLinks::ReceiveFromQel(TraderSlot& slot, Segment segment) {
  Gateway& g = slot.gateway();
  const SegmentLink l = LinkOf(slot, segment);
  g.directionMark = l.replyLetter;
  if (l.in->size() < kSlotBufferSize) l.in->assign(kSlotBufferSize, 0);
  Sock& link = *l.link;
  uint8_t* buffer = l.in->data();

  int32_t want;
  if (link.bytesReceived < 4) {
    want = 4 - link.bytesReceived;
  } else {
    want = static_cast<int32_t>(protocol::LoadLe32(buffer)) - link.bytesReceived;
  }
  const int got = link.Receive(buffer + link.bytesReceived, want);
  if (got <= 0) {
    if (got == platform::SOCKET_ERROR && platform::LastSocketError() == platform::WSAEWOULDBLOCK) return;
    slot.ReportReceiveFailure(got, std::string(l.qelName) + " Receive Failed");
    return;
  }
  link.bytesReceived += got;
  if (link.bytesReceived < 4) return;
  const int32_t total = static_cast<int32_t>(protocol::LoadLe32(buffer));
  if (total < kMinHostMessage || total > static_cast<int32_t>(kSlotBufferSize)) {
    // A length the buffer cannot hold (or too short for an id): nothing of it
    // is read, and the stream cannot be followed any more, so the link goes.
    char line[192];
    std::snprintf(line, sizeof line, "%s Invalid Message Length %d, %s, TraderID: %d\n", l.qelName, total,
                  g.TimeOnDate().c_str(), slot.traderId);
    g.logs.Text(line);
    g.AddEvent(slot.traderId, kEventDataError, std::string(l.qelName) + " Invalid Message Length " + std::to_string(total));
    link.bytesReceived = 0;
    g.OnClose(link, platform::WSAECONNABORTED);
    return;
  }
  if (link.bytesReceived < total) return;

  link.bytesReceived = 0;
  *l.replyLogNo = *l.requestLogNo;
  const uint16_t id = protocol::LoadLe16(buffer + 4);
  const std::span<const uint8_t> message(buffer, size_t(total));
  if (id == 10023) return;
  if (id == 10307) {
    SendToDOZ(slot, segment, static_cast<int16_t>(id));
    return;
  }
  *l.matched = -1;
  const int offset = ContextOffset(id);
  if (offset >= 0) {
    const protocol::ByteReader r(message);
    const std::optional<int32_t> key = r.At<int32_t>(size_t(offset));
    if (key && *key != 0) {
      for (int i = 1; i < kPendingEntries; ++i) {
        if ((*l.pending)[size_t(i)].key == *key) {
          *l.matched = i;
          break;
        }
      }
    }
  }
  slot.LogResponse(*l.replyLogNo, *l.matched, message, 3, LogLayout::kHostMessage);
  SendToDOZ(slot, segment, static_cast<int16_t>(id));
}
