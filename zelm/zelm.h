// Zelm, the communication process: the one TCP connection between the
// workstation and its gateway (or the local encryption proxy), and the
// shared memory through which requests, replies and unsolicited messages
// cross it. Everything runs on the window's one thread; each entry point
// below is the handling of one message of the window's message map.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <span>
#include <string>

#include "common/named_hook.h"
#include "ipc/private_messages.h"
#include "platform/kernel/clock.h"
#include "protocol/link_frame.h"
#include "zelm/frame_receiver.h"
#include "zelm/zelm_environment.h"
#include "zelm/zelm_logs.h"
#include "zelm/zelm_shared_memory.h"

namespace zelm {

inline constexpr int32_t kZelmVersion = 16;
inline constexpr uintptr_t IDT_KEEPALIVE = 1;

// The menu commands of the window's class menu; they do nothing.
inline constexpr int kMenuConnect = 1500;
inline constexpr int kMenuSend = 1501;

struct ZelmSettings {
  // The site INI file, in Zelm's current folder.
  std::string siteIniPath = ".\\NARV.INI";
  // Where the logs go; empty: the current directory.
  std::filesystem::path logBase;
  DefaultingHook<LogTime()> logClock;  // empty: the exchange's clock
  // The waits the program gives, as settings (KDP_WAIT_ZELM_*_MS).
  platform::Duration keepAliveInterval = std::chrono::seconds(30);
  platform::Duration umsRetryStep = std::chrono::milliseconds(200);
  // How long a frame the socket takes only in part may take to finish.
  platform::Duration sendFinishLimit = std::chrono::seconds(5);
  platform::Duration sendRetryStep = std::chrono::milliseconds(1);

  static ZelmSettings FromEnvironment();
};

// The shell's own process-wide values.
struct ShellState {
  Hwnd ownWindow = 0;
  Hwnd workstationWindow = 0;
  // Set while the window is being destroyed (and by control codes 302 and
  // 402), so a close notice that follows is not reported as a broken link.
  // The next link connected clears what 302 or 402 set.
  int32_t closingFlag = 0;
  bool destroying = false;  // WM_DESTROY has begun
};

using ipc::kConnectValueFactor;

struct HostLinkState {
  // member id x 1,000 + trader id (trader ids have three digits).
  int32_t terminalId = 0;
  std::string primaryAddress;
  std::string alternateAddress;
  std::string currentAddress;
  int32_t primaryPort = 0;
  int32_t alternatePort = 0;
  bool primaryValid = false;
  bool alternateValid = false;
  bool checksDone = false;
  int16_t cycleCount = 0;
  bool connectRequested = false;
  bool proxyWait = false;
  std::unique_ptr<HostSocket> socket;
};

// The unsolicited messages of one batch of frames: the ring's semaphore is
// held from the first of them until the batch is published, and the write
// position advanced once for all of them.
struct UmsBatch {
  bool open = false;
  bool held = false;    // the semaphore's wait succeeded
  bool stored = false;  // an entry was filled since the batch opened
  uint32_t nextWrite = 0;
};

struct DeliveryState {
  int32_t logonMemberId = 0;
  int32_t logonTraderId = 0;
  int32_t lastRingIndex = 0;
  // Messages stored in USHMQ since the collector was last told.
  bool umsNoticePending = false;
  UmsBatch umsBatch;
  // Requests sent since the connection attempt ("Seq No." of request rows).
  int32_t sendCounter = 0;
};

class Zelm {
 public:
  Zelm(ZelmEnvironment& env, ZelmSettings settings);
  ~Zelm();
  Zelm(const Zelm&) = delete;
  Zelm& operator=(const Zelm&) = delete;

  // ---- The message map --------------------------------------------------------------
  void OnCreate(Hwnd own);
  void OnDestroy();
  void OnClose();
  // The answer to WM_QUERYENDSESSION: always 0.
  int OnQueryEndSession();
  void OnVersionCheck();
  void OnKeepAliveTimer() { SendKeepAlive(); }
  void OnSendRequest(LParam slot) { ForwardRequest(slot); }
  void OnConnectRequest(LParam terminalId);
  void OnAltConnect();
  void OnStartLink();
  void OnSocket(WParam socket, LParam notice) { ReceiveFromHost(socket, notice); }

  // ---- Parts the message map calls, open for tests -------------------------------------
  int StartRastel();
  int ValidateHostAddresses();
  int ValidateHostPorts();
  int ConnectToHost(int port);
  // `logSent` writes the rows the frame is logged with once it has left (or
  // failed to), ahead of a failure's own rows, so the peer is at work meanwhile.
  int SendToHost(std::span<const std::byte> body, int32_t channel, const std::function<void()>& logSent = {});
  int SendTerminalRegistration();
  void SendKeepAlive();
  void ReceiveFromHost(WParam socket, LParam notice);
  void ForwardRequest(LParam slot);
  int HandleReply(std::span<const std::byte> body, uint32_t message, const protocol::LinkFrameHeader& header);
  // Stores an unsolicited message in the next USHMQ entry; the ring's write
  // position moves, and the collector hears of it, at NoticeUmsCollector
  // (once for a batch of them), or before Zelm waits for it to empty a full
  // entry.
  void HandleUms(std::span<const std::byte> body);
  void NoticeUmsCollector();
  // Gives the ring's semaphore back and moves its write position past the
  // entries stored since the batch opened.
  void PublishUmsBatch();
  void HandleControlMsg(std::span<const std::byte> body, const protocol::LinkFrameHeader& header);
  void HandleConnectReply();

  // ---- State, for the window and for tests --------------------------------------------
  const ShellState& Shell() const { return shell_; }
  const HostLinkState& Link() const { return link_; }
  const FrameReceiveState& Receive() const { return receive_; }
  const DeliveryState& Delivery() const { return delivery_; }
  ZelmSharedObjects& Shared() { return shared_; }
  ZelmLogs& Logs() { return logs_; }
  const ZelmSettings& Settings() const { return settings_; }
  bool LinkOpen() const { return link_.socket != nullptr; }

 private:
  void FindKdpWindow();
  void PostStatus(int32_t state, int32_t code);
  void PostSelf(uint32_t message, WParam wParam, LParam lParam);
  int OpenHostConnection(int port);
  // Shuts the link's socket down, closes it and releases the socket library.
  void CloseLink();
  bool SendAll(const std::byte* data, int length, int* lastResult);
  bool ReceiveOneStep(uint32_t linkHandle, int& frames);
  void ReportFailedRequest(int32_t slot, std::string_view text);
  void OpenUmsBatch();
  void ResetReceive();
  void WaitShared(std::optional<platform::Semaphore>& s, bool& held, std::string_view caption, bool logged);
  void ReleaseShared(std::optional<platform::Semaphore>& s, bool held, std::string_view caption, std::string_view logText);

  ZelmEnvironment& env_;
  ZelmSettings settings_;
  ZelmLogs logs_;
  ShellState shell_;
  HostLinkState link_;
  FrameReceiveState receive_;
  DeliveryState delivery_;
  ZelmSharedObjects shared_;
};

}  // namespace zelm
