// A small scripted NARVPlus host for the gateway's tests: two real TCP
// listeners on 127.0.0.1, the connection gateway (answers 10020 with 10021
// naming the host) and the host (answers the session log-on sequence itself
// and hands every other message to the test's script). It runs on the test's
// thread: Poll() accepts, reads and answers what is waiting, never blocking.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "gaqd/messages/definitions.h"
#include "gaqd/messages/host_layouts.h"
#include "platform/net/tcp.h"
#include "protocol/byte_reader.h"

namespace gaqdtest {

using HostMessage = std::vector<uint8_t>;

inline HostMessage NarvMessage(uint16_t id, size_t size) {
  HostMessage m(size, 0);
  protocol::StoreLe32(m.data(), static_cast<uint32_t>(size));
  protocol::StoreLe16(m.data() + 4, id);
  return m;
}
inline void Put32(HostMessage& m, size_t at, int32_t v) { protocol::StoreLe32(m.data() + at, static_cast<uint32_t>(v)); }
inline void Put16(HostMessage& m, size_t at, int16_t v) { protocol::StoreLe16(m.data() + at, static_cast<uint16_t>(v)); }
inline void Put64(HostMessage& m, size_t at, int64_t v) { protocol::StoreLe64(m.data() + at, static_cast<uint64_t>(v)); }

// A message as the host lays it out (its fixed length and `records` records).
inline HostMessage LaidOut(uint16_t id, int records = 0) {
  const HostMessageLayout* layout = FindHostLayout(id);
  EXPECT_NE(layout, nullptr) << id;
  return NarvMessage(id, layout ? size_t(layout->LengthWith(records)) : 64);
}
// Sets a field by its name in the host layout (in record `record` of the
// group when given); a name the layout does not have fails the test.
inline void Set(HostMessage& m, std::string_view name, int64_t value, int record = -1) {
  const HostMessageLayout* layout = FindHostLayout(protocol::LoadLe16(m.data() + 4));
  ASSERT_NE(layout, nullptr);
  const std::vector<HostField>& fields = record >= 0 ? layout->group.fields : layout->fields;
  const int base = record >= 0 ? layout->group.start + record * layout->group.stride : 0;
  for (const HostField& f : fields) {
    if (f.name != name) continue;
    const size_t at = size_t(base + f.offset);
    ASSERT_LE(at + size_t(f.width), m.size()) << name;
    switch (f.width) {
      case 1: m[at] = static_cast<uint8_t>(value); break;
      case 2: protocol::StoreLe16(m.data() + at, static_cast<uint16_t>(value)); break;
      case 4: protocol::StoreLe32(m.data() + at, static_cast<uint32_t>(value)); break;
      case 8: protocol::StoreLe64(m.data() + at, static_cast<uint64_t>(value)); break;
      default: FAIL() << name << " is not a number";
    }
    return;
  }
  FAIL() << "no field " << name << " in " << layout->name;
}
inline void SetText(HostMessage& m, std::string_view name, const std::string& text) {
  const HostMessageLayout* layout = FindHostLayout(protocol::LoadLe16(m.data() + 4));
  ASSERT_NE(layout, nullptr);
  const HostField* f = layout->Field(name);
  ASSERT_NE(f, nullptr) << name;
  std::memcpy(m.data() + f->offset, text.data(), std::min(text.size(), size_t(f->width)));
}

// A listening socket on a free loopback port.
class PeerListener {
 public:
  bool Open(bool listen = true) {
    socket_ = platform::OpenTcpSocket();
    if (socket_ == platform::INVALID_SOCKET) return false;
    if (platform::Bind(socket_, {platform::kInaddrLoopback, 0}) != 0) return false;
    if (listen && platform::Listen(socket_, 4) != 0) return false;
    platform::SocketAddress local;
    platform::GetLocalAddress(socket_, local);
    port_ = local.port;
    return platform::SetSocketNonBlocking(socket_, true) == 0;
  }
  ~PeerListener() {
    if (socket_ != platform::INVALID_SOCKET) platform::CloseSocket(socket_);
  }
  platform::Socket Handle() const { return socket_; }
  uint16_t Port() const { return port_; }

 private:
  platform::Socket socket_ = platform::INVALID_SOCKET;
  uint16_t port_ = 0;
};

class ScriptedNarvPlus {
 public:
  struct Connection {
    platform::Socket socket = platform::INVALID_SOCKET;
    bool host = false;  // false: the connection gateway
    std::vector<uint8_t> pending;
    int counted = 0;  // requests seen, for the context numbers of a definition that has none
    bool open = true;
  };
  struct Received {
    bool host;
    uint16_t id;
    int32_t context;
    HostMessage bytes;
  };

  uint8_t sessionMode = 1;   // 1 HF-Lean, 0 LF-Standard
  int32_t orderRate = 50;
  // Answers a host message other than the log-on sequence; may send with Send().
  std::function<void(Connection&, const Received&)> script;
  // A log-on sequence request answered with the error reply 10010 instead, by id.
  uint16_t refuseId = 0;
  std::string refuseText = "Invalid User";
  const DefinitionSet* definitions = nullptr;  // to find where a request carries its context number
  std::vector<Received> received;

  bool Start() { return gateway_.Open() && host_.Open(); }
  uint16_t GatewayPort() const { return gateway_.Port(); }
  uint16_t HostPort() const { return host_.Port(); }

  void Send(Connection& c, const HostMessage& m) {
    size_t sent = 0;
    for (int guard = 0; sent < m.size() && guard < 100000; ++guard) {
      const int n = platform::Send(c.socket, m.data() + sent, static_cast<int>(m.size() - sent));
      if (n > 0) sent += size_t(n);
    }
  }
  // The same message a byte at a time.
  void SendByteByByte(Connection& c, const HostMessage& m) {
    for (uint8_t b : m) Send(c, HostMessage{b});
  }
  Connection* HostConnection() {
    for (auto& c : connections_) {
      if (c->host && c->open) return c.get();
    }
    return nullptr;
  }
  // The n-th connection the host accepted (segments connect in log-on order).
  Connection* HostConnection(size_t n) {
    size_t seen = 0;
    for (auto& c : connections_) {
      if (c->host && seen++ == n) return c.get();
    }
    return nullptr;
  }
  void Close(Connection& c) {
    if (!c.open) return;
    platform::CloseSocket(c.socket);
    c.open = false;
  }
  size_t Count(uint16_t id) const {
    size_t n = 0;
    for (const Received& r : received) n += r.id == id;
    return n;
  }

  void Poll() {
    for (PeerListener* l : {&gateway_, &host_}) {
      const platform::Socket s = platform::Accept(l->Handle(), nullptr);
      if (s != platform::INVALID_SOCKET) {
        platform::SetSocketNonBlocking(s, true);
        auto c = std::make_unique<Connection>();
        c->socket = s;
        c->host = l == &host_;
        connections_.push_back(std::move(c));
      }
    }
    for (size_t i = 0; i < connections_.size(); ++i) {
      Connection& c = *connections_[i];
      if (!c.open) continue;
      uint8_t chunk[4096];
      const int got = platform::Receive(c.socket, chunk, sizeof chunk);
      if (got == 0) {
        platform::CloseSocket(c.socket);
        c.open = false;
        continue;
      }
      if (got > 0) c.pending.insert(c.pending.end(), chunk, chunk + got);
      while (c.pending.size() >= 6) {
        const uint32_t length = protocol::LoadLe32(c.pending.data());
        if (length < 6 || c.pending.size() < length) break;
        Received r;
        r.host = c.host;
        r.bytes.assign(c.pending.begin(), c.pending.begin() + length);
        c.pending.erase(c.pending.begin(), c.pending.begin() + length);
        r.id = protocol::LoadLe16(r.bytes.data() + 4);
        r.context = ContextOf(r.bytes, ++c.counted);
        received.push_back(r);
        Answer(c, r);
      }
    }
  }

  // Where the definition of a request puts its context number (its 'C' 21
  // item), or -1.
  int ContextOffset(uint16_t id) const {
    if (!definitions) return -1;
    const int index = definitions->FindDefinition(int32_t(id) + 20000);
    if (index < 0) return -1;
    int at = 6;
    for (const FieldDescriptor& f : definitions->definitions[size_t(index)].listTwo) {
      if (f.kind == 'C' && f.offset == 21) return at;
      if (f.kind != 'M') at += f.width;
    }
    return -1;
  }
  int32_t ContextOf(const HostMessage& m, int counted) const {
    const uint16_t id = protocol::LoadLe16(m.data() + 4);
    if (id == 10035 || id == 10044) return static_cast<int32_t>(protocol::LoadLe32(m.data() + 16));
    const int at = ContextOffset(id);
    if (at >= 0 && size_t(at) + 4 <= m.size()) return static_cast<int32_t>(protocol::LoadLe32(m.data() + at));
    return counted;
  }

  static HostMessage ErrorReply(int32_t context, const std::string& text, int32_t error = 16000) {
    HostMessage m = LaidOut(10010);
    Set(m, "MsgSeqNum", context);
    Set(m, "SessionRejectReason", error);
    Set(m, "VarTextLen", static_cast<int64_t>(text.size()));
    SetText(m, "VarText", text);
    return m;
  }

 private:
  void Answer(Connection& c, const Received& r) {
    if (!c.host) {
      if (r.id != 10020) return;
      HostMessage m = LaidOut(10021);
      Set(m, "MsgSeqNum", r.context);
      Set(m, "GatewayID", int64_t(platform::kInaddrLoopback));
      Set(m, "GatewaySubID", host_.Port());
      Set(m, "SecondaryGatewayID", int64_t(platform::kInaddrLoopback));
      Set(m, "SecondaryGatewaySubID", host_.Port());
      Set(m, "SessionMode", sessionMode);
      Send(c, m);
      return;
    }
    if (refuseId != 0 && r.id == refuseId) {
      Send(c, ErrorReply(r.context, refuseText));
      return;
    }
    switch (r.id) {
      case 10000: {
        HostMessage m = LaidOut(10001);
        Set(m, "MsgSeqNum", r.context);
        Set(m, "ThrottleNoMsgs", orderRate);
        Set(m, "ThrottleDisconnectLimit", 9);
        Send(c, m);
        return;
      }
      case 10018: {
        HostMessage m = LaidOut(10019);
        Set(m, "MsgSeqNum", r.context);
        Send(c, m);
        return;
      }
      case 10025: {
        HostMessage m = LaidOut(10005);
        Set(m, "MsgSeqNum", r.context);
        Send(c, m);
        return;
      }
      default:
        if (script) script(c, r);
        return;
    }
  }

  PeerListener gateway_, host_;
  std::vector<std::unique_ptr<Connection>> connections_;
};

}  // namespace gaqdtest
