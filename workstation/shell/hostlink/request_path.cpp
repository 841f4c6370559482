/*
 * Puts requests for the host into shared slots, wakes Zelm to send them, and copies traffic to the
 * common message screen. SendHostRequest claims a slot in one hold of request_semaphore, fills it
 * in a second, then clears the arrival flags and posts the slot; cancel requests are built here
 * and take the same path. FreeRequestSlot wipes a slot and gives it back. CopyToMessageScreen
 * fills slots of its own under CMW_semaphore, and ForwardReplyToMessageScreen decides which
 * incoming messages reach it. The shared state comes from HostLink().
 */
#include "workstation/shell/hostlink/request_path.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "ipc/private_messages.h"
#include "ipc/shared_objects.h"
#include "platform/window/message_box.h"
#include "protocol/logon.h"
#include "protocol/order_cancel.h"
#include "protocol/password_change.h"
#include "workstation/shell/hostlink/host_link_state.h"
#include "workstation/shell/hostlink/shared_objects.h"

namespace {

// Returns -1 so that a failed check can report and leave in one statement. Either service may be
// unset and is then skipped; the result stays -1.
int RefuseRequest(HostLinkState& s, platform::Hwnd dialog, std::string_view text) {
  if (s.services.setDialogText) s.services.setDialogText(dialog, kRequestStatusControl, text);
  if (s.services.beep) s.services.beep();
  return -1;
}

void Beep(HostLinkState& s) {
  if (s.services.beep) s.services.beep();
}

}  // namespace

void ClearArrivalFlags() {
  HostLinkState& s = HostLink();
  s.replyArrived = 0;
  s.downloadEndArrived = 0;
  s.rrmArrived = 0;
}

int FindFreeRequestSlot(ipc::RequestMapping* view) {
  HostLinkState& s = HostLink();
  int found = -1;
  if (view) {
    for (int i = 0; i < ipc::kSlotCount; ++i) {
      if (view->slots[i].status == ipc::kSlotFree) {
        found = i;
        break;
      }
    }
  }
  // Stored on failure too, so a null or full view leaves -1 here. CopyToMessageScreen reads this
  // value as the reference of a request copy.
  s.lastRequestSlot = found;
  return found;
}

int ConvertRequestToHost(uint8_t*, int, int) { return 1; }

namespace {

// The message screen shows every request, but never a password: the log-on,
// log-off and password change requests reach it with their password fields
// masked, whoever sent them.
void MaskPasswords(std::vector<uint8_t>& copy) {
  struct Field {
    size_t offset, width;
  };
  auto mask = [&copy](Field f) {
    // The field is clipped to the copy, as a request may be shorter than its struct: offset 20 and
    // width 10 in 25 bytes mask only 5. A longer field gets eight asterisks and then zeros,
    // whatever the password's length.
    if (f.offset >= copy.size()) return;
    const size_t width = std::min(f.width, copy.size() - f.offset);
    std::memset(copy.data() + f.offset, 0, width);
    std::memcpy(copy.data() + f.offset, "********", std::min<size_t>(8, width));
  };
  int32_t code = 0;
  // Needs at least four bytes in the copy; SendHostRequest has refused shorter requests before it
  // calls this.
  std::memcpy(&code, copy.data(), sizeof code);
  switch (code) {
    case 1131:
    case 1132:
      mask({offsetof(protocol::TraderLogonRequest, password), sizeof(protocol::TraderLogonRequest::password)});
      break;
    case 1133:
    case 1134:
      mask({offsetof(protocol::PasswordChangeRequest, oldPassword), sizeof(protocol::PasswordChangeRequest::oldPassword)});
      mask({offsetof(protocol::PasswordChangeRequest, newPassword), sizeof(protocol::PasswordChangeRequest::newPassword)});
      break;
    default:
      break;
  }
}

}  // namespace

int SendHostRequest(const void* message, int length, int conversionKind, platform::Hwnd dialog) {
  HostLinkState& s = HostLink();
  // Kept before the checks, as the message screen shows what was asked.
  std::vector<uint8_t> screenCopy;
  const bool toScreen = s.messageScreenState == 1;
  // Tested before the null and minimum checks, so an oversized request gets its own text whatever
  // else is wrong with it.
  if (length > static_cast<int>(ipc::kMaxRequestLength)) return RefuseRequest(s, dialog, kDataTooLargeText);
  // A request without its four-byte code cannot be routed back: refused as
  // something that cannot be put into the slot.
  if (!message || length < 4 || !s.requestView) return RefuseRequest(s, dialog, kFailedToPutText);
  if (toScreen) {
    screenCopy.assign(static_cast<const uint8_t*>(message), static_cast<const uint8_t*>(message) + length);
    // Only the copy is masked; the slot is written from `message` and so carries the real password
    // fields.
    MaskPasswords(screenCopy);
  }

  // One hold covers the search and the marking, because the square-off
  // batch sends from its own thread beside the main thread.
  if (!WaitSharedSemaphore(s.request_semaphore)) return RefuseRequest(s, dialog, kFailedToPutText);
  const int slot = FindFreeRequestSlot(s.requestView);
  if (slot >= 0) s.requestView->slots[slot].status = ipc::kSlotBusy;
  ReleaseSharedSemaphore(s.request_semaphore);
  if (slot < 0) return RefuseRequest(s, dialog, kNoFreeSessionsText);

  // Between the two holds the busy mark alone keeps the slot ours: other senders search for free
  // slots only.
  if (!WaitSharedSemaphore(s.request_semaphore)) {
    // The slot is marked but holds nothing: give it back rather than leave it busy.
    FreeRequestSlot(slot);
    return RefuseRequest(s, dialog, kFailedToPutText);
  }
  ipc::RequestSlot& target = s.requestView->slots[slot];
  ipc::WriteRequestMessage(target, std::span(static_cast<const std::byte*>(message), static_cast<size_t>(length)));
  // The code's four bytes are left out, so a 20-byte cancel request passes 16 bytes. The length
  // check above keeps this count from going negative.
  ConvertRequestToHost(target.message + 4, length - 4, conversionKind);
  ReleaseSharedSemaphore(s.request_semaphore);

  // Cleared before the post, since the answer may come at any time after it and a later clearing
  // could wipe out its flag.
  ClearArrivalFlags();
  if (s.services.postMessage) {
    // The slot travels counted from one: slots 0 to 4 are posted as 1 to 5, while the caller gets
    // the index counted from zero.
    s.services.postMessage(s.zelmWindow, ipc::AM_SEND_REQUEST, reinterpret_cast<platform::WParam>(s.requestView),
                           slot + 1);
  }
  if (toScreen) {
    CopyToMessageScreen(ipc::kCmwRequest, screenCopy.data(), {}, length, 0);
  }
  return slot;
}

int SendOrderCancelRequest(int32_t tableKind, uint32_t rowIndex, const CancelRowFields& row, uint16_t subTraderId,
                           platform::Hwnd dialog, int* slot) {
  // Set first, so that both the refused and the unsupported case leave -1 with the caller rather
  // than an old slot number.
  if (slot) *slot = -1;
  // This case returns without a status text or a beep, unlike a refusal by SendHostRequest.
  if (tableKind != protocol::kOrderTableKind && tableKind != protocol::kStopLossTableKind) return 0;
  protocol::OrderCancelRequest20 request{};
  request.code = protocol::OrderCancelCode(tableKind, row.kindLetter, row.side);
  request.scripCode = row.scripCode;
  request.rowAndSubTrader = protocol::CancelRowWord(rowIndex, subTraderId);
  request.exchangeOrderId = row.exchangeOrderId;
  const int taken = SendHostRequest(&request, int(sizeof request), tableKind, dialog);
  if (taken < 0) return -1;
  if (slot) *slot = taken;
  return 1;
}

void FreeRequestSlot(int slot) {
  HostLinkState& s = HostLink();
  // A bad index is dropped before the view is looked at, so passing on a -1 shows no box.
  if (!ipc::IsSlotIndex(slot)) return;
  if (!s.requestView) {
    HostLinkBox(ipc::kFreeRequestSlotFailedText, ipc::kXmitBufferCaption, platform::MB_ICONSTOP, s.mainWindow);
    return;
  }
  if (!WaitSharedSemaphore(s.request_semaphore)) return;
  // A freed slot keeps nothing of its request: a log-on, log-off or password
  // change must not leave its password in the shared mapping.
  ipc::RequestSlot& freed = s.requestView->slots[slot];
  freed.length = 0;
  std::memset(freed.message, 0, sizeof freed.message);
  // Wiping and freeing share one hold, so a sender searching under the semaphore cannot take a
  // slot that is only half cleared.
  freed.status = ipc::kSlotFree;
  ReleaseSharedSemaphore(s.request_semaphore);
}

int FindFreeCmwSlot(ipc::CmwMapping* view) {
  if (!view) return -1;
  for (uint32_t i = 0; i < ipc::kCmwSlots; ++i) {
    if (view->slots[i].inUse == 0) {
      // Clears what the last user left, which CopyToMessageScreen relies on to end its text. The
      // slot still counts as free afterwards, until the caller sets inUse within the same hold.
      std::memset(&view->slots[i], 0, sizeof(ipc::CmwSlot));
      return static_cast<int>(i);
    }
  }
  return -1;
}

int CopyToMessageScreen(int kind, const void* data, std::string_view text, int length, int textFlag) {
  HostLinkState& s = HostLink();
  if (!s.cmwView) {
    Beep(s);
    return -1;
  }
  char time[12];
  // The remainders keep each part to three characters at most, sign included: the longest result
  // is 11 characters and the terminator, exactly the 12 bytes of the buffer.
  std::snprintf(time, sizeof time, "%02d:%02d:%02d", s.hostHour % 100, s.hostMinute % 100, s.hostSecond % 100);

  if (!WaitSharedSemaphore(s.CMW_semaphore)) {
    Beep(s);
    return -1;
  }
  const int index = FindFreeCmwSlot(s.cmwView);
  if (index < 0) {
    ReleaseSharedSemaphore(s.CMW_semaphore);
    Beep(s);
    return -1;
  }
  ipc::CmwSlot& slot = s.cmwView->slots[index];
  slot.memberId = static_cast<uint32_t>(s.memberId);
  slot.traderId = static_cast<uint32_t>(s.traderId);
  slot.terminalId = static_cast<uint32_t>(s.memberId * ipc::kConnectValueFactor + s.traderId);
  slot.sessionNumber = s.sessionNumber;
  std::memcpy(slot.exchangeTime, time, sizeof slot.exchangeTime);
  slot.kind = static_cast<uint16_t>(kind);
  slot.textFlag = static_cast<uint16_t>(textFlag);
  // The reference tells where the copied message came from: a request slot, a reply slot or an
  // entry of the other queue index, by kind; other kinds carry 0.
  switch (kind) {
    case ipc::kCmwRequest: slot.reference = static_cast<uint32_t>(s.lastRequestSlot.load()); break;
    case ipc::kCmwFirstReplyCopy: slot.reference = static_cast<uint32_t>(s.CurrentReplySlot); break;
    case ipc::kCmwOtherMessage: slot.reference = static_cast<uint32_t>(s.currentOuqEntry); break;
    default: slot.reference = 0; break;
  }
  if (textFlag == 1) {
    // One byte stays unused for the terminator, which is already there because the slot was
    // zeroed.
    const size_t n = std::min(text.size(), ipc::kCmwTextSize - 1);
    if (n < text.size()) {
      HostLinkLog("message screen: alert text of " + std::to_string(text.size()) + " characters cut to " +
                  std::to_string(n));
    }
    std::memcpy(slot.text, text.data(), n);
  }
  // Null data or a length of zero or less gives no message bytes, so an alert can be sent with
  // text alone.
  size_t bytes = length > 0 && data ? static_cast<size_t>(length) : 0;
  if (bytes > ipc::kCmwMessageCapacity) {
    // Two handlers pass records larger than a slot holds: the screen gets
    // what fits, and the log says what was left out.
    int32_t code = 0;
    std::memcpy(&code, data, 4);
    HostLinkLog("message screen: copy of code " + std::to_string(code) + " cut from " + std::to_string(bytes) +
                " to " + std::to_string(ipc::kCmwMessageCapacity) + " bytes");
    bytes = ipc::kCmwMessageCapacity;
  }
  if (bytes) std::memcpy(slot.message, data, bytes);
  // Set last, when the slot is complete, and before the semaphore is released, so the next search
  // passes over it.
  slot.inUse = 1;
  ReleaseSharedSemaphore(s.CMW_semaphore);

  platform::Hwnd screen = s.commonMessageWindow;
  // The title search runs only without a known window handle. If no window is found, the copy
  // stays in its slot and the index is still returned.
  if (!screen && s.services.findWindowByTitle) screen = s.services.findWindowByTitle(ipc::kCommonMessageWindowTitle);
  if (screen && s.services.postMessage) s.services.postMessage(screen, ipc::AM_CMW_MESSAGE, 0, index);
  return index;
}

int ForwardReplyToMessageScreen(int32_t code, const void* message, int length) {
  HostLinkState& s = HostLink();
  const std::string handle(ipc::kCnvtToPCMutex.handleName);
  // Held until return, so CMW_semaphore is taken inside this mutex. Code that holds the semaphore
  // must not wait for the mutex, or the two could block each other.
  platform::MutexGuard guard(s.g_hCnvtToPCMutex, handle, [](const platform::GuardFailure& failure) {
    HostLinkBox(failure.text, failure.caption);
  });
  // Without the lock the copy is skipped: two threads must never fill the
  // first-copy state at once.
  if (!guard || s.messageScreenState != 1) return 1;
  // The flag is used up by one message, even if its copy fails. With the flag set, code 4026 is
  // copied as a first copy; a second 4026 finds it clear and is dropped by the list below.
  if (s.firstCopyFlag) {
    CopyToMessageScreen(ipc::kCmwFirstReplyCopy, message, {}, length, 0);
    s.firstCopyFlag = 0;
  } else if (std::find(std::begin(ipc::kCmwFirstCopyOnlyCodes), std::end(ipc::kCmwFirstCopyOnlyCodes), code) ==
             std::end(ipc::kCmwFirstCopyOnlyCodes)) {
    CopyToMessageScreen(ipc::kCmwOtherMessage, message, {}, length, 0);
  }
  return 1;
}
