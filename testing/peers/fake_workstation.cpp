/*
 * Plays the workstation towards Zelm's window: it creates the shared mappings and their
 * semaphores, then runs a window thread for statuses and replies and a collector thread that
 * empties the UMS ring. A request is written to a free slot and its number posted; the reply
 * message brings a slot number back, and handling it copies the record and frees the slot. What
 * arrives is kept in lists under mutex_, and changed_ wakes the waits on them. Start has to
 * succeed before the calls that reach into the mappings.
 */
#include "testing/peers/fake_workstation.h"

#include <cstring>

#include "ipc/private_messages.h"
#include "ipc/shared_objects.h"
#include "ipc/version_check.h"
#include "ipc/window_names.h"
#include "platform/kernel/process_channel.h"
#include "platform/kernel/thread_message.h"
#include "platform/kernel/thread_queue.h"
#include "platform/window/message_loop.h"
#include "platform/window/messages.h"
#include "platform/window/window.h"
#include "platform/window/window_class.h"

namespace testpeers {
namespace {

// Bounds each semaphore wait, so a process that dies while holding one makes a call here give up
// instead of hanging the test.
constexpr platform::Duration kGuardWait = std::chrono::seconds(10);

// False both for a semaphore not yet created and for a wait that runs out. Give belongs only after
// a Take that returned true, or it would release a hold that someone else has.
bool Take(std::optional<platform::Semaphore>& s) {
  return s && platform::Acquired(s->Wait(kGuardWait));
}
void Give(std::optional<platform::Semaphore>& s) {
  if (s) s->Release();
}

// Treats the first 32 bits of the entry as its full/free flag. The access is atomic because the
// flag is shared with whoever fills the ring.
std::atomic_ref<uint32_t> FullFlag(ipc::UmsQueueEntry& entry) {
  return std::atomic_ref<uint32_t>(*reinterpret_cast<uint32_t*>(&entry));
}

}  // namespace

FakeWorkstation::FakeWorkstation() : FakeWorkstation(Options{}) {}
FakeWorkstation::FakeWorkstation(Options options) : options_(options), collecting_(options.collecting) {}
FakeWorkstation::~FakeWorkstation() { Stop(); }

// Stops at the first object that cannot be made and leaves the reason in error_. The tables hold
// pointers to the members, so the objects stay owned by this instance after the loops.
bool FakeWorkstation::CreateObjects() {
  struct M {
    platform::SharedMemory* memory;
    std::string_view name;
    size_t size;
  };
  const M mappings[] = {{&request_, ipc::kRequestMappingName, ipc::kRequestMappingSize},
                        {&reply_, ipc::kReplyMappingName, ipc::kReplyMappingSize},
                        {&ums_, ipc::kUmsMappingName, ipc::kUmsMappingSize},
                        {&name_, ipc::kServerNameMappingName, ipc::kServerNameMappingSize},
                        {&ipadd_, ipc::kSocketAddressMappingName, ipc::kSocketAddressMappingSize},
                        {&umsHeader_, ipc::kUmsHeaderMappingName, ipc::kUmsHeaderMappingSize},
                        {&collector_, ipc::kUmsCollectorMappingName, ipc::kUmsCollectorMappingSize}};
  for (const M& m : mappings) {
    *m.memory = platform::SharedMemory::Create(m.name, m.size);
    if (!m.memory->IsOpen() || !m.memory->Map()) {
      error_ = "cannot create " + std::string(m.name) + ": " + m.memory->Error().Text();
      return false;
    }
  }
  struct S {
    std::optional<platform::Semaphore>* semaphore;
    std::string_view name;
  };
  const S semaphores[] = {{&requestSem_, ipc::kRequestSemaphoreName},  {&replySem_, ipc::kReplySemaphoreName},
                          {&umsSem_, ipc::kUmsSemaphoreName},          {&nameSem_, ipc::kServerNameSemaphoreName},
                          {&ipaddSem_, ipc::kSocketAddressSemaphoreName}, {&umsHeaderSem_, ipc::kUmsHeaderSemaphoreName}};
  for (const S& s : semaphores) {
    // A count of 1 with a maximum of 1 makes each semaphore a lock that starts out free, so the
    // first Take does not need an earlier Give.
    s.semaphore->emplace(platform::Semaphore::Create(s.name, 1, 1));
    if (!(*s.semaphore)->IsOpen()) {
      error_ = "cannot create " + std::string(s.name);
      return false;
    }
  }
  // SendHostRequest takes only slots marked free, so each one is marked before the first request.
  for (ipc::RequestSlot& slot : Requests().slots) slot.status = ipc::kSlotFree;
  return true;
}

bool FakeWorkstation::Start() {
  if (started_) return true;
  if (!platform::ProcessChannel::Instance().Start()) {
    error_ = "the process channel does not start";
    return false;
  }
  // The mappings have to exist before the threads start, since the collector writes its thread id
  // into one of them right away.
  if (!CreateObjects()) return false;
  collectorRunner_ = std::thread([this] { RunCollector(); });
  windowThread_ = std::thread([this] { RunWindow(); });
  // Set before the wait below, so that if the wait fails Stop still ends and joins both threads.
  started_ = true;
  // Both threads publish themselves before anything is started against them.
  for (int i = 0; i < 5'000 && (collectorThread_ == 0 || window_ == 0); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  // Reached after 5,000 sleeps of a millisecond, so at least five seconds, when a thread has not
  // reported.
  if (collectorThread_ == 0 || window_ == 0) {
    error_ = "the window or the collector did not start";
    return false;
  }
  return true;
}

// Each thread is ended through its own queue: the collector by a message it knows, the window
// thread by a quit that ends its GetMessage loop. Clearing started_ first makes a second call,
// such as the destructor's after an explicit Stop, return at once.
void FakeWorkstation::Stop() {
  if (!started_) return;
  started_ = false;
  if (collectorThread_ != 0) platform::PostThreadMessage(collectorThread_, ipc::AM_COLLECTOR_QUIT, 0, 0);
  if (auto q = platform::ThreadQueue::Find(windowThreadId_)) q->PostQuit(0);
  if (collectorRunner_.joinable()) collectorRunner_.join();
  if (windowThread_.joinable()) windowThread_.join();
}

void FakeWorkstation::RunCollector() {
  // The queue is obtained before the thread id is given out, as others use that id to post to it.
  platform::ThreadQueue& queue = platform::ThreadQueue::Current();
  const ipc::UmsCollectorBlock block{platform::CurrentThreadId()};
  std::memcpy(collector_.Data(), &block, sizeof block);
  // Set after the shared block is filled. Start waits for this value, so the block is ready for
  // readers by the time Start succeeds.
  collectorThread_ = platform::CurrentThreadId();
  for (;;) {
    platform::Message m;
    if (!queue.Get(m, platform::MessageFilter{platform::kThreadMessagesOnly, ipc::kCollectorFirstMessage,
                                              ipc::kCollectorLastMessage}))
      return;
    if (m.message == ipc::AM_COLLECTOR_QUIT) return;
    if (m.message == ipc::AM_UMS_READY) {
      {
        std::lock_guard lock(mutex_);  // a waiter between its check and its sleep still hears it
        ++umsReady_;
      }
      changed_.notify_all();
      // With collecting off the notice is still counted but the entries stay in the ring, which
      // lets a test look at a ring that nobody empties.
      if (collecting_) Drain();
    }
  }
}

// Takes entries from the ring until it meets a free one. The read position is guarded by
// umsHeaderSem_ and the entries by umsSem_; the two are held in turn and not together, so this
// loop cannot deadlock with a process that takes them in the other order. It runs on the collector
// thread alone, so no second reader moves the position between the steps.
void FakeWorkstation::Drain() {
  // The waiters hear once for all the entries taken in this pass.
  size_t taken = 0;
  for (;;) {
    std::vector<uint8_t> message;
    if (!Take(umsHeaderSem_)) break;
    // The position comes from shared memory; the remainder keeps any value inside the ring.
    const uint32_t read = RingHeader().nextRead % ipc::kUshmqEntries;
    Give(umsHeaderSem_);
    if (!Take(umsSem_)) break;
    ipc::UmsQueueEntry& entry = Ring().entries[read];
    const bool full = FullFlag(entry).load() != ipc::kEntryFree;
    if (full) {
      message.assign(entry.message, entry.message + sizeof entry.message);
      // Freed only after the copy, because a free entry may be overwritten by the next message.
      FullFlag(entry).store(ipc::kEntryFree);
    }
    Give(umsSem_);
    if (!full) break;
    if (Take(umsHeaderSem_)) {
      RingHeader().nextRead = ipc::NextPosition(read, ipc::kUshmqEntries);
      Give(umsHeaderSem_);
    }
    std::lock_guard lock(mutex_);
    collected_.push_back(std::move(message));
    ++taken;
  }
  if (taken > 0) changed_.notify_all();
}

// Entries that came while collecting was off have had their notice already, so a new one is posted
// to have them drained. Posting keeps Drain on the collector thread. The posted notice also adds
// one to the count that WaitForUmsReady looks at.
void FakeWorkstation::SetCollecting(bool on) {
  collecting_ = on;
  if (on && collectorThread_ != 0) platform::PostThreadMessage(collectorThread_, ipc::AM_UMS_READY, 0, 0);
}

platform::LResult FakeWorkstation::WndProc(platform::Hwnd hwnd, uint32_t message, platform::WParam wParam,
                                           platform::LParam lParam) {
  // Creation hands over the instance, which is kept in the window's user data for later messages.
  // Messages that come before this one find no instance and go to the default handling.
  if (message == platform::WM_CREATE) {
    const auto* create = reinterpret_cast<const platform::CreateStruct*>(lParam);
    platform::SetWindowLongPtr(hwnd, platform::GWLP_USERDATA,
                               reinterpret_cast<platform::LongPtr>(create->lpCreateParams));
    return 0;
  }
  auto* self = reinterpret_cast<FakeWorkstation*>(platform::GetWindowLongPtr(hwnd, platform::GWLP_USERDATA));
  if (self && message >= platform::WM_USER) {
    WindowMessage m{message, static_cast<intptr_t>(wParam), static_cast<intptr_t>(lParam), {}};
    // The reply is taken out before the message is recorded, so a test that sees the message finds
    // its record filled in.
    if ((message == ipc::AM_REPLY_READY || message == ipc::AM_REQUEST_FAILED) && self->options_.dispatchReplies)
      self->DispatchReply(m);
    self->Record(std::move(m));
    return 0;
  }
  return platform::DefWindowProc(hwnd, message, wParam, lParam);
}

// Slot numbers start at 1, so lParam 3 means index 2; a number out of range leaves the record
// empty. The slot is freed only after the copy, since a free slot can be taken by the next request
// and its reply would replace this one. requestSem_ is taken inside replySem_ here, so other code
// that needs both has to keep that order.
void FakeWorkstation::DispatchReply(WindowMessage& m) {
  if (!ipc::IsSlotNumber(m.lParam)) return;
  const int index = static_cast<int>(m.lParam) - 1;
  const bool held = Take(replySem_);
  const auto record = ipc::ReplyRecord(Replies().slots[index]);
  m.record.assign(reinterpret_cast<const uint8_t*>(record.data()),
                  reinterpret_cast<const uint8_t*>(record.data()) + record.size());
  if (Take(requestSem_)) {
    Requests().slots[index].status = ipc::kSlotFree;
    Give(requestSem_);
  }
  if (held) Give(replySem_);
}

void FakeWorkstation::Record(WindowMessage m) {
  {
    std::lock_guard lock(mutex_);
    messages_.push_back(std::move(m));
  }
  changed_.notify_all();
}

void FakeWorkstation::RunWindow() {
  windowThreadId_ = platform::CurrentThreadId();
  platform::ThreadQueue::Current();
  platform::WndClass wc;
  wc.lpfnWndProc = &FakeWorkstation::WndProc;
  wc.lpszClassName = ipc::kWorkstationClass;
  wc.isPublic = true;
  platform::RegisterClass(wc);  // already there when a second fake runs in this process
  // Passing this as the creation parameter is what lets the static WndProc find its instance.
  const platform::Hwnd hwnd = platform::CreateWindowEx(0, ipc::kWorkstationClass, "NARV", 0, 0, 0, 100, 100, 0, 0,
                                                       0, this);
  window_ = hwnd;
  platform::Message m;
  while (platform::GetMessage(&m, 0, 0, 0)) platform::DispatchMessage(&m);
  // Done here because a window has to be destroyed by the thread that created it.
  platform::DestroyWindow(hwnd);
}

std::vector<FakeWorkstation::WindowMessage> FakeWorkstation::Messages() const {
  std::lock_guard lock(mutex_);
  return messages_;
}

// Works on the copy from Messages(), so the lock is not held while the statuses are picked out in
// order of arrival.
std::vector<std::pair<intptr_t, intptr_t>> FakeWorkstation::Statuses() const {
  std::vector<std::pair<intptr_t, intptr_t>> out;
  for (const WindowMessage& m : Messages())
    if (m.message == ipc::AM_CONNECTION_STATUS) out.emplace_back(m.wParam, m.lParam);
  return out;
}

// done runs with mutex_ held, so it must look only at the list it is given; calling Messages() or
// Collected() from it would lock the mutex twice. It is tried before the first sleep, so messages
// already recorded count.
bool FakeWorkstation::WaitForMessages(const std::function<bool(const std::vector<WindowMessage>&)>& done,
                                      platform::Duration timeout) const {
  std::unique_lock lock(mutex_);
  return changed_.wait_for(lock, timeout, [&] { return done(messages_); });
}

// Matches a status anywhere in the record, including an old one. To wait for a repeat of the same
// status, call ClearRecords first.
bool FakeWorkstation::WaitForStatus(intptr_t state, intptr_t code, platform::Duration timeout) const {
  return WaitForMessages(
      [&](const std::vector<WindowMessage>& ms) {
        for (const WindowMessage& m : ms)
          if (m.message == ipc::AM_CONNECTION_STATUS && m.wParam == state && m.lParam == code) return true;
        return false;
      },
      timeout);
}

// Failed requests count as replies too, and the count covers everything recorded since the last
// ClearRecords.
bool FakeWorkstation::WaitForReplies(size_t count, platform::Duration timeout) const {
  return WaitForMessages(
      [&](const std::vector<WindowMessage>& ms) {
        size_t n = 0;
        for (const WindowMessage& m : ms)
          if (m.message == ipc::AM_REPLY_READY || m.message == ipc::AM_REQUEST_FAILED) ++n;
        return n >= count;
      },
      timeout);
}

std::vector<std::vector<uint8_t>> FakeWorkstation::Collected() const {
  std::lock_guard lock(mutex_);
  return collected_;
}

// The count of ready notices is not reset, so WaitForUmsReady goes on counting from the start of
// the run.
void FakeWorkstation::ClearRecords() {
  std::lock_guard lock(mutex_);
  messages_.clear();
  collected_.clear();
}

bool FakeWorkstation::WaitForCollected(size_t count, platform::Duration timeout) const {
  std::unique_lock lock(mutex_);
  return changed_.wait_for(lock, timeout, [&] { return collected_.size() >= count; });
}

bool FakeWorkstation::WaitForUmsReady(int count, platform::Duration timeout) const {
  std::unique_lock lock(mutex_);
  return changed_.wait_for(lock, timeout, [&] { return umsReady_.load() >= count; });
}

platform::Hwnd FakeWorkstation::FindZelm() const { return platform::FindWindow(ipc::kZelmClass, ipc::kZelmTitle); }

// Nothing signals a new window here, so it is looked for every 5 ms. The last look after the
// deadline means that a timeout of zero still checks once.
bool FakeWorkstation::WaitForZelm(platform::Duration timeout) const {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (std::chrono::steady_clock::now() < deadline) {
    if (FindZelm() != 0) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return FindZelm() != 0;
}

// The answer is read from the first four bytes of the block, so the block has to exist before the
// message is sent and the send has to wait for the window to handle it. It gives -1 when the block
// cannot be made or the window does not answer within ten seconds.
int32_t FakeWorkstation::VersionCheck() {
  platform::SharedMemory block = platform::SharedMemory::Create(ipc::kZelmVersionMappingName,
                                                                ipc::kZelmVersionMappingSize);
  if (!block.IsOpen() || !block.Map()) return -1;
  platform::LResult result = 0;
  if (!platform::SendMessageTimeout(FindZelm(), ipc::AM_ZELMVERCHK, 0, 0, platform::SMTO_NORMAL, 10'000, &result))
    return -1;
  int32_t version = 0;
  std::memcpy(&version, block.Data(), sizeof version);
  return version;
}

// The window is looked up once, as the workstation keeps Zelm's handle, and
// again when a post to it fails (a Zelm started anew).
bool FakeWorkstation::PostToZelm(uint32_t message, platform::WParam wParam, platform::LParam lParam) {
  platform::Hwnd zelm = zelmWindow_.load();
  if (zelm != 0 && platform::PostMessage(zelm, message, wParam, lParam)) return true;
  zelm = FindZelm();
  zelmWindow_ = zelm;
  return platform::PostMessage(zelm, message, wParam, lParam);
}

bool FakeWorkstation::ConnectRequest(int32_t memberId, int32_t traderId) {
  // Both ids travel in one number, so traderId has to stay below the factor for the two to be told
  // apart again.
  return PostToZelm(ipc::AM_CONNECT_REQ, 0, memberId * ipc::kConnectValueFactor + traderId);
}

// Tries the slots from 1 upwards and returns the number used, or -1 when none is free, a semaphore
// wait runs out or the post fails. Finding a slot free, marking it busy and writing the message
// happen in one hold of requestSem_, so two callers cannot take the same slot. The hold ends
// before the post, so the receiver can take the semaphore at once.
int FakeWorkstation::SendHostRequest(std::span<const uint8_t> message) {
  for (int slot = 1; slot <= ipc::kSlotCount; ++slot) {
    if (!Take(requestSem_)) return -1;
    ipc::RequestSlot& s = Requests().slots[slot - 1];
    const bool free = s.status == ipc::kSlotFree;
    if (free) {
      s.status = ipc::kSlotBusy;
      ipc::WriteRequestMessage(s, std::as_bytes(message));
    }
    Give(requestSem_);
    if (free) return PostToZelm(ipc::AM_SEND_REQUEST, 0, slot) ? slot : -1;
  }
  return -1;
}

bool FakeWorkstation::DestroyZelm() {
  // Forgotten first, so the next post looks for a new window instead of trying the destroyed one.
  zelmWindow_ = 0;
  platform::LResult result = 0;
  return platform::SendMessageTimeout(FindZelm(), platform::WM_DESTROY, 0, 0, platform::SMTO_NORMAL, 10'000,
                                      &result);
}

// These four are plain casts of the start of each mapping, usable only once CreateObjects has
// mapped them. They take no lock: the caller holds the matching semaphore while others may be
// using the memory.
ipc::RequestMapping& FakeWorkstation::Requests() { return *reinterpret_cast<ipc::RequestMapping*>(request_.Data()); }
ipc::ReplyMapping& FakeWorkstation::Replies() { return *reinterpret_cast<ipc::ReplyMapping*>(reply_.Data()); }
ipc::USHMQ& FakeWorkstation::Ring() { return *reinterpret_cast<ipc::USHMQ*>(ums_.Data()); }
ipc::UshmqHeader& FakeWorkstation::RingHeader() { return *reinterpret_cast<ipc::UshmqHeader*>(umsHeader_.Data()); }

// Empty when the semaphore cannot be taken, which includes a call before Start.
std::string FakeWorkstation::SocketAddress() {
  std::string text;
  if (Take(ipaddSem_)) {
    text = ipc::SocketAddressText(*reinterpret_cast<const ipc::SocketAddressBlock*>(ipadd_.Data()));
    Give(ipaddSem_);
  }
  return text;
}

// Marks each entry full without touching its bytes or the read position, so a writer finds no
// room. Collecting should be off: a Drain would take the entries as messages and free them again.
void FakeWorkstation::FillRing() {
  if (!Take(umsSem_)) return;
  for (ipc::UmsQueueEntry& e : Ring().entries) FullFlag(e).store(ipc::kEntryFull);
  Give(umsSem_);
}

}  // namespace testpeers
