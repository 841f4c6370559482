// The gateway's control messages about the link and about single requests.
#include "ipc/private_messages.h"
#include "platform/window/message_box.h"
#include "protocol/byte_reader.h"
#include "zelm/link_control.h"
#include "zelm/zelm.h"
#include "zelm/zelm_texts.h"

namespace zelm {

// Turns a control message from the gateway into an action on the link or on one request. The code
// at the start of the body selects a rule, and the rule's action selects the branch: report the
// link as up, pass a failed request on to HandleReply, tell the workstation of a refusal, close
// the link, or only log. A body too short for a field reads as 0 there. HandleConnectReply does
// the work for both kinds of connect reply.
void Zelm::HandleControlMsg(std::span<const std::byte> body, const protocol::LinkFrameHeader& header) {
  protocol::ByteReader r(body);
  const int32_t code = static_cast<int32_t>(r.At<uint32_t>(0).value_or(0));
  const ControlRule& rule = FindControlRule(code);
  // Taken once, so the error log and the traffic log show the same time for one message.
  const LogTime t = logs_.Now();
  auto logCode = [&](std::string_view text, int32_t value) {
    logs_.Error(t, "%02d-%02d, %02d:%02d:%02d:%03d, %s, %d\n", {std::string(text), int64_t{value}});
    logs_.Traffic(t, "ERROR", "%s, %02d:%02d:%02d:%03d, %s, %d\n", {std::string(text), int64_t{value}});
  };

  switch (rule.action) {
    case ControlAction::kConnectReplyGuarded: {
      std::optional<platform::Semaphore>& guard = shared_.serverNameSemaphore;
      const bool held = WaitSemaphore(guard);
      if (!held) {
        logs_.BothStandard(kSemaphoreWaitErrorText);
        env_.MessageBox(0, kSemaphoreWaitErrorText, kZelmSrvCaption, platform::MB_OK);
      }
      // The reply is handled even when the wait failed; held then keeps the release from giving
      // back a count that was not taken.
      HandleConnectReply();
      if (held && !ReleaseSemaphore(guard))
        env_.MessageBox(0, kSemaphoreReleaseErrorText, kZelmSrvCaption, platform::MB_OK);
      return;
    }
    case ControlAction::kConnectReply:
      HandleConnectReply();
      return;
    case ControlAction::kDuplicateTerminal:
      logCode(rule.text, code);
      if (!env_.PostMessage(shell_.workstationWindow, ipc::AM_CONNECTION_STATUS, ipc::kLinkFailed,
                            ipc::kLinkCodeDuplicateTerminal))
        logCode(kReplyPostFailedText, code);
      return;
    case ControlAction::kFailedRequest:
      logCode(rule.text, code);
      // When the frame came on the control channel, HandleReply takes the slot number from offset
      // 4 of this body.
      HandleReply(body, ipc::AM_REQUEST_FAILED, header);
      return;
    case ControlAction::kRefused: {
      const int32_t errorNumber = static_cast<int32_t>(r.At<uint32_t>(12).value_or(0));
      logs_.Error(t, "%02d-%02d, %02d:%02d:%02d:%03d, %s, %d, %d\n",
                  {std::string(rule.text), int64_t{ipc::kLinkRefused}, int64_t{errorNumber}});
      logs_.Traffic(t, "ERROR", "%s, %02d:%02d:%02d:%03d, %s, %d, %d\n",
                    {std::string(rule.text), int64_t{ipc::kLinkRefused}, int64_t{errorNumber}});
      PostStatus(ipc::kLinkRefused, errorNumber);
      CloseLink();
      return;
    }
    case ControlAction::kLogOnly:
      logCode(rule.text, code);
      return;
    case ControlAction::kCloseQuietly:
      logCode(rule.text, code);
      // Set before the close. While it stands OnAltConnect posts no further cycle; the next
      // successful ConnectToHost clears it unless the window is being destroyed.
      shell_.closingFlag = 1;
      CloseLink();
      return;
    case ControlAction::kNotImplemented:
      logs_.ErrorStandard(t, rule.text);
      logs_.TrafficError(t, rule.text);
      return;
  }
}

// The slots are freed before kLinkUp is posted. In the other order, a request the workstation
// places on hearing that the link is up could be wiped by the loop.
void Zelm::HandleConnectReply() {
  if (shared_.requests) {
    bool held = false;
    WaitShared(shared_.requestSemaphore, held, kRequestSharedMemCaption, true);
    // Requests in flight on an earlier connection cannot be answered on this one.
    for (ipc::RequestSlot& slot : shared_.requests->slots) slot.status = ipc::kSlotFree;
    ReleaseShared(shared_.requestSemaphore, held, kRequestSharedMemCaption, kRequestReleaseErrorLogText);
  }
  if (!env_.PostMessage(shell_.workstationWindow, ipc::AM_CONNECTION_STATUS, ipc::kLinkUp, 0))
    logs_.ErrorStandard(logs_.Now(), kConnectReplyPostFailedText);
}

}  // namespace zelm
