// The test exchange's settlement password server: checks a member's
// settlement password and changes it, over loopback TCP, in the 44-byte
// request and 84-byte reply of protocol/settlement_password.h. It runs on
// one thread of its own; the program kdp-settlement-server starts it.
//
// Members are "mbr" + broker number with their settlement password, their
// 8-character settlement FTP password (the settlement FTP host's users hold
// the same) and the status a right password gets at log-in: 0 accepted,
// 2 accepted with a warning, 3 or 4 expired (the FTP field is then empty
// until the password is changed). A change with the right old password and a
// new one of 8 to 11 characters, not the old one, is accepted and clears the
// expiry.
//
// Answers (status, text):
//   log-in   0 "Password Verified"  1 "Invalid Password"  2 "Password Expires Soon"
//            3 "Password Expired"   4 "Password Expired By Admin"
//   change   0 "Password Changed Successfully"  1 "Invalid Old Password"
//            2 "New Password Length Invalid"    3 "New Password Same As Old"
//   either   1 "Invalid Request" (a field without terminator, a bad key, an unknown kind)
//
// Scripting, for the client's failure roads: refuse every connection (the
// port stays bound, nothing listens), read requests and never answer, send
// each reply in two pieces a moment apart, or send only the first bytes of a
// reply and close.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/kernel/thread.h"
#include "protocol/settlement_password.h"

namespace testexchange {

// The demo's port is the client's own default.
inline constexpr uint16_t kDemoSettlementPort = 7000;

// The sample broker 123. Its passwords are the test exchange's defaults; any
// other member (or other passwords for this one) is given with --member.
inline constexpr char kSampleSettlementMember[] = "mbr123";
inline constexpr char kSampleSettlementPassword[] = "Setl@123";
inline constexpr char kSampleSettlementFtpPassword[] = "Ftp@0123";

struct SettlementMember {
  std::string login;        // "mbr123"
  std::string password;     // 1 to 11 characters
  std::string ftpPassword;  // exactly 8 characters
  int32_t loginStatus = protocol::kSettlementAccepted;  // 0, 2, 3 or 4
};

// "LOGIN:PASSWORD:FTPPASSWORD[:STATUS]"; nothing when a part is out of range.
std::optional<SettlementMember> ParseSettlementMember(std::string_view text);

enum class SettlementFault { kNone, kRefuse, kNoReply, kSplit, kShort };

struct SettlementServerOptions {
  uint16_t port = 0;  // 0: any free one
  std::vector<SettlementMember> members;  // the sample broker too, unless one of these is "mbr123"
  SettlementFault fault = SettlementFault::kNone;
  size_t faultBytes = 40;  // where kSplit cuts a reply, how much of it kShort sends
};

// The answer to one request; updates `members` on an accepted change.
protocol::SettlementReply AnswerSettlementRequest(std::vector<SettlementMember>& members,
                                                  std::span<const uint8_t> request, std::string& journalLine);

class SettlementServer {
 public:
  explicit SettlementServer(SettlementServerOptions options = {});
  ~SettlementServer();
  SettlementServer(const SettlementServer&) = delete;
  SettlementServer& operator=(const SettlementServer&) = delete;

  bool Start(std::string& error);
  void Stop();
  bool Running() const { return thread_.IsStarted() && !thread_.Finished(); }
  uint16_t Port() const { return port_; }
  // "SETTLEMENT <port>\n".
  std::string PortLine() const;

 private:
  struct State;
  void Loop();

  SettlementServerOptions options_;
  uint16_t port_ = 0;
  std::shared_ptr<State> state_;
  platform::Thread thread_;
};

}  // namespace testexchange
