// The older host's (ZUB) packets, as both ends lay them: big-endian header
// words, the payload scrambler and the two one-byte halves of the session
// byte. The gateway's link (gaqd/hosts/zub_link.h) and the test exchange's
// older host (testing/exchange/older/) both use this, so they cannot drift.
//
// Gateway to host: {packet number, total length - 8, key} then the payload
// (the converted request: its first word is the host code). Packet 1 adds
// two bytes after the payload: the marker 2 and the gateway's half.
//
// Host to gateway: {0, packet number, payload length, key} then the message
// from +16 (its code, then the workstation's layout in big-endian). A
// refusal is a key -1 packet whose code is not a log-on or log-off reply:
// the code is the error number, +20 the refused key, +28 an 80-byte text.
// The host's packet 1 answers the registration: key -1, code 1, its half in
// the byte at +20.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

inline constexpr size_t kZubSendHeader = 12;     // gateway to host
inline constexpr size_t kZubReceiveHeader = 12;  // host to gateway (the payload starts at +12)
inline constexpr size_t kZubMessageOffset = 16;  // host to gateway: the message code
inline constexpr size_t kZubBufferSize = 10000;  // a payload beyond this closes the link
inline constexpr size_t kZubHostHalfOffset = 20;
inline constexpr size_t kZubErrorKeyOffset = 20;
inline constexpr size_t kZubErrorTextOffset = 28;
inline constexpr size_t kZubErrorTextWidth = 80;
inline constexpr uint8_t kZubHalfMarker = 2;
inline constexpr size_t kZubPacketOneTail = 2;  // packet 1: the marker and the gateway's half after the payload
inline constexpr int32_t kZubSessionOpened = 1;  // the code of the host's packet 1
inline constexpr int32_t kZubKeyLogon = -1;
inline constexpr int32_t kZubKeyUnsolicited = 0;
inline constexpr int32_t kZubFirstQueryKey = 49;  // queries (kind 20) use 49 and 50
inline constexpr int32_t kZubLastKey = 50;
inline constexpr int32_t kZubDefaultWindow = 5;

// The scrambler's stride: 4 to 8, from the packet's number and its length word.
inline constexpr size_t ZubStride(uint32_t packetNumber, uint32_t lengthWord) {
  return 4 + (packetNumber + lengthWord) % 5;
}

// XORs the bytes at header + stride, header + 2 x stride, ... with `byte`
// (its own inverse). `header` is kZubSendHeader - 4 for what the gateway
// sends (the scrambled bytes start after the key) and kZubReceiveHeader for
// what the host sends. The bytes from `keepAt` for `keepCount` are left
// alone: where packet 1 carries its sender's half.
inline void ZubScramble(std::span<uint8_t> packet, size_t header, uint32_t packetNumber, uint32_t lengthWord,
                        uint8_t byte, size_t keepAt = SIZE_MAX, size_t keepCount = 0) {
  const size_t stride = ZubStride(packetNumber, lengthWord);
  for (size_t i = header + stride; i < packet.size(); i += stride) {
    if (i >= keepAt && i < keepAt + keepCount) continue;
    packet[i] ^= byte;
  }
}

// The scrambled start of a sent packet: after the number and length words
// (the key's bytes are never reached, the stride being 4 or more).
inline constexpr size_t kZubSendScrambleBase = 8;
