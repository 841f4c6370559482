// The framing of what a NARVPlus host sends: an i32 total length (counting
// itself) and a u16 message id. Each readiness notice reads what the socket
// has, with one receive, into the link's receive buffer; every whole message
// in it is then matched to the request it answers and dispatched, in order,
// and a message still arriving waits there for the next notice.
#include <cstdio>
#include <cstring>

#include "gaqd/app/gateway.h"
#include "gaqd/hosts/narvplus_links.h"
#include "protocol/byte_reader.h"

namespace {

// The smallest message has its length and its id; the largest fills the buffer.
constexpr int32_t kMinHostMessage = 6;

// Room for many messages of a burst, and always for a whole one beside what
// is left of the last read.
constexpr size_t kHostReceiveBufferSize = 64 * 1024;
static_assert(kHostReceiveBufferSize >= 2 * kSlotBufferSize);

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

void NarvPlusHostLinks::ReceiveFromSegment(TraderSlot& slot, Segment segment) {
  Gateway& g = slot.gateway();
  const SegmentLink l = LinkOf(slot, segment);
  g.directionMark = l.replyLetter;
  if (l.in->size() < kSlotBufferSize) l.in->assign(kSlotBufferSize, 0);
  Sock& link = *l.link;
  HostReceiveBuffer& received = received_[size_t(slot.Number())][size_t(segment)];
  if (received.bytes.size() < kHostReceiveBufferSize) received.bytes.assign(kHostReceiveBufferSize, 0);
  // The link's count is reset with its socket (a new socket, the link set
  // up again, a close), and with it whatever an old stream left here.
  if (link.bytesReceived <= 0 || size_t(link.bytesReceived) > kSlotBufferSize) {
    link.bytesReceived = 0;
    received.start = 0;
  }
  if (received.start > 0) {
    std::memmove(received.bytes.data(), received.bytes.data() + received.start, size_t(link.bytesReceived));
    received.start = 0;
  }
  const int got = link.Receive(received.bytes.data() + link.bytesReceived,
                               static_cast<int>(received.bytes.size() - size_t(link.bytesReceived)));
  if (got <= 0) {
    if (got == platform::SOCKET_ERROR && platform::LastSocketError() == platform::WSAEWOULDBLOCK) return;
    slot.ReportReceiveFailure(got, l.texts->receiveFailed);
    return;
  }
  link.bytesReceived += got;

  while (link.bytesReceived >= 4) {
    const uint8_t* at = received.bytes.data() + received.start;
    const int32_t total = static_cast<int32_t>(protocol::LoadLe32(at));
    if (total < kMinHostMessage || total > static_cast<int32_t>(kSlotBufferSize)) {
      // A length the buffer cannot hold (or too short for an id): nothing of
      // it is taken, and the stream cannot be followed any more, so the link goes.
      char line[192];
      std::snprintf(line, sizeof line, "%s Invalid Message Length %d, %s, TraderID: %d\n", l.qelName, total,
                    g.TimeOnDate().c_str(), slot.traderId);
      g.logs.Text(line);
      g.AddEvent(slot.traderId, kEventDataError,
                 std::string(l.qelName) + " Invalid Message Length " + std::to_string(total));
      link.bytesReceived = 0;
      received.start = 0;
      g.OnClose(link, platform::WSAECONNABORTED);
      return;
    }
    if (link.bytesReceived < total) break;  // the rest comes with a later notice

    // The message in hand is where the replies read it.
    std::memcpy(l.in->data(), at, size_t(total));
    received.start += size_t(total);
    link.bytesReceived -= total;
    const int32_t left = link.bytesReceived;
    const platform::Socket socket = link.handle;

    *l.replyLogNo = *l.requestLogNo;
    const uint16_t id = protocol::LoadLe16(l.in->data() + 4);
    const std::span<const uint8_t> message(l.in->data(), size_t(total));
    if (id == 10023) continue;
    if (id == 10307) {
      SendToDOZ(slot, segment, static_cast<int16_t>(id));
    } else {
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
    // A dispatch may close the link or open it anew (the connection gateway
    // names the host to go to): what was read from the old stream goes with it.
    if (link.handle != socket || link.bytesReceived != left || !link.IsOpen()) return;
  }
  if (link.bytesReceived == 0) received.start = 0;
}
