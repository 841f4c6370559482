// "A&uto Submit All": the whole batch submitted at a set exchange time. Timer
// 8062 fires after 80 % of the time left, again and again, until 50 ms or less
// remain; a one-shot timer then starts the run on the set time (the window's
// thread never sleeps). Every step goes to the submission time log.
#pragma once

#include <cstdint>
#include <string>

struct BatchTimedState {
  bool armed = false;
  int32_t batchTimeMs = 0;  // since midnight
  int hours = 0, minutes = 0, seconds = 0;
  std::string texts[3];
};
BatchTimedState& BatchTimed();

// Exchange time of day in milliseconds: the local clock plus the exchange
// clock offset (the log-on offset until a time broadcast was averaged).
int32_t ComputeExchangeTime();
int32_t BatchLocalTimeMs();

// The first interval of a set time `remaining` ms ahead, and every next one.
int32_t NextAutoSubmitInterval(int32_t remaining);

void EnableAutoSubmitFields(bool enable);
void AutoSubmitClicked();
void SetAutoSubmitTime();
void AutoSubmitTimerTick();
void StopAutoSubmitTimer();
void StartAutoBatchSubmission();
void ResetAutoBatchSubmission();
