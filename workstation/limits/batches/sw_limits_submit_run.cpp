/*
 * Steps through the selected records as a small state machine driven by answers and replies.
 * Decide either asks about a group, skips a record or calls Send; OnAnswer and OnReply pick the
 * run up again from there. The position is the sum of the submitted and not submitted counts, so a
 * handled record must be counted exactly once before Decide runs again.
 */
#include "workstation/limits/batches/sw_limits_submit_run.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

int BatchLogAction(char action) { return action == 'A' ? 9 : action == 'U' ? 10 : 11; }

bool SwLimitsSubmitRun::Start(std::vector<int> selected, SubmitKey key) {
  submitted_ = notSubmitted_ = 0;
  if (selected.empty()) {
    calls_.status("No items selected");
    return false;
  }
  selected_ = std::move(selected);
  key_ = key;
  running_ = true;
  calls_.enableControls(false);
  Decide();
  return true;
}

void SwLimitsSubmitRun::Stop() {
  // With asking_ and inFlight_ cleared, an answer or reply that arrives after the stop is ignored.
  // The two counts are kept for the caller to read.
  running_ = asking_ = inFlight_ = false;
  yesToAll_ = skipGroup_ = false;
  calls_.enableControls(true);
}

void SwLimitsSubmitRun::Decide() {
  while (running_) {
    const int index = Index();
    // Past the last record Send has nothing to send; it finds the counts adding up and reports the
    // totals.
    if (index >= int(selected_.size())) return Send();
    const BatchLimitRecord& record = store_[size_t(selected_[size_t(index)])];
    const BatchLimitRecord* before = index > 0 ? &store_[size_t(selected_[size_t(index - 1)])] : nullptr;
    // A group is a stretch of neighbours with the same key, so the selection must come sorted by
    // it: traders 101, 102, 101 would be asked about three times.
    const bool groupStarts = key_ == SubmitKey::kScripCode ? !before || before->scripCode != record.scripCode
                                                           : !before || before->trader != record.trader;
    if (!yesToAll_ && groupStarts) {
      asking_ = true;
      calls_.ask(key_, key_ == SubmitKey::kScripCode ? record.scripCode : record.trader);
      return;
    }
    if (!skipGroup_) return Send();
    // Skipped with its group: the record stays listed, deselected.
    calls_.deselect(selected_[size_t(index)]);
    ++notSubmitted_;
  }
}

void SwLimitsSubmitRun::OnAnswer(SubmitAnswer answer) {
  if (!running_ || !asking_) return;
  asking_ = false;
  yesToAll_ = skipGroup_ = false;
  switch (answer) {
    case SubmitAnswer::kYesToAll:
      yesToAll_ = true;
      // Send is called directly because Decide would see the same group start again.
      return Send();
    case SubmitAnswer::kYes:
      return Send();
    case SubmitAnswer::kNo:
      // This record and the rest of its group stay listed, deselected.
      skipGroup_ = true;
      calls_.deselect(selected_[size_t(Index())]);
      ++notSubmitted_;
      return Decide();
    case SubmitAnswer::kNoAfterYesToAll:
    case SubmitAnswer::kCancel:
      return Stop();
  }
}

void SwLimitsSubmitRun::Send() {
  const int index = Index();
  if (int(selected_.size()) - submitted_ == notSubmitted_) {
    char text[96];
    std::snprintf(text, sizeof text, "%d items selected and %d items submitted", int(selected_.size()), submitted_);
    calls_.status(text);
    return Stop();
  }
  const BatchLimitRecord& record = store_[size_t(selected_[size_t(index)])];
  char text[128];
  std::snprintf(text, sizeof text, "Sending Qry no %d for trader no : %ld Sc Code %ld", index, long(record.trader),
                long(record.scripCode));
  calls_.status(text);
  if (!calls_.send(record)) {
    // Nothing more can go: the run ends where it is and says so.
    std::snprintf(text, sizeof text, "Request could not be sent: %d items selected and %d items submitted",
                  int(selected_.size()), submitted_);
    calls_.status(text);
    return Stop();
  }
  // Set after send returns, so the reply must come later than that call; OnReply drops one with no
  // request in flight.
  inFlight_ = true;
}

void SwLimitsSubmitRun::OnReply(bool failedOnWay, int16_t status, std::string_view text) {
  if (!running_ || !inFlight_) return;
  inFlight_ = false;
  // Taken before a count changes, since Index() then points at the next record.
  const int number = selected_[size_t(Index())];
  BatchLimitRecord& record = store_[size_t(number)];
  if (failedOnWay) {
    calls_.beep(3);
    calls_.status("Host Error. Apply Failed");
    calls_.log(BatchLogAction(record.action), "Host Error. Apply Failed");
    return Stop();
  }
  // A longer host text is cut to leave room for the terminating zero; the log gets it whole.
  const size_t n = std::min(text.size(), sizeof record.replyText - 1);
  std::memcpy(record.replyText, text.data(), n);
  record.replyText[n] = '\0';
  calls_.log(BatchLogAction(record.action), text);
  if (status == 0) {
    record.state = 'D';
    calls_.unlist(number);
    ++submitted_;
  } else {
    calls_.beep(3);
    calls_.deselect(number);
    record.state = 'V';
    ++notSubmitted_;
  }
  Decide();
}
