// Requests out of the request slots onto the link; replies into the reply
// slots; unsolicited messages into the USHMQ ring.
#include <algorithm>
#include <array>
#include <atomic>
#include <cstring>

#include "ipc/private_messages.h"
#include "platform/kernel/shared_word.h"
#include "platform/window/message_box.h"
#include "protocol/byte_reader.h"
#include "zelm/message_rows.h"
#include "zelm/request_secrets.h"
#include "zelm/zelm.h"
#include "zelm/zelm_texts.h"

namespace zelm {
namespace {

constexpr int32_t kLogonCode = 1131;
constexpr int32_t kFailedRequestCode = 200;  // "error reported by the gateway"

int32_t I32At(std::span<const std::byte> bytes, size_t offset) {
  return static_cast<int32_t>(protocol::ByteReader(bytes).At<uint32_t>(offset).value_or(0));
}

// The full flag is shared with the collector thread of another process.
uint32_t LoadFull(ipc::UmsQueueEntry& entry) {
  return std::atomic_ref<uint32_t>(*reinterpret_cast<uint32_t*>(&entry)).load(std::memory_order_acquire);
}
void StoreFull(ipc::UmsQueueEntry& entry, uint32_t value) {
  std::atomic_ref<uint32_t>(*reinterpret_cast<uint32_t*>(&entry)).store(value, std::memory_order_release);
}

bool AcceptedLogonStatus(int16_t status) { return status <= 0 || status == 218 || status == 712; }

void WriteRows(ZelmLogs& logs, const std::vector<std::string>& rows);

}  // namespace

void Zelm::ForwardRequest(LParam slotNumber) {
  if (!ipc::IsSlotNumber(slotNumber)) {
    const LogTime t = logs_.Now();
    logs_.Error(t, "%02d-%02d, %02d:%02d:%02d:%03d, %s, , Slot no[%ld]\n",
                {std::string(kBadRequestText), int64_t{slotNumber}});
    logs_.Traffic(t, "ERROR", "%s, %02d:%02d:%02d:%03d, %s, Slot no[%ld]\n",
                  {std::string(kBadRequestText), int64_t{slotNumber}});
    return;
  }
  if (!shared_.requests) return;
  const int32_t slot = static_cast<int32_t>(slotNumber);

  // The whole slot: a message of up to 1,014 bytes from +6 reaches past the
  // slot's first 1,014 bytes.
  ipc::RequestSlot copy;
  bool held = false;
  WaitShared(shared_.requestSemaphore, held, kRequestSharedMemCaption, true);
  ipc::RequestSlot& shared = shared_.requests->slots[slot - 1];
  std::memcpy(&copy, &shared, sizeof copy);
  // Taken: a password the request carries leaves the shared slot now.
  if (ipc::ReadRequestMessage(copy)) {
    auto* body = reinterpret_cast<std::byte*>(shared.message);
    BlankRequestSecrets(std::span<std::byte>(body, std::min<size_t>(ipc::RequestLength(copy), sizeof shared.message)));
  }
  ReleaseShared(shared_.requestSemaphore, held, kRequestSharedMemCaption, kRequestReleaseErrorLogText);

  const uint32_t length = ipc::RequestLength(copy);
  std::optional<std::span<const std::byte>> message = ipc::ReadRequestMessage(copy);
  if (!message || length == 0) {
    // No request has such a length; sending it would desynchronise the
    // link, and keeping quiet would leave the slot busy for ever.
    const LogTime t = logs_.Now();
    logs_.Error(t, "%02d-%02d, %02d:%02d:%02d:%03d, %s, , Slot no[%ld], Length = [%ld]\n",
                {std::string(kBadRequestText), int64_t{slot}, int64_t{length}});
    logs_.Traffic(t, "ERROR", "%s, %02d:%02d:%02d:%03d, %s, Slot no[%ld], Length = [%ld]\n",
                  {std::string(kBadRequestText), int64_t{slot}, int64_t{length}});
    ReportFailedRequest(slot, kBadRequestText);
    return;
  }
  if (I32At(*message, 0) == kLogonCode) {
    delivery_.logonMemberId = link_.terminalId / kConnectValueFactor;
    delivery_.logonTraderId = link_.terminalId % kConnectValueFactor;
  }
  ++delivery_.sendCounter;
  if (logs_.TrafficLogOpen()) {
    const RowCounters counters{delivery_.sendCounter, receive_.receiveCounter, slot, 0};
    const LogTime t = logs_.Now();
    SendToHost(*message, slot, [&] { WriteRows(logs_, RequestRows(*message, counters, t)); });
  } else {
    SendToHost(*message, slot);
  }
  BlankRequestSecrets(std::span<std::byte>(reinterpret_cast<std::byte*>(copy.message), sizeof copy.message));
}

// A refusal of our own making, in the shape the gateway's refusals have, so
// the workstation frees the slot and shows the text like any other.
void Zelm::ReportFailedRequest(int32_t slot, std::string_view text) {
  protocol::LinkControlMessage refusal{};
  refusal.code = kFailedRequestCode;
  refusal.record.slot = slot;
  refusal.record.traderId = 0;
  refusal.record.errorNumber = kFailedRequestCode;
  protocol::SetFixedText(refusal.record.text, text.substr(0, sizeof(refusal.record.text) - 1));
  if (!shared_.replies) return;
  bool held = false;
  WaitShared(shared_.replySemaphore, held, kReplySharedMemCaption, true);
  std::span<std::byte> record = ipc::MutableReplyRecord(shared_.replies->slots[slot - 1]);
  std::memset(record.data(), 0, record.size());
  std::memcpy(record.data(), &refusal, sizeof refusal);
  ReleaseShared(shared_.replySemaphore, held, kReplySharedMemCaption, kReplyReleaseErrorLogText);
  if (!env_.PostMessage(shell_.workstationWindow, ipc::AM_REQUEST_FAILED, 0, slot))
    logs_.BothStandard(kReplyPostFailedText);
}

int Zelm::HandleReply(std::span<const std::byte> body, uint32_t message, const protocol::LinkFrameHeader& header) {
  int32_t slot = header.channel;
  if (slot == protocol::kChannelControl) {
    protocol::ByteReader r(body);
    slot = I32At(body, 4);
    const int32_t errorNumber = I32At(body, 12);
    const size_t textWidth = body.size() > 16 ? std::min<size_t>(80, body.size() - 16) : 0;
    const std::string text = textWidth ? r.TextAt(16, textWidth).value_or("") : std::string();
    const LogTime t = logs_.Now();
    logs_.Error(t,
                "%02d-%02d, %02d:%02d:%02d:%03d, %s, , PROTOCOL MSG: Slot no[%ld] , Errno=[%ld], ErrTxt=[%s]\n",
                {std::string(kProtocolMsgText), int64_t{slot}, int64_t{errorNumber}, text});
    logs_.Traffic(t, "ERROR", "%s, %02d:%02d:%02d:%03d, PROTOCOL MSG: Slot no[%ld] , Errno=[%ld], ErrTxt=[%s]\n",
                  {int64_t{slot}, int64_t{errorNumber}, text});
  }
  if (!ipc::IsSlotNumber(slot)) {
    const LogTime t = logs_.Now();
    logs_.ErrorStandard(t, kBadSlotText);
    logs_.Traffic(t, "ERROR", "%s, %02d:%02d:%02d:%03d, PROTOCOL MSG: Slot no[%ld]\n", {int64_t{slot}});
    return 0;
  }
  if (!shared_.replies) return 0;

  if (body.size() > ipc::kMaxReplyLength) {
    // A reply the slot cannot hold whole is refused, never cut: the
    // workstation would take a cut reply for the real one.
    const LogTime t = logs_.Now();
    logs_.Error(t, "%02d-%02d, %02d:%02d:%02d:%03d, %s, , Slot no[%ld], Length = [%ld]\n",
                {std::string(kReplyTooLargeText), int64_t{slot}, static_cast<int64_t>(body.size())});
    logs_.Traffic(t, "ERROR", "%s, %02d:%02d:%02d:%03d, %s, Slot no[%ld], Length = [%ld]\n",
                  {std::string(kReplyTooLargeText), int64_t{slot}, static_cast<int64_t>(body.size())});
    ReportFailedRequest(slot, kReplyTooLargeText);
    return 1;
  }

  bool held = false;
  WaitShared(shared_.replySemaphore, held, kReplySharedMemCaption, true);
  std::span<std::byte> record = ipc::MutableReplyRecord(shared_.replies->slots[slot - 1]);
  // Only what the frame carried; the rest of the slot is zero, not an
  // earlier reply's tail.
  std::memcpy(record.data(), body.data(), body.size());
  std::memset(record.data() + body.size(), 0, record.size() - body.size());
  ReleaseShared(shared_.replySemaphore, held, kReplySharedMemCaption, kReplyReleaseErrorLogText);

  protocol::ByteReader r(body);
  if (I32At(body, 0) == kLogonCode &&
      AcceptedLogonStatus(static_cast<int16_t>(r.At<uint16_t>(4).value_or(0)))) {
    logs_.OpenTrafficLog(body, delivery_.logonMemberId, delivery_.logonTraderId, link_.terminalId);
  }
  const bool logged = logs_.TrafficLogOpen();
  const LogTime t = logged ? logs_.Now() : LogTime{};
  // A reply's length rides in wParam: the slot does not keep it, and the
  // workstation reads no entry past what came.
  const platform::WParam length = message == ipc::AM_REPLY_READY ? static_cast<platform::WParam>(body.size()) : 0;
  const bool posted = env_.PostMessage(shell_.workstationWindow, message, length, slot);
  // The rows once the workstation is told, ahead of a failure's own.
  if (logged) WriteRows(logs_, ReplyRows(body, RowCounters{delivery_.sendCounter, receive_.receiveCounter, slot, 0}, t));
  if (!posted) {
    logs_.BothStandard(kReplyPostFailedText);
    return 0;
  }
  return 1;
}

void Zelm::HandleUms(std::span<const std::byte> body) {
  if (!shared_.ums || !shared_.umsHeader) return;
  auto box = [this](std::string_view text) { env_.MessageBox(0, text, kUmsSemCaption, platform::MB_OK); };
  std::optional<platform::Semaphore>& ums = shared_.umsSemaphore;
  UmsBatch& batch = delivery_.umsBatch;

  // The ring's semaphore is taken once for the frames of a batch; the write
  // position follows when the batch is published.
  if (!batch.open) OpenUmsBatch();
  uint32_t i = batch.nextWrite;
  ipc::UmsQueueEntry& entry = shared_.ums->entries[i];

  if (LoadFull(entry) != ipc::kEntryFree) {
    // The collector empties the ring only when told of what is in it.
    NoticeUmsCollector();
    // The message is never dropped: wait for the workstation to empty the
    // entry. Meanwhile nothing more is read from the link. Each step ends
    // early when the collector moves its read position on and says so.
    const uint32_t* readPosition = ipc::ReadPositionWord(*shared_.umsHeader);
    for (;;) {
      const uint32_t seenRead = platform::ReadSharedWord(readPosition);
      const bool polled = WaitSemaphore(ums);
      if (!polled) env_.MessageBox(0, kUmsPollWaitErrorText, kUmsPollWaitCaption, platform::MB_OK);
      const uint32_t flag = LoadFull(entry);
      if (polled && !ReleaseSemaphore(ums)) box(kUmsReleaseErrorText);
      if (flag == ipc::kEntryFree) break;
      platform::WaitForWordChange(readPosition, seenRead, settings_.umsRetryStep);
    }
    OpenUmsBatch();
    i = batch.nextWrite;
  }
  std::memcpy(entry.message, body.data(), body.size());
  std::memset(entry.message + body.size(), 0, sizeof(entry.message) - body.size());
  StoreFull(entry, ipc::kEntryFull);
  batch.nextWrite = ipc::NextPosition(i, ipc::kUshmqEntries);
  batch.stored = true;
  delivery_.lastRingIndex = static_cast<int32_t>(i);

  if (logs_.TrafficLogOpen()) {
    const std::span<const std::byte> stored(reinterpret_cast<const std::byte*>(entry.message), body.size());
    WriteRows(logs_, UmsRows(stored,
                             RowCounters{delivery_.sendCounter, receive_.receiveCounter, 0, static_cast<int32_t>(i)},
                             logs_.Now()));
  }
  delivery_.umsNoticePending = true;
}

void Zelm::OpenUmsBatch() {
  UmsBatch& batch = delivery_.umsBatch;
  batch.held = WaitSemaphore(shared_.umsSemaphore);
  if (!batch.held) env_.MessageBox(0, kUmsWaitErrorText, kUmsSemCaption, platform::MB_OK);
  batch.open = true;
  batch.stored = false;
  // The position comes from another process: one outside the ring is taken
  // for its start rather than written past the ring's end.
  batch.nextWrite = shared_.umsHeader->nextWrite;
  if (batch.nextWrite >= ipc::kUshmqEntries) batch.nextWrite = 0;
}

void Zelm::PublishUmsBatch() {
  UmsBatch& batch = delivery_.umsBatch;
  if (!batch.open) return;
  batch.open = false;
  auto box = [this](std::string_view text) { env_.MessageBox(0, text, kUmsSemCaption, platform::MB_OK); };
  if (batch.held && !ReleaseSemaphore(shared_.umsSemaphore)) box(kUmsReleaseErrorText);
  batch.held = false;
  if (!batch.stored) return;
  const bool headerHeld = WaitSemaphore(shared_.umsHeaderSemaphore);
  if (!headerHeld) box(kUmsHeaderWaitErrorText);
  shared_.umsHeader->nextWrite = batch.nextWrite;
  if (headerHeld && !ReleaseSemaphore(shared_.umsHeaderSemaphore)) box(kUmsHeaderReleaseErrorText);
}

void Zelm::NoticeUmsCollector() {
  PublishUmsBatch();
  if (!delivery_.umsNoticePending) return;
  delivery_.umsNoticePending = false;
  env_.PostThreadMessage(shared_.collectorThread, ipc::AM_UMS_READY, 0, 0);
}

namespace {

void WriteRows(ZelmLogs& logs, const std::vector<std::string>& rows) {
  for (const std::string& row : rows) logs.TrafficLine(row);
}

}  // namespace

}  // namespace zelm
