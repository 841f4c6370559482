/*
 * Runs one trader slot's link to the older host: it connects, turns workstation frames into
 * numbered, scrambled packets, and turns the host's packets back into workstation frames. A
 * request is encoded into the slot's shared send buffer, then goes out at once under a free key or
 * waits in a short queue. The key the host echoes finds the channel to answer; freeing it lets the
 * next waiting request go. The first packet in each direction carries half of the scramble key. A
 * log-on reply is held back until the outcome on the other segments is known.
 */
#include "gaqd/hosts/zub_link.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "gaqd/app/gateway.h"
#include "gaqd/hosts/converter.h"
#include "gaqd/hosts/host_socket.h"
#include "gaqd/hosts/narvplus_links.h"
#include "gaqd/hosts/workstation_builders.h"
#include "gaqd/messages/zub_packets.h"
#include "gaqd/slots/error_replies.h"
#include "platform/files/profile.h"
#include "platform/kernel/clock.h"
#include "platform/net/address.h"
#include "platform/net/async_select.h"
#include "platform/net/tcp.h"
#include "protocol/byte_reader.h"

namespace {

constexpr int32_t kZubLogonCode = 1131;
constexpr int32_t kLogoffCode = 1132;
constexpr const char* kMaskedPassword = "**********";  // ten, then the NUL

// Tested against both the workstation's message code and the converted host code, so the list
// mixes the numbers of the two sides.
bool IsLogonOrLogoff(int32_t code) { return code == 0 || code == 7 || code == 13 || code == 1131 || code == 1132; }

// Signed on purpose: the keys compared with the result include -1.
int32_t Be32(const uint8_t* p) { return static_cast<int32_t>(protocol::LoadBe32(p)); }

// A dotted IPv4 address other than 0.0.0.0 (the workstation's rule for new host addresses).
bool ValidAddress(const std::string& text) {
  const std::optional<uint32_t> ip = platform::ParseIpv4(text);
  return ip && *ip != 0;
}

// Reads a fixed-width text field that may fill its whole width without a NUL: it stops at the
// first NUL or at width, whichever comes first.
std::string FixedText(const uint8_t* p, size_t width) {
  size_t n = 0;
  while (n < width && p[n] != 0) ++n;
  return std::string(reinterpret_cast<const char*>(p), n);
}

std::string TimeLine(const Gateway& g, int32_t traderId) {
  return ", Time: " + g.TimeOnDate() + " ,TraderID " + std::to_string(traderId);
}

}  // namespace

// ---- Connecting ----

void ZubLink::Connect(TraderSlot& slot) {
  // Queues, key kinds, the own half and any kept log-on reply of an earlier session are dropped
  // here, and the attempt count of 0 makes NextAttempt begin with the primary host.
  StateOf(slot) = ZubSlotState{};
  slot.connectAttemptsZub = 0;
  slot.zubLogoffRequested = 0;
  slot.requestWindow = kZubDefaultWindow;
  NextAttempt(slot);
}

// Moves the slot on to its next host. The attempt count chooses it: 0 is the primary, 1 the
// secondary, and 2 or more gives the older host up. It returns with a connect under way, to be
// decided in OnConnect, or with the workstation accepted without this host.
void ZubLink::NextAttempt(TraderSlot& slot) {
  Gateway& g = slot.gateway();
  // Three passes are the longest path: primary fails at once, secondary fails at once, then the
  // give-up branch. The bound only keeps the loop finite.
  for (int guard = 0; guard < 4; ++guard) {
    if (slot.connectAttemptsZub > 1) {
      // Neither host answers: the trader works on the NARVPlus segments.
      slot.zubLink.Close();
      // With the flag at 0, Send hands later requests to AnswerWithoutOlderHost instead of this
      // link.
      g.CHKZUBFLAG = 0;
      slot.AcceptIntoSlot();
      return;
    }
    const bool primary = slot.connectAttemptsZub == 0;
    const std::string& host = primary ? g.settings.primary : g.settings.secondary;
    const int32_t port = primary ? g.settings.portNo1 : g.settings.portNo2;
    char text[128];
    std::snprintf(text, sizeof text, primary ? "Connecting to PR %s on %d" : "Connecting to DR %s on %d", host.c_str(),
                  port);
    g.AddEvent(slot.traderId, kEventInfo, text);
    // Counted before the checks below, so that an unusable address, a failed socket or a failed
    // connect moves on to the next host and does not try the same one again.
    ++slot.connectAttemptsZub;
    const std::optional<uint32_t> ip = platform::ParseIpv4(host);
    if (!ip || *ip == 0 || port <= 0 || port > 65535 || !FreshHostSocket(slot, slot.zubLink, kLinkZub)) {
      continue;  // at once to the next
    }
    if (StartHostConnect(slot.zubLink, host, port) == 0) return;  // FD_CONNECT decides
  }
}

// Takes the outcome of the connect that NextAttempt started. A failure goes back to NextAttempt,
// which by then has counted this host and picks the next one or gives up.
void ZubLink::OnConnect(TraderSlot& slot, int error) {
  Gateway& g = slot.gateway();
  if (error != 0) {
    g.AddEvent(slot.traderId, kEventInfo, "ZUB Connection Failed");
    NextAttempt(slot);
    return;
  }
  g.AddEvent(slot.traderId, kEventInfo, "ZUB Connected");
  platform::SetNoDelay(slot.zubLink.handle, true);
  // The count tells ReceiveFromZUB how much of a packet it already holds, so a new connection must
  // begin at 0 or its first bytes would be taken as the rest of an old packet.
  slot.zubLink.bytesReceived = 0;
  // The workstation is taken now; its registration opens the host session.
  slot.AcceptIntoSlot();
}

// ---- Sending ----

MessageDefinition* ZubLink::DefinitionOf(TraderSlot& slot, int32_t code) {
  DefinitionSet& d = slot.gateway().definitions;
  const int i = d.FindDefinition(code);
  // Null means the code has no definition, which callers must test. Otherwise the pointer leads
  // into the gateway's own set, so a usedBySlot bit set through it stays set for later requests.
  return i < 0 ? nullptr : &d.definitions[size_t(i)];
}

// Converts a workstation frame (8 header bytes, then the body) to the host's layout and leaves the
// result in zubTxBuf behind the space for the send header. It returns the payload length, or 0 if
// nothing usable was made. The buffer is one per slot, so SendPacket must follow before anything
// else is encoded.
int32_t ZubLink::Encode(TraderSlot& slot, std::span<uint8_t> source) {
  if (source.size() < 12 || slot.zubTxBuf.size() < kZubBufferSize) return 0;
  const int32_t code = FrameCode(source);
  MessageDefinition* d = DefinitionOf(slot, code);
  if (!d || d->listTwo.empty()) return 0;
  // The length in the frame is not taken as it stands: it is held between 0 and the bytes really
  // present. A 40-byte frame that claims 500 body bytes is encoded with 32.
  const int32_t body = std::clamp<int32_t>(FrameBodyLength(source), 0, int32_t(source.size()) - 8);
  ConverterState state;
  state.directionMark = 'P';
  ConverterContext context;
  context.slot = &slot;
  context.state = &state;
  // Room is kept behind the payload for packet 1's marker and half.
  const size_t room = slot.zubTxBuf.size() - kZubSendHeader - kZubPacketOneTail;
  const Conversion c = EncodeMessage(*d, std::span<uint8_t>(slot.zubTxBuf).subspan(kZubSendHeader, room),
                                     source.subspan(8, size_t(body)), context);
  if (!c || c.length <= 0) {
    if (!c.reason.empty()) slot.gateway().logs.Text("SendToZUB: " + c.reason + "\n");
    return 0;
  }
  return c.length;
}

// Sends the payload that already lies in zubTxBuf: it fills in the header in front, adds the tail
// on packet 1, scrambles a copy and updates counters and log. kind only selects the counter (10
// orders, 20 queries), and an empty request means nothing is logged.
void ZubLink::SendPacket(TraderSlot& slot, int32_t payloadLength, int32_t key, int32_t kind,
                         std::span<const uint8_t> request, int32_t channel) {
  ZubSlotState& z = StateOf(slot);
  size_t total = kZubSendHeader + size_t(std::max<int32_t>(payloadLength, 0));
  // Checked before the sequence number is taken, so that a refused payload leaves no gap in the
  // numbering.
  if (total + kZubPacketOneTail > slot.zubTxBuf.size()) {
    slot.gateway().logs.Text("SendToZUB: a payload of " + std::to_string(payloadLength) +
                             " bytes leaves no room in the send buffer, not sent\n");
    return;
  }
  const int32_t number = ++slot.zubSendSeq;
  uint8_t* p = slot.zubTxBuf.data();
  if (number == 1) {
    // Packet 1 carries the gateway's half, and is scrambled with it.
    z.ownHalf = drawHalf ? drawHalf() : 0;
    // Zero stands for "no half drawn". The fallback is 1 plus a remainder of 0 to 254, so it gives
    // 1 to 255 and cannot be zero itself.
    if (z.ownHalf == 0) {
      const auto ticks = std::chrono::steady_clock::now().time_since_epoch().count();
      z.ownHalf = static_cast<uint8_t>(1 + (ticks % 255));
    }
    slot.zubOwnKeyByte = z.ownHalf;
    p[total] = kZubHalfMarker;
    p[total + 1] = z.ownHalf;
    total += 2;
  }
  // The length leaves out the number and the length word itself, 8 bytes, but counts the key and,
  // on packet 1, the two tail bytes. It must be taken after the tail has been added to total.
  const uint32_t lengthWord = uint32_t(total - 8);
  protocol::StoreBe32(p, uint32_t(number));
  protocol::StoreBe32(p + 4, lengthWord);
  protocol::StoreBe32(p + 8, uint32_t(key));
  // The scrambling works on a copy, so the buffer keeps the plain payload.
  std::vector<uint8_t> packet(p, p + total);
  // The joint key exists only after the host's packet 1 has been handled. Until then the gateway's
  // own half is used, and for packet 1 in any case. The last two arguments of the call below give
  // the place and size of the two tail bytes, or SIZE_MAX and 0 on packets without them.
  const uint8_t byte = number == 1 || !slot.zubKeyKnown ? z.ownHalf : slot.zubKey;
  ZubScramble(packet, kZubSendScrambleBase, uint32_t(number), lengthWord, byte, number == 1 ? total - 2 : SIZE_MAX,
              number == 1 ? 2 : 0);
  const int error = slot.zubLink.Send(packet);
  // A failed send is reported but not undone: the number stays used, and the counters and the log
  // go on as if it had left.
  if (error != 0) slot.ReportSendFailure(error, "Send Failed, Packet No " + std::to_string(number));
  if (kind == 10) ++slot.OrderReq;
  if (kind == 20) ++slot.QueryReq;
  ++slot.TotalReq;
  if (!request.empty()) slot.LogRequest(number, channel, request, 0);
}

// Books a key for a request and notes what its answer will need: the channel to reply on, the
// channel written in the request, and the kind, which later says which queue to refill from. Keys
// start at 1; index 0 of these arrays is not booked here.
bool ZubLink::TakeKey(TraderSlot& slot, int32_t key, int32_t channel, int32_t requestChannel, int32_t kind) {
  if (key < 1 || key > kZubLastKey) return false;
  slot.zubReqInUse[size_t(key)] = 1;
  slot.zubReqChannel[size_t(key)] = channel;
  slot.zubReqTag[size_t(key)] = requestChannel;
  StateOf(slot).keyKind[size_t(key)] = kind;
  return true;
}

// Gives the lowest free order key inside the request window, or 0 if all are taken. The window is
// clamped to stay below the first query key, so orders cannot use up keys meant for queries. With
// a window of 5, only keys 1 to 5 are tried.
int32_t ZubLink::FreeOrderKey(const TraderSlot& slot) const {
  const int32_t limit = std::clamp<int32_t>(slot.requestWindow, 1, kZubFirstQueryKey - 1);
  for (int32_t k = 1; k <= limit; ++k) {
    if (!slot.zubReqInUse[size_t(k)]) return k;
  }
  return 0;
}

int32_t ZubLink::FreeQueryKey(const TraderSlot& slot) const {
  for (int32_t k = kZubFirstQueryKey; k <= kZubLastKey; ++k) {
    if (!slot.zubReqInUse[size_t(k)]) return k;
  }
  return 0;
}

// Turns a request down without sending it to the host. The -99 for number and channel marks a log
// entry that has no packet number.
void ZubLink::Refuse(TraderSlot& slot, int32_t channel, int32_t error, std::span<const uint8_t> request) {
  slot.LogRequest(-99, -99, request, 0);
  ++slot.DozErrReq;
  slot.SendErrorReply(channel, error);
}

// Takes the workstation frame in dozRxBuf, with its channel in currentChannel, and sends, queues
// or refuses it. Both must be set before the call, as the delayed log-off in SendLogonResult does.
// length counts the body without the 8 header bytes.
void ZubLink::Send(TraderSlot& slot, int32_t length) {
  Gateway& g = slot.gateway();
  if (!g.CHKZUBFLAG || !slot.zubLink.IsOpen()) {
    AnswerWithoutOlderHost(slot, length);
    return;
  }
  ZubSlotState& z = StateOf(slot);
  const int32_t channel = g.currentChannel;
  const int32_t code = FrameCode(slot.dozRxBuf);
  const size_t frameLength = std::min(size_t(std::max(length, 0)) + 8, slot.dozRxBuf.size());
  std::span<uint8_t> frame(slot.dozRxBuf.data(), frameLength);
  const protocol::ByteReader message(frame.data() + 8, frame.size() - 8);

  // 1. The host's layout.
  const int32_t payload = Encode(slot, frame);
  if (payload <= 0) {
    slot.LogRequest(-99, -99, frame, 0);
    ++slot.DozErrReq;
    slot.SendErrorReply(channel, kErrInvalidMessageType);
    const ExchangeDateTime now = g.logs.Now();
    char line[192];
    std::snprintf(line, sizeof line, "SendToZUB Invalid Message Type, Time: %s on %d/%d/%d, TraderID: %d, MessageType: %d\n",
                  g.logs.Times().longText.c_str(), now.day, now.month, now.year, slot.traderId, code);
    g.logs.Text(line);
    slot.SendToDOZ(frame, "DOZ Send Failed in GT Invalid MsgType");
    std::fill(slot.dozRxBuf.begin(), slot.dozRxBuf.end(), 0);
    return;
  }
  // 2. The password never stays in the request copy, which is logged.
  if ((code == kZubLogonCode || code == kLogoffCode) && frame.size() >= 8 + 15) {
    // Encoding is already done, so the mask changes only the frame that is logged, not the payload
    // for the host. The 11 bytes are ten asterisks and the NUL, at frame offsets 12 to 22, hence
    // the test for 23 bytes.
    std::memcpy(frame.data() + 12, kMaskedPassword, 11);
  }
  // 3. A channel the workstation cannot have.
  if (channel < -1) {
    Refuse(slot, channel, kErrInvalidSlot, frame);
    return;
  }
  MessageDefinition* d = DefinitionOf(slot, code);
  const int32_t kind = d ? d->kind : 0;
  const size_t slotNo = size_t(slot.Number());
  // 4. Log-on and log-off go out at once with key -1; which log-on it is
  // the converted host code says.
  const int32_t hostCode = Be32(slot.zubTxBuf.data() + kZubSendHeader);
  if (channel == -1 || IsLogonOrLogoff(code) || IsLogonOrLogoff(hostCode)) {
    if (hostCode == 0 || hostCode == 7) {
      // Kept because the host code is about to be overwritten for type 7; HandleLogonReply needs
      // the type to find the text area in the reply.
      z.logonType = int16_t(hostCode);
      slot.registeredMemberId = message.At<int32_t>(8).value_or(0);
      if (hostCode == 7) {
        slot.logonState = 7;
        z.extraValue = message.At<int32_t>(8).value_or(0);
        protocol::StoreBe32(slot.zubTxBuf.data() + kZubSendHeader, 0);  // the host knows one log-on code
      }
    }
    if (d) d->usedBySlot.set(slotNo);
    // Log-on and log-off share one key, so the channel cannot be held per key. HandlePacket takes
    // it from here when a reply comes back under that key.
    slot.zubLogonChannel = channel;
    SendPacket(slot, payload, kZubKeyLogon, kind, frame, channel);
    return;
  }
  // 5. Everything else takes a key, or waits.
  if (d && d->limit < 10 && d->usedBySlot.test(slotNo)) {
    Refuse(slot, channel, kErrAllowedOnce, frame);
    return;
  }
  const int32_t requestChannel = FrameChannel(frame);
  if (kind == 20) {
    // The count goes up before the comparison: the fifth such query still passes, and the sixth
    // brings it to 6 and is refused.
    if (code == 1110 && ++slot.ecastQueryCount >= 6) {
      Refuse(slot, channel, kErrEcastRate, frame);
      std::fill(slot.dozRxBuf.begin(), slot.dozRxBuf.end(), 0);
      return;
    }
    const int32_t key = FreeQueryKey(slot);
    // A key may be free while older queries wait. The empty-queue test makes a new query line up
    // behind them, which keeps the order of arrival.
    if (z.queries.empty() && key != 0) {
      TakeKey(slot, key, channel, requestChannel, kind);
      if (d) d->usedBySlot.set(slotNo);
      SendPacket(slot, payload, key, kind, frame, channel);
    } else if (z.queries.size() < 2) {
      // Only the workstation frame is queued. The payload just encoded is given up, because the
      // next request overwrites the shared buffer; Refill encodes the frame again when a key comes
      // free. Two may wait, a third is refused.
      z.queries.emplace_back(frame.begin(), frame.end());
      slot.zubQueuedQueries = int32_t(z.queries.size());
      if (d) d->usedBySlot.set(slotNo);
    } else {
      Refuse(slot, channel, kErrSlotNotFree, frame);
    }
    return;
  }
  const int32_t key = FreeOrderKey(slot);
  // Same rule as for queries, with keys limited by the request window and a queue of their own.
  if (z.orders.empty() && key != 0) {
    TakeKey(slot, key, channel, requestChannel, kind);
    if (d) d->usedBySlot.set(slotNo);
    SendPacket(slot, payload, key, kind, frame, channel);
  } else if (z.orders.size() < 2) {
    z.orders.emplace_back(frame.begin(), frame.end());
    slot.zubQueuedOrders = int32_t(z.orders.size());
    if (d) d->usedBySlot.set(slotNo);
  } else {
    Refuse(slot, channel, kErrSlotNotFree, frame);
  }
}

void ZubLink::SendZubKeepAlive(TraderSlot& slot) {
  if (!slot.zubLink.IsOpen()) return;
  const int32_t number = slot.zubSendSeq + 1;
  if (number == 1) return;  // no session yet: the keep-alive would open one
  ++StateOf(slot).keepAlives;
  // A packet of its own: numbered, key -1, scrambled; not logged.
  ++slot.zubSendSeq;
  std::vector<uint8_t> packet(16, 0);
  protocol::StoreBe32(packet.data(), uint32_t(number));
  // The packet has 16 bytes, and the length leaves out the first 8 as in SendPacket, which gives
  // 8: the key and the code.
  protocol::StoreBe32(packet.data() + 4, 8);
  protocol::StoreBe32(packet.data() + 8, uint32_t(kZubKeyLogon));
  protocol::StoreBe32(packet.data() + 12, 13);
  ZubScramble(packet, kZubSendScrambleBase, uint32_t(number), 8, slot.zubKeyKnown ? slot.zubKey : StateOf(slot).ownHalf);
  const int error = slot.zubLink.Send(packet);
  if (error != 0) slot.ReportSendFailure(error, "KeepAlive to NARV Send Failed");
}

// ---- Receiving ----

void ZubLink::ReceiveFromZUB(TraderSlot& slot) {
  Gateway& g = slot.gateway();
  g.directionMark = 'O';
  if (slot.zubRxBuf.size() < kZubBufferSize) slot.zubRxBuf.assign(kZubBufferSize, 0);
  Sock& link = slot.zubLink;
  const int32_t have = std::clamp<int32_t>(link.bytesReceived, 0, int32_t(kZubBufferSize));
  int32_t want = int32_t(kZubReceiveHeader) - have;
  if (have >= int32_t(kZubReceiveHeader)) {
    const uint32_t payload = protocol::LoadBe32(slot.zubRxBuf.data() + 8);
    // The length is compared as unsigned, so one with the top bit set counts as huge and is
    // refused here too.
    if (payload > kZubBufferSize - kZubReceiveHeader) {
      // Past the buffer: the stream cannot be followed any more.
      g.logs.Text("ZUB packet of " + std::to_string(payload) + " bytes refused, link closed" +
                  TimeLine(g, slot.traderId) + "\n");
      g.AddEvent(slot.traderId, kEventSocketError, "ZUB packet too long: link closed");
      slot.LogSocketError(slot.traderId, 12345, "ZUB packet too long");
      link.Close();
      link.bytesReceived = 0;
      g.CHKZUBFLAG = 0;
      return;
    }
    want = int32_t(kZubReceiveHeader + payload) - have;
  }
  if (want > 0) {
    const int r = link.Receive(slot.zubRxBuf.data() + have, want);
    if (r <= 0) {
      slot.ReportReceiveFailure(r, "Host Receive Failed");
      return;
    }
    link.bytesReceived = have + r;
    if (r < want) return;
    if (have + r == int32_t(kZubReceiveHeader)) {
      // The header is in: the payload may follow on the next notice, or be empty.
      const uint32_t payload = protocol::LoadBe32(slot.zubRxBuf.data() + 8);
      if (payload != 0) {
        // The second call finds the header complete and enters the too-long branch at the top, so
        // the closing is written only once.
        if (payload > kZubBufferSize - kZubReceiveHeader) ReceiveFromZUB(slot);  // closes the link
        return;
      }
    }
  }
  const int32_t payload = int32_t(protocol::LoadBe32(slot.zubRxBuf.data() + 8));
  // Cleared before the packet is handled, so that the next notice starts on a new header whichever
  // way HandlePacket returns.
  link.bytesReceived = 0;
  HandlePacket(slot, payload);
}

// Takes a complete packet from zubRxBuf: checks its number, unscrambles it, separates refusals,
// converts the message, and sends it to the workstation or acts on it here. Once a message has
// been converted or found unconvertible, a path that keeps the slot open must end in finish, or
// the key stays taken and its queue stands still.
void ZubLink::HandlePacket(TraderSlot& slot, int32_t payloadLength) {
  Gateway& g = slot.gateway();
  ZubSlotState& z = StateOf(slot);
  uint8_t* p = slot.zubRxBuf.data();
  const size_t total = kZubReceiveHeader + size_t(payloadLength);
  std::span<uint8_t> packet(p, total);

  // 2. The packet number: a gap is logged, never asked for again.
  const int32_t number = Be32(p + 4);
  protocol::StoreLe32(p + 4, uint32_t(number));
  if (number != slot.zubRecvSeq + 1) {
    const ExchangeDateTime now = g.logs.Now();
    char line[256];
    std::snprintf(line, sizeof line,
                  "Packet is missed,previous seqno: %d  current seqno:  %d , Time: %s on %d/%d/%d ,TraderID %d\n",
                  slot.zubRecvSeq, number, g.logs.Times().longText.c_str(), now.day, now.month, now.year,
                  slot.traderId);
    g.logs.Text(line);
  }
  slot.zubPrevRecvSeq = slot.zubRecvSeq;
  // The number received becomes the new base even after a gap. If 5 was last and 8 arrives, the
  // gap is logged once and 9 is expected next.
  slot.zubRecvSeq = number;

  // 3. Unscramble; packet 1 brings the host's half.
  if (number == 1 && total > kZubHostHalfOffset) {
    // Read before the unscrambling, which is given this offset and a size of 1.
    const uint8_t hostHalf = p[kZubHostHalfOffset];
    ZubScramble(packet, kZubReceiveHeader, uint32_t(number), uint32_t(payloadLength), hostHalf, kZubHostHalfOffset, 1);
    // Both halves are joined by exclusive or: a host half of 0x5A and an own half of 0x3C give
    // 0x66. From now on SendPacket uses this key in place of the own half.
    slot.zubKey = static_cast<uint8_t>(hostHalf ^ z.ownHalf);
    slot.zubKeyKnown = true;
  } else {
    ZubScramble(packet, kZubReceiveHeader, uint32_t(number), uint32_t(payloadLength), slot.zubKey);
  }
  if (total < kZubMessageOffset + 4) {
    g.logs.Text("ZUB packet " + std::to_string(number) + " too short (" + std::to_string(payloadLength) + ")" +
                TimeLine(g, slot.traderId) + "\n");
    return;
  }

  // 4. The key echoed, and what it is.
  const int32_t key = Be32(p + 12);
  const int32_t code = Be32(p + kZubMessageOffset);
  // The log-on key also carries the host's refusals. Under it, anything but a log-on or log-off
  // code is read as an error number, which lies at the same offset.
  const bool refusal = key == kZubKeyLogon && code != kZubLogonCode && code != kLogoffCode;
  char letter = 'O';
  if (key == kZubKeyUnsolicited) {
    letter = 'U';
    ++slot.UMS;
  }
  if (refusal) {
    HandleRefusal(slot, number, packet);
    return;
  }
  const int32_t answeredKey = key;

  // 5. Convert.
  std::vector<uint8_t>& out = slot.replyBuf;
  if (out.size() < kSlotBufferSize) out.assign(kSlotBufferSize, 0);
  ConverterState state;
  state.directionMark = letter;
  ConverterContext context;
  context.slot = &slot;
  context.state = &state;
  std::span<uint8_t> source = packet.subspan(kZubMessageOffset);
  std::span<uint8_t> output = std::span<uint8_t>(out).subspan(8);
  Conversion c;
  int32_t definitionKind = 0;
  const DefinitionSet& defs = g.definitions;
  if (letter == 'U') {
    const int i = defs.FindUmsFormat(code);
    if (i >= 0) c = DecodeMessage(defs.formats[size_t(i)], output, source, context, 'O');
  } else {
    const int i = defs.FindDefinition(code);
    if (i >= 0) {
      definitionKind = defs.definitions[size_t(i)].kind;
      c = DecodeMessage(defs.definitions[size_t(i)], output, source, context, 'O');
    }
  }
  const int32_t converted = c ? c.length : 0;
  const bool keyInRange = answeredKey >= 1 && answeredKey <= kZubLastKey;
  // Ends the handling of one answer, after the reply has been dealt with. The order matters: the
  // kind is read before Refill books the key anew, and the key is freed first because Refill does
  // nothing while it is in use. Answers without a numbered key only get logged.
  auto finish = [&](int32_t channel, std::span<const uint8_t> logged) {
    // 11, 12: the key is free again and the next waiting request takes it.
    const bool query = keyInRange && z.keyKind[size_t(answeredKey)] == 20;
    if (keyInRange) slot.zubReqInUse[size_t(answeredKey)] = 0;
    if (!logged.empty()) slot.LogResponse(number, channel, logged, 0, LogLayout::kWorkstationFrame);
    if (keyInRange) Refill(slot, answeredKey, query);
  };
  if (converted < 1) {
    const ExchangeDateTime now = g.logs.Now();
    char line[256];
    std::snprintf(line, sizeof line,
                  "Invalid Message Type[%d] from Host Seq Num:%d, MsgLen:%d SlotNo[%d] Time: %s on %d/%d/%d ,TraderID %d\n",
                  code, number, payloadLength, key, g.logs.Times().longText.c_str(), now.day, now.month, now.year,
                  slot.traderId);
    g.logs.Text(line);
    slot.LogSocketError(slot.traderId, 12345, "Invalid Message Type from Host");
    finish(0, {});
    return;
  }

  // 6. The channel of the request this answers.
  int32_t channel = 0;
  if (key >= 1 && key <= kZubLastKey) {
    channel = slot.zubReqChannel[size_t(key)];
  } else if (key == kZubKeyLogon) {
    channel = slot.zubLogonChannel;
  }
  protocol::StoreLe32(out.data(), uint32_t(channel));
  protocol::StoreLe32(out.data() + 4, uint32_t(converted));
  std::span<uint8_t> frame(out.data(), size_t(converted) + 8);
  std::span<uint8_t> body = frame.subspan(8);
  const protocol::ByteReader reply(body.data(), body.size());

  // 7. The replies the gateway acts on itself.
  {
    switch (code) {
      case 1135: {
        const int32_t status = reply.At<int32_t>(4).value_or(-1);
        // A missing status reads as -1 and so counts as refused. On success the first segment
        // whose flag is 1 gets the reset next, and this reply is not passed to the workstation.
        if (status == 0) {
          for (Segment s : {Segment::kEquity, Segment::kDerivative, Segment::kCurrency}) {
            const int32_t flag = s == Segment::kEquity ? g.CHKQELFLAG : s == Segment::kDerivative ? g.CHKQELDERFLAG : g.CHKQELCURFLAG;
            if (flag == 1) {
              links_.SendPasswordReset(slot, s);
              break;
            }
          }
          finish(channel, frame);
          return;
        }
        break;  // a refused reset is said to the workstation
      }
      case 1133:
      case 1134: {
        // As for 1135, success is passed on to the first flagged segment and not to the
        // workstation, but the status here is a 16-bit field.
        if (reply.At<int16_t>(4).value_or(-1) == 0) {
          for (Segment s : {Segment::kEquity, Segment::kDerivative, Segment::kCurrency}) {
            const int32_t flag = s == Segment::kEquity ? g.CHKQELFLAG : s == Segment::kDerivative ? g.CHKQELDERFLAG : g.CHKQELCURFLAG;
            if (flag == 1) {
              links_.SendToQEL(slot, s, 0, 10044, -1);
              break;
            }
          }
          finish(channel, frame);
          return;
        }
        break;
      }
      case kZubLogonCode:
        if (total > 485 && p[485] != 'D') {
          ShowVersionMismatch(slot);
          return;
        }
        if (body.size() > 470) {
          body[469] = 'D';
          body[470] = 0;
        }
        // The reply is kept, not sent: the return below skips step 8, and SendLogonResult delivers
        // it later with the final status.
        HandleLogonReply(slot, frame, channel);
        finish(channel, frame);
        return;
      case kLogoffCode:
        // This log-off was started by the gateway after a failed log-on, so the workstation did
        // not ask for it. Channel 0 suppresses the event, and the empty span keeps the reply out
        // of the log.
        if (slot.zubLogoffRequested) {
          g.logs.Text("LOGOFFREQ  Skiplogoffresponse\n");
          HandleLogoffReply(slot, frame, 0);
          finish(channel, {});
          return;
        }
        // Called before the send because on a refused log-off it masks the password in this same
        // frame, which is then both sent and logged.
        HandleLogoffReply(slot, frame, channel);
        break;
      default:
        break;
    }
  }

  // 8. To the workstation.
  const int error = slot.dozLink.Send(frame);
  if (error != 0) slot.ReportSendFailure(error, "DOZ Send Failed in GH, Recv Packet No " + std::to_string(number));
  if (channel != 0) {
    if (definitionKind == 10) ++slot.OrderRep;
    if (definitionKind == 20) ++slot.QueryRep;
    ++slot.TotalRep;
  }
  finish(channel, frame);
}

// Each field is read only if the packet is long enough to hold it; otherwise it keeps the default
// from ZubRefusal.
ZubRefusal ReadZubRefusal(std::span<const uint8_t> packet) {
  ZubRefusal r;
  if (packet.size() >= kZubMessageOffset + 4) r.error = Be32(packet.data() + kZubMessageOffset);
  if (packet.size() >= kZubErrorKeyOffset + 4) r.refusedKey = Be32(packet.data() + kZubErrorKeyOffset);
  if (packet.size() > kZubErrorTextOffset) {
    r.text = FixedText(packet.data() + kZubErrorTextOffset,
                       std::min(kZubErrorTextWidth, packet.size() - kZubErrorTextOffset));
  }
  return r;
}

void ZubLink::HandleRefusal(TraderSlot& slot, int32_t number, std::span<const uint8_t> packet) {
  Gateway& g = slot.gateway();
  ZubSlotState& z = StateOf(slot);
  const ZubRefusal r = ReadZubRefusal(packet);
  if (!r.text.empty()) g.AddEvent(slot.traderId, kEventSystemMessage, r.text);
  if (number == 1) {
    // The host's answer to the registration: the workstation's connect reply.
    const ErrorReplyFrame reply = BuildConnectReply();
    slot.LogResponse(number, -1, reply, 0, LogLayout::kWorkstationFrame);
    slot.SendToDOZ(reply, "DOZ Send Failed");
    return;
  }
  const bool validKey = r.refusedKey >= 1 && r.refusedKey <= kZubLastKey;
  // Must be worked out before Refill, which records a new kind for the key. A key above the
  // request window is also taken as a query, since orders get keys only inside the window.
  const bool query = validKey && (z.keyKind[size_t(r.refusedKey)] == 20 || r.refusedKey > slot.requestWindow);
  if (r.error == 800) {
    g.CHKZUBFLAG = 0;
    const WorkstationFrame notice = BuildLogoff2(-5);
    slot.SendToDOZ(notice, "DOZ Send Failed in SendLogoff2");
    slot.LogResponse(number, 0, notice, 0, LogLayout::kWorkstationFrame);
  } else if (validKey && slot.zubReqInUse[size_t(r.refusedKey)]) {
    // The refused request is answered on its own channel, with the host's
    // error number and its text.
    ErrorReplyFrame reply = BuildErrorReply(r.error, slot.zubReqChannel[size_t(r.refusedKey)],
                                            slot.zubReqTag[size_t(r.refusedKey)]);
    if (!r.text.empty()) {
      // The area is cleared first and the copy stops one byte short of its end, so the text is
      // NUL-terminated even when the host's is longer.
      std::memset(reply.data() + kErrorReplyTextOffset, 0, kErrorReplySize - kErrorReplyTextOffset);
      std::memcpy(reply.data() + kErrorReplyTextOffset, r.text.data(),
                  std::min(r.text.size(), kErrorReplySize - kErrorReplyTextOffset - 1));
    }
    ++slot.DozErrRep;
    slot.LogResponse(number, -1, reply, 0, LogLayout::kWorkstationFrame);
    slot.SendToDOZ(reply, "DOZ Send Failed in GH");
  } else {
    char line[200];
    std::snprintf(line, sizeof line, "ZUB refusal %d for key %d, no request waits on it", r.error, r.refusedKey);
    g.logs.Text(line + TimeLine(g, slot.traderId) + "\n");
  }
  // Done after the reply, which still needs the channel and tag stored under this key; Refill
  // overwrites both.
  if (validKey) {
    slot.zubReqInUse[size_t(r.refusedKey)] = 0;
    Refill(slot, r.refusedKey, query);
  }
}

void ZubLink::HandleLogonReply(TraderSlot& slot, std::span<uint8_t> frame, int32_t channel) {
  Gateway& g = slot.gateway();
  ZubSlotState& z = StateOf(slot);
  std::span<uint8_t> body = frame.subspan(8);
  // A reply too short to hold a status reads as 1, a failure. 0, 218 and 712 count as logged on:
  // 218 is kept because SendLogonResult has its own text for it, and 712 also brings new host
  // addresses.
  const int16_t status = protocol::ByteReader(body.data(), body.size()).At<int16_t>(4).value_or(1);
  (void)channel;
  if (status == 0 || status == 218 || status == 712) {
    g.AddEvent(slot.traderId, kEventInfo, "ZUB Logged On");
    z.keptStatus = status == 218 ? 218 : 0;
    if (status == 712) WriteHostAddresses(slot, body);
  } else {
    z.keptStatus = status;
    protocol::StoreLe16(body.data() + 4, 1);
    if (body.size() >= 56) g.AddEvent(slot.traderId, kEventSystemMessage, FixedText(body.data() + 16, 40));
    // The text area: '*' and the masked password, never the password itself.
    const size_t at = z.logonType == 7 ? 52 : 46;
    if (frame.size() >= at + 12) {
      frame[at - 1] = '*';
      std::memcpy(frame.data() + at, kMaskedPassword, 11);
    }
    if (g.CHKZUBFLAG) {
      g.CHKZUBFLAG = 0;
      slot.zubLink.Close();
    }
  }
  // Copied after the masking and the status change, so the kept frames hold neither the password
  // text nor the host's own failure number. It must also come before LogonResult, as
  // SendLogonResult does nothing without a kept reply.
  z.keptReply.assign(frame.begin(), frame.end());
  z.replyKept = true;
  slot.savedLogonReply.assign(frame.begin(), frame.end());
  slot.logonState = slot.logonState == 7 ? 7 : 2;
  for (Segment s : {Segment::kEquity, Segment::kDerivative, Segment::kCurrency}) {
    const int32_t flag = s == Segment::kEquity ? g.CHKQELFLAG : s == Segment::kDerivative ? g.CHKQELDERFLAG : g.CHKQELCURFLAG;
    if (flag == 1) {
      // Only the first flagged segment is started here, and the log-on stays open until its
      // outcome is known.
      links_.ConnectToQEL(slot, s);
      return;
    }
  }
  // No NARVPlus segment: the log-on ends with the older host's answer alone.
  links_.LogonResult(slot, status == 0 || status == 218 || status == 712, 0, "ZUB Logged On");
}

// Takes the host's answer to a log-off. Status 0 returns the slot to its logged-off values;
// anything else, or a missing status, leaves the session as it is. Channel 0 means the gateway
// asked, so neither the event for success nor the mask applies.
void ZubLink::HandleLogoffReply(TraderSlot& slot, std::span<uint8_t> frame, int32_t channel) {
  Gateway& g = slot.gateway();
  std::span<uint8_t> body = frame.subspan(8);
  const int16_t status = protocol::ByteReader(body.data(), body.size()).At<int16_t>(4).value_or(1);
  if (status == 0) {
    slot.memberId = 0;
    slot.logonState = 1;
    slot.requestWindow = kZubDefaultWindow;
    slot.zubLogoffRequested = 0;
    if (channel != 0) g.AddEvent(slot.traderId, kEventInfo, "ZUB Logged Off");
    return;
  }
  // The event must come before the mask, which overwrites the start of this same text at body
  // offset 12.
  if (body.size() >= 52) g.AddEvent(slot.traderId, kEventSystemMessage, FixedText(body.data() + 12, 40));
  if (channel != 0 && body.size() >= 12 + 12) {
    body[12] = '*';
    std::memcpy(body.data() + 13, kMaskedPassword, 11);
  }
}

void ZubLink::WriteHostAddresses(TraderSlot& slot, std::span<const uint8_t> body) {
  Gateway& g = slot.gateway();
  // The last field read is the second port, at 538 and 539, so 540 bytes are needed.
  if (body.size() < 540) return;
  const std::string host1 = FixedText(body.data() + 488, 16);
  const std::string host2 = FixedText(body.data() + 504, 16);
  const int port1 = protocol::LoadLe16(body.data() + 536);
  const int port2 = protocol::LoadLe16(body.data() + 538);
  // Both addresses and both ports must hold before anything is written, so the settings do not end
  // up with one new host and one old.
  if (!ValidAddress(host1) || !ValidAddress(host2) || port1 <= 0 || port2 <= 0) {
    g.AddEvent(slot.traderId, kEventDataError, "New ZUB host addresses not valid: GAQ.INI kept");
    return;
  }
  BackupGatewaySettings();
  char text[8];
  platform::WritePrivateProfileString("RSC", "HOST1", host1.c_str(), kGatewaySettingsFile);
  platform::WritePrivateProfileString("RSC", "HOST2", host2.c_str(), kGatewaySettingsFile);
  // Left-aligned and padded to five places: 900 is written as "900" and two blanks. The longest
  // port, 65535, fits the buffer with its NUL.
  std::snprintf(text, sizeof text, "%-5d", port1);
  platform::WritePrivateProfileString("RSC", "PORT1", text, kGatewaySettingsFile);
  std::snprintf(text, sizeof text, "%-5d", port2);
  platform::WritePrivateProfileString("RSC", "PORT2", text, kGatewaySettingsFile);
}

// Gives a key that has just come free to the oldest waiting request of the same group. The key
// must be marked free beforehand; if it is not, or the link is closed, the queue stays as it was.
void ZubLink::Refill(TraderSlot& slot, int32_t key, bool query) {
  ZubSlotState& z = StateOf(slot);
  std::deque<std::vector<uint8_t>>& queue = query ? z.queries : z.orders;
  if (queue.empty() || !slot.zubLink.IsOpen() || slot.zubReqInUse[size_t(key)]) return;
  std::vector<uint8_t> frame = std::move(queue.front());
  queue.pop_front();
  (query ? slot.zubQueuedQueries : slot.zubQueuedOrders) = int32_t(queue.size());
  int32_t payload = Encode(slot, frame);
  if (payload <= 0) {
    // Sent as it came, behind the header.
    const size_t n = std::min(frame.size() > 8 ? frame.size() - 8 : 0, slot.zubTxBuf.size() - kZubSendHeader - kZubPacketOneTail);
    std::memcpy(slot.zubTxBuf.data() + kZubSendHeader, frame.data() + 8, n);
    payload = int32_t(n);
  }
  const int32_t channel = FrameChannel(frame);
  MessageDefinition* d = DefinitionOf(slot, FrameCode(frame));
  // The frame waited after currentChannel had moved on, so its own channel serves as both reply
  // channel and tag. Without a definition the queue it came from supplies the kind, so the answer
  // refills the right queue.
  TakeKey(slot, key, channel, channel, d ? d->kind : (query ? 20 : 10));
  SendPacket(slot, payload, key, d ? d->kind : 0, frame, channel);
}

// ---- The log-on result ----

bool ZubLink::SendLogonResult(TraderSlot& slot, bool success, int16_t code) {
  ZubSlotState& z = StateOf(slot);
  if (!z.replyKept || z.keptReply.size() < 8 + 8) return false;
  // Cleared at once, so one log-on reply gives one result; a second call returns false.
  z.replyKept = false;
  std::vector<uint8_t> frame = z.keptReply;
  // Frame offset 12 is body offset 4, the status field: the overall result replaces the one the
  // host sent.
  protocol::StoreLe16(frame.data() + 12, uint16_t(code));
  if (!success) {
    const char* text = code == 218 ? "Your Password Has Expired " : "Logon Failed ";
    if (frame.size() >= 24 + 40) {
      std::memset(frame.data() + 24, 0, 40);
      std::memcpy(frame.data() + 24, text, std::strlen(text));
    }
  } else if (frame.size() >= 8 + 546) {
    // The window limit the host gives (its order rate), 6 to 48; else 5.
    const int rate = protocol::LoadBe16(frame.data() + 8 + 544);
    // A rate of 30 sets the window to 30, while 5 or 50 falls back to the default. FreeOrderKey
    // clamps the window again to the order keys.
    slot.requestWindow = rate >= 6 && rate <= 48 ? rate : kZubDefaultWindow;
  }
  const int32_t sequence = slot.zubSendSeq;
  // The frame and the number are captured by value, because the block runs after this method has
  // returned; the slot is held by reference and must still exist then.
  links_.PostFor(slot, std::chrono::milliseconds(success ? 5 : 0), [&slot, frame, sequence] {
    const int error = slot.dozLink.Send(frame);
    if (error != 0) slot.ReportSendFailure(error, "Send Failed, Packet No " + std::to_string(sequence));
    slot.LogResponse(sequence, FrameChannel(frame), frame, 4, LogLayout::kWorkstationFrame);
  });
  // If the older host itself refused the log-on, HandleLogonReply has turned its flag off and
  // closed the link. This branch is for a log-on it accepted while the overall result failed.
  if (!success && slot.savedLogon.size() >= 8 + 20 && slot.zubLink.IsOpen()) {
    // The trader is logged off the older host with the saved log-on, now a log-off.
    Gateway& g = slot.gateway();
    links_.PostFor(slot, std::chrono::milliseconds(0), [this, &slot, &g] {
      // Tested again because the link may have closed between posting and running.
      if (!g.CHKZUBFLAG || !slot.zubLink.IsOpen()) return;
      std::memcpy(slot.dozRxBuf.data(), slot.savedLogon.data(), std::min(slot.savedLogon.size(), slot.dozRxBuf.size()));
      // Send takes its frame from dozRxBuf and its channel from currentChannel, so both are filled
      // as if the workstation had sent the message.
      g.currentChannel = FrameChannel(slot.savedLogon);
      Send(slot, FrameBodyLength(slot.savedLogon));
      slot.zubLogoffRequested = 1;
    });
  }
  return true;
}

void ZubLink::ShowVersionMismatch(TraderSlot& slot) {
  Gateway& g = slot.gateway();
  // Read before CloseSlot, so the decision to end the program rests on the flag as it was when the
  // reply came. Beyond this point the whole process ends, not just this slot.
  const bool zub = g.CHKZUBFLAG == 1;
  slot.Logged = 0;
  slot.CloseSlot();
  if (!zub) return;
  g.ShowBox("", "Version Mismatch! Download New GAQ software");
  // A caller can set exitProcess to take the place of std::exit; if that function returns, so does
  // this method, with the slot already closed.
  if (exitProcess) {
    exitProcess(0);
  } else {
    std::exit(0);
  }
}
