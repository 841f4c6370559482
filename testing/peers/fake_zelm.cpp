/*
 * Plays the communication process against the workstation's shared memory, so a test can answer
 * requests and push unsolicited messages by script. Open has to succeed first, since it maps the
 * blocks and opens the guards the other methods use. ServeRequests takes thread messages, reads
 * the named slot with ReadRequest, asks the script and gives the answer to WriteReply, which fills
 * the reply slot and posts its number to the workstation thread. PushUms works apart from that
 * path, on the ring and its header, and wakes the collector thread. The serving thread's id
 * reaches the test through a small named block.
 */
#include "testing/peers/fake_zelm.h"

#include <cstdlib>
#include <cstring>

#include "ipc/private_messages.h"
#include "ipc/shared_objects.h"
#include "platform/kernel/process_channel.h"
#include "platform/kernel/thread_message.h"
#include "platform/kernel/thread_queue.h"
#include "protocol/byte_reader.h"

namespace testpeers {
namespace {

constexpr std::string_view kControlBlockName = "fakezelm_control";

bool OpenMapping(platform::SharedMemory& memory, std::string_view name, std::string& error) {
  memory = platform::SharedMemory::Open(name);
  if (!memory || !memory.Map()) {
    error = "OpenFileMapping " + std::string(name) + ": " + memory.Error().Text();
    return false;
  }
  return true;
}

bool OpenSemaphore(platform::Semaphore& semaphore, std::string_view name, std::string& error) {
  semaphore = platform::Semaphore::Open(name);
  if (!semaphore) {
    error = "OpenSemaphore " + std::string(name) + ": " + semaphore.Error().Text();
    return false;
  }
  return true;
}

// Zelm waits for its guards in steps too, so a test that goes wrong ends.
bool TakeWithin(platform::Semaphore& semaphore, platform::Duration wait) {
  return platform::Acquired(semaphore.Wait(wait));
}

platform::Duration FullStep() { return platform::ConfiguredWait("UMS_QUEUE_FULL", platform::milliseconds(200)); }

}  // namespace

bool FakeZelm::Open() {
  // Thread messages from and to the workstation travel on the process channel.
  if (!platform::ProcessChannel::Instance().Start()) {
    error_ = "the process channel cannot start";
    return false;
  }
  // A set variable replaces the thread given earlier through SetWorkstationThread; an unset one
  // leaves it in place.
  if (const char* thread = std::getenv(kWorkstationThreadVariable)) {
    workstationThread_ = static_cast<platform::ThreadId>(std::strtoul(thread, nullptr, 10));
  }
  // The chain stops at the first object that cannot be opened, so error_ names that one and the
  // later members stay as they were.
  return OpenMapping(request_, ipc::kRequestMappingName, error_) &&
         OpenMapping(reply_, ipc::kReplyMappingName, error_) && OpenMapping(ums_, ipc::kUmsMappingName, error_) &&
         OpenMapping(umsHeader_, ipc::kUmsHeaderMappingName, error_) &&
         OpenMapping(collector_, ipc::kUmsCollectorMappingName, error_) &&
         OpenSemaphore(requestSemaphore_, ipc::kRequestSemaphoreName, error_) &&
         OpenSemaphore(replySemaphore_, ipc::kReplySemaphoreName, error_) &&
         OpenSemaphore(umsSemaphore_, ipc::kUmsSemaphoreName, error_) &&
         OpenSemaphore(umsHeaderSemaphore_, ipc::kUmsHeaderSemaphoreName, error_);
}

// Gives nothing for a slot number out of range, a missing mapping, a guard not obtained in 10 s, a
// slot that is not busy or a message ReadRequestMessage turns down. The slot's status is left as
// it is: reading a request does not free it.
std::optional<std::vector<uint8_t>> FakeZelm::ReadRequest(int slotNumber) {
  if (!ipc::IsSlotNumber(slotNumber) || !request_.Data()) return std::nullopt;
  if (!TakeWithin(requestSemaphore_, platform::seconds(10))) return std::nullopt;
  const auto* mapping = reinterpret_cast<const ipc::RequestMapping*>(request_.Data());
  const ipc::RequestSlot& slot = mapping->slots[slotNumber - 1];
  std::optional<std::vector<uint8_t>> out;
  if (slot.status == ipc::kSlotBusy) {
    if (auto message = ipc::ReadRequestMessage(slot)) {
      // The bytes are copied out while the guard is held, so the caller's copy no longer depends
      // on the slot once it is released.
      const auto* bytes = reinterpret_cast<const uint8_t*>(message->data());
      out.emplace(bytes, bytes + message->size());
    }
  }
  requestSemaphore_.Release();
  return out;
}

// Changes nothing, and reports nothing, when the mapping is absent or the guard is not obtained in
// 10 s.
void FakeZelm::FreeAllRequestSlots() {
  if (!request_.Data() || !TakeWithin(requestSemaphore_, platform::seconds(10))) return;
  auto* mapping = reinterpret_cast<ipc::RequestMapping*>(request_.Data());
  for (ipc::RequestSlot& slot : mapping->slots) slot.status = ipc::kSlotFree;
  requestSemaphore_.Release();
}

bool FakeZelm::WriteReply(int slotNumber, std::span<const uint8_t> message, bool refused, platform::Duration wait) {
  if (!ipc::IsSlotNumber(slotNumber) || !reply_.Data() || message.size() > ipc::kMaxReplyLength) return false;
  if (!TakeWithin(replySemaphore_, wait)) return false;
  auto* mapping = reinterpret_cast<ipc::ReplyMapping*>(reply_.Data());
  ipc::ReplySlot& slot = mapping->slots[slotNumber - 1];
  // The announcement carries no length, so the whole slot is cleared first; otherwise a short
  // reply would be followed by the tail of a longer earlier one.
  std::memset(slot.message, 0, sizeof slot.message);
  if (!message.empty()) std::memcpy(slot.message, message.data(), message.size());
  // Released before posting, so the woken thread does not find the guard still held by this call.
  // The slot number travels in lParam, counted from 1.
  replySemaphore_.Release();
  return platform::PostThreadMessage(workstationThread_, refused ? ipc::AM_REQUEST_FAILED : ipc::AM_REPLY_READY, 0,
                                     slotNumber);
}

std::vector<uint8_t> FakeZelm::RefusalRecord(int32_t controlCode, int slotNumber, int32_t errorNumber,
                                             const std::string& text) {
  // Four 4-byte numbers fill bytes 0 to 15 and the text field takes the next 80, 96 bytes in all.
  // The trader id is written as 0.
  std::vector<uint8_t> record(16 + 80, 0);
  protocol::ByteWriter writer(record.data(), record.size());
  writer.WriteI32(controlCode);
  writer.WriteI32(slotNumber);
  writer.WriteI32(0);
  writer.WriteI32(errorNumber);
  // Cutting at 79 characters leaves one byte of the 80-byte field for a closing zero.
  writer.WriteText(text.substr(0, 79), 80);
  return record;
}

platform::ThreadId FakeZelm::CollectorThread() const {
  if (!collector_.Data()) return 0;
  return reinterpret_cast<const ipc::UmsCollectorBlock*>(collector_.Data())->collectorThreadId;
}

bool FakeZelm::AnnounceUms() {
  return platform::PostThreadMessage(CollectorThread(), ipc::AM_UMS_READY, 0, 0);
}

// Reads the write position under the header guard, fills that entry under the ring guard, then
// takes the header guard again to move the position on. The two guards are never held together
// here. The position is remembered between these steps, so the method counts on one pusher at a
// time.
bool FakeZelm::PushUms(std::span<const uint8_t> message, platform::Duration wait, bool announce) {
  if (!ums_.Data() || !umsHeader_.Data() || message.size() > ipc::kUmsMessageSize) return false;
  auto* ring = reinterpret_cast<ipc::USHMQ*>(ums_.Data());
  auto* header = reinterpret_cast<ipc::UshmqHeader*>(umsHeader_.Data());
  // This deadline limits the retries on a full entry; each guard is separately given up to `wait`.
  const platform::TimePoint deadline = platform::Now() + wait;
  if (!TakeWithin(umsHeaderSemaphore_, wait)) return false;
  const uint32_t position = header->nextWrite;
  umsHeaderSemaphore_.Release();
  if (position >= ipc::kUshmqEntries) return false;
  for (;;) {
    if (!TakeWithin(umsSemaphore_, wait)) return false;
    ipc::UmsQueueEntry& entry = ring->entries[position];
    if (entry.full != ipc::kEntryFull) {
      std::memset(entry.message, 0, sizeof entry.message);
      std::memcpy(entry.message, message.data(), message.size());
      // Marked full only after the bytes are in place and while the guard is still held, so a
      // reader that takes the guard sees a complete entry.
      entry.full = ipc::kEntryFull;
      umsSemaphore_.Release();
      break;
    }
    // Never dropped: the entry is waited for while the workstation catches up.
    umsSemaphore_.Release();
    // Checked after an attempt, so even a `wait` of zero looks at the entry once if the guard is
    // free.
    if (platform::Now() >= deadline) return false;
    platform::SleepFor(FullStep());
  }
  if (!TakeWithin(umsHeaderSemaphore_, wait)) return false;
  header->nextWrite = ipc::NextPosition(position, ipc::kUshmqEntries);
  umsHeaderSemaphore_.Release();
  // The message is already in the ring at this point; false here means only that the wake-up could
  // not be posted.
  return !announce || AnnounceUms();
}

ScriptedReply EchoReply(std::span<const uint8_t> request) {
  return ScriptedReply{std::vector<uint8_t>(request.begin(), request.end()), false, true};
}

int ServeRequests(FakeZelm& zelm, const std::function<ScriptedReply(std::span<const uint8_t>)>& script, int limit,
                  platform::Duration idle) {
  platform::ThreadQueue& queue = platform::ThreadQueue::Current();
  int served = 0;
  while (served < limit) {
    platform::Message m;
    // The idle time starts afresh for each message taken, including those skipped below as not
    // being requests.
    const platform::TimePoint deadline = platform::Now() + idle;
    bool got = false;
    while (!got) {
      if (queue.Peek(m, {}, true)) {
        got = true;
      } else if (!queue.Wait(deadline)) {
        // Peek runs before Wait, so messages already queued are served without waiting; a wake-up
        // that brings no message loops back towards the same deadline.
        return served;
      }
    }
    if (m.message == kFakeZelmQuit || m.message == platform::WM_QUIT) return served;
    if (m.message != ipc::AM_SEND_REQUEST) continue;
    const int slotNumber = static_cast<int>(m.lParam);
    std::optional<std::vector<uint8_t>> request = zelm.ReadRequest(slotNumber);
    // Counted before the request is checked, so an unreadable slot or a script that sends no
    // answer still uses up one of `limit`.
    ++served;
    if (!request) continue;
    ScriptedReply reply = script(*request);
    if (reply.send) zelm.WriteReply(slotNumber, reply.message, reply.refused);
  }
  return served;
}

bool PublishFakeZelmThread() {
  // Static, so the named block stays open after the function returns and the other side can still
  // find it.
  static platform::SharedMemory block;
  block = platform::SharedMemory::Create(kControlBlockName, 8);
  if (!block || !block.Map()) return false;
  platform::ThreadQueue::Current();  // the queue exists before anyone posts to it
  const uint32_t id = platform::CurrentThreadId();
  std::memcpy(block.Data(), &id, sizeof id);
  return true;
}

platform::ThreadId WaitForFakeZelmThread(platform::Duration wait) {
  const platform::TimePoint deadline = platform::Now() + wait;
  while (platform::Now() < deadline) {
    if (platform::SharedMemory::Exists(kControlBlockName)) {
      platform::SharedMemory block = platform::SharedMemory::Open(kControlBlockName);
      if (block && block.Map()) {
        uint32_t id = 0;
        std::memcpy(&id, block.Data(), sizeof id);
        // Zero is taken as a block whose id has not been written yet, so polling goes on every 5
        // ms until the deadline.
        if (id != 0) return id;
      }
    }
    platform::SleepFor(platform::milliseconds(5));
  }
  return 0;
}

}  // namespace testpeers
