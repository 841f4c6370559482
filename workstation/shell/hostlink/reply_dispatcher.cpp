/*
 * Turns a slot announcement into a routed answer. HandleHostLinkMessage filters the window
 * message, DispatchHostReply takes reply_semaphore and finds the record, and HandOn asks
 * RouteReply where it goes and carries that out. Receivers get a pointer into the shared slot, not
 * a copy, so it holds good only while the semaphore is held. A receiver may run a message loop, so
 * one dispatch can run inside another; replySemaphoreHeld and heldBackReplies in HostLinkState
 * carry the state between them.
 */
#include "workstation/shell/hostlink/reply_dispatcher.h"

#include <string>

#include "ipc/message_screen.h"
#include "ipc/private_messages.h"
#include "ipc/request_slots.h"
#include "ipc/shared_objects.h"
#include "platform/window/message_box.h"
#include "platform/window/messages.h"
#include "protocol/byte_reader.h"
#include "workstation/shell/hostlink/host_link_state.h"
#include "workstation/shell/hostlink/receiver_messages.h"
#include "workstation/shell/hostlink/other_ums_dispatcher.h"
#include "workstation/shell/hostlink/reply_routing.h"
#include "workstation/shell/hostlink/request_path.h"
#include "workstation/shell/hostlink/shared_objects.h"

namespace {

// ProtocolMsgRecord: the error text from the record's 17th byte on.
constexpr size_t kRefusalTextOffset = 16;
// The text covers record bytes 16 to 95.
constexpr size_t kRefusalTextWidth = 80;

void AdminTradeDownloadAnswer(HostLinkState& s, const uint8_t* record, uint32_t handedAs) {
  // Only while the mark is 605 or 606 is the answer copied to the message screen; with any other
  // value it goes to the window as message 2000.
  if (s.marks.adminTradeDownloadSegment == 605 || s.marks.adminTradeDownloadSegment == 606) {
    const int16_t status = static_cast<int16_t>(protocol::LoadLe16(record + 4));
    if (status != 0) {
      // Clearing the mark sends later answers to the window until it is set again. This answer is
      // still copied below, because the mark was tested before.
      s.marks.adminTradeDownloadSegment = 0;
      for (int button : {1425, 1418, 1423}) s.hooks.setToolbarButton(button, false, true);
      s.hooks.setToolbarButton(1424, false, true);
    }
    CopyToMessageScreen(ipc::kCmwFirstReplyCopy, record, {}, 52, 0);
    s.firstCopyFlag = 0;
    return;
  }
  SendToReceiver(s, kAdminTradesReceiver, 2000, handedAs, reinterpret_cast<platform::LParam>(record));
}

// A ready answer with status 0 leaves early: no 1206, no done flag, no acknowledgement. A nonzero
// status shows the text from byte 12 and then finishes the query. A failed request goes straight
// to the finish, since DispatchHostReply shows its text later.
void BrokerQueryAnswer(HostLinkState& s, const uint8_t* record, uint32_t handedAs) {
  if (handedAs == ipc::AM_REPLY_READY) {
    const int16_t status = static_cast<int16_t>(protocol::LoadLe16(record + 4));
    if (status == 0) return;
    const std::string text(protocol::FixedText(reinterpret_cast<const char*>(record + 12), ipc::kMaxReplyLength - 12));
    HostLinkBox(text, "!Error!", platform::MB_ICONSTOP, s.mainWindow);
  }
  SendToReceiver(s, kBrokerQueryReceiver, 1206, 0, 0);
  // Set before the acknowledgement, so whoever that wakes finds the flag already true.
  s.brokerQueryDone = true;
  s.workspaceLoadAck.Set();
}

void HandOn(HostLinkState& s, uint32_t handedAs, int32_t code, const uint8_t* record) {
  const ReplyRoute route = RouteReply(code, s);
  const auto lParam = reinterpret_cast<platform::LParam>(record);
  switch (route.handling) {
    case ReplyHandling::kDrop:
      return;
    case ReplyHandling::kSend:
      // Set before the send, so the window's handler already sees it.
      if (code == 10011 || code == 10018) s.auctionAnswerFlag = true;
      SendToReceiver(s, route.receiver, route.message, handedAs, lParam);
      // Tested after the send, so the limits window has had its answer before the group query goes
      // out. DispatchHostReply has already set replyArrived to 1, so the deciding mark is normally
      // downloadEndArrived.
      if (code == 22005 && s.replyArrived == 1 && s.downloadEndArrived == 1) {
        const bool queued = s.hooks.sendGroupLimitDownloadQuery();
        if (!queued) {
          HostLinkBox("Can not download GroupWise limits.\nDownloading Failed. Halting KDP", "ERROR");
          if (s.services.postMessage) s.services.postMessage(s.mainWindow, platform::WM_CLOSE, 2, 0);
        }
      }
      if (code == 1184) {
        // Read only from a ready answer: in a refusal, byte 16 is where the error text begins. The
        // index refresh and profile load below run in both cases.
        if (handedAs == ipc::AM_REPLY_READY) s.pinnedScripCode = static_cast<int32_t>(protocol::LoadLe32(record + 16));
        SendToReceiver(s, kAllIndexReceiver, ipc::kAllIndexRefresh, 0, 0);
        s.hooks.loadDynamicProfiles();
      }
      return;
    case ReplyHandling::kDownloadStep:
      if (s.hooks.downloadReply.Available()) {
        s.hooks.downloadReply(handedAs, code, record);
      } else {
        HostLinkLog("reply dispatcher: download answer " + std::to_string(code) + " has no download chain yet");
      }
      return;
    case ReplyHandling::kPendingOffers:
      s.hooks.pendingOfferReply(code, record, handedAs);
      return;
    case ReplyHandling::kAdminTradeDownload:
      AdminTradeDownloadAnswer(s, record, handedAs);
      return;
    case ReplyHandling::kBrokerQuery:
      BrokerQueryAnswer(s, record, handedAs);
      return;
  }
}

}  // namespace

// Call it before FreeRequestSlot, while the request is still in the slot. The result is also 0
// when there is no request mapping, and RouteReply has no route for 0.
int32_t GetRequestSlotCode(int slot) {
  HostLinkState& s = HostLink();
  if (!ipc::IsSlotIndex(slot)) return 0;
  if (!s.requestView) {
    HostLinkBox(ipc::kRequestSlotCodeFailedText, ipc::kXmitBufferCaption, platform::MB_ICONSTOP);
    return 0;
  }
  // The slot is busy and nobody else writes it until it is freed.
  return ipc::RequestSlotCode(s.requestView->slots[slot]);
}

// Take what is needed from the record before calling this, as the slot may be rewritten
// afterwards. A second call does nothing, because the flag is already clear.
void ReleaseReplySemaphoreBeforeModal() {
  HostLinkState& s = HostLink();
  if (!s.replySemaphoreHeld) return;
  s.replySemaphoreHeld = false;
  ReleaseSharedSemaphore(s.reply_semaphore);
}

void DispatchHostReply(uint32_t message, platform::WParam wParam, platform::LParam lParam) {
  HostLinkState& s = HostLink();
  if (!ipc::IsSlotNumber(lParam)) {
    HostLinkLog("reply dispatcher: message " + std::to_string(message) + " names slot " + std::to_string(lParam) +
                ", not 1 to 5: ignored");
    return;
  }
  if (s.replySemaphoreHeld) {
    // Announced before this thread took the semaphore for the answer now
    // being handled (inside a receiver's modal box): waiting here would never end.
    s.heldBackReplies.push_back({message, static_cast<uint64_t>(wParam), static_cast<int64_t>(lParam)});
    return;
  }
  const int slot = static_cast<int>(lParam) - 1;
  s.CurrentReplySlot = slot;
  // Zelm says how long the answer is (older senders say 0: the whole slot).
  s.CurrentReplyLength = message == ipc::AM_REPLY_READY && wParam >= 1 && wParam <= ipc::kMaxReplyLength
                             ? static_cast<size_t>(wParam)
                             : ipc::kMaxReplyLength;
  s.replyArrived = 1;
  s.firstCopyFlag = 1;
  ++s.dispatchDepth;
  std::string refusalText;
  bool handled = false;
  if (!s.replyView) {
    HostLinkLog("reply dispatcher: no reply mapping: answer in slot " + std::to_string(lParam) + " not read");
  } else if (WaitSharedSemaphore(s.reply_semaphore)) {
    s.replySemaphoreHeld = true;
    handled = true;
    // The record starts one byte into the slot, with its transaction code in the first four bytes.
    const uint8_t* record = reinterpret_cast<const uint8_t*>(&s.replyView->slots[slot]) + 1;
    int32_t code = static_cast<int32_t>(protocol::LoadLe32(record));
    if (message == ipc::AM_REQUEST_FAILED) {
      // A refusal is routed by the code of the request that failed. Its text is copied now because
      // the box opens only after the slot and semaphore are given up.
      code = GetRequestSlotCode(slot);
      refusalText.assign(protocol::FixedText(reinterpret_cast<const char*>(record + kRefusalTextOffset),
                                             kRefusalTextWidth));
    }
    HandOn(s, message, code, record);
  } else {
    // Without the semaphore Zelm may be writing the slot: the answer is not read.
    HostLinkLog("reply dispatcher: answer in slot " + std::to_string(lParam) +
                " not read: reply_semaphore could not be taken");
  }
  // Reached even when the answer could not be read, so the request slot does not stay busy. It
  // must follow GetRequestSlotCode above.
  FreeRequestSlot(slot);
  // The order senders' row of the slot ends with its answer too.
  s.orderSlotStatus[size_t(slot)].status = ipc::kSlotFree;
  // Released only when this dispatch still holds it: a receiver that gave it
  // back before its modal box has already released it, exactly once.
  if (s.replySemaphoreHeld) {
    s.replySemaphoreHeld = false;
    s.reply_semaphore.Release();
  }
  --s.dispatchDepth;
  ++s.repliesDispatched;
  // Shown with the semaphore already released, so answers arriving while the box is open can be
  // dispatched instead of held back.
  if (handled && message == ipc::AM_REQUEST_FAILED) {
    HostLinkBox(refusalText, "!Error!", platform::MB_ICONSTOP, s.mainWindow);
  }
  while (!s.replySemaphoreHeld && !s.heldBackReplies.empty()) {
    const HostLinkState::HeldReply held = s.heldBackReplies.front();
    // Removed before the call because the nested dispatch drains the same queue. With two held,
    // this loop takes the first, the nested call takes the second at its end, and the loop then
    // finds the queue empty.
    s.heldBackReplies.pop_front();
    DispatchHostReply(held.message, static_cast<platform::WParam>(held.length), static_cast<platform::LParam>(held.slot));
  }
}

bool HandleHostLinkMessage(uint32_t message, platform::WParam wParam, platform::LParam lParam) {
  if (message == ipc::AM_REPLY_READY || message == ipc::AM_REQUEST_FAILED) {
    DispatchHostReply(message, wParam, lParam);
    return true;
  }
  if (message == ipc::AM_OUQ_READY) {
    DispatchOtherUms(static_cast<int32_t>(lParam));
    HostLinkState& s = HostLink();
    // Released for every such message, whatever DispatchOtherUms returned, and only after the
    // call, when the entry is free again.
    if (!s.g_hProcessOtherUMS.Release()) {
      HostLinkBox("g_hProcessOtherUMS  Semaphore  Release error", "g_hProcessOtherUMS");
    }
    return true;
  }
  return false;
}
