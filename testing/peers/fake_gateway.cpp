/*
 * Serves one loopback link at a time on its own thread: it accepts a connection, reads frames
 * until the link ends or a header is out of range, closes it and accepts the next. Each frame is
 * stored and announced before it is answered, so a test may see a request ahead of its reply.
 * mutex_ guards the stored frames, the handler and the current socket, and changed_ wakes the
 * waits on them. sendMutex_ is separate and held for a whole write, so a test's own sends and the
 * serving thread's answers do not mix within a frame.
 */
#include "testing/peers/fake_gateway.h"

#include <algorithm>
#include <cstring>

#include "platform/net/tcp.h"
#include "protocol/byte_reader.h"
#include "protocol/link_frame.h"

namespace testpeers {

int32_t GatewayFrame::Code() const {
  return body.size() >= 4 ? static_cast<int32_t>(protocol::LoadLe32(body.data())) : 0;
}

std::vector<uint8_t> GatewayFrame::Bytes() const { return LinkFrame(channel, body); }

std::vector<uint8_t> LinkFrame(int32_t channel, std::span<const uint8_t> body) {
  // A 16-byte body gives 24 bytes: the channel in bytes 0 to 3, the length 16 in bytes 4 to 7,
  // then the body. An empty span may have a null pointer, which memcpy must not be given, hence
  // the test below.
  std::vector<uint8_t> out(8 + body.size());
  protocol::StoreLe32(out.data(), static_cast<uint32_t>(channel));
  protocol::StoreLe32(out.data() + 4, static_cast<uint32_t>(body.size()));
  if (!body.empty()) std::memcpy(out.data() + 8, body.data(), body.size());
  return out;
}

std::vector<uint8_t> LinkWords(std::initializer_list<int32_t> words) {
  std::vector<uint8_t> out(words.size() * 4);
  size_t i = 0;
  for (int32_t w : words) protocol::StoreLe32(out.data() + 4 * i++, static_cast<uint32_t>(w));
  return out;
}

std::vector<uint8_t> ControlMessageBody(int32_t code, int32_t slot, int32_t traderId, int32_t errorNumber,
                                        const std::string& text) {
  protocol::LinkControlMessage m{};
  m.code = code;
  m.record.slot = slot;
  m.record.traderId = traderId;
  m.record.errorNumber = errorNumber;
  // One byte less than the field is copied at most, so the zero from m{} stays as the terminator;
  // longer text is cut.
  std::memcpy(m.record.text, text.data(), std::min(text.size(), sizeof(m.record.text) - 1));
  std::vector<uint8_t> out(sizeof m);
  std::memcpy(out.data(), &m, sizeof m);
  return out;
}

namespace {

// Reads exactly `length` bytes; false at the peer's close or an error.
bool ReadFully(platform::Socket s, uint8_t* buffer, size_t length) {
  // TCP keeps no message borders: a header may come as 3 bytes and then 5, which takes two rounds
  // here.
  size_t got = 0;
  while (got < length) {
    const int n = platform::Receive(s, buffer + got, static_cast<int>(length - got));
    if (n <= 0) return false;
    got += static_cast<size_t>(n);
  }
  return true;
}

}  // namespace

FakeGateway::FakeGateway() : FakeGateway(Options{}) {}
FakeGateway::FakeGateway(Options options) : options_(options) {}
FakeGateway::~FakeGateway() { Stop(); }

bool FakeGateway::Start(uint16_t port) {
  listener_ = platform::OpenTcpSocket();
  if (listener_ == platform::INVALID_SOCKET) return false;
  platform::SetReuseAddress(listener_, true);
  if (platform::Bind(listener_, platform::SocketAddress{platform::kInaddrLoopback, port}) != 0 ||
      platform::Listen(listener_, 4) != 0) {
    platform::CloseSocket(listener_);
    listener_ = platform::INVALID_SOCKET;
    return false;
  }
  platform::SocketAddress local;
  // With port 0 the system chooses, so the real port is read back before the thread starts and
  // Port() is right once Start returns.
  platform::GetLocalAddress(listener_, local);
  port_ = local.port;
  server_ = std::thread([this] { Serve(); });
  return true;
}

// The order matters. stopping_ is set first so that the serving thread, once woken from its read
// or accept, leaves its loops. The listener is closed only after the join because that thread
// still uses it. A call before Start or after an earlier Stop returns at once.
void FakeGateway::Stop() {
  if (listener_ == platform::INVALID_SOCKET) return;
  stopping_ = true;
  CloseConnection();
  // A blocked accept wakes when the listener is shut down.
  platform::ShutdownSocket(listener_, platform::SD_BOTH);
  if (server_.joinable()) server_.join();
  platform::CloseSocket(listener_);
  listener_ = platform::INVALID_SOCKET;
}

void FakeGateway::Serve() {
  while (!stopping_) {
    const platform::Socket c = platform::Accept(listener_, nullptr);
    if (c == platform::INVALID_SOCKET) {
      if (stopping_) break;
      // A failed accept is tried again after a short pause, so a lasting error does not spin the
      // processor.
      platform::SleepFor(platform::milliseconds(1));
      continue;
    }
    {
      std::lock_guard lock(mutex_);
      // Published before the count goes up, so a test woken by WaitForConnections can send
      // straight away while the link lasts.
      current_ = c;
    }
    ++connections_;
    changed_.notify_all();
    if (!options_.closeAtOnce) ServeConnection(c);
    {
      std::lock_guard lock(mutex_);
      // The socket is withdrawn first so that new sends find no connection; the close below then
      // waits for sendMutex_, and so for a frame being written.
      if (current_ == c) current_ = platform::INVALID_SOCKET;
    }
    {
      std::lock_guard send(sendMutex_);
      platform::ShutdownSocket(c, platform::SD_BOTH);
      platform::CloseSocket(c);
    }
    changed_.notify_all();
  }
}

void FakeGateway::ServeConnection(platform::Socket c) {
  while (!stopping_) {
    uint8_t header[8];
    if (!ReadFully(c, header, sizeof header)) return;
    const int32_t channel = static_cast<int32_t>(protocol::LoadLe32(header));
    const int32_t length = static_cast<int32_t>(protocol::LoadLe32(header + 4));
    // Checked before the resize, so a wild header cannot ask for a huge buffer. With the default
    // limit 1 to 1016 pass, while 0, a negative length or 1017 ends the connection.
    if (length < 1 || length > options_.maxBody) return;
    GatewayFrame frame;
    frame.channel = channel;
    frame.body.resize(static_cast<size_t>(length));
    if (!ReadFully(c, frame.body.data(), frame.body.size())) return;
    RequestHandler handler;
    {
      std::lock_guard lock(mutex_);
      frames_.push_back(frame);
      // The handler is copied under the lock and called without it, so it may itself use Send,
      // Frames or OnRequest without a deadlock.
      handler = handler_;
    }
    changed_.notify_all();

    if (channel == protocol::kChannelControl && frame.Code() == protocol::kRegistrationCode &&
        options_.answerRegistration) {
      // Codes other than the two connect replies travel with their number repeated.
      const int32_t code = options_.connectReplyCode;
      // Codes 0 and 10 carry error number 0; a code of 5 would carry 5.
      const int32_t errorNumber = (code == 0 || code == 10) ? 0 : code;
      const std::vector<uint8_t> bytes =
          LinkFrame(protocol::kChannelControl, ControlMessageBody(code, -1, 0, errorNumber, ""));
      SendLocked(c, bytes);
    } else if (protocol::IsRequestChannel(channel) && handler) {
      for (const std::vector<uint8_t>& answer : handler(frame)) SendLocked(c, answer);
    }
  }
}

bool FakeGateway::SendLocked(platform::Socket s, std::span<const uint8_t> bytes) {
  std::lock_guard send(sendMutex_);
  size_t sent = 0;
  while (sent < bytes.size()) {
    const int n = platform::Send(s, bytes.data() + sent, static_cast<int>(bytes.size() - sent));
    if (n <= 0) return false;
    sent += static_cast<size_t>(n);
  }
  return true;
}

void FakeGateway::OnRequest(RequestHandler handler) {
  std::lock_guard lock(mutex_);
  handler_ = std::move(handler);
}

void FakeGateway::EchoRequests() {
  OnRequest([](const GatewayFrame& f) { return std::vector<std::vector<uint8_t>>{f.Bytes()}; });
}

bool FakeGateway::Send(int32_t channel, std::span<const uint8_t> body) {
  return SendRaw(LinkFrame(channel, body));
}

bool FakeGateway::SendRaw(std::span<const uint8_t> bytes) {
  platform::Socket s;
  {
    std::lock_guard lock(mutex_);
    // Only the lookup is under mutex_. A send blocked on a full link then does not keep the
    // serving thread from storing frames.
    s = current_;
  }
  if (s == platform::INVALID_SOCKET) return false;
  return SendLocked(s, bytes);
}

void FakeGateway::CloseConnection() {
  std::lock_guard lock(mutex_);
  // The serving thread sees the end and closes the socket itself.
  if (current_ != platform::INVALID_SOCKET) platform::ShutdownSocket(current_, platform::SD_BOTH);
}

std::vector<GatewayFrame> FakeGateway::Frames() const {
  std::lock_guard lock(mutex_);
  return frames_;
}

size_t FakeGateway::FrameCount() const {
  std::lock_guard lock(mutex_);
  return frames_.size();
}

bool FakeGateway::Connected() const {
  std::lock_guard lock(mutex_);
  return current_ != platform::INVALID_SOCKET;
}

// The condition runs with mutex_ held, so it must read the members directly; a call to
// FrameCount() or Connected() in it would lock the same mutex twice.
template <class Ready>
bool FakeGateway::WaitFor(platform::Duration timeout, Ready ready) const {
  std::unique_lock lock(mutex_);
  return changed_.wait_for(lock, timeout, ready);
}

// The count runs over all connections since the start, so waiting for one more frame means asking
// for the present count plus one.
bool FakeGateway::WaitForFrames(size_t count, platform::Duration timeout) const {
  return WaitFor(timeout, [&] { return frames_.size() >= count; });
}

bool FakeGateway::WaitForConnections(int count, platform::Duration timeout) const {
  return WaitFor(timeout, [&] { return connections_.load() >= count; });
}

// True at once when no connection has been made yet, as current_ starts out invalid; wait for the
// connection first.
bool FakeGateway::WaitForDisconnect(platform::Duration timeout) const {
  return WaitFor(timeout, [&] { return current_ == platform::INVALID_SOCKET; });
}

}  // namespace testpeers
