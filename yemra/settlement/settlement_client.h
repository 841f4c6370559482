// The settlement password server client: before the settlement FTP log-in the
// download thread asks the password server whether the broker's settlement
// password is valid (the reply brings the FTP password to log in with), and
// the same server changes the password, from CHNGPASS.
//
// One exchange is one connection: ConnectPasswordServer, one request
// (SendSettlementLogin or SendChangePassword), one reply, and the caller's
// ClosePasswordServer. Everything runs on the download thread.
//
// Passwords are held only as long as an exchange needs them: the request's
// scrambled fields are wiped once sent, the reply's bytes once read, and
// WipeSettlementSecrets clears what is left (the FTP password) once the FTP
// log-in has used it. None of them is ever logged or put in a text.
#pragma once

#include <atomic>

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "common/named_hook.h"
#include "platform/kernel/message.h"
#include "platform/net/socket.h"
#include "protocol/settlement_password.h"

namespace yemra {

inline constexpr uint16_t kPasswordServerPort = 7000;

inline constexpr char kOpeningSocketFailed[] = "Opening Socket Failed.Please check,is contivity client running?";
inline constexpr char kSettlementConnectionRefused[] = "Connection Refused By Settlement Host!!";
inline constexpr char kSettlementConnectionFailed[] = "Connection Failed, Please check,is contivity client running?";
inline constexpr char kSettlementSendFailed[] = " Error: Send Failed";

// The state of the exchanges with the password server.
// A wait of the password server's exchange as a setting (KDP_WAIT_<NAME>_MS).
std::chrono::milliseconds SettlementWait(std::string_view name, std::chrono::milliseconds fallback);

struct SettlementLink {
  platform::Socket socket = platform::INVALID_SOCKET;  // one connection at a time
  protocol::SettlementRequest request{};  // filled by PrepareSettlementRequest
  std::string failureText;            // `FailureText` of a failed connect or exchange
  std::string replyText;              // the last reply's text, as the server sent it
  std::string shownText;              // a change's answer for CHNGPASS's reply line
  std::string settlementFtpPassword;  // `SettlementFtpPassword`: the 8 characters of the last reply
  platform::Hwnd mainWindow = 0;      // owner of the send-failure box
  // How long the connect may take (KDP_WAIT_SETTLEMENT_CONNECT_MS, 15 s) and
  // a reply to come whole (KDP_WAIT_SETTLEMENT_REPLY_MS, 20 s).
  std::chrono::milliseconds connectTimeout = SettlementWait("SETTLEMENT_CONNECT", std::chrono::seconds(15));
  std::chrono::milliseconds replyTimeout = SettlementWait("SETTLEMENT_REPLY", std::chrono::seconds(20));
  // Set when the program ends: a connect or a reply being waited for is given
  // up within a tenth of a second.
  const std::atomic<bool>* stop = nullptr;
  // CHNGPASS in its expired form, run when a log-in reply says the password
  // has expired. The log-in's connection is closed by then; the form makes
  // its own exchange on this link.
  NamedHook<void(SettlementLink&)> expiredPassword{"SettlementLink::expiredPassword"};
};

// The password server's port: 7000, or KDP_SETTLEMENT_PORT when that names a
// port (the test exchange's server listens where it is given).
uint16_t PasswordServerPort();

// A TCP connection to `passwordServer` (a dotted IPv4 address). On failure
// `failureText` says why and no socket is left open.
bool ConnectPasswordServer(SettlementLink& link, std::string_view passwordServer);
void ClosePasswordServer(SettlementLink& link);

// A key drawn from the system's random source, one of 'A'..'Z'.
char PickScrambleKey();
// The password scrambled under `key`; nothing when it is longer than 11
// characters or the key is not one of PickScrambleKey's.
std::optional<std::string> ScramblePassword(std::string_view password, char key);

// Fills the request for `memberLogin` ("mbr" + broker number): one fresh key,
// `password` (the log-in's, or the old one of a change) and `newPassword`
// (a change's) scrambled under it. False, with the request emptied, when a
// value does not fit its field.
bool PrepareSettlementRequest(SettlementLink& link, std::string_view memberLogin, std::string_view password,
                              std::string_view newPassword = {});

// Sends the prepared request as a log-in and reads the reply. The reply's
// status, or 1 after a short send (the box " Error: Send Failed" has been
// shown). Nothing when no whole reply came in time: `failureText` then holds
// the connection text, and no status is made up from a part of a reply.
// Statuses 3 and 4 run `expiredPassword` before returning.
std::optional<int32_t> SendSettlementLogin(SettlementLink& link);

// Sends the prepared request as a change. True when the server accepted it;
// `shownText` has the reply's text (a blank and at most 30 characters) or,
// when no reply came, the connection text.
bool SendChangePassword(SettlementLink& link);

// Clears the FTP password, the request and the reply texts.
void WipeSettlementSecrets(SettlementLink& link);
// Overwrites a secret's characters before emptying it.
void WipeSecretText(std::string& secret);

}  // namespace yemra
