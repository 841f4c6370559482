// The host link between Zelm and its peer (the gateway, or the local
// encryption proxy): every body travels behind an 8-byte LinkFrameHeader, in
// both directions, in the machines' own little-endian order. The same
// formats are read and written by Zelm and by the gateway.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "protocol/byte_reader.h"

namespace protocol {

#pragma pack(push, 1)

struct LinkFrameHeader {
  int32_t channel;  // 1..5 a request slot; 0 unsolicited or keep-alive; -1 registration or control
  int32_t length;   // body bytes that follow the header
};
static_assert(sizeof(LinkFrameHeader) == 8);
static_assert(offsetof(LinkFrameHeader, channel) == 0);
static_assert(offsetof(LinkFrameHeader, length) == 4);

// Sent once after each TCP connect, on channel -1 with the header {-1, 16}.
struct TerminalRegistrationMsg {
  int32_t code;      // kRegistrationCode
  int32_t minusOne;  // -1
  int32_t memberId;  // terminal id / 1,000
  int32_t traderId;  // terminal id % 1,000
};
static_assert(sizeof(TerminalRegistrationMsg) == 16);
static_assert(offsetof(TerminalRegistrationMsg, memberId) == 8);
static_assert(offsetof(TerminalRegistrationMsg, traderId) == 12);

// Sent on channel 0 with the header {0, 4}; no answer is expected.
struct KeepAliveMsg {
  int32_t code;  // kKeepAliveCode
};
static_assert(sizeof(KeepAliveMsg) == 4);

// The record behind the control code of a control or protocol message.
struct ProtocolMsgRecord {
  int32_t slot;         // channel of the request concerned (1..5), or -1
  int32_t traderId;     // filled by the gateway; Zelm does not use it
  int32_t errorNumber;  // the gateway repeats the control code here
  char text[80];        // NUL-terminated; all zero in a connect reply
};
static_assert(sizeof(ProtocolMsgRecord) == 92);
static_assert(offsetof(ProtocolMsgRecord, slot) == 0);
static_assert(offsetof(ProtocolMsgRecord, traderId) == 4);
static_assert(offsetof(ProtocolMsgRecord, errorNumber) == 8);
static_assert(offsetof(ProtocolMsgRecord, text) == 12);

// The whole body of a control message from the gateway (header {-1, 96}).
// The connect reply `ConnectReplyMsg` is one with code 0, slot -1, trader
// id 0, error number 0 and an all-zero text.
struct LinkControlMessage {
  int32_t code;  // a LinkControlCode
  ProtocolMsgRecord record;
};
static_assert(sizeof(LinkControlMessage) == 96);
static_assert(offsetof(LinkControlMessage, record) == 4);

#pragma pack(pop)

using ConnectReplyMsg = LinkControlMessage;

inline constexpr int32_t kChannelUnsolicited = 0;  // unsolicited messages, keep-alive
inline constexpr int32_t kChannelControl = -1;     // registration, control and protocol messages
inline constexpr int32_t kFirstRequestChannel = 1;
inline constexpr int32_t kLastRequestChannel = 5;

inline constexpr int32_t kRegistrationCode = 7;
inline constexpr int32_t kKeepAliveCode = 13;

// Size limits of a body on the link.
inline constexpr std::size_t kMaxSendBody = 1024;     // Zelm's send buffer behind the header
inline constexpr std::size_t kMaxRequestBody = 1014;  // what a request slot holds
inline constexpr std::size_t kMaxReceiveBody = 1028;  // Zelm's receive buffer
inline constexpr std::size_t kMaxGatewayBody = 1016;  // what the gateway accepts

// The codes of control messages: a body whose first word lies in 0..1,000,
// whatever its channel, is a control message.
enum LinkControlCode : int32_t {
  kLinkConnectReply = 0,
  kLinkConnectReplyAlt = 10,
  kLinkDuplicateTerminalId = 33,
  kLinkInvalidMessage = 100,
  kLinkGatewayError = 200,
  kLinkConnectionRefused = 300,
  kLinkOnePortInvalid = 301,
  kLinkBothPortsInvalid = 302,
  kLinkOneAddressInvalid = 401,
  kLinkBothAddressesInvalid = 402,
  kLinkOrderRateLimit = 500,  // the gateway's order rate limits; not handled by Zelm
  kLinkConnectionRefusedAlt = 800,
  kLinkPathwayError = 802,
  kLinkSlotNotFree = 804,
  kLinkInvalidSlot = 805,
  kLinkMessageAllowedOnce = 901,
  kLinkOrderRateLimitAlt = 1000,
};
inline constexpr int32_t kFirstLinkControlCode = 0;
inline constexpr int32_t kLastLinkControlCode = 1000;
// Reported by the gateway on channel -1, but above the control range, so the
// frame dispatch does not take it for a control message.
inline constexpr int32_t kEcastQueryRateReached = 4001;

inline constexpr bool IsLinkControlCode(int32_t firstWord) {
  return firstWord >= kFirstLinkControlCode && firstWord <= kLastLinkControlCode;
}
inline constexpr bool IsRequestChannel(int32_t channel) {
  return channel >= kFirstRequestChannel && channel <= kLastRequestChannel;
}

// A header is usable only when its body fits the receiver: 1 byte at least,
// and at most what the receiving side's buffer holds.
inline constexpr bool IsAcceptableBodyLength(int32_t length, std::size_t maxBody) {
  return length >= 1 && static_cast<std::size_t>(length) <= maxBody;
}

inline std::optional<LinkFrameHeader> ReadLinkFrameHeader(std::span<const std::byte> bytes) {
  ByteReader r(bytes);
  int32_t channel = 0;
  int32_t length = 0;
  if (!r.ReadI32(channel) || !r.ReadI32(length)) return std::nullopt;
  return LinkFrameHeader{channel, length};
}
inline bool WriteLinkFrameHeader(std::span<std::byte> out, const LinkFrameHeader& h) {
  ByteWriter w(out);
  return w.WriteI32(h.channel) && w.WriteI32(h.length);
}

// The control code and record of a control message body. The body must hold
// the whole 96 bytes; a shorter one is refused rather than padded with guesses.
inline std::optional<LinkControlMessage> ReadLinkControlMessage(std::span<const std::byte> body) {
  ByteReader r(body);
  LinkControlMessage m{};
  if (!r.ReadRecord(m)) return std::nullopt;
  return m;
}

}  // namespace protocol
