// What the workstation side of the gateway asks of the host side: the
// NARVPlus links per segment, the older host (ZUB) and the auction host (MAP).
// The routing of GetfromT, the accepting of a workstation and the dashboard's
// heartbeat rounds call these; the host links themselves live in gaqd/hosts/.
#pragma once

#include <cstdint>
#include <functional>

#include "gaqd/slots/trader_slot.h"

class HostLinks {
 public:
  virtual ~HostLinks() = default;

  // SendToQEL / SendToQELDer / SendToQELCur: 0 when no message was built.
  virtual int SendToQEL(TraderSlot& slot, Segment segment, int32_t flag, int32_t hostMessageId, int32_t subKey) = 0;
  // A request (in the slot's receive buffer) for the older host.
  virtual void SendToZUB(TraderSlot& slot, int32_t length) = 0;
  // Opens the segment's NARVPlus connection (the log-on request asks for it).
  virtual void ConnectToQEL(TraderSlot& slot, Segment segment) = 0;
  // The older host's connection attempt for a workstation being accepted; the
  // workstation is accepted (AcceptIntoSlot) when the attempt has ended.
  virtual void ConnectToZUB(TraderSlot& slot) = 0;
  virtual void ConnectToMAP(TraderSlot& slot) = 0;
  virtual void AuctionRequest(TraderSlot& slot, int32_t code, int entry, int32_t length) = 0;
  // `channel` -1: the notice without a channel (the auction disconnect).
  virtual void SendAuctionLoginReply(TraderSlot& slot, int32_t code, const char* text, int32_t status,
                                     int32_t channel) = 0;
  virtual void SendOrderNotConnected(TraderSlot& slot, Segment segment) = 0;
  virtual void SendMDINotConnected(TraderSlot& slot, Segment segment) = 0;
  virtual void SendPasswordReset(TraderSlot& slot, Segment segment) = 0;
  virtual void NotifyZubLinkDrop(TraderSlot& slot, int error) = 0;
  // A notification on a host link (kinds H, N, D, C, M).
  virtual void OnReceive(TraderSlot& slot, Sock& link) = 0;
  virtual void OnConnect(TraderSlot& slot, Sock& link, int error) = 0;
  // A heartbeat round for a logged-on slot: ZUB keep-alive and NARVPlus heartbeats by their switches.
  virtual void SendHeartbeats(TraderSlot& slot) = 0;
  // Runs `action` once what is already queued for the slot's host links has
  // gone out (the links that pace their sends keep them in order); at once
  // when nothing waits.
  virtual void AfterQueued(TraderSlot& slot, std::function<void()> action) {
    (void)slot;
    action();
  }
};

// The host side of this installation until the host links are built: there
// is no older host, and no NARVPlus or auction link can be opened. Every
// request for a host is answered with error 100 on its channel and logged, so
// no request keeps a workstation slot waiting; the registration still gets
// its connect reply.
class UnconnectedHostLinks : public HostLinks {
 public:
  int SendToQEL(TraderSlot& slot, Segment segment, int32_t flag, int32_t hostMessageId, int32_t subKey) override;
  void SendToZUB(TraderSlot& slot, int32_t length) override;
  void ConnectToQEL(TraderSlot& slot, Segment segment) override;
  void ConnectToZUB(TraderSlot& slot) override;
  void ConnectToMAP(TraderSlot& slot) override;
  void AuctionRequest(TraderSlot& slot, int32_t code, int entry, int32_t length) override;
  void SendAuctionLoginReply(TraderSlot& slot, int32_t code, const char* text, int32_t status,
                             int32_t channel) override;
  void SendOrderNotConnected(TraderSlot& slot, Segment segment) override;
  void SendMDINotConnected(TraderSlot& slot, Segment segment) override;
  void SendPasswordReset(TraderSlot& slot, Segment segment) override;
  void NotifyZubLinkDrop(TraderSlot& slot, int error) override;
  void OnReceive(TraderSlot& slot, Sock& link) override;
  void OnConnect(TraderSlot& slot, Sock& link, int error) override;
  void SendHeartbeats(TraderSlot& slot) override;
};

// What SendToZUB does while CHKZUBFLAG is clear (there is no older host in
// this installation): the registration (codes 0 and 7 on channel -1) takes
// the member id and marks the extended layouts for code 7, and is answered by
// the connect reply; anything else gets error 100 on its channel and a log
// line. Host links that have an older host use it while the flag is clear too.
void AnswerWithoutOlderHost(TraderSlot& slot, int32_t length);
