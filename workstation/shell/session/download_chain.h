// The start-of-day download chain of a category-0 trader: orders, trades,
// stop-loss orders, returned orders, returned stop-loss orders and block
// deals per logged-on segment, the odd-lot market's orders, trades and
// returned orders, then the trader limits and group-wise limits per segment
// and the location id. Each step sends one request; the next is sent when
// the step's answer and its end-of-download notice have both arrived, in
// either order. A step whose answer or notice never comes times out (the
// wait KDP_WAIT_DOWNLOAD_STEP_MS) and halts like a failed download.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/kernel/clock.h"
#include "platform/kernel/message.h"

// Download kinds: the step number is the chain's own name for the kind.
// The day's basket orders (kind 40) come first, from the older host while
// it is logged on (the odd-lot market connected): the basket marks of the
// order and trade downloads need them. Baskets are not the day's business:
// a refusal or a step that times out leaves them out and the chain goes on.
inline constexpr int32_t kStepBasketOrders = 40;
inline constexpr int32_t kStepOrders = 41;
inline constexpr int32_t kStepTrades = 42;
inline constexpr int32_t kStepBlockDeals = 43;
inline constexpr int32_t kStepReturnedOrders = 45;
inline constexpr int32_t kStepStopLoss = 68;
inline constexpr int32_t kStepReturnedStopLoss = 69;

// HFT download mode of a segment (from notice 9051; 0 until known).
int16_t HftDownloadMode(int32_t segment);
// True when (step, segment) is in today's list.
bool DownloadPairQualifies(int32_t step, int32_t segment);

int32_t NextDownloadStep(int32_t step, int32_t segment);
int32_t NextDownloadSegment(int32_t step, int32_t segment);
// 1 when it sent the first qualifying pair at or after (step, segment), 0 when none is left.
int SendDownloadStep(int32_t step, int32_t segment);
// Steps 41, 42 and 45 for segment 604: 1; others 0.
int SendOddLotDownloadStep(int32_t step);
void AdvanceDownloadChain(int32_t step, int32_t segment);
// 1 when queued ("Downloading Trade Limits. Please wait ..." in the status line).
int SendTraderLimitsRequest(int32_t segment);
int32_t GetFirstSegmentCode();
// The group-wise limits request for a segment; when it cannot be queued the
// chain halts with its text and the result is false.
bool RequestGroupLimits(int32_t segment);

// Starts the chain from the log-on reply: the first logged-on exchange
// segment's orders, else the odd-lot market's when it is logged on. The host
// tells each logged-on segment's HFT mode (notice 9051) only after its log-on
// reply, and the mode decides whether that segment's orders are downloaded:
// while a logged-on segment's mode is still unknown the first step waits for
// it, at most HftNoticeWait(); a segment still unknown then downloads as mode
// 0 does (no orders).
void StartDownloadChain();
// The wait for the HFT notices (KDP_WAIT_HFT_NOTICE_MS, default 3 s).
platform::Duration HftNoticeWait();
// Called by LOGONDETAILS' HFT notice timer: sends the first step once every
// logged-on segment's mode is known or the wait has passed.
void HftNoticeWaitTick();

// The host link's hand-over points: the download answers and end notices.
void HandleDownloadReply(uint32_t handedAs, int32_t code, const uint8_t* reply);
void HandleDownloadEnd(int32_t code, const uint8_t* message);
// Installs the two above as HostLink().hooks.downloadReply / completeDownloadStep.
void InstallDownloadChainHooks();

// The LOGONDETAILS answers that run the limit steps.
void HandleTraderLimitsAnswer(platform::WParam handedAs, const uint8_t* reply);
void HandleGroupLimitsAnswer(platform::WParam handedAs, const uint8_t* reply);
void HandleErrorCodesAnswer(platform::WParam handedAs, const uint8_t* reply);
void HandleLocationIdAnswer(platform::WParam handedAs, const uint8_t* reply);
void HandleEndOfLogonAnswer(platform::WParam handedAs, const uint8_t* reply);
// The location id step after the group-wise limits.
void RunLocationIdStep();

// Arms (again) the wait for an answer the start of the day needs: when it
// passes, `haltText` is shown and the workstation halts. Disarmed by the next
// step, by the trader's boxes and by the end of the downloads.
void ArmChainWait(std::string_view haltText, std::string_view caption);
void DisarmChainWait();
// The wait for a step's answer and notice; then the chain halts.
platform::Duration DownloadStepWait();
// Called by the step timer: halts when the step that armed it is still waiting.
void DownloadStepTimedOut(uint64_t generation);
