// The host link connection: the proxy start, the connect cycles the
// workstation triggers, the socket set-up and the registration after each
// connect.
#include <string>

#include "common/ini_file.h"
#include "ipc/private_messages.h"
#include "platform/net/async_select.h"
#include "platform/window/message_box.h"
#include "zelm/address_check.h"
#include "zelm/zelm.h"
#include "zelm/zelm_texts.h"

namespace zelm {
namespace {

// Brings the host link up and takes it down. StartRastel settles the addresses and may set
// link_.proxyWait, which holds attempts back until OnStartLink. OnConnectRequest tries the primary
// address and OnAltConnect the alternate; they hand over to each other by posted messages and
// share link_.cycleCount, which bounds the rounds. Both go through ConnectToHost, which leaves the
// open socket in link_.socket until CloseLink, and both then register the terminal and start the
// keep-alive timer.
constexpr const char* kSiteSection = "RSC";
constexpr int kAddressSize = 64;
// Five digits and a terminator: the highest TCP port, 65535, just fits.
constexpr int kPortSize = 6;

// The buffer is cut at its first zero byte, so the padding does not spoil later comparisons with
// kNoAddress.
std::string ReadSetting(const std::string& path, const char* key, const char* fallback, int size) {
  std::string buffer(static_cast<size_t>(size), '\0');
  ReadIniValue(kSiteSection, key, fallback, buffer.data(), size, path.c_str());
  buffer.resize(std::char_traits<char>::length(buffer.c_str()));
  return buffer;
}

}  // namespace

// The settings decide only whether the proxy is needed, and one configured address is enough for
// that. A return of 1 means both addresses are now the loopback address, with or without the
// proxy; 0 means the proxy could not be started.
int Zelm::StartRastel() {
  link_.primaryAddress = ReadSetting(settings_.siteIniPath, "SPrimary", "<none>", kAddressSize);
  link_.alternateAddress = ReadSetting(settings_.siteIniPath, "SSecondary", "<none>", kAddressSize);
  if (link_.primaryAddress != kNoAddress || link_.alternateAddress != kNoAddress) {
    if (!env_.StartProgram(kRastelProgram)) {
      env_.MessageBox(0, kRastelFailedText, kRastelCaption, platform::MB_OK);
      return 0;
    }
    link_.primaryAddress = std::string(kLoopbackAddress);
    link_.alternateAddress = std::string(kLoopbackAddress);
    // A program just started need not be listening yet, so no attempt is made until OnStartLink
    // clears this.
    link_.proxyWait = true;
    return 1;
  }
  link_.primaryAddress = std::string(kLoopbackAddress);
  link_.alternateAddress = std::string(kLoopbackAddress);
  return 1;
}

int Zelm::ValidateHostAddresses() {
  // Set before the checks, so they run once even when they fail: later connect requests skip them.
  link_.checksDone = true;
  link_.primaryValid = IsValidHostAddress(link_.primaryAddress);
  if (!link_.primaryValid) {
    PostStatus(ipc::kLinkOneAddressBad, 0);
    link_.primaryAddress = std::string(kNoAddress);
  }
  link_.alternateValid = IsValidHostAddress(link_.alternateAddress);
  if (!link_.alternateValid) {
    // With both addresses bad the primary's notice has already gone out, so a second one is held
    // back and only the both-bad status follows.
    if (link_.primaryValid) PostStatus(ipc::kLinkOneAddressBad, 0);
    link_.alternateAddress = std::string(kNoAddress);
  }
  if (!link_.primaryValid && !link_.alternateValid) {
    PostStatus(ipc::kLinkBothAddressesBad, 0);
    return 0;
  }
  return ValidateHostPorts();
}

// Port 0 means no usable port. OnConnectRequest gives both ports the same value, so a 0 there
// posts kLinkOnePortBad once, then kLinkBothPortsBad, and returns 0.
int Zelm::ValidateHostPorts() {
  if (link_.primaryPort == 0) PostStatus(ipc::kLinkOnePortBad, 0);
  if (link_.alternatePort == 0 && link_.primaryPort != 0) PostStatus(ipc::kLinkOnePortBad, 0);
  if (link_.primaryPort == 0 && link_.alternatePort == 0) {
    PostStatus(ipc::kLinkBothPortsBad, 0);
    return 0;
  }
  return 1;
}

// Runs before each new attempt: a partial frame left from an earlier link would otherwise be
// joined to the first bytes of the next one.
void Zelm::ResetReceive() {
  receive_.Reset();
  receive_.ahead.Clear();
  receive_.receiveCounter = 0;
  delivery_.sendCounter = 0;
}

// Makes the primary attempt of a cycle. With usable addresses and ports and every attempt failing,
// a request at count 0 leads to cycles 1, 2 and 3, each primary then alternate. OnAltConnect then
// finds that 3 is not below 3, reports the failure and sets the count back to 0.
void Zelm::OnConnectRequest(LParam terminalId) {
  link_.terminalId = static_cast<int32_t>(terminalId);
  FindKdpWindow();
  const int32_t port = ParseGatewayPort(ReadSetting(settings_.siteIniPath, "GAQPort", "0", kPortSize));
  link_.primaryPort = port;
  link_.alternatePort = port;
  if (!link_.checksDone && !ValidateHostAddresses()) return;
  if (link_.primaryPort == 0 && !link_.primaryValid) {
    // With no usable address and no port either way, the two attempts would
    // hand the request to each other for ever.
    if (link_.alternatePort == 0 && !link_.alternateValid) {
      PostStatus(ipc::kLinkFailed, 0);
      return;
    }
    PostSelf(ipc::AM_ALT_CONNECT, 0, 0);
    return;
  }
  if (link_.cycleCount > 2) {
    PostStatus(ipc::kLinkFailed, 0);
    logs_.Error(logs_.Now(), "%02d-%02d, %02d:%02d:%02d:%03d,%s, ,%d\n",
                {std::string(kConnectionRefusedLabel), int64_t{link_.cycleCount}});
  }
  ++link_.cycleCount;
  // Set even while the proxy is awaited, so that OnAltConnect, which runs when the wait ends, does
  // not count the same cycle again.
  link_.connectRequested = true;
  if (link_.proxyWait) return;

  ResetReceive();
  // OpenHostConnection takes its target from currentAddress, so this must come before
  // ConnectToHost.
  link_.currentAddress = link_.primaryAddress;
  logs_.Error(logs_.Now(), "%02d-%02d, %02d:%02d:%02d:%03d, %s, ,%d,%d - - %s\n",
              {std::string(kConnectReqLabel), int64_t{link_.cycleCount}, int64_t{link_.primaryPort},
               link_.currentAddress});
  PostStatus(ipc::kLinkTryingPrimary, link_.cycleCount);
  if (!ConnectToHost(link_.primaryPort)) {
    PostSelf(ipc::AM_ALT_CONNECT, 0, 0);
    return;
  }
  // A failed registration ends the attempt without trying the alternate address, since the
  // connection itself was made.
  if (!SendTerminalRegistration()) {
    PostStatus(ipc::kLinkFailed, 0);
    logs_.Error(logs_.Now(), "%02d-%02d, %02d:%02d:%02d:%03d, %s, ,%d\n",
                {std::string(kRegistrationFailPrimaryLabel), int64_t{link_.cycleCount}});
    return;
  }
  // A connection made ends the cycles: the next request starts afresh.
  link_.cycleCount = 0;
  // The timer takes milliseconds: an interval of 30 seconds is passed as 30000.
  env_.SetTimer(shell_.ownWindow, IDT_KEEPALIVE,
                static_cast<uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(settings_.keepAliveInterval).count()));
}

void Zelm::OnAltConnect() {
  if (shell_.workstationWindow == 0 || link_.proxyWait) return;
  ResetReceive();
  if (link_.alternatePort == 0 && !link_.alternateValid) {
    PostSelf(ipc::AM_CONNECT_REQ, 0, link_.terminalId);
    return;
  }
  link_.currentAddress = link_.alternateAddress;
  // When no connect request has come before, nothing has counted this cycle yet, so it is counted
  // here.
  if (!link_.connectRequested && link_.alternatePort != 0) ++link_.cycleCount;
  logs_.Error(logs_.Now(), "%02d-%02d, %02d:%02d:%02d:%03d, %s, , %d,%d - - %s\n",
              {std::string(kAltConnectLabel), int64_t{link_.cycleCount}, int64_t{link_.alternatePort},
               link_.currentAddress});
  PostStatus(ipc::kLinkTryingAlternate, link_.cycleCount);
  if (ConnectToHost(link_.alternatePort)) {
    if (!SendTerminalRegistration()) {
      PostStatus(ipc::kLinkFailed, 0);
      logs_.Error(logs_.Now(), "%02d-%02d, %02d:%02d:%02d:%03d,%s, ,%d\n",
                  {std::string(kRegistrationFailAlternateLabel), int64_t{link_.cycleCount}});
      return;
    }
    link_.cycleCount = 0;
    env_.SetTimer(shell_.ownWindow, IDT_KEEPALIVE,
                  static_cast<uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(settings_.keepAliveInterval).count()));
    return;
  }
  // A closing flag ends the cycles early. The repost carries the terminal id because
  // OnConnectRequest overwrites the stored one with what it receives.
  if (link_.cycleCount < 3 && shell_.closingFlag == 0) {
    PostSelf(ipc::AM_CONNECT_REQ, 0, link_.terminalId);
    logs_.ErrorUntimed("CycleCount- %d \n", {int64_t{link_.cycleCount}});
    return;
  }
  link_.cycleCount = 0;
  PostStatus(ipc::kLinkFailed, 0);
  logs_.Error(logs_.Now(), "%02d-%02d, %02d:%02d:%02d:%03d, %s,, %d,%d - - %s\n",
              {std::string(kConnectionRefusedLabel), int64_t{link_.cycleCount}, int64_t{link_.alternatePort},
               link_.currentAddress});
}

void Zelm::OnStartLink() {
  // Cleared before the post, because OnAltConnect returns at once while it is set.
  link_.proxyWait = false;
  PostSelf(ipc::AM_ALT_CONNECT, 0, 0);
}

// Returns 1 with link_.socket connected and its notices on, 0 otherwise; the callers answer a 0 by
// moving on to the next attempt.
int Zelm::ConnectToHost(int port) {
  // One link at a time: a new attempt never leaves the old socket open.
  if (link_.socket) CloseLink();
  const int started = env_.StartSocketLibrary();
  if (started != 0) {
    const std::string text = FormatRow("%d is the err", {int64_t{started}});
    logs_.Error(logs_.Now(), "%02d-%02d, %02d:%02d:%02d:%03d, , , Error is [%s]\n", {text});
    env_.DestroyWindow(shell_.ownWindow);
    return 0;
  }
  if (!OpenHostConnection(port)) return 0;
  link_.socket->SetLinkOptions();
  // Asked for only after the blocking connect. Without these notices neither incoming data nor the
  // loss of the link would be seen, so a failure here closes the link again.
  if (link_.socket->AsyncSelect(shell_.ownWindow, ipc::AM_ZELM_SOCKET, platform::FD_READ | platform::FD_CLOSE) != 0) {
    env_.MessageBox(0, kAsyncSelectFailedText, "Error", platform::MB_OK);
    logs_.BothStandard(kAsyncSelectFailedLogText);
    CloseLink();
    return 0;
  }
  // A closing flag left by control code 302 or 402 was meant for the link
  // those codes closed: the new link's loss must be reported.
  if (!shell_.destroying) shell_.closingFlag = 0;
  return 1;
}

int Zelm::OpenHostConnection(int port) {
  std::unique_ptr<HostSocket> socket = env_.OpenSocket();
  if (!socket) return 0;
  if (socket->Connect(link_.currentAddress, port) != 0) {
    logs_.Error(logs_.Now(), "%02d-%02d, %02d:%02d:%02d:%03d, %s, , Error is [%d]\n",
                {std::string(kConnectFailedLabel), int64_t{socket->LastError()}});
    // This socket never reached link_.socket, so CloseLink would not see it: it is closed and the
    // library released here.
    socket->Close();
    env_.ReleaseSocketLibrary();
    return 0;
  }
  const std::string local = socket->LocalAddressText();
  if (shared_.socketAddress) {
    bool held = false;
    WaitShared(shared_.socketAddressSemaphore, held, kIpAddressCaption, true);
    ipc::SetSocketAddressText(*shared_.socketAddress, local);
    ReleaseShared(shared_.socketAddressSemaphore, held, kIpAddressCaption, kIpAddressReleaseErrorLogText);
  }
  // Handed over only once connected, so a socket held in link_ is one whose connect succeeded.
  link_.socket = std::move(socket);
  return 1;
}

// Calling this with no link open does nothing, so the socket library is not released twice for one
// connection.
void Zelm::CloseLink() {
  if (!link_.socket) return;
  link_.socket->Close();
  link_.socket.reset();
  env_.ReleaseSocketLibrary();
}

// A failed wait is reported but does not stop the caller; held records the outcome and must be
// passed on to ReleaseShared.
void Zelm::WaitShared(std::optional<platform::Semaphore>& s, bool& held, std::string_view caption, bool logged) {
  held = WaitSemaphore(s);
  if (held) return;
  if (logged) logs_.BothStandard(kSemaphoreWaitErrorText);
  env_.MessageBox(0, kSemaphoreWaitErrorText, caption, platform::MB_OK);
}

// An empty logText leaves out the log line, and a failed release then shows only in the message
// box.
void Zelm::ReleaseShared(std::optional<platform::Semaphore>& s, bool held, std::string_view caption,
                         std::string_view logText) {
  // A count this side never took is not given back.
  if (!held) return;
  if (ReleaseSemaphore(s)) return;
  if (!logText.empty()) logs_.BothStandard(logText);
  env_.MessageBox(0, kSemaphoreReleaseErrorText, caption, platform::MB_OK);
}

}  // namespace zelm
