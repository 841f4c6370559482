// The flagship index trend's feed: the latest flagship values from the index
// detail broadcasts (main-window messages 1146 and 2276), when a broadcast
// becomes a trend point, the restart at the start of the day, the intraday
// history the host sends after log-on, and the reference value.
//
// Messages 1146 and 2276: wParam is the address of the 16-byte index block
// (value i32 at +8 in hundredths, hour, minute, second bytes at +12..+14),
// kept alive by its sender; the handlers copy it at once.
#pragma once

#include <cstdint>
#include <functional>

#include "common/named_hook.h"
#include "platform/kernel/message.h"

inline constexpr size_t kMorvalDetailBlockSize = 16;

// The end of the host's index history (code 1114, 12 bytes).
struct IndexEnd {
  int32_t code;   // 1114
  int32_t total;  // the points the host has sent
  uint8_t unused8[4];
};
static_assert(sizeof(IndexEnd) == 12);

struct MorvalDetailBlock {
  uint8_t bytes[kMorvalDetailBlockSize] = {};
};

struct IndexTrendFeedState {
  MorvalDetailBlock block;
  int32_t indexTrendReference = 0;
  bool trendStarted = false;
  bool trendReloadPending = false;
  char indexFlag = 0;  // the status character of the last flagship broadcast
  // The previous close of index row 0 (until the index table exists, the
  // log-on reply's index value), the log-on reply's trend offset and the
  // market session, as the workstation keeps them.
  NamedHook<int32_t()> reloadValue{"IndexTrendFeedState::reloadValue"};
  NamedHook<int16_t()> logonOffset{"IndexTrendFeedState::logonOffset"};
  NamedHook<int32_t()> marketSession{"IndexTrendFeedState::marketSession"};
  // Refreshes the index windows' lists after a broadcast.
  NamedHook<void()> refreshIndexList{"IndexTrendFeedState::refreshIndexList"};
};

IndexTrendFeedState& IndexTrendFeed();
void ResetIndexTrendFeed();

// The broadcast handling keeps the index flag character of the latest flagship value here.
void SetIndexFlag(char flag);

platform::LResult ProcessMorvalDetail(platform::Hwnd window, platform::WParam block);
platform::LResult ProcessPcasMorvalDetail(platform::Hwnd window, platform::WParam block);
void ResetIndexTrend();
// The trend rule before the trend window is made.
void ApplyIndexTrendRule();
// The index download's end as the main window handles it: gaps filled, the
// reference set by the rule, the trend started.
void CompleteIndexTrend();
// The number of points in the trend list (the downloaded ones after a reset).
int32_t IndexTrendPointCount();
// Message 1976: one 772-byte download record.
void AppendIndexDownloadRecord(const uint8_t* record);
// Message 1977: the 12-byte end; true when the count matched.
bool HandleIndexEnd(platform::Hwnd indexWindow, const uint8_t* record);
// Double click on list 301 of an index window: opens or raises the trend window.
void IndexWindowOpenTrend();
