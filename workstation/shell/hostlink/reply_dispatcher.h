// The one reader of the reply mapping: DispatchHostReply hands each answer
// Zelm announces (AM_REPLY_READY 1130, AM_REQUEST_FAILED 1174) to the one
// window that waits for its transaction, frees the request slot and gives
// reply_semaphore back for the next answer.
//
// The dispatcher keeps who holds reply_semaphore. A receiver that opens a
// modal box waiting for a further answer gives it back first
// (ReleaseReplySemaphoreBeforeModal); that further answer is then dispatched
// inside the box's message loop, and the outer dispatch does not release a
// second time. An answer announced while this thread still holds the
// semaphore cannot be read yet: it is held back and dispatched as soon as the
// semaphore has been given back.
#pragma once

#include <cstdint>

#include "platform/kernel/message.h"

// Main window message handler of 1130 and 1174; lParam is the reply slot 1 to 5.
void DispatchHostReply(uint32_t message, platform::WParam wParam, platform::LParam lParam);
// The transaction code of the request still held in a slot (0 to 4); 0 outside.
int32_t GetRequestSlotCode(int slot);
// For the two receivers that wait for a further answer in a modal box.
void ReleaseReplySemaphoreBeforeModal();

// The main window's share of the host link: 1130 and 1174 go to the reply
// dispatcher, AM_OUQ_READY (1131) to the other-message dispatcher followed by
// the release of g_hProcessOtherUMS. True when the message was one of them.
bool HandleHostLinkMessage(uint32_t message, platform::WParam wParam, platform::LParam lParam);
