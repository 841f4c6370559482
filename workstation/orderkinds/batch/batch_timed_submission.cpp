/*
 * Starts the whole batch at a set exchange time without blocking the window's thread. The Set Time
 * button checks the fields, turns them into milliseconds since midnight and sets a timer. Its tick
 * works out the exchange time afresh and then sets the next, shorter wait, hands over to a
 * one-shot timer, or starts the run through SubmitBatchOrders. The set time and the armed flag
 * live in g_timed, the length of the last short wait in g_finalWait. Both timers belong to the
 * batch order window, so without that window nothing is timed.
 */
#include "workstation/orderkinds/batch/batch_timed_submission.h"

#include <cstdio>
#include <cstdlib>

#include "platform/window/dialog.h"
#include "platform/window/message_box.h"
#include "platform/window/timer.h"
#include "platform/window/window.h"
#include "workstation/market/broadcast/broadcast_log.h"
#include "workstation/market/broadcast/broadcast_state.h"
#include "workstation/orderkinds/batch/batch_order_parts.h"
#include "workstation/orderkinds/batch/batch_order_window.h"
#include "workstation/orderkinds/batch/batch_submission_run.h"
#include "workstation/orderkinds/batch/batch_window_state.h"

using namespace platform;

namespace {

constexpr uintptr_t kFinalTimer = 8063;  // the one-shot start on the set time
// All in milliseconds: the remaining time at which the one-shot timer takes over, the lateness at
// which the run still starts without a question, and the least lead asked for while no averaged
// clock offset exists.
constexpr int32_t kLastStep = 50, kLateAllowed = 800, kMinimumAhead = 60000;

BatchTimedState g_timed;
// Goes above 0 when the one-shot timer is set. It tells the tick which of the two timers it is
// serving and keeps the wait for the log line.
int32_t g_finalWait = 0;

void Box(std::string_view text, std::string_view caption, uint32_t type) {
  BatchOrderWindow().hooks.box(BatchOrderWindowHandle(), text, caption, type);
}

struct DayTime {
  int32_t h, m, s, ms;
};
// The full count goes in through ms and is spread over the four fields: 33330250 becomes 9, 15,
// 30, 250. Used for log lines; the timing itself works on undivided milliseconds.
DayTime Split(int32_t value) {
  DayTime c{0, 0, 0, value};
  SplitMilliseconds(c.h, c.m, c.s, c.ms);
  return c;
}

void Log(const char* text) { BatchOrderWindow().hooks.timeLogLine(text); }

// These placeholders fail the digit test in ReadField, so an untouched field cannot pass for a
// time.
void ShowFieldsIdle() {
  SetBatchControlText(kBatchHours, "HH");
  SetBatchControlText(kBatchMinutes, "MM");
  SetBatchControlText(kBatchSeconds, "SS");
}

// The caption follows the state and does not decide anything: SetAutoSubmitTime tells setting from
// resetting by g_timed.armed.
void SetTimeCaption(bool armed) { SetBatchControlText(kBatchSetTime, armed ? "R&e-Set Time" : "Set &Time"); }

// One time field: its value, or -1 after its refusal.
int ReadField(int id, int maximum, const char* tooHigh, bool hours) {
  // Two characters at most count, so "123" reads as 12.
  const std::string text = BatchControlText(id).substr(0, 2);
  if (text.find_first_not_of(' ') == std::string::npos) {
    BatchBeep(1, false);
    if (hours) Box("Hours not entered", "ERROR", MB_OK | MB_ICONEXCLAMATION);
    FocusBatchOrderControl(id);
    return -1;
  }
  // Blanks pass, so " 7" and "7 " both give 7. A minus sign is refused here, which keeps -1 free
  // to mean a refusal.
  if (text.find_first_not_of("0123456789 ") != std::string::npos) {
    BatchBeep(1, false);
    Box("Alphabets Not allowed", "ERROR", MB_OK | MB_ICONEXCLAMATION);
    FocusBatchOrderControl(id);
    return -1;
  }
  const int value = std::atoi(text.c_str());
  if (value > maximum) {
    BatchBeep(1, false);
    Box(tooHigh, "ERROR", MB_OK | MB_ICONEXCLAMATION);
    FocusBatchOrderControl(id);
    return -1;
  }
  return value;
}

// Reached before anything is armed, so there is no timer to stop. The fields are emptied but stay
// enabled for another try.
void TimeElapsed() {
  Box("Time Elapsed", "Alert", MB_OK);
  SetTimeCaption(false);
  for (int id : {kBatchHours, kBatchMinutes, kBatchSeconds}) SetBatchControlText(id, "");
  FocusBatchOrderControl(kBatchHours);
}

void Arm(int32_t interval) {
  // Setting a timer id that already runs on the window restarts it with the new interval instead
  // of adding a second one.
  if (BatchOrderWindowHandle()) SetTimer(BatchOrderWindowHandle(), kAutoSubmitTimer, static_cast<uint32_t>(interval), nullptr);
}

}  // namespace

BatchTimedState& BatchTimed() { return g_timed; }

int32_t BatchLocalTimeMs() {
  const BroadcastTime t = LocalBroadcastTime(Broadcast());
  // 09:15:30.250 gives 250 + 30000 + 900000 + 32400000 = 33330250.
  return t.millisecond + 1000 * t.second + 60000 * t.minute + 3600000 * t.hour;
}

int32_t ComputeExchangeTime() {
  const BroadcastState& b = Broadcast();
  // An average of exactly 0 counts as "none yet" and falls back to the log-on offset.
  int32_t offset = b.averageOffset;
  if (offset == 0)
    offset = b.offset.milliseconds + 1000 * b.offset.seconds + 60000 * b.offset.minutes + 3600000 * b.offset.hours;
  return BatchLocalTimeMs() + offset;
}

// The fraction is cut off. With ticks exactly on time, 60000 ms shrink to 12000, 2400, 480, 96 and
// then 20 ms left (96 gives a wait of 76), where the one-shot timer takes over.
int32_t NextAutoSubmitInterval(int32_t remaining) { return static_cast<int32_t>(remaining * 0.8); }

void EnableAutoSubmitFields(bool enable) {
  for (int id : {kBatchHours, kBatchMinutes, kBatchSeconds, kBatchSetTime}) EnableBatchControl(id, enable);
}

void StopAutoSubmitTimer() {
  if (!BatchOrderWindowHandle()) return;
  KillTimer(BatchOrderWindowHandle(), kAutoSubmitTimer);
  KillTimer(BatchOrderWindowHandle(), kFinalTimer);
}

// The armed flag must still hold its old value when it is tested, so it is cleared after the
// timers. Load controls, list and field enabling are left to the callers.
void ResetAutoBatchSubmission() {
  if (g_timed.armed) StopAutoSubmitTimer();
  g_timed.armed = false;
  ShowFieldsIdle();
  for (std::string& t : g_timed.texts) t.clear();
  g_timed.batchTimeMs = 0;
  SetBatchChecked(kBatchAutoSubmit, false);
}

void AutoSubmitClicked() {
  if (BatchChecked(kBatchAutoSubmit)) {
    EnableAutoSubmitFields(true);
    SetTimeCaption(false);
    // Hours start empty and have to be typed, since ReadField refuses a blank; minutes and seconds
    // may stay at 00.
    SetBatchControlText(kBatchHours, "");
    SetBatchControlText(kBatchMinutes, "00");
    SetBatchControlText(kBatchSeconds, "00");
    FocusBatchOrderControl(kBatchHours);
    return;
  }
  if (g_timed.armed) StopAutoSubmitTimer();
  g_timed.armed = false;
  EnableBatchLoadControls(1);
  EnableAutoSubmitFields(false);
  SetTimeCaption(false);
  ShowFieldsIdle();
  for (std::string& t : g_timed.texts) t.clear();
}

// One button both sets and cancels: while a time is armed, a click ends in step 3 and the user
// starts over from the check box. Otherwise every refusal returns before a timer is set.
void SetAutoSubmitTime() {
  // 1.
  if (!BatchLoggedOnHost()) {
    Box("Please Log In into KDP before setting AutoBatch", "Error", MB_OK);
    ResetAutoBatchSubmission();
    EnableAutoSubmitFields(false);
    FocusBatchOrderControl(kBatchAutoSubmit);
    return;
  }
  // 2.
  if (BatchListCount() == 0) {
    Box("Batch Orders do not exist", "ERROR", MB_OK | MB_ICONEXCLAMATION);
    ResetAutoBatchSubmission();
    EnableAutoSubmitFields(false);
    FocusBatchOrderControl(kBatchLoadFile);
    BatchBeep(1, false);
    return;
  }
  // 3.
  if (g_timed.armed) {
    ResetAutoBatchSubmission();
    EnableAutoSubmitFields(false);
    EnableBatchLoadControls(1);
    SetTimeCaption(false);
    ShowFieldsIdle();
    FocusBatchOrderControl(kBatchHours);
    EnableBatchControl(kBatchAutoSubmit, true);
    SetBatchReply("");
    if (BatchOrderWindow().list) EnableWindow(BatchOrderWindow().list, true);
    SelectBatchEntry(-1, false);
    ResetBatchSelectAll();
    return;
  }
  // 4.
  const int hours = ReadField(kBatchHours, 23, "Invalid Hour", true);
  if (hours < 0) return;
  const int minutes = ReadField(kBatchMinutes, 59, "Invalid Minute", false);
  if (minutes < 0) return;
  const int seconds = ReadField(kBatchSeconds, 59, "Invalid Seconds", false);
  if (seconds < 0) return;
  // 5.
  g_timed.hours = hours;
  g_timed.minutes = minutes;
  g_timed.seconds = seconds;
  g_timed.texts[0] = BatchControlText(kBatchHours).substr(0, 2);
  g_timed.texts[1] = BatchControlText(kBatchMinutes).substr(0, 2);
  g_timed.texts[2] = BatchControlText(kBatchSeconds).substr(0, 2);
  // 14:30:15 gives 1000 * (50400 + 1800 + 15) = 52215000; the largest entry, 23:59:59, fits in 32
  // bits.
  g_timed.batchTimeMs = 1000 * (3600 * hours + 60 * minutes + seconds);
  // 6. Before the first time broadcast the log-on offset stands in.
  const int32_t exchange = ComputeExchangeTime();
  if (Broadcast().averageOffset == 0) {
    // A past time is sorted out first, because its difference would also fall below the minimum
    // and bring up the wrong message. A lead of 30000 ms is refused below, but accepted once an
    // average exists.
    if (g_timed.batchTimeMs <= exchange) return TimeElapsed();
    if (g_timed.batchTimeMs - exchange < kMinimumAhead) {
      Box("Please set time beyond 1 minutes of login for auto submission of batch upload of orders.", "Information",
          MB_OK);
      ResetAutoBatchSubmission();
      EnableAutoSubmitFields(false);
      FocusBatchOrderControl(kBatchAutoSubmit);
      return;
    }
  }
  // 7.
  if (g_timed.batchTimeMs <= exchange) return TimeElapsed();
  // 8.
  const int32_t interval = NextAutoSubmitInterval(g_timed.batchTimeMs - exchange);
  Arm(interval);
  const DayTime l = Split(BatchLocalTimeMs()), e = Split(exchange);
  char line[256];
  std::snprintf(line, sizeof line,
                "Set ABS On: %02d:%02d:%02d:%03d, NARV TIME: %02d:%02d:%02d:%03d, Timer:%d ,Batch Submission Time:%s:%s:%s\n",
                l.h, l.m, l.s, l.ms, e.h, e.m, e.s, e.ms, interval, g_timed.texts[0].c_str(), g_timed.texts[1].c_str(),
                g_timed.texts[2].c_str());
  Log(line);
  // 9.
  EnableBatchLoadControls(0);
  EnableAutoSubmitFields(false);
  SelectBatchEntry(-1, true);
  SetBatchSelectAllCaption(true);
  // 10.
  char reply[120];
  // The count is read after the selection above, so it covers the orders just selected.
  std::snprintf(reply, sizeof reply, "%d Order(s) selected for Auto-Submission at %02d:%02d:%02d Hrs",
                BatchSelectedCount(), hours, minutes, seconds);
  SetBatchReply(reply);
  RefreshBatchTitle();
  // With the list disabled, the selection cannot be changed by hand while the batch waits.
  if (BatchOrderWindow().list) EnableWindow(BatchOrderWindow().list, false);
  // EnableAutoSubmitFields(false) has disabled this button along with the fields. It must come
  // back, as it is the way to cancel an armed time while the check box is disabled.
  EnableBatchControl(kBatchSetTime, true);
  SetTimeCaption(true);
  EnableBatchControl(kBatchAutoSubmit, false);
  EnableBatchControl(kBatchStop, false);
  FocusBatchOrderControl(kBatchAutoSubmit);
  g_timed.armed = true;
}

// Timers are stopped and the flag cleared before the run begins, so no later tick can start the
// same batch again.
void StartAutoBatchSubmission() {
  StopAutoSubmitTimer();
  g_timed.armed = false;
  ResetAutoBatchSubmission();
  EnableBatchLoadControls(0);
  SelectBatchEntry(-1, true);
  // False starts a fresh run with new counters instead of resuming a stopped one.
  SubmitBatchOrders(false);
  for (std::string& t : g_timed.texts) t.clear();
  g_timed.batchTimeMs = 0;
  ShowFieldsIdle();
  SetTimeCaption(false);
}

void AutoSubmitTimerTick() {
  if (!BatchOrderWindowHandle()) return;
  // Both timers end up here, and a value above 0 marks the one-shot. Platform timers repeat until
  // killed, hence the KillTimer before anything else.
  if (g_finalWait > 0) {
    // The one-shot start on the set time.
    KillTimer(BatchOrderWindowHandle(), kFinalTimer);
    const int32_t slept = g_finalWait;
    // Cleared before the run starts, so that the next armed time begins with the ordinary path
    // again.
    g_finalWait = 0;
    const DayTime l = Split(BatchLocalTimeMs()), e = Split(ComputeExchangeTime());
    char line[200];
    std::snprintf(line, sizeof line, "Started ABS: %02d:%02d:%02d:%03d and Sleept For: %d, NARV TIME: %02d:%02d:%02d:%03d\n",
                  l.h, l.m, l.s, l.ms, slept, e.h, e.m, e.s, e.ms);
    Log(line);
    StartAutoBatchSubmission();
    return;
  }
  // 1.
  if (!KillTimer(BatchOrderWindowHandle(), kAutoSubmitTimer)) BatchOrderWindow().hooks.box(0, "Kill  Timer Failed", "", MB_OK);
  // 2.
  const int32_t exchange = ComputeExchangeTime();
  const DayTime l = Split(BatchLocalTimeMs()), e = Split(exchange);
  char line[256];
  // 3.
  if (g_timed.batchTimeMs <= exchange) {
    // Not negative inside this branch, so the cast is exact. For a set time of 33300000, exchange
    // time 33300650 is 650 late and starts at once; 33301200 is 1200 late and asks first.
    const uint32_t late = static_cast<uint32_t>(exchange - g_timed.batchTimeMs);
    if (late <= static_cast<uint32_t>(kLateAllowed)) {
      std::snprintf(line, sizeof line,
                    "Timer has elapsed Started ABS: %02d:%02d:%02d:%03d and Late By : %u, NARV TIME: %02d:%02d:%02d:%03d\n",
                    l.h, l.m, l.s, l.ms, late, e.h, e.m, e.s, e.ms);
      Log(line);
      StartAutoBatchSubmission();
      return;
    }
    // The repeating timer was killed above; otherwise it could tick again under the box's message
    // loop. The times logged afterwards were taken before the question, so they leave out the
    // user's thinking time.
    if (BatchOrderWindow().hooks.box(BatchOrderWindowHandle(), "Time elapsed Do you want to submit the batch ", "Clock",
                                MB_YESNO | MB_ICONEXCLAMATION) == IDYES) {
      std::snprintf(line, sizeof line,
                    "Started ABS on confirmation: %02d:%02d:%02d:%03d and Later By: %u, NARV TIME: %02d:%02d:%02d:%03d\n",
                    l.h, l.m, l.s, l.ms, late, e.h, e.m, e.s, e.ms);
      Log(line);
      StartAutoBatchSubmission();
      return;
    }
    std::snprintf(line, sizeof line,
                  "Time Elapsed, Current Time: %02d:%02d:%02d:%03d, Batch Time: %02d:%02d:%02d, NARV TIME: %02d:%02d:%02d:%03d\n",
                  l.h, l.m, l.s, l.ms, g_timed.hours, g_timed.minutes, g_timed.seconds, e.h, e.m, e.s, e.ms);
    Log(line);
    return;
  }
  // 4.
  const int32_t remaining = g_timed.batchTimeMs - exchange;
  if (remaining <= kLastStep) {
    // From 1 to 50 here, since 0 and less were handled above; the test for the one-shot relies on
    // that.
    g_finalWait = remaining;
    SetTimer(BatchOrderWindowHandle(), kFinalTimer, static_cast<uint32_t>(remaining), nullptr);
    return;
  }
  std::snprintf(line, sizeof line, "Time Left: %02d \n", remaining);
  Log(line);
  // Each wait is taken from the newly measured remainder, so late ticks and a changed clock offset
  // correct themselves. The smallest remainder here, 51, still gives a wait of 40.
  const int32_t next = NextAutoSubmitInterval(remaining);
  std::snprintf(line, sizeof line, "Next 80  on: %02d:%02d:%02d:%03d, Timer At: %d, NARV TIME: %02d:%02d:%02d:%03d\n", l.h,
                l.m, l.s, l.ms, next, e.h, e.m, e.s, e.ms);
  Log(line);
  Arm(next);
}
