/*
 * Applies the host's limit notices to the limit engine and queues the two download requests.
 * HandleLimitsNotice picks a handler by notice number; the handler reads fields at fixed offsets,
 * writes them through the engine, has utilisation recalculated and tells the trader. A scrip-wise
 * download spans several notices: its pages collect rows in the engine's window table, and the end
 * notice checks their count before copying them into the trader's own limits. The progress between
 * those notices is kept in the single LimitNoticeState that LimitNotices returns.
 */
#include "workstation/limits/engine/limit_notices.h"

#include <algorithm>
#include <cstring>

#include "protocol/byte_reader.h"
#include "workstation/limits/engine/limit_internals.h"

namespace {

// Copies the bytes, since a field of the body need not be aligned for a direct read. No length is
// checked here, so the caller must hold at least `at` + 4 bytes.
int32_t I32(const uint8_t* body, size_t at) {
  int32_t v = 0;
  std::memcpy(&v, body + at, sizeof v);
  return v;
}
// The group entries need the copy: at 20 bytes each, the second entry's first value starts at
// offset 36, which is no multiple of 8.
int64_t I64(const uint8_t* body, size_t at) {
  int64_t v = 0;
  std::memcpy(&v, body + at, sizeof v);
  return v;
}

// Relies on the three segment codes being consecutive, 601 to 603.
bool KnownSegment(int32_t segment) { return segment >= kSegmentEquityCode && segment <= kSegmentCurrencyCode; }

const char* ZeroLotText() {
  return "Invaild Qunatity Multiplier for  Scrip (%ld) in master, Pls re-download Currency Contract Master.";
}

// A received quantity as the rows keep it: currency in lots (-1 stays -1);
// nullopt-like false for a currency contract whose lot size is 0.
bool RowQuantity(const ScripMasterRecord& s, int32_t& qty) {
  // -1 means no limit and must not be divided: -1 / 1000 is 0 in integer arithmetic, which would
  // turn "no limit" into "nothing allowed".
  if (s.Segment != 'X' || qty == -1) return true;
  const int32_t lot = LimitEngineInternals::LotSize(s);
  if (lot <= 0) {
    qty = 0;
    return false;
  }
  // The remainder is dropped: 2500 units at a lot size of 1000 become 2 lots.
  qty /= lot;
  return true;
}

// The scrip's quantities in lots; a currency contract of lot size 0 gets 0
// and the trader is told.
void ToRowQuantities(LimitNoticeHooks& h, const ScripMasterRecord& s, int32_t& buy, int32_t& sell) {
  // Both sides are converted before the test, so a bad lot size gives one message, not two. If
  // just one side fails, the other becomes 0 as well, even a -1; if both are -1 the lot size is
  // not needed and nothing is reported.
  const bool buyOk = RowQuantity(s, buy);
  const bool sellOk = RowQuantity(s, sell);
  if (!buyOk || !sellOk) {
    buy = sell = 0;
    h.error(FormatText(ZeroLotText(), long(s.ScripCode)), "ERROR");
  }
}

// Null when the code leads to no entry of the scrip master; `index` is then no usable row.
const ScripMasterRecord* ScripOfCode(LimitEngine& engine, int32_t code, int32_t& index) {
  LimitEngineInternals in{engine};
  index = in.FindCode(code);
  return in.Scrip(index);
}

// The captions come after both recalculations, so that they can show the new figures.
void RebuildAndTell(LimitEngine& engine, LimitNoticeHooks& h, uint32_t notice) {
  h.refreshLimitWindows(notice);
  engine.RecalculateLimitUtilisation();
  engine.RecalculateGroupLimitUtilisation();
  h.updateLimitCaptions();
}

void TraderLimits(LimitEngine& engine, LimitNoticeHooks& h, const uint8_t* body) {
  const int32_t segment = I32(body, 4);
  if (!KnownSegment(segment)) return;
  // The limits block of the host's trader limits (as in the 22002 answer):
  // net value at +36, the single-order quantity and value at +48 and +52.
  engine.StoreSegmentLimits(segment, I32(body, 28), I32(body, 32), I32(body, 36), I32(body, 40), I32(body, 44),
                            I32(body, 48), I32(body, 52));
  uint32_t rights = 0;
  std::memcpy(&rights, body + 20, sizeof rights);
  engine.DecodeTraderRights(segment, rights);
  // Must follow StoreSegmentLimits, which takes the new default quantities that the default rows
  // are filled from.
  engine.ApplyDefaultScripLimits();
  if (segment == kSegmentCurrencyCode) {
    const auto scrips = engine.sources.scrips();
    for (size_t i = 0; i < scrips.size(); ++i) {
      const ScripMasterRecord& s = scrips[i];
      // Only rows on the segment's defaults ('Y') are reported here; a quantity received for a
      // single scrip is checked by ToRowQuantities when it arrives.
      if (s.Segment == 'X' && LimitEngineInternals::LotSize(s) <= 0 && engine.SelfRow(int32_t(i)).limitKind == 'Y')
        h.error(FormatText(ZeroLotText(), long(s.ScripCode)), "ERROR");
    }
  }
  RebuildAndTell(engine, h, kTraderLimitsNotice);
  if (!h.administrator()) h.inform("Your Trade Limit Settings have been changed", TradeLimitsCaption(segment));
}

void ScripLimitsPage(LimitEngine& engine, LimitNoticeState& n, const uint8_t* body) {
  // The first page of a download starts the table and both counts afresh; later pages add to them.
  // This runs before the count is read, so a page with count -1 also opens a download, one without
  // rows.
  if (!n.scripDownloadRunning) {
    engine.InitScripLimitRecords(0);
    n.receivedScripRows = n.skippedScripRows = 0;
    n.scripDownloadRunning = true;
    n.hooks.markScripNoticeSequence(true);
  }
  const int32_t count = I32(body, 8);
  if (count == -1) return;
  // A count past the page's capacity is taken up to it; the end's total
  // then shows the mismatch.
  const int32_t entries = std::clamp(count, 0, kScripLimitsPageEntries);
  for (int32_t i = 0; i < entries; ++i) {
    // Each entry is 12 bytes (code, buy, sell) after a 12-byte head, so the fiftieth starts at 600
    // and ends at 612, the page's full size.
    const size_t at = 12 + 12 * size_t(i);
    const int32_t code = I32(body, at);
    int32_t index = -1;
    const ScripMasterRecord* s = ScripOfCode(engine, code, index);
    if (!s) {
      // Counted because the end notice's total covers the skipped entries too.
      ++n.skippedScripRows;
      continue;
    }
    ScripWiseLimitRecord row;
    row.scripCode = code;
    row.buyLimitQty = I32(body, at + 4);
    row.sellLimitQty = I32(body, at + 8);
    ToRowQuantities(n.hooks, *s, row.buyLimitQty, row.sellLimitQty);
    std::memcpy(row.scripId, s->ScripId, sizeof row.scripId);
    row.scripId[sizeof row.scripId - 1] = 0;
    row.masterIndex = index;
    row.limitKind = 'N';
    engine.AddWindowRow(row);
    ++n.receivedScripRows;
  }
}

void ScripLimitsEnd(LimitEngine& engine, LimitNoticeState& n, const uint8_t* body) {
  LimitNoticeHooks& h = n.hooks;
  // Cleared before the total is checked, so the next page starts a new download even after a
  // mismatch.
  n.scripDownloadRunning = false;
  h.markScripNoticeSequence(false);
  const int32_t total = I32(body, 4);
  // A total of 120 fits 117 received and 3 skipped rows. -1 carries no total to compare.
  if (total != -1 && total != n.receivedScripRows + n.skippedScripRows) {
    h.error("Mismatch in No Of downloaded Records", "ERROR!");
    engine.InitScripLimitRecords(0);
    // Leaves before the reset below, so an incomplete download is never copied into the trader's
    // limits.
    return;
  }
  // Reset first: a scrip that the download does not list falls back to its default instead of
  // keeping an earlier limit.
  engine.ResetScripLimitsToDefaults();
  if (total != -1) {
    for (const ScripWiseLimitRecord& row : engine.WindowRows()) {
      // The window rows already hold currency quantities in lots, so they are copied without
      // another conversion.
      if (!engine.CopyScripLimit(row.scripCode, row.buyLimitQty, row.sellLimitQty))
        h.error(FormatText("scrip code %ld not present in scrip master", long(row.scripCode)), "error");
    }
  } else {
    engine.InitScripLimitRecords(0);
  }
  RebuildAndTell(engine, h, kScripLimitsEndNotice);
  h.inform("Your Scripwise Profile has been changed", "Trade Limits ");
}

void GroupLimits(LimitEngine& engine, LimitNoticeHooks& h, const uint8_t* body) {
  const int32_t segment = I32(body, 4);
  // The equity notice clears the table and the other segments add to it, so equity has to come
  // first; arriving later, it would drop the rows already applied.
  if (segment == kSegmentEquityCode) engine.ResetGroupLimits();
  // 25 entries of 20 bytes after the 12-byte head make 512, the notice's full size. A negative
  // count becomes 0.
  const int32_t entries = std::clamp(I32(body, 8), 0, kGroupLimitsNoticeEntries);
  const int32_t trader = h.traderId();
  for (int32_t i = 0; i < entries; ++i) {
    const size_t at = 12 + 20 * size_t(i);
    // A name of four characters fills its field with no terminating zero, so the length is bounded
    // at 4.
    const std::string_view name(reinterpret_cast<const char*>(body + at), strnlen(reinterpret_cast<const char*>(body + at), 4));
    engine.ApplyGroupLimit(name, trader, double(I64(body, at + 4)), double(I64(body, at + 12)));
  }
  engine.RecalculateGroupLimitUtilisation();
  h.refreshLimitWindows(kGroupLimitsNotice);
  if (KnownSegment(segment)) h.inform("Your Groupwise Limit Settings have been changed", TradeLimitsCaption(segment));
}

void ScripLimitChange(LimitEngine& engine, LimitNoticeHooks& h, const uint8_t* body) {
  const int32_t code = I32(body, 8);
  const char action = char(body[20]);
  int32_t index = -1;
  const ScripMasterRecord* s = ScripOfCode(engine, code, index);
  if (!s) {
    h.error(FormatText("Scripwise Limit scrip (%ld) absent in Scrip Master", long(code)), "Error");
    return;
  }
  if (action == 'A' || action == 'U') {
    int32_t buy = I32(body, 12), sell = I32(body, 16);
    ToRowQuantities(h, *s, buy, sell);
    engine.CopyScripLimit(code, buy, sell);
    engine.RecalculateScripLimitUsage(code);
    if (action == 'A') {
      // Copied after the recalculation, so the window's new row carries the scrip's current usage.
      // Only 'A' adds a row; 'U' changes the limits alone.
      ScripWiseLimitRecord row = engine.SelfRow(index);
      engine.AddWindowRow(row);
    }
  } else if (action == 'D') {
    engine.ResetScripLimitToDefault(code);
    engine.RecalculateScripLimitUsage(code);
  } else {
    // An unknown action changes nothing, so no window is refreshed and the trader is not told.
    return;
  }
  h.refreshLimitWindows(kScripLimitChangeNotice);
  h.inform("Your Scripwise Limit Settings have been changed", "Trade Limits ");
}

std::array<uint8_t, kLimitsDownloadRequestBytes> DownloadRequestBytes(int32_t code, int32_t segment, int32_t trader) {
  std::array<uint8_t, kLimitsDownloadRequestBytes> bytes{};
  protocol::StoreLe32(bytes.data(), uint32_t(code));
  protocol::StoreLe32(bytes.data() + 4, uint32_t(segment));
  protocol::StoreLe32(bytes.data() + 8, uint32_t(trader));
  return bytes;
}

template <class Request>
int Send(LimitNoticeHooks& h, int32_t code, const Request& request) {
  if (!KnownSegment(request.segment)) return 0;
  const auto bytes = request.Bytes();
  // Slot 0 is a valid result; only a negative one means that the request was not queued. The
  // window hook is called in both cases.
  const bool queued = h.sendHostRequest(bytes.data(), int(bytes.size()), code) >= 0;
  h.scripWiseWindowWaiting(queued);
  return queued ? 1 : 0;
}

}  // namespace

std::array<uint8_t, kLimitsDownloadRequestBytes> ScripLimitsDownloadRequest::Bytes() const {
  return DownloadRequestBytes(kScripLimitsDownloadCode, segment, trader);
}
std::array<uint8_t, kLimitsDownloadRequestBytes> GroupLimitsDownloadRequest::Bytes() const {
  return DownloadRequestBytes(kGroupLimitsDownloadCode, segment, trader);
}

// One instance for the whole program, built on first use, holding the hooks and the download's
// progress together.
LimitNoticeState& LimitNotices() {
  static LimitNoticeState state;
  return state;
}

// The hooks stay wired; only the progress is cleared, so the next page counts as a first page.
void ResetLimitNotices() {
  LimitNoticeState& n = LimitNotices();
  n.scripDownloadRunning = false;
  n.receivedScripRows = n.skippedScripRows = 0;
}

const char* TradeLimitsCaption(int32_t segment) {
  switch (segment) {
    case kSegmentEquityCode: return "Equity Trade Limits ";
    case kSegmentDerivativesCode: return "Equity Derivative Trade Limits ";
    case kSegmentCurrencyCode: return "Currency Derivative Trade Limits ";
    default: return "";
  }
}

// Null bodies and other notice numbers are ignored. The handlers get no length and trust the
// caller for the body's size.
void HandleLimitsNotice(LimitEngine& engine, uint32_t notice, const uint8_t* body) {
  if (!body) return;
  LimitNoticeState& n = LimitNotices();
  switch (notice) {
    case kTraderLimitsNotice: TraderLimits(engine, n.hooks, body); return;
    case kScripLimitsPageNotice: ScripLimitsPage(engine, n, body); return;
    case kScripLimitsEndNotice: ScripLimitsEnd(engine, n, body); return;
    case kGroupLimitsNotice: GroupLimits(engine, n.hooks, body); return;
    case kScripLimitChangeNotice: ScripLimitChange(engine, n.hooks, body); return;
    default: return;
  }
}

int SendScripLimitDownloadQuery(int32_t segment) {
  LimitNoticeHooks& h = LimitNotices().hooks;
  // Cleared even if the request is then not queued, unlike the received count below.
  LimitNotices().skippedScripRows = 0;
  h.clearBatchSubmission();
  const int queued = Send(h, kScripLimitsDownloadCode, ScripLimitsDownloadRequest{segment, h.scripWiseTrader()});
  if (queued) LimitNotices().receivedScripRows = 0;
  return queued;
}

int SendGroupLimitDownloadQuery(int32_t segment) {
  LimitNoticeHooks& h = LimitNotices().hooks;
  return Send(h, kGroupLimitsDownloadCode, GroupLimitsDownloadRequest{segment, h.traderId()});
}
