/*
 * Empties the calling thread's message queue around each test and reports what was in it. The
 * listener drains at both ends of a test, so the "before" line shows messages that arrived between
 * tests. Both calls act on the thread that runs the listener, not on threads a test starts.
 */
#include "testing/support/queue_drain.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>

#include "platform/kernel/message.h"
#include "platform/kernel/thread_queue.h"

namespace testsupport {

std::vector<uint32_t> DrainThreadQueue() {
  std::vector<uint32_t> removed;
  std::shared_ptr<platform::ThreadQueue> queue = platform::ThreadQueue::Find(platform::CurrentThreadId());
  if (!queue) return removed;
  // Sent work goes first because running it may post messages, which the loop below then removes.
  queue->RunSent();
  // Bounded: a queue holds at most kCapacity posted messages, and whatever
  // keeps posting meanwhile belongs to the test that is ending.
  platform::Message m;
  // The `<=` gives one turn more than a full queue needs, which leaves room for the pending quit.
  for (size_t i = 0; i <= platform::ThreadQueue::kCapacity && (queue->PostedCount() > 0 || queue->QuitPosted());
       ++i) {
    if (!queue->Peek(m, {}, true)) break;
    removed.push_back(m.message);
  }
  return removed;
}

namespace {

class QueueDrain : public ::testing::EmptyTestEventListener {
 public:
  void OnTestStart(const ::testing::TestInfo& test) override { Report(test, "before", DrainThreadQueue()); }
  void OnTestEnd(const ::testing::TestInfo& test) override { Report(test, "after", DrainThreadQueue()); }

 private:
  static void Report(const ::testing::TestInfo& test, const char* when, const std::vector<uint32_t>& removed) {
    if (removed.empty()) return;
    std::string numbers;
    for (size_t i = 0; i < removed.size() && i < 8; ++i) numbers += " " + std::to_string(removed[i]);
    if (removed.size() > 8) numbers += " ...";
    std::fprintf(stderr, "[ queue    ] %zu message(s) left in the thread's queue %s %s.%s:%s\n", removed.size(),
                 when, test.test_suite_name(), test.name(), numbers.c_str());
  }
};

}  // namespace

// GoogleTest's listener list takes ownership of the object.
void InstallQueueDrain() { ::testing::UnitTest::GetInstance()->listeners().Append(new QueueDrain); }

}  // namespace testsupport
