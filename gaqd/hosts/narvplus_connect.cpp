// The two stages of a NARVPlus link: the connection gateway from the site's
// host list, then the host it names; the connect notification of every link
// kind; the end of a segment's sequence after its last failed attempt.
#include <cstdio>

#include "gaqd/app/gateway.h"
#include "gaqd/hosts/host_socket.h"
#include "gaqd/hosts/narvplus_links.h"
#include "platform/net/address.h"
#include "platform/net/async_select.h"
#include "platform/net/tcp.h"
#include "protocol/byte_reader.h"

namespace {

std::string Dotted(uint32_t address) {
  char text[16];
  std::snprintf(text, sizeof text, "%d.%d.%d.%d", int(address >> 24 & 0xFF), int(address >> 16 & 0xFF),
                int(address >> 8 & 0xFF), int(address & 0xFF));
  return text;
}

}  // namespace

void NarvPlusHostLinks::ConnectToQEL(TraderSlot& slot, Segment segment) {
  // A new log-on: the segment starts from the first entry of its host list.
  StateOf(slot) = NarvPlusSlotState{};
  // Actions that PostFor queued under the earlier log-on compare this number when they run, and
  // drop themselves.
  ++generations_[size_t(slot.Number())];
  const SegmentLink l = LinkOf(slot, segment);
  *l.attempts = 0;
  *l.actualMark = 0;
  ConnectDefault(slot, segment);
}

// Walks the four entries of the segment's host list, with the attempts count as the index. A
// connect that fails at once moves on within the loop; one that fails later comes back here
// through OnConnect with the count kept. Four entries and the closing pass need five rounds at
// most, so the guard of 8 does not cut the sequence short.
void NarvPlusHostLinks::ConnectDefault(TraderSlot& slot, Segment segment) {
  Gateway& g = slot.gateway();
  for (int guard = 0; guard < 8; ++guard) {
    const SegmentLink l = LinkOf(slot, segment);
    if (*l.attempts > 3) {
      // Blanks the buffers and log numbers of the link while giving up on it; the socket is closed
      // right after.
      SetUpLink(slot, segment);
      l.link->Close();
      *l.flag = 0;
      // Comes after the flag is cleared, because the final result of a log-on with several
      // segments is chosen from these flags.
      EndFailedSequence(slot, segment);
      return;
    }
    const int n = *l.attempts;
    const HostAndPort& target = (*l.hosts)[size_t(n)];
    char text[128];
    std::snprintf(text, sizeof text, l.texts->connecting, target.host.c_str(), target.port);
    g.AddEvent(slot.traderId, kEventInfo, text);
    // Entries 0 and 1 of the equity list count as the primary site, 2 and 3 do not.
    if (segment == Segment::kEquity) slot.primarySiteMark = n < 2 ? 1 : 0;
    // Counted before the outcome is known, so that any failure, at once or by notification, leads
    // to the next entry.
    ++*l.attempts;
    const int error = FreshHostSocket(slot, *l.link, l.kind) ? StartHostConnect(*l.link, target.host, target.port)
                                                          : platform::LastSocketError();
    if (error == 0) return;  // the outcome comes as FD_CONNECT
  }
}

// Alternates between the two hosts the connection gateway named: even attempts take the primary,
// odd ones the secondary. OnConnect set the count to 0 when the first stage connected, so equity
// and derivatives get three rounds of both hosts (attempts 0 to 5) and currency gets two (0 to 3).
void NarvPlusHostLinks::ConnectActual(TraderSlot& slot, Segment segment) {
  Gateway& g = slot.gateway();
  for (int guard = 0; guard < 8; ++guard) {
    const SegmentLink l = LinkOf(slot, segment);
    const int limit = segment == Segment::kCurrency ? 4 : 6;
    if (*l.attempts >= limit) {
      if (segment == Segment::kCurrency) SetUpLink(slot, segment);
      l.link->Close();
      *l.flag = 0;
      EndFailedSequence(slot, segment);
      return;
    }
    // Done once per sequence: the mark keeps later attempts on the stored hosts, since SetUpLink
    // blanks the reply buffer as soon as a connect succeeds. The mark also tells OnConnect which
    // stage a notification belongs to. The slot has a single pair of actual hosts, which each
    // segment's reply overwrites.
    if (*l.actualMark == 0) {
      // The hosts the connection gateway named, from its reply in hand.
      const protocol::ByteReader reply(l.in->data(), l.in->size());
      // A reply too short for a field gives 0. Port 0 is refused by StartHostConnect, so such
      // attempts fail at once and the loop runs on to its limit.
      const uint32_t primary = reply.At<uint32_t>(32).value_or(0);
      const uint32_t secondary = reply.At<uint32_t>(40).value_or(0);
      std::snprintf(slot.actualPrimaryHost, sizeof slot.actualPrimaryHost, "%s", Dotted(primary).c_str());
      std::snprintf(slot.actualSecondaryHost, sizeof slot.actualSecondaryHost, "%s", Dotted(secondary).c_str());
      slot.actualPrimaryPort = reply.At<int32_t>(36).value_or(0);
      slot.actualSecondaryPort = reply.At<int32_t>(44).value_or(0);
      l.link->Close();
      *l.actualMark = 1;
    }
    const int n = *l.attempts;
    const bool primary = n % 2 == 0;
    const std::string host = primary ? slot.actualPrimaryHost : slot.actualSecondaryHost;
    const int32_t port = primary ? slot.actualPrimaryPort : slot.actualSecondaryPort;
    char text[160];
    std::snprintf(text, sizeof text, primary ? l.texts->connectingPrimary : l.texts->connectingSecondary, host.c_str(),
                  port);
    // Attempts 0 and 1 carry no suffix, 2 and 3 say "(Attempt 2)", 4 and 5 say "(Attempt 3)".
    g.AddEvent(slot.traderId, kEventInfo, std::string(text) + (n >= 4 ? " (Attempt 3)" : n >= 2 ? " (Attempt 2)" : ""));
    ++*l.attempts;
    const int error = FreshHostSocket(slot, *l.link, l.kind) ? StartHostConnect(*l.link, host, port)
                                                          : platform::LastSocketError();
    if (error == 0) return;
  }
}

// Sets the socket options, if there is a socket, and returns the link's buffers and counters to
// their starting state. A size or delay option that fails is only logged, and the link is used all
// the same.
void NarvPlusHostLinks::SetUpLink(TraderSlot& slot, Segment segment) {
  Gateway& g = slot.gateway();
  const SegmentLink l = LinkOf(slot, segment);
  if (l.link->handle != platform::INVALID_SOCKET) {
    const platform::Socket s = l.link->handle;
    platform::SetLinger(s, false, 0);
    if (platform::SetReceiveBufferSize(s, 32768) != 0) g.logs.Text(l.texts->receiveBufferFailed);
    if (platform::SetSendBufferSize(s, 32768) != 0) g.logs.Text(l.texts->sendBufferFailed);
    if (platform::SetNoDelay(s, true) != 0) g.logs.Text(l.texts->noDelayFailed);
  }
  l.link->owner = &slot;
  l.link->bytesReceived = 0;
  // Restores the full buffer size as well as the zeros. Whatever the buffers held is lost, so
  // anything still needed from them must be taken out before this call.
  for (SlotBuffer* b : {l.in, l.out, l.send, l.saved}) b->assign(kSlotBufferSize, 0);
  *l.requestLogNo = 0;
  *l.replyLogNo = 0;
}

void NarvPlusHostLinks::OnConnect(TraderSlot& slot, Sock& link, int error) {
  Segment segment;
  switch (link.kind) {
    case kLinkQel: segment = Segment::kEquity; break;
    case kLinkQelDer: segment = Segment::kDerivative; break;
    case kLinkQelCur: segment = Segment::kCurrency; break;
    case kLinkMap: return auction_.OnConnect(slot, error);
    case kLinkZub: return zub_.OnConnect(slot, error);
    default: return unconnected_.OnConnect(slot, link, error);
  }
  Gateway& g = slot.gateway();
  const SegmentLink l = LinkOf(slot, segment);
  if (error != 0) {
    g.AddEvent(slot.traderId, kEventInfo, l.texts->connectionFailed);
    // The mark picks the stage to continue; its attempts count already points at the next host.
    if (*l.actualMark == 1) {
      ConnectActual(slot, segment);
    } else {
      ConnectDefault(slot, segment);
    }
    return;
  }
  // Runs before the first send, because it blanks the buffers that outgoing messages are built in.
  SetUpLink(slot, segment);
  if (*l.actualMark == 1) {
    g.AddEvent(slot.traderId, kEventInfo, l.texts->actualConnected);
    SendToQEL(slot, segment, 0, 10000, -1);
  } else {
    g.AddEvent(slot.traderId, kEventInfo, l.texts->defaultConnected);
    // The first stage asks with message 10020, the second with 10000. The count restarts so that
    // the second stage begins with the primary host.
    SendToQEL(slot, segment, 0, 10020, -1);
    *l.attempts = 0;
  }
}

// The log-on letter decides whether another segment is tried or the result is reported. 'A' goes
// from equity to derivative to currency, 'F' from equity to derivative, 'G' from equity to
// currency, 'H' from derivative to currency; 'E', 'D' and 'C' stand alone. Other letters end
// without a result. Segments only move forward in that order, so the calls between this method and
// ConnectDefault come to an end.
void NarvPlusHostLinks::EndFailedSequence(TraderSlot& slot, Segment segment, const std::string& failureText) {
  const Gateway& g = slot.gateway();
  const char letter = slot.logonSegment;
  const bool equityUp = g.CHKQELFLAG == 1, derivativeUp = g.CHKQELDERFLAG == 1;
  auto result = [&](bool success, int16_t code, const char* text) {
    // A given failureText replaces the standard text of a failure, but not that of a success.
    LogonResult(slot, success, code, failureText.empty() || success ? std::string(text) : failureText);
  };
  // Goes to ConnectDefault and not through ConnectToQEL, which would clear the slot's state and
  // drop the actions queued for this same log-on.
  auto next = [&](Segment s) {
    const SegmentLink n = LinkOf(slot, s);
    *n.attempts = 0;
    *n.actualMark = 0;
    ConnectDefault(slot, s);
  };
  switch (segment) {
    case Segment::kEquity:
      if (letter == 'A' || letter == 'F') return next(Segment::kDerivative);
      if (letter == 'G') return next(Segment::kCurrency);
      if (letter == 'E') return result(false, 1, "Equity connection failed");
      return;
    case Segment::kDerivative:
      if (letter == 'A' || letter == 'H') return next(Segment::kCurrency);
      if (letter == 'D') return result(false, 1, "Derivative connection failed");
      if (letter == 'F') {
        return equityUp ? result(true, -3, "Equity success & Derivative failed")
                        : result(false, 1, "Equity & Derivative failed");
      }
      return;
    case Segment::kCurrency:
      if (letter == 'C') return result(false, 1, "Currency connection failed");
      if (letter == 'G') {
        return equityUp ? result(true, -2, "Equity success & Currency failed")
                        : result(false, 1, "Equity & Currency failed");
      }
      if (letter == 'H') {
        return derivativeUp ? result(false, -2, "Derivative success & Currency failed")
                            : result(false, 1, "Derivative & Currency failed");
      }
      // Currency comes last for 'A', so the two flags tell how the others went: derivative up and
      // equity down gives success with code -6, both down gives failure with code 1.
      if (letter == 'A') {
        if (derivativeUp && equityUp) return result(true, -2, "Equity,Derivative success & Currency failed");
        if (derivativeUp) return result(true, -6, "Derivative success & Equity,Currency failed");
        if (equityUp) return result(true, -5, "Equity success & Derivative,Currency failed");
        return result(false, 1, "All three failed");
      }
      return;
  }
}
