/*
 * Carries out the exchanges with the settlement password server over one TCP connection, with all
 * state kept in the caller's SettlementLink. A caller connects, prepares the request and sends it
 * as a log-in or a change; the same call then waits for the reply and copies its text and FTP
 * password into the link. The request has to be prepared anew for every send, because sending
 * wipes its password fields. The socket library is started with each connection and released when
 * that connection closes.
 */
#include "yemra/settlement/settlement_client.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <random>

#include "platform/kernel/clock.h"
#include "platform/net/address.h"
#include "platform/net/tcp.h"
#include "platform/window/message_box.h"

namespace yemra {
namespace {

using protocol::SettlementReply;
using protocol::SettlementReplyFields;
using protocol::SettlementRequest;

// The volatile pointer keeps the compiler from dropping these writes, which it could otherwise do
// for memory that is not read again.
void WipeBytes(void* bytes, size_t count) {
  volatile auto* p = static_cast<volatile unsigned char*>(bytes);
  for (size_t i = 0; i < count; ++i) p[i] = 0;
}

void WipeRequest(SettlementRequest& request) { WipeBytes(&request, sizeof request); }

// Sends the whole request; a peer that takes only part of it has failed the send.
bool SendRequest(SettlementLink& link) {
  const auto* bytes = reinterpret_cast<const char*>(&link.request);
  size_t sent = 0;
  while (sent < sizeof(SettlementRequest)) {
    // Send may take fewer bytes than offered, so the loop goes on from the first unsent byte until
    // the request is out or the connection fails.
    const int n = platform::Send(link.socket, bytes + sent, static_cast<int>(sizeof(SettlementRequest) - sent));
    if (n <= 0) break;
    sent += static_cast<size_t>(n);
  }
  // The scrambled passwords are of no more use once they are on their way.
  WipeBytes(link.request.password, sizeof link.request.password);
  WipeBytes(link.request.newPassword, sizeof link.request.newPassword);
  // The password fields are gone even after a failed send, so a retry has to go through
  // PrepareSettlementRequest again.
  if (sent == sizeof(SettlementRequest)) return true;
  platform::MessageBox(link.mainWindow, kSettlementSendFailed, "Error", platform::MB_OK);
  return false;
}

// Reads until the 84 bytes of a reply have come, the server has closed, or
// the time is up. A reply that stops short is no reply.
std::optional<SettlementReplyFields> ReceiveReply(SettlementLink& link) {
  std::array<uint8_t, sizeof(SettlementReply)> buffer{};
  size_t got = 0;
  // One deadline covers the whole reply; a server that sends a few bytes at a time does not extend
  // it.
  const platform::TimePoint deadline = platform::Now() + link.replyTimeout;
  while (got < buffer.size()) {
    const platform::TimePoint now = platform::Now();
    if (now >= deadline || (link.stop && link.stop->load())) break;
    // Converting to milliseconds rounds down, so the lower bound of 1 keeps the last fraction from
    // becoming a wait of zero. With 250 ms left and no data, the waits are about 100, 100 and 50
    // ms, and the stop flag is looked at before each.
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now).count();
    // In slices, so a program that ends does not wait for a silent server.
    const int ready = platform::WaitForStreamData(link.socket, static_cast<int>(std::clamp<long long>(left, 1, 100)));
    if (ready < 0) break;
    if (ready == 0) continue;
    const int n = platform::Receive(link.socket, buffer.data() + got, static_cast<int>(buffer.size() - got));
    if (n <= 0) break;
    got += static_cast<size_t>(n);
  }
  std::optional<SettlementReplyFields> reply;
  if (got == buffer.size()) reply = protocol::ReadSettlementReply(buffer);
  WipeBytes(buffer.data(), buffer.size());
  return reply;
}

}  // namespace

// The overwrite has to come before clear(), which only resets the length and may leave the
// characters in the string's buffer.
void WipeSecretText(std::string& secret) {
  WipeBytes(secret.data(), secret.size());
  secret.clear();
}

std::chrono::milliseconds SettlementWait(std::string_view name, std::chrono::milliseconds fallback) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(platform::ConfiguredWait(name, fallback));
}

uint16_t PasswordServerPort() {
  if (const char* text = std::getenv("KDP_SETTLEMENT_PORT")) {
    char* end = nullptr;
    const long port = std::strtol(text, &end, 10);
    // The whole text must be a number in range: "7001" is used, while "7001x", an empty text, "0"
    // and "70000" fall back to the default port.
    if (*text != '\0' && end && *end == '\0' && port > 0 && port <= 65535) return static_cast<uint16_t>(port);
  }
  return kPasswordServerPort;
}

bool ConnectPasswordServer(SettlementLink& link, std::string_view passwordServer) {
  ClosePasswordServer(link);
  if (platform::StartSocketLibrary(2, 2) != 0) {
    link.failureText = kOpeningSocketFailed;
    return false;
  }
  const platform::Socket s = platform::OpenTcpSocket();
  if (s == platform::INVALID_SOCKET) {
    link.failureText = kOpeningSocketFailed;
    platform::ReleaseSocketLibrary();
    return false;
  }
  const std::optional<uint32_t> address = platform::ParseIpv4(passwordServer);
  // Text that is not an IPv4 address skips the connect and counts as a failure. The socket error
  // is consulted only when a connect was tried, and before CloseSocket, which could replace it.
  const int result = address ? platform::ConnectWithin(s, {*address, PasswordServerPort()},
                                                       static_cast<int>(link.connectTimeout.count()), link.stop)
                             : platform::SOCKET_ERROR;
  if (result != 0) {
    link.failureText = address && platform::LastSocketError() == platform::WSAECONNREFUSED
                           ? kSettlementConnectionRefused
                           : kSettlementConnectionFailed;
    platform::CloseSocket(s);
    platform::ReleaseSocketLibrary();
    return false;
  }
  // Stored only on success, so a valid socket in the link always stands for one open connection
  // and one library start still to be released.
  link.socket = s;
  return true;
}

void ClosePasswordServer(SettlementLink& link) {
  // Makes a second call harmless: without it the library would be released more often than it was
  // started.
  if (link.socket == platform::INVALID_SOCKET) return;
  platform::CloseSocket(link.socket);
  link.socket = platform::INVALID_SOCKET;
  platform::ReleaseSocketLibrary();
}

char PickScrambleKey() {
  std::random_device source;
  std::uniform_int_distribution<int> letter(protocol::kFirstScrambleKey, protocol::kLastScrambleKey);
  return static_cast<char>(letter(source));
}

std::optional<std::string> ScramblePassword(std::string_view password, char key) {
  if (password.size() > protocol::kSettlementFieldChars) return std::nullopt;
  return protocol::ScrambleSettlementText(password, key);
}

bool PrepareSettlementRequest(SettlementLink& link, std::string_view memberLogin, std::string_view password,
                              std::string_view newPassword) {
  WipeRequest(link.request);
  const char key = PickScrambleKey();
  // Both passwords are scrambled under the same key because the request has room for only one. An
  // empty new password, as in a log-in, goes through the same steps.
  std::optional<std::string> scrambled = ScramblePassword(password, key);
  std::optional<std::string> scrambledNew = ScramblePassword(newPassword, key);
  bool ok = scrambled && scrambledNew && protocol::SetFixedText(link.request.memberLogin, memberLogin) &&
            protocol::SetFixedText(link.request.password, *scrambled) &&
            protocol::SetFixedText(link.request.newPassword, *scrambledNew);
  if (scrambled) WipeSecretText(*scrambled);
  if (scrambledNew) WipeSecretText(*scrambledNew);
  // A value that does not fit may leave earlier fields already filled, so the whole request is
  // wiped rather than left half prepared.
  if (!ok) {
    WipeRequest(link.request);
    return false;
  }
  link.request.key = key;
  return true;
}

std::optional<int32_t> SendSettlementLogin(SettlementLink& link) {
  protocol::SetSettlementKind(link.request, protocol::kSettlementLogin);
  WipeBytes(link.request.newPassword, sizeof link.request.newPassword);
  if (!SendRequest(link)) return protocol::kSettlementCheckFailed;
  std::optional<SettlementReplyFields> reply = ReceiveReply(link);
  if (!reply) {
    link.failureText = kSettlementConnectionFailed;
    return std::nullopt;
  }
  // The old password is overwritten first, since the assignment alone could free its buffer with
  // the characters still in it. This happens for every status, not just an accepted one.
  WipeSecretText(link.settlementFtpPassword);
  link.settlementFtpPassword = std::move(reply->ftpPassword);
  link.replyText = reply->text;
  const int32_t status = reply->status;
  if (status == protocol::kSettlementExpired || status == protocol::kSettlementExpiredByAdministrator) {
    // The reply is in: the change that must come first is an exchange of its own.
    ClosePasswordServer(link);
    link.expiredPassword(link);
  }
  // This is still the log-in's own status, whatever the expired-password form did. After that form
  // has run, the link's texts and FTP password may come from the change, and the log-in's
  // connection is closed.
  return status;
}

bool SendChangePassword(SettlementLink& link) {
  protocol::SetSettlementKind(link.request, protocol::kSettlementChangePassword);
  if (!SendRequest(link)) return false;
  std::optional<SettlementReplyFields> reply = ReceiveReply(link);
  if (!reply) {
    link.shownText = kSettlementConnectionFailed;
    return false;
  }
  link.replyText = reply->text;
  link.shownText = " " + reply->text.substr(0, 30);
  const bool accepted = reply->status == protocol::kSettlementAccepted;
  // A refusal's FTP field carries nothing to log in with: the password of
  // the last accepted exchange is kept.
  if (accepted) {
    WipeSecretText(link.settlementFtpPassword);
    link.settlementFtpPassword = std::move(reply->ftpPassword);
  } else {
    WipeSecretText(reply->ftpPassword);
  }
  return accepted;
}

// Leaves the socket alone; closing the connection is a separate call to ClosePasswordServer.
void WipeSettlementSecrets(SettlementLink& link) {
  WipeSecretText(link.settlementFtpPassword);
  WipeRequest(link.request);
  link.replyText.clear();
  link.shownText.clear();
}

}  // namespace yemra
