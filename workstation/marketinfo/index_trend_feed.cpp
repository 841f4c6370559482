/*
 * Turns index detail broadcasts and the host's downloaded history into points of the shared index
 * trend. Both broadcast handlers copy the incoming block into one feed state, reload the reference
 * if a reset is pending, and add a point only when the trend has started and the session allows
 * it. Downloaded records append points until the end record arrives; a matching count then fills
 * the gaps, opens the window and starts the trend. The hooks in the feed state supply the reload
 * value, the log-on offset and the session.
 */
#include "workstation/marketinfo/index_trend_feed.h"

#include <cstdio>
#include <cstring>

#include "platform/window/message_box.h"
#include "platform/window/paint.h"
#include "platform/window/window.h"
#include "workstation/market/trend/index_trend.h"
#include "workstation/market/trend/index_trend_window.h"
#include "workstation/shell/hostlink/request_path.h"

namespace {

constexpr int32_t kDownloadRecordSize = 772;
constexpr int32_t kDownloadPointsMax = 190;

int32_t I32(const uint8_t* bytes, size_t offset) {
  int32_t value = 0;
  std::memcpy(&value, bytes + offset, sizeof value);
  return value;
}

int32_t ReloadValue() {
  const IndexTrendFeedState& s = IndexTrendFeed();
  return s.reloadValue ? s.reloadValue() : 0;
}

int32_t Session() {
  const IndexTrendFeedState& s = IndexTrendFeed();
  return s.marketSession ? s.marketSession() : 0;
}

IndexTrendTick TickOfBlock() {
  const IndexTrendFeedState& s = IndexTrendFeed();
  IndexTrendTick tick;
  tick.value = I32(s.block.bytes, 8);
  tick.hour = s.block.bytes[12];
  tick.minute = s.block.bytes[13];
  tick.second = s.block.bytes[14];
  tick.flag = s.indexFlag;
  tick.session = Session();
  return tick;
}

// The feed and the trend each hold a copy of the reference; setting both here keeps them equal.
void SetReference(int32_t value) {
  IndexTrendFeed().indexTrendReference = value;
  IndexTrend().reference = value;
}

// Steps 1 to 3 of both handlers: the block kept, the reference reloaded after a reset.
bool KeepBlock(platform::WParam block) {
  IndexTrendFeedState& s = IndexTrendFeed();
  const auto* bytes = reinterpret_cast<const uint8_t*>(block);
  if (!bytes) return false;
  std::memcpy(s.block.bytes, bytes, kMorvalDetailBlockSize);
  if (s.trendReloadPending) {
    s.trendStarted = true;
    SetReference(ReloadValue());
    // Reads the reference that SetReference has just stored, so the first point and the reference
    // start from the same value.
    IndexTrend().list.points[0].Value = s.indexTrendReference;
  }
  return true;
}

void RefreshIndexList() {
  const IndexTrendFeedState& s = IndexTrendFeed();
  if (s.refreshIndexList) s.refreshIndexList();
}

void OpenTrendWindow() {
  // The rule runs first so that the reference is already set when the window is created.
  ApplyIndexTrendRule();
  CreateIndexTrendWindow();
  const platform::Hwnd window = IndexTrendWindowHandle();
  if (!window) return;
  platform::ShowWindow(window, platform::SW_SHOW);
  platform::UpdateWindow(window);
  platform::BringWindowToTop(window);
}

}  // namespace

IndexTrendFeedState& IndexTrendFeed() {
  static IndexTrendFeedState state;
  return state;
}

void ResetIndexTrendFeed() { IndexTrendFeed() = IndexTrendFeedState{}; }

void SetIndexFlag(char flag) { IndexTrendFeed().indexFlag = flag; }

// A point needs a started trend and either flag 'O' or 'P' or a session of at least 3. With flag
// 'X' and session 2 the block is still kept and the list refreshed, but no point is added.
platform::LResult ProcessMorvalDetail(platform::Hwnd, platform::WParam block) {
  if (!KeepBlock(block)) return 1;
  const IndexTrendFeedState& s = IndexTrendFeed();
  if (s.trendStarted && (s.indexFlag == 'O' || s.indexFlag == 'P' || Session() >= 3))
    AddIndexTrendPoint(IndexTrend(), TickOfBlock());
  RefreshIndexList();
  return 1;
}

platform::LResult ProcessPcasMorvalDetail(platform::Hwnd, platform::WParam block) {
  if (!KeepBlock(block)) return 1;
  const IndexTrendFeedState& s = IndexTrendFeed();
  if (s.trendStarted && Session() >= 1) AddIndexTrendPointEx(IndexTrend(), TickOfBlock());
  RefreshIndexList();
  return 1;
}

// Only marks the reload as pending and prepares the 07:59 point; the reference itself changes at
// the next broadcast or the next ApplyIndexTrendRule.
void ResetIndexTrend() {
  IndexTrendFeed().trendReloadPending = true;
  IndexTrendPoint& first = IndexTrend().list.points[0];
  first.Hour = 7;
  first.Minute = 59;
  first.Value = ReloadValue();
}

void ApplyIndexTrendRule() {
  IndexTrendFeedState& s = IndexTrendFeed();
  if (s.trendReloadPending) {
    SetReference(ReloadValue());
  } else {
    const int16_t offset = s.logonOffset ? s.logonOffset() : 0;
    // Derived from the first point, not from the old reference, so repeated calls do not add the
    // offset twice.
    SetReference(IndexTrend().list.points[0].Value + offset);
  }
}

void CompleteIndexTrend() {
  FillIndexTrendGaps(IndexTrend());
  ApplyIndexTrendRule();
  IndexTrendFeed().trendStarted = true;
}

int32_t IndexTrendPointCount() { return IndexTrend().list.count; }

void AppendIndexDownloadRecord(const uint8_t* record) {
  if (!record) return;
  ForwardReplyToMessageScreen(1976, record, kDownloadRecordSize);
  int32_t n = I32(record, 4);
  // 190 points fill the record exactly: 12 + 4 * 190 = 772. The clamp keeps a negative or larger
  // count from reading outside it.
  n = n < 0 ? 0 : n > kDownloadPointsMax ? kDownloadPointsMax : n;
  IndexTrendState& trend = IndexTrend();
  if (trend.traceFile) std::fprintf(trend.traceFile, "%d\n", static_cast<int>(n));
  for (int32_t i = 0; i < n; ++i) {
    const uint8_t* point = record + 12 + 4 * i;
    int16_t whole = 0;
    std::memcpy(&whole, point, sizeof whole);
    // Whole index points become hundredths, as in the broadcasts: 24500 becomes 2450000. Widening
    // to 32 bits comes before the multiplication because the product does not fit 16 bits.
    const int32_t value = static_cast<int32_t>(whole) * 100;
    if (!AppendDownloadedTrendPoint(trend, value, point[2], point[3])) break;
    if (trend.traceFile) std::fprintf(trend.traceFile, "%d,%d,%d\n", static_cast<int>(value), point[2], point[3]);
  }
  if (trend.traceFile) std::fflush(trend.traceFile);
}

bool HandleIndexEnd(platform::Hwnd indexWindow, const uint8_t* record) {
  if (!record) return false;
  IndexEnd end{};
  std::memcpy(&end, record, sizeof end);
  ForwardReplyToMessageScreen(1977, record, int(sizeof end));
  // Compared before the gaps are filled, since the host's total counts only the points it sent. On
  // a mismatch the count goes back to 0, so a partial history is not kept.
  if (end.total == IndexTrend().list.count) {
    FillIndexTrendGaps(IndexTrend());
    if (!IndexTrendWindowHandle()) OpenTrendWindow();
    IndexTrendFeed().trendStarted = true;
    RefreshIndexList();
    return true;
  }
  platform::MessageBox(indexWindow, "Mismatch in downloaded and received No. of Records", "ERROR", platform::MB_OK);
  IndexTrend().list.count = 0;
  return false;
}

void IndexWindowOpenTrend() {
  const platform::Hwnd window = IndexTrendWindowHandle();
  // An existing window is only raised and its reference left alone; a handle whose window is gone
  // leads to a new window.
  if (window && platform::IsWindow(window)) {
    platform::BringWindowToTop(window);
    return;
  }
  OpenTrendWindow();
}
