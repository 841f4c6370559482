// The order-under-process queue: the prompts one by one, the re-sending of
// the retried deletions one per reply, and the growth past 1000 entries.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "workstation/orders/pending/oup_queue.h"

namespace {

struct Recorder {
  std::vector<int> prompts;
  std::vector<int32_t> sent;
  std::vector<int> buttons;
  int sendResult = 1;
  void Attach(OupQueue& q) {
    q.actions.showPrompt = [this](int entry) { prompts.push_back(entry); };
    q.actions.resendDelete = [this](int32_t order) {
      if (sendResult == 1) sent.push_back(order);
      return sendResult;
    };
    q.actions.enableButtons = [this](int mode) { buttons.push_back(mode); };
  }
};

TEST(OupQueue, RetryCancelRetryResendsTheFirstAndThirdOnePerReply) {
  OupQueue q;
  Recorder r;
  r.Attach(q);
  for (int32_t order : {11, 12, 13}) ASSERT_TRUE(q.AppendDelete(order));
  EXPECT_EQ(r.prompts, std::vector<int>{0});  // the others wait for the first answer
  q.Answer(kOupRetry);
  q.Answer(kOupCancelled);
  q.Answer(kOupRetry);
  EXPECT_EQ(r.prompts, (std::vector<int>{0, 1, 2}));
  EXPECT_TRUE(r.sent.empty());  // the batch is still being sent
  q.FinishBatch();
  EXPECT_EQ(r.sent, std::vector<int32_t>{11});
  EXPECT_EQ(r.buttons.back(), 2);
  // The reply to the re-sent deletion continues the queue.
  q.batchFinished = true;
  q.ResendOupDeletes();
  EXPECT_EQ(r.sent, (std::vector<int32_t>{11, 13}));
  EXPECT_TRUE(q.Empty());
  EXPECT_EQ(r.buttons.back(), 1);
  EXPECT_EQ(q.mode, 0);
}

TEST(OupQueue, EveryPromptCancelledEmptiesTheQueueWhenTheBatchEnds) {
  OupQueue q;
  Recorder r;
  r.Attach(q);
  q.AppendDelete(1);
  q.AppendDelete(2);
  q.Answer(kOupCancelled);
  q.Answer(kOupCancelled);
  q.FinishBatch();
  EXPECT_TRUE(r.sent.empty());
  EXPECT_TRUE(q.Empty());
  EXPECT_EQ(r.buttons.back(), 1);
}

TEST(OupQueue, AnUnqueuedResendStaysForTheNextPass) {
  OupQueue q;
  Recorder r;
  r.Attach(q);
  q.AppendDelete(5);
  q.Answer(kOupRetry);
  r.sendResult = -1;  // no free request slot
  q.FinishBatch();
  EXPECT_EQ(q.entries[0].status, kOupRetry);
  r.sendResult = 1;
  q.ResendOupDeletes();
  EXPECT_EQ(r.sent, std::vector<int32_t>{5});
  EXPECT_TRUE(q.Empty());
}

TEST(OupQueue, TheThousandAndFirstEntryGrowsTheBlock) {
  OupQueue q;
  for (int32_t i = 0; i < 1000; ++i) ASSERT_TRUE(q.AppendDelete(i));
  EXPECT_EQ(q.entries.size(), 1000u);
  ASSERT_TRUE(q.AppendDelete(1000));
  EXPECT_EQ(q.entries.size(), 1999u);
  EXPECT_EQ(q.highest, 1998);
  EXPECT_EQ(q.entries[1000].orderIndex, 1000);
  // A growth the memory refuses leaves the order out.
  OupQueue small;
  std::string failed;
  small.actions.memoryFailed = [&](std::string_view text) { failed = text; };
  small.memoryLimitEntries = 1000;
  for (int32_t i = 0; i < 1000; ++i) small.AppendDelete(i);
  EXPECT_FALSE(small.AppendDelete(1000));
  EXPECT_EQ(failed, "OUP - Memory Expansion Failure");
  EXPECT_EQ(small.count, 1000);
}

TEST(OupQueue, TheBlockIsTakenFreeAndReleasedWithThePrompt) {
  OupQueue q;
  ASSERT_TRUE(q.AppendDelete(4));
  q.Answer(kOupRetry);
  ASSERT_TRUE(q.AllocOupQueue());  // a new prompt starts afresh
  EXPECT_EQ(q.entries.size(), 1000u);
  EXPECT_EQ(q.count, 0);
  EXPECT_EQ(q.mode, 0);
  EXPECT_EQ(q.entries[0].orderIndex, -1);
  q.FreeOupQueue();
  EXPECT_TRUE(q.entries.empty());
  // A queue that cannot have its first block says so and queues nothing.
  OupQueue none;
  std::string failed;
  none.actions.memoryFailed = [&](std::string_view text) { failed = text; };
  none.memoryLimitEntries = 999;
  EXPECT_FALSE(none.AppendDelete(1));
  EXPECT_EQ(failed, "OUP - Memory Allocation Failure");
  EXPECT_EQ(none.count, 0);
}

TEST(OupQueue, AModificationRetriedIsResentOnceCancelledGivesTheButtonsBack) {
  OupQueue q;
  int modifies = 0;
  std::vector<int> buttons;
  q.actions.resendModify = [&] { ++modifies; };
  q.actions.enableButtons = [&](int m) { buttons.push_back(m); };
  q.BeginModify(7);
  EXPECT_EQ(q.modifyOrder, 7);
  q.AnswerModify(true);
  EXPECT_EQ(modifies, 1);
  EXPECT_EQ(q.mode, 0);
  EXPECT_EQ(q.modifyOrder, -1);
  q.BeginModify(8);
  q.AnswerModify(false);
  EXPECT_EQ(q.modifyOrder, -1);
  EXPECT_EQ(modifies, 1);
  EXPECT_EQ(buttons, std::vector<int>{1});
}

}  // namespace
