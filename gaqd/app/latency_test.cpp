/*
 * Times one request through a reserved trader slot by hooking both of the slot's links, and stores
 * and formats the results. Begin connects the peer and installs the hooks, Fire sends the request,
 * and Poll is called until it returns true. The hooks record the send, arrival and reply times in
 * the probe, and Poll turns them into a record. Poll and Abort both end a run through Finish,
 * after which Begin may be called again.
 */
#include "gaqd/app/latency_test.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "gaqd/app/gateway.h"
#include "platform/net/address.h"
#include "platform/net/async_select.h"
#include "platform/net/tcp.h"

namespace {

double Millis(platform::TimePoint from, platform::TimePoint to) {
  return std::chrono::duration<double, std::milli>(to - from).count();
}

}  // namespace

void LatencyStore::Clear() {
  records_ = {};
  count_ = 0;
}

bool LatencyStore::Add(const LatencyRecord& record) {
  if (count_ >= kLatencyRecords) return false;
  records_[size_t(count_++)] = record;
  return true;
}

// A row outside the count or an unknown column gives an empty text, while an unset value gives one
// space. A tiny nonzero time such as 0.0002 still prints as "0.000".
std::string LatencyStore::Cell(int row, int column) const {
  if (row < 0 || row >= count_) return {};
  const LatencyRecord& r = records_[size_t(row)];
  if (column == 0) {
    // The bounded length keeps the read inside the 20 bytes even if the text has no terminator.
    const size_t n = strnlen(r.startTime, sizeof r.startTime);
    return n == 0 ? std::string(" ") : std::string(r.startTime, n);
  }
  const double values[] = {r.requestMs, r.transitMs, r.replyMs, r.roundTripMs};
  if (column < 1 || column > 4) return {};
  const double v = values[column - 1];
  if (v == 0) return " ";
  char text[32];
  std::snprintf(text, sizeof text, "%.3f", v);
  return text;
}

std::optional<LatencyPeer> ParseLatencyPeer(const std::string& text) {
  const size_t colon = text.rfind(':');
  if (colon == std::string::npos) return std::nullopt;
  const std::optional<uint32_t> ip = platform::ParseIpv4(text.substr(0, colon));
  const std::string portText = text.substr(colon + 1);
  char* end = nullptr;
  const long port = std::strtol(portText.c_str(), &end, 10);
  if (!ip || (*ip >> 24) != 127 || portText.empty() || !end || *end != '\0' || port < 1 || port > 65535) {
    return std::nullopt;
  }
  return LatencyPeer{*ip, static_cast<uint16_t>(port)};
}

std::optional<LatencyPeer> LatencyPeerSetting(std::string& why) {
  why.clear();
  const char* value = std::getenv("KDP_GAQD_LATENCY_PEER");
  if (!value || !*value) return std::nullopt;
  std::optional<LatencyPeer> peer = ParseLatencyPeer(value);
  if (!peer) why = std::string("KDP_GAQD_LATENCY_PEER \"") + value + "\" is not a loopback address and port";
  return peer;
}

bool LatencyProbe::Begin(Gateway& g, std::string& refusal) {
  if (state_ == State::kWaiting || state_ == State::kRunning) {
    refusal = "A latency test is running";
    return false;
  }
  std::string why;
  const std::optional<LatencyPeer> peer = LatencyPeerSetting(why);
  if (!peer) {
    refusal = why.empty() ? "No latency test peer is set (KDP_GAQD_LATENCY_PEER); nothing was sent" : why;
    return false;
  }
  TraderSlot& slot = g.slots[kLatencySlot];
  if (slot.InUse() || slot.dozLink.handle != platform::INVALID_SOCKET) {
    refusal = "Trader slot 254 is in use; the latency test was not started";
    return false;
  }
  // The older-host link of the slot goes to the peer only: connected here
  // (on loopback at once), so no connect notice can lead to another host.
  slot.zubLink.Close();
  const platform::Socket s = platform::OpenTcpSocket();
  if (s == platform::INVALID_SOCKET || platform::Connect(s, {peer->address, peer->port}) != 0) {
    if (s != platform::INVALID_SOCKET) platform::CloseSocket(s);
    refusal = "The latency test peer refused the connection";
    return false;
  }
  platform::SetReuseAddress(s, true);
  platform::SetNoDelay(s, true);
  platform::AsyncSelect(s, g.socketWindow, g.socketMessage, platform::FD_READ | platform::FD_WRITE | platform::FD_CLOSE);
  slot.zubLink.handle = s;
  slot.zubLink.kind = kLinkZub;
  slot.zubLink.owner = &slot;
  slot.zubLink.bytesReceived = 0;
  // Cleared for each run; a flag left from the last one would keep its old time from being
  // replaced.
  haveSent_ = haveArrived_ = haveReplied_ = false;
  // The times are taken where the bytes cross the slot's links.
  slot.zubLink.sendHook = [this, &slot](std::span<const uint8_t> m) {
    if (!haveSent_) sent_ = platform::Now(), haveSent_ = true;
    size_t at = 0;
    while (at < m.size()) {
      const int n = platform::Send(slot.zubLink.handle, m.data() + at, int(m.size() - at));
      if (n <= 0) return platform::LastSocketError();
      at += size_t(n);
    }
    return 0;
  };
  slot.zubLink.receiveHook = [this, &slot](void* buffer, int length) {
    const int n = platform::Receive(slot.zubLink.handle, buffer, length);
    // A close (0) or an error (negative) is passed on but does not count as an arrival.
    if (n > 0 && !haveArrived_) arrived_ = platform::Now(), haveArrived_ = true;
    return n;
  };
  // The workstation side of the slot is this test: what would go to a
  // workstation is its answer, but only once bytes of the peer have come; a
  // refusal the gateway makes itself measures no round trip.
  slot.dozLink.sendHook = [this](std::span<const uint8_t>) {
    if (haveArrived_ && !haveReplied_) replied_ = platform::Now(), haveReplied_ = true;
    return 0;
  };
  // No workstation socket stands behind this link, so a read reports "no data yet" and not a
  // closed connection.
  slot.dozLink.receiveHook = [](void*, int) {
    platform::SetLastSocketError(platform::WSAEWOULDBLOCK);
    return platform::SOCKET_ERROR;
  };
  slot.connectAttemptsZub = 0;
  slot.traderId = 0;
  slot.AcceptIntoSlot();
  const ExchangeDateTime now = g.logs.Now();
  char text[20];
  std::snprintf(text, sizeof text, "%02d:%02d:%02d.%03d", now.hour, now.minute, now.second, now.millisecond);
  startText_ = text;
  state_ = State::kWaiting;
  return true;
}

// The state and start time are set before the request goes out, because the send hook may run
// inside GetfromT and its time must not precede the start.
void LatencyProbe::Fire(Gateway& g) {
  if (state_ != State::kWaiting) return;
  TraderSlot& slot = g.slots[kLatencySlot];
  slot.slotIndex = kLatencySlot;
  state_ = State::kRunning;
  start_ = platform::Now();
  slot.GetfromT(1);
}

// The answer is checked before the time-out, so a reply seen late still counts. On a time-out the
// record is left untouched, and an idle or finished probe returns true with no answer.
bool LatencyProbe::Poll(Gateway& g, platform::Duration timeout, LatencyRecord& record, bool& answered) {
  answered = false;
  if (state_ == State::kWaiting) return false;
  if (state_ != State::kRunning) return true;
  answered = haveReplied_;
  if (!answered && platform::Now() - start_ < timeout) return false;
  if (answered) {
    record = LatencyRecord{};
    // A missing time falls back to the one before it, making that step 0. With start 0, sent 2,
    // arrived 5 and replied 6 ms, the row is 2, 3, 1 and 6.
    const platform::TimePoint sent = haveSent_ ? sent_ : start_;
    const platform::TimePoint arrived = haveArrived_ ? arrived_ : sent;
    record.requestMs = Millis(start_, sent);
    record.transitMs = Millis(sent, arrived);
    record.replyMs = Millis(arrived, replied_);
    record.roundTripMs = Millis(start_, replied_);
    std::snprintf(record.startTime, sizeof record.startTime, "%s", startText_.c_str());
  }
  Finish(g);
  return true;
}

// An idle or finished probe leaves the slot alone, since a workstation may hold it by then.
void LatencyProbe::Abort(Gateway& g) {
  if (state_ == State::kWaiting || state_ == State::kRunning) Finish(g);
}

void LatencyProbe::Finish(Gateway& g) {
  TraderSlot& slot = g.slots[kLatencySlot];
  slot.Logged = 0;
  slot.CloseSlot();
  state_ = State::kDone;
}
