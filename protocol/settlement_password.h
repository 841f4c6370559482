// The settlement password server's two messages: the 44-byte request the
// download program sends (a log-in check or a password change) and the
// 84-byte reply. Their integers are big-endian, unlike the host messages.
//
// Passwords travel scrambled under a one-character key the request carries,
// by the rule below, which the server undoes. The scramble is this peer's
// protocol and hides a password from a casual look only: it is no
// encryption, and anyone who reads this header can undo it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "protocol/byte_reader.h"

namespace protocol {

inline constexpr int32_t kSettlementLogin = 1;           // password check
inline constexpr int32_t kSettlementChangePassword = 2;  // password change

// Reply statuses. In a log-in reply anything but 1 lets the log-in go on;
// 3 and 4 also ask for the expired password to be changed first. In a
// change reply anything but 0 is a refusal whose text says why.
inline constexpr int32_t kSettlementAccepted = 0;
inline constexpr int32_t kSettlementCheckFailed = 1;
inline constexpr int32_t kSettlementExpiresSoon = 2;
inline constexpr int32_t kSettlementExpired = 3;
inline constexpr int32_t kSettlementExpiredByAdministrator = 4;

// A password, its scrambled form and the member log-in fill at most 11
// characters of their 12-byte fields.
inline constexpr size_t kSettlementFieldChars = 11;
inline constexpr size_t kSettlementFtpPasswordChars = 8;

#pragma pack(push, 1)
struct SettlementRequest {
  uint8_t kind[4];          // int32, big-endian
  char memberLogin[12];     // "mbr" + broker number, NUL-terminated
  char password[12];        // scrambled password, or scrambled old password
  char newPassword[12];     // scrambled new password; empty in a log-in
  char key;                 // the scramble key of this request
  uint8_t zero[3];
};
struct SettlementReply {
  uint8_t status[4];        // int32, big-endian
  char text[71];            // for the user, NUL-terminated
  char ftpPassword[8];      // the member's settlement FTP password, not terminated
  uint8_t unused;
};
#pragma pack(pop)
static_assert(sizeof(SettlementRequest) == 44);
static_assert(offsetof(SettlementRequest, memberLogin) == 4);
static_assert(offsetof(SettlementRequest, password) == 16);
static_assert(offsetof(SettlementRequest, newPassword) == 28);
static_assert(offsetof(SettlementRequest, key) == 40);
static_assert(offsetof(SettlementRequest, zero) == 41);
static_assert(sizeof(SettlementReply) == 84);
static_assert(offsetof(SettlementReply, text) == 4);
static_assert(offsetof(SettlementReply, ftpPassword) == 75);
static_assert(offsetof(SettlementReply, unused) == 83);

inline void SetSettlementKind(SettlementRequest& request, int32_t kind) {
  StoreBe32(request.kind, static_cast<uint32_t>(kind));
}
inline int32_t SettlementKind(const SettlementRequest& request) {
  return static_cast<int32_t>(LoadBe32(request.kind));
}
inline void SetSettlementStatus(SettlementReply& reply, int32_t status) {
  StoreBe32(reply.status, static_cast<uint32_t>(status));
}
inline int32_t SettlementStatus(const SettlementReply& reply) {
  return static_cast<int32_t>(LoadBe32(reply.status));
}

// ---- The scramble ------------------------------------------------------------
//
// The key is one of the letters 'A' to 'Z'; it stands for the shift 1 to 26.
// Each printable character (blank to '~', 95 of them) at position i moves
// forward by shift + i within that range, wrapping round; any other byte is
// left as it is. So the scrambled text keeps the password's length, stays
// printable where the password was, and the position term keeps a repeated
// character from showing as one.

inline constexpr char kFirstScrambleKey = 'A';
inline constexpr char kLastScrambleKey = 'Z';

inline bool IsSettlementScrambleKey(char key) { return key >= kFirstScrambleKey && key <= kLastScrambleKey; }

namespace settlementdetail {
inline constexpr int kFirstPrintable = 0x20;
inline constexpr int kPrintableCount = 95;  // 0x20 .. 0x7E

inline std::string Shift(std::string_view text, char key, int direction) {
  std::string out(text);
  const int shift = key - kFirstScrambleKey + 1;
  for (size_t i = 0; i < out.size(); ++i) {
    const int c = static_cast<unsigned char>(out[i]);
    if (c < kFirstPrintable || c >= kFirstPrintable + kPrintableCount) continue;
    const int step = static_cast<int>((static_cast<size_t>(shift) + i) % kPrintableCount);
    const int moved = (c - kFirstPrintable + direction * step + kPrintableCount) % kPrintableCount;
    out[i] = static_cast<char>(kFirstPrintable + moved);
  }
  return out;
}
}  // namespace settlementdetail

// The scrambled text, or nothing for a key outside 'A'..'Z'.
inline std::optional<std::string> ScrambleSettlementText(std::string_view text, char key) {
  if (!IsSettlementScrambleKey(key)) return std::nullopt;
  return settlementdetail::Shift(text, key, +1);
}
inline std::optional<std::string> UnscrambleSettlementText(std::string_view text, char key) {
  if (!IsSettlementScrambleKey(key)) return std::nullopt;
  return settlementdetail::Shift(text, key, -1);
}

// ---- Reading the messages ------------------------------------------------------

// A reply as read: its text up to its terminator (never past its field) and
// the eight FTP password characters.
struct SettlementReplyFields {
  int32_t status = 0;
  std::string text;
  std::string ftpPassword;
};

// Only a whole reply is read: fewer than 84 bytes is no reply at all.
inline std::optional<SettlementReplyFields> ReadSettlementReply(std::span<const uint8_t> bytes) {
  if (bytes.size() < sizeof(SettlementReply)) return std::nullopt;
  ByteReader reader(bytes.data(), sizeof(SettlementReply));
  SettlementReplyFields fields;
  std::string ftp(kSettlementFtpPasswordChars, '\0');
  if (!reader.ReadI32Be(fields.status) || !reader.ReadText(71, fields.text) ||
      !reader.ReadBytes(ftp.data(), ftp.size())) {
    return std::nullopt;
  }
  fields.ftpPassword = std::move(ftp);
  return fields;
}

// A request as read by the server. Each text field must be terminated inside
// its 12 bytes; a request with a field that is not is refused whole.
struct SettlementRequestFields {
  int32_t kind = 0;
  std::string memberLogin;
  std::string password;
  std::string newPassword;
  char key = '\0';
};

inline std::optional<SettlementRequestFields> ReadSettlementRequest(std::span<const uint8_t> bytes) {
  if (bytes.size() < sizeof(SettlementRequest)) return std::nullopt;
  ByteReader reader(bytes.data(), sizeof(SettlementRequest));
  SettlementRequestFields fields;
  auto field = [&reader](std::string& out) {
    return reader.ReadText(12, out) && out.size() <= kSettlementFieldChars;
  };
  if (!reader.ReadI32Be(fields.kind) || !field(fields.memberLogin) || !field(fields.password) ||
      !field(fields.newPassword) || !reader.ReadChar(fields.key)) {
    return std::nullopt;
  }
  return fields;
}

}  // namespace protocol
