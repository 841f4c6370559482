// The submission run of the scrip-wise batch: the selected loaded records
// are sent one request at a time, the administrator asked once per trader
// (or per scrip code, by the sort key) whether to send that group; each
// reply marks its record submitted (it leaves the list) or refused (it stays,
// deselected, with the host's text), then the run decides what comes next.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "common/named_hook.h"
#include "workstation/limits/batches/sw_limit_lines.h"

// The confirmation box's answers (message 2137).
enum class SubmitAnswer { kYesToAll = 72, kYes = 73, kNo = 74, kNoAfterYesToAll = 75, kCancel = 76 };
enum class SubmitKey { kTrader, kScripCode };

// The admin log actions of a set request: 9 add, 10 update, 11 delete.
int BatchLogAction(char action);

struct SwSubmitCalls {
  // Shows the confirmation box for this trader or scrip code; its answer
  // comes back through OnAnswer.
  NamedHook<void(SubmitKey key, int32_t value)> ask{"SwSubmitCalls::ask"};
  // Queues the set request (22006) of the record; false when it cannot be queued.
  NamedHook<bool(const BatchLimitRecord& record)> send{"SwSubmitCalls::send"};
  NamedHook<void(std::string_view)> status{"SwSubmitCalls::status"};
  NamedHook<void(int recordNumber)> deselect{"SwSubmitCalls::deselect"};
  NamedHook<void(int recordNumber)> unlist{"SwSubmitCalls::unlist"};  // a submitted record leaves the list
  NamedHook<void(bool on)> enableControls{"SwSubmitCalls::enableControls"};   // off for the run's length
  NamedHook<void(int action, std::string_view text)> log{"SwSubmitCalls::log"};  // record index -2
  NamedHook<void(int times)> beep{"SwSubmitCalls::beep"};
};

class SwLimitsSubmitRun {
 public:
  SwLimitsSubmitRun(std::vector<BatchLimitRecord>& store, SwSubmitCalls calls) : store_(store), calls_(std::move(calls)) {}
  // `selected`: the record numbers of the selected items in list order.
  // False (with "No items selected") when there are none.
  bool Start(std::vector<int> selected, SubmitKey key);
  void OnAnswer(SubmitAnswer answer);
  // The reply to the request in flight: `failedOnWay` when it never reached the host.
  void OnReply(bool failedOnWay, int16_t status, std::string_view text);

  bool Running() const { return running_; }
  bool Asking() const { return asking_; }
  int Selected() const { return int(selected_.size()); }
  int Submitted() const { return submitted_; }
  int NotSubmitted() const { return notSubmitted_; }

 private:
  void Decide();
  void Send();
  void Stop();
  int Index() const { return submitted_ + notSubmitted_; }

  std::vector<BatchLimitRecord>& store_;
  SwSubmitCalls calls_;
  std::vector<int> selected_;
  SubmitKey key_ = SubmitKey::kTrader;
  int submitted_ = 0, notSubmitted_ = 0;
  bool yesToAll_ = false, skipGroup_ = false;
  bool running_ = false, asking_ = false, inFlight_ = false;
};
