// Ring 2: the exchange's session changes (market, PCAS and auction), the
// exchange clock and its offset, news headlines, the index records for the
// index windows, and the currency reference rates.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "ipc/broadcast_records.h"
#include "platform/window/message_loop.h"
#include "platform/window/timer.h"
#include "platform/window/window.h"
#include "workstation/auctions/auction_tables.h"
#include "workstation/market/broadcast/broadcast_handlers.h"
#include "workstation/market/broadcast/broadcast_log.h"
#include "workstation/market/broadcast/record_access.h"
#include "workstation/market/broadcast/session_message_box.h"
#include "workstation/market/broadcast/session_texts.h"
#include "workstation/market/market_data_tables.h"
#include "workstation/market/scrip_lookups.h"
#include "workstation/shell/frame/frame_state.h"
#include "workstation/shell/frame/main_window.h"
#include "workstation/shell/hostlink/host_link_state.h"
#include "workstation/shell/session/session_state.h"
#include "workstation/shell/ui/clock_box.h"
#include "workstation/shell/ui/ui_state.h"

namespace {

using namespace ipc::bcast;

// Clearing the whole block first keeps an earlier record's text or values out of this one. The
// text is cut to leave the last byte 0, so it stays terminated. Handlers fill the block before
// they call CountAndLog.
void Block(BroadcastState& state, int16_t seq, uint32_t value1, uint32_t value2, char kind,
           std::string_view text = {}) {
  state.block = {};
  state.block.Seq = seq;
  state.block.Value1 = value1;
  state.block.Value2 = value2;
  state.block.LineKind = kind;
  const size_t n = std::min(text.size(), sizeof state.block.Text - 1);
  if (n > 0) std::memcpy(state.block.Text, text.data(), n);
}

// Without a hook nothing is posted and the result is 0.
int PostTicker(int32_t kind, intptr_t data, int type) {
  auto& hook = HostLink().hooks.postTickerMessage;
  return hook ? hook(kind, data, type) : 0;
}

// Each reset runs once, guarded by its own flag, so a second change to session 4 or 5 leaves later
// data alone. After the reset in session 4 the closes are 0, and since ShowScripYield prices from
// the close above session 3, its yield is 0 until closes arrive again.
void PerScripSessionReset(BroadcastState& state, int32_t code) {
  if (code == 4 && state.firstSession4) {
    state.firstSession4 = false;
    for (TouchlineRecord& t : MarketDataTables().Touchline()) t.Close = 0;
  }
  if (code == 5 && state.firstSession5) {
    state.firstSession5 = false;
    std::vector<uint8_t>& flags = Frame().loading.detailBroadcastFlags;
    std::fill(flags.begin(), flags.end(), 0);
  }
}

// The order matters. The order windows and the limit hooks run while MarketSessionState still
// holds the old session. For session 4 the order windows are called twice: with false before the
// state moves and with true after it. Session 3 gets a single call, with true, before the move.
void SessionChange(BroadcastState& state, int32_t code) {
  if (state.hooks.sessionToOrderWindows && (code == 3 || code == 4)) state.hooks.sessionToOrderWindows(code, code == 3);
  SessionHooks& hooks = Session().hooks;
  CallHook(hooks.recalculateLimitUtilisation, "RecalculateLimitUtilisation");
  CallHook(hooks.updateLimitCaptions, "UpdateLimitCaptions");
  MarketSessionState() = code;
  if (code == 4 && state.hooks.sessionToOrderWindows) state.hooks.sessionToOrderWindows(4, true);
  const platform::Hwnd main = Frame().mainWindow;
  if (main) platform::SetWindowText(main, SessionChangeTitle(code));
  PerScripSessionReset(state, code);
}

// The returned-PCAS-order notice of a 2002 record.
void ReturnedOrderNotice(BroadcastState& state, const ipc::PcasSessionRecord& r) {
  // The two flags let the notice out once: asking for it clears the pending flag and sets the
  // shown flag, so a repeated record does nothing.
  if (r.sessionCode == 1 && r.char36 == 'S' && state.returnedNoticePending && !state.returnedNoticeShown) {
    state.returnedNoticePending = false;
    state.returnedNoticeShown = true;
    // The box is only asked for here, because this code runs inside the ring's drain and the box
    // must not be created there.
    DeferSessionMessageBox();
  } else if (r.sessionCode == 2 && r.char36 == 'S') {
    // The start of session 2 drops a notice that is still pending.
    state.returnedNoticePending = false;
  }
}

// The status of the auction session on the four auction windows' captions.
void ShowAuctionSessionStatus(BroadcastState& state, int16_t code) {
  const std::string status = AuctionSessionStatus(code, AuctionTables().currentAuctionText);
  if (state.hooks.auctionCaptions) state.hooks.auctionCaptions(AuctionCaptionsFor(status));
}

// Every code is counted and logged, but only 41 to 45 reach the captions, so another code leaves
// the last status standing. The PCAS auction record is the caller that has its code remembered in
// the state.
void AuctionSession(BroadcastState& state, int16_t code, int row, bool remember) {
  Block(state, 0, 0, static_cast<uint32_t>(code), ' ');
  CountAndLog(state, row);
  if (code < 41 || code > 45) return;
  if (remember) state.auctionSession = code;
  ShowAuctionSessionStatus(state, code);
}

// 01:02:03.004 becomes 3,600,000 + 120,000 + 3,000 + 4 = 3,723,004. The LL factors make the sum
// 64-bit.
int64_t TimeToMilliseconds(const BroadcastTime& t) {
  return t.millisecond + 1000LL * t.second + 60'000LL * t.minute + 3'600'000LL * t.hour;
}

// Brings any count, negative ones included, back into one day. % keeps the sign of its left side,
// so -500 needs the added day: it becomes 86,399,500, which is 23:59:59.500.
BroadcastTime FromMilliseconds(int64_t ms) {
  constexpr int64_t kDay = 86'400'000;
  ms %= kDay;
  if (ms < 0) ms += kDay;
  int32_t hours = 0, minutes = 0, seconds = 0, rest = static_cast<int32_t>(ms);
  SplitMilliseconds(hours, minutes, seconds, rest);
  return {hours, minutes, seconds, rest};
}

// The clock only moves forward. From 10:15:40, a time of 10:16:02 is a jump and goes on to the
// clock box, 10:15:45 just corrects the seconds, and 10:14:59 changes nothing.
void MoveClockBox(const BroadcastTime& t) {
  WorkstationUiState& ui = WorkstationUi();
  ClockTime& clock = ui.clock;
  bool jumped = false;
  if (clock.hours < t.hour) {
    clock = {static_cast<uint8_t>(t.hour), static_cast<uint8_t>(t.minute), static_cast<uint8_t>(t.second)};
    jumped = true;
  } else if (clock.hours == t.hour && clock.minutes < t.minute) {
    clock.minutes = static_cast<uint8_t>(t.minute);
    clock.seconds = static_cast<uint8_t>(t.second);
    jumped = true;
  } else if (clock.hours == t.hour && clock.minutes == t.minute && clock.seconds < t.second) {
    clock.seconds = static_cast<uint8_t>(t.second);
  }
  // A correction within the same minute ends here, leaving the last exchange time and the clock
  // box's timer as they were.
  if (!jumped) return;
  SetLastExchangeTime(t.hour, t.minute, t.second);
  if (ui.clockBox) {
    platform::SetTimer(ui.clockBox, kClockTimerId, kClockTimerMs, ClockTimerProc);
    platform::SendMessage(ui.clockBox, AM_CLOCK_EXCHANGE, 0, 0);
  }
}

// Runs in cycles of 50 valid time records, counted by sampleCounter: the first ten are stored as
// samples, the eleventh computes the offset from them, and the rest only advance the counter until
// it returns to 0. The eleventh record's own difference is not sampled.
void AverageOffset(BroadcastState& state, const BroadcastTime& broadcast) {
  const BroadcastTime local = LocalBroadcastTime(state);
  if (state.sampleCounter < 10) {
    // The sample is broadcast time minus local time, so a positive offset means that the
    // exchange's clock is ahead of this machine's.
    state.samples[static_cast<size_t>(state.sampleCounter)] =
        static_cast<int32_t>(TimeToMilliseconds(broadcast) - TimeToMilliseconds(local));
    state.sampleCounter++;
    return;
  }
  if (state.sampleCounter == 10) {
    std::array<int32_t, 10> sorted = state.samples;
    std::sort(sorted.begin(), sorted.end());
    int64_t sum = 0;
    // Only the six smallest samples count, so a few large ones cannot pull the average up: 40, 42,
    // 44, 46, 48 and 50 sum to 270 and give 45, whatever the other four are. The copy is sorted,
    // leaving the stored samples in order of arrival.
    for (int k = 0; k < 6; ++k) sum += sorted[static_cast<size_t>(k)];
    state.previousAverage = state.averageOffset;
    state.averageOffset = static_cast<int32_t>(sum / 6);
    const BroadcastTime exchange = FromMilliseconds(TimeToMilliseconds(local) + state.averageOffset);
    const int32_t delta = std::abs(state.averageOffset - state.previousAverage);
    char line[200];
    // A change below 10 ms is ignored so that the offset does not wander with every cycle: a new
    // average of 45 after 40 goes back to 40 and is logged as (NA) with a difference of 0. A new
    // average of 52 would be kept, with a difference of 12.
    if (delta < 10) {
      state.averageOffset = state.previousAverage;
      std::snprintf(
          line, sizeof line,
          "New Offset: %d, Delta Diff: %d (NA), at NARV Time: %02d:%02d:%02d:%03d SYSTIME: %02d:%02d:%02d:%03d \n",
          state.averageOffset, 0, exchange.hour, exchange.minute, exchange.second, exchange.millisecond, local.hour,
          local.minute, local.second, local.millisecond);
    } else {
      std::snprintf(
          line, sizeof line,
          "New Offset: %d, Delta Diff: %d (A), at NARV Time: %02d:%02d:%02d:%03d SYSTIME: %02d:%02d:%02d:%03d \n",
          state.averageOffset, delta, exchange.hour, exchange.minute, exchange.second, exchange.millisecond, local.hour,
          local.minute, local.second, local.millisecond);
    }
    if (std::FILE* at = Frame().atFile) {
      std::fputs(line, at);
      std::fflush(at);
    }
  }
  state.sampleCounter++;
  if (state.sampleCounter >= 50) state.sampleCounter = 0;
}

// Both time records are reduced to one BroadcastTime and then take the same path: check, move the
// clock, log, rotate the log and sample the offset. They differ only in the block's number, line
// kind and row.
void TimeBroadcast(BroadcastState& state, int32_t code, std::span<const uint8_t> record) {
  BroadcastTime t;
  int16_t seq = 0;
  uint32_t value1 = 0;
  if (code == kTime) {
    const auto r = LoadRecord<ipc::TimeRecord>(record);
    t = {r.hour, r.minute, r.second, r.millisecond};
    seq = r.word4;
  } else {
    const auto r = LoadRecord<ipc::PcasTimeRecord>(record);
    t = {r.hour, r.minute, r.second, r.millisecond};
    value1 = static_cast<uint32_t>(r.word8);
  }
  const bool valid = t.hour >= 0 && t.hour < 24 && t.minute >= 0 && t.minute < 60 && t.second >= 0 && t.second < 60 &&
                     t.millisecond >= 0 && t.millisecond < 1000;
  char text[40];
  // The text is made before validity matters, since a bad time is logged too. Wild field values
  // could outgrow the 40 bytes, and snprintf cuts them off.
  std::snprintf(text, sizeof text, "%02d : %02d : %02d : %03d", t.hour, t.minute, t.second, t.millisecond);
  // A time that is no time of day is counted and logged, and moves nothing.
  if (valid) {
    state.lastTime = t;
    state.timeSeen = true;
    MoveClockBox(t);
  }
  Block(state, seq, value1, 0, code == kTime ? 'c' : 'l', text);
  CountAndLog(state, code == kTime ? broadcast_row::kTime : broadcast_row::kPcasTime);
  if (!valid) return;
  // Read after MoveClockBox, so the clock already carries this record's time unless it was ahead
  // of it.
  const ClockTime clock = WorkstationUi().clock;
  RotateBroadcastLog(state, Frame().broadcastSummary, t.hour, t.minute, clock.hours, clock.minutes, clock.seconds);
  AverageOffset(state, t);
}

// The value goes to bytes 8 to 11 and the time to bytes 12 to 14; the rest of the block is left as
// it was. A posted message is handled after this call has returned, which is why the block lives
// in the state and not on the stack. Both message parameters carry its address, so the receiver
// finds the latest values written there.
void PostIndexBlock(BroadcastState& state, uint32_t message, int32_t value, int hour, int minute, int second) {
  std::memcpy(state.indexBlock.data() + 8, &value, 4);
  state.indexBlock[12] = static_cast<uint8_t>(hour);
  state.indexBlock[13] = static_cast<uint8_t>(minute);
  state.indexBlock[14] = static_cast<uint8_t>(second);
  const platform::Hwnd main = Frame().mainWindow;
  const auto block = reinterpret_cast<intptr_t>(state.indexBlock.data());
  if (main) platform::PostMessage(main, message, static_cast<platform::WParam>(block), block);
}

// Sets the session without the work of SessionChange: no title, hooks or resets. A session record
// that later brings the same code is then no change to HandleSessionRecord. Codes outside 0 to 9
// are dropped.
void TakeSession(int32_t session) {
  if (session >= 0 && session <= 9) MarketSessionState() = session;
}

// The direct reads at 10 to 12 and 47 need a record of at least 48 bytes; RecordI16 and RecordI32
// check the length themselves and give 0 when it is short.
void IndexDetail(BroadcastState& state, std::span<const uint8_t> record) {
  std::copy_n(record.begin(), std::min(record.size(), state.indexStore.size()), state.indexStore.begin());
  const int32_t value = RecordI32(record, 36);
  Block(state, RecordI16(record, 4), 0, static_cast<uint32_t>(value), 'l');
  CountAndLog(state, broadcast_row::kIndexDetail);
  TakeSession(RecordI16(record, 8));
  state.latestIndexValue = value;
  state.latestIndexFlag = static_cast<char>(record[47]);
  PostIndexBlock(state, 1146, value, record[10], record[11], record[12]);
  // The index windows get the copy in the state, not the ring's own bytes.
  if (state.hooks.indexWindowRecord) state.hooks.indexWindowRecord(2114, state.indexStore.data());
}

void PcasIndexDetail(BroadcastState& state, std::span<const uint8_t> bytes) {
  std::copy_n(bytes.begin(), std::min(bytes.size(), state.indexStore.size()), state.indexStore.begin());
  const auto r = LoadRecord<ipc::PcasIndexDetailRecord>(bytes);
  const size_t count = ipc::CapCount(r.count, r.kCapacity);
  // Entry 0 is used when no entry has index id 1, and also when the count is 0.
  size_t chosen = 0;
  for (size_t k = 0; k < count; ++k) {
    if (r.entries[k].indexId == 1) {
      chosen = k;
      break;
    }
  }
  const ipc::PcasIndexDetailEntry& e = r.entries[chosen];
  Block(state, 0, static_cast<uint32_t>(r.word8), static_cast<uint32_t>(e.indexValue), 'l');
  CountAndLog(state, broadcast_row::kPcasIndexDetail);
  TakeSession(r.marketSession);
  state.latestIndexValue = e.indexValue;
  state.latestIndexFlag = static_cast<char>(e.asReceived24[7]);
  // The mask keeps the low byte of each field, as the block has one byte for each.
  PostIndexBlock(state, 2276, e.indexValue, r.hour & 0xFF, r.minute & 0xFF, r.second & 0xFF);
  if (state.hooks.indexWindowRecord) state.hooks.indexWindowRecord(26024, state.indexStore.data());
}

// The two layouts keep their fields at different offsets, so the code decides where the block's
// values are read. The whole record is copied to the state first, and the index windows are given
// that copy under a number that tells the layouts apart.
void AllIndices(BroadcastState& state, int32_t code, std::span<const uint8_t> record) {
  std::copy_n(record.begin(), std::min(record.size(), state.allIndicesStore.size()), state.allIndicesStore.begin());
  if (code == kIndexDetail1948) {
    Block(state, RecordI16(record, 4), 0, static_cast<uint32_t>(RecordI16(record, 6)), 'l');
    CountAndLog(state, broadcast_row::kAllIndices);
    if (state.hooks.indexWindowRecord) state.hooks.indexWindowRecord(2113, state.allIndicesStore.data());
  } else {
    Block(state, 0, static_cast<uint32_t>(RecordI32(record, 8)), static_cast<uint32_t>(RecordI16(record, 26)), 'l');
    CountAndLog(state, broadcast_row::kPcasAllIndices);
    if (state.hooks.indexWindowRecord) state.hooks.indexWindowRecord(26025, state.allIndicesStore.data());
  }
}

void ReferenceRates(BroadcastState& state, std::span<const uint8_t> bytes) {
  const auto r = LoadRecord<ipc::ReferenceRateRecord>(bytes);
  const size_t count = ipc::CapCount(r.count, r.kCapacity);
  Block(state, 0, 0, static_cast<uint32_t>(count), ' ');
  CountAndLog(state, broadcast_row::kQelReferenceRate);
  ScripMasterState& master = ScripMaster();
  for (size_t k = 0; k < count; ++k) {
    const ipc::ReferenceRateEntry& e = r.entries[k];
    // There is no break on a match, so every row with this asset code takes the rate.
    for (::ReferenceRateEntry& rate : master.referenceRates) {
      if (rate.AssetCode == e.scripCode) rate.Rate = e.rate;
    }
    if (state.hooks.orderEntryReferenceRate) {
      char text[32] = "";
      // The rate is held in ten-thousandths: 834525 is shown as 83.4525, with a leading blank from
      // the space flag. A rate of 0 passes an empty text to the order entry.
      if (e.rate != 0) std::snprintf(text, sizeof text, "% .4f", e.rate / 10000.0);
      if (state.hooks.orderEntryReferenceRate(e.scripCode, text)) return;  // shown: the rest of the record is left
    }
  }
}

}  // namespace

// Control comes here with one record and its code. Most cases fill the block, count and log it,
// and only then act, so a record whose values are refused still shows in the log. Codes without a
// case are ignored and not counted here.
void HandleSessionRecord(BroadcastState& state, int32_t code, std::span<const uint8_t> record) {
  switch (code) {
    case kNewsHeadline: {
      const auto r = LoadRecord<ipc::NewsHeadlineRecord>(record);
      // The headline may fill its field without a terminator, so strnlen bounds the copy.
      const std::string text(r.entries[0].text, strnlen(r.entries[0].text, sizeof r.entries[0].text));
      Block(state, r.word4, 0, 0, 'c', text);
      CountAndLog(state, broadcast_row::kNews);
      if (state.hooks.addNewsHeadline) state.hooks.addNewsHeadline(record.data(), 0);
      PostTicker(kNewsHeadline, reinterpret_cast<intptr_t>(text.c_str()), static_cast<uint16_t>(r.entries[0].word0));
      return;
    }
    case kPcasNews: {
      const auto r = LoadRecord<ipc::PcasNewsRecord>(record);
      const std::string text(r.text, strnlen(r.text, sizeof r.text));
      Block(state, 0, static_cast<uint32_t>(r.word8), 0, 'l', text);
      CountAndLog(state, broadcast_row::kPcasNews);
      if (state.hooks.addNewsHeadline) state.hooks.addNewsHeadline(record.data(), 1);
      PostTicker(kPcasNews, reinterpret_cast<intptr_t>(text.c_str()), static_cast<uint16_t>(r.tickerWord));
      return;
    }
    case kSessionChange: {
      const int16_t session = RecordI16(record, 4);
      Block(state, 0, 0, static_cast<uint32_t>(session), ' ');
      CountAndLog(state, broadcast_row::kSession);
      // The range check comes after the logging and before anything is stored, so a session
      // outside 0 to 9 changes neither the host link nor the market session.
      if (session < 0 || session > 9) return;
      HostLink().sessionNumber = static_cast<uint32_t>(session);
      // Session 0 is not sent to the ticker, yet it still counts as a change below.
      if (session != 0) PostTicker(kSessionChange, session, 0);
      // The exchange may repeat a session; comparing first keeps the hooks and the window title
      // from being run again for the same one.
      if (session != MarketSessionState()) SessionChange(state, session);
      return;
    }
    case kPcasSession: {
      const auto r = LoadRecord<ipc::PcasSessionRecord>(record);
      Block(state, 0, 0, static_cast<uint32_t>(r.sessionCode), ' ');
      ReturnedOrderNotice(state, r);
      // Kind 20 concerns the scrip-level session alone: it returns before CountAndLog and never
      // touches the market session. An 'E' stores 0 and any other mark stores the code, after
      // which the scrip on show in the details window is refreshed. A negative scrip means that
      // none is shown.
      if (r.sessionKind == 20) {
        state.scripLevelSession = r.char36 == 'E' ? 0 : r.sessionCode;
        if (state.hooks.detailsScrip && state.hooks.refreshScripDetails) {
          const int32_t shown = state.hooks.detailsScrip();
          if (shown >= 0) state.hooks.refreshScripDetails(shown);
        }
        return;
      }
      CountAndLog(state, broadcast_row::kPcasSession);
      if (r.sessionCode < 0 || r.sessionCode > 9) return;
      if (r.sessionCode != 0) PostTicker(kPcasSession, r.sessionCode, 0);
      if (r.sessionCode != MarketSessionState()) SessionChange(state, r.sessionCode);
      return;
    }
    case kPcasSession52002:
    case kPcasSession62002:
      // These two records are only counted and logged; no session state follows from them.
      Block(state, 0, 0, static_cast<uint32_t>(RecordI16(record, 30)), ' ');
      CountAndLog(state, code == kPcasSession52002 ? broadcast_row::kQelSession : broadcast_row::kDervSession);
      return;
    case kSessionChange10901:
      AuctionSession(state, RecordI16(record, 4), broadcast_row::kAuctionSession, false);
      return;
    case kPcasAuctionSession:
      AuctionSession(state, RecordI16(record, 30), broadcast_row::kPcasAuctionSession, true);
      return;
    case kTime:
    case kPcasTime:
      TimeBroadcast(state, code, record);
      return;
    case kIndexDetail:
      IndexDetail(state, record);
      return;
    case kPcasIndexDetail:
      PcasIndexDetail(state, record);
      return;
    case kIndexDetail1948:
    case kPcasIndexDetail2012:
      AllIndices(state, code, record);
      return;
    case kReferenceRate:
      ReferenceRates(state, record);
      return;
    default:
      return;  // 1907, 1911 and the rest
  }
}

// The offset is broadcast minus local time, so adding it to a local time gives the exchange's.
// With an offset of 250, 09:15:00.000 is 33,300,000 + 250 = 33,300,250. The sum is not wrapped at
// midnight, so it can fall below 0 or pass 86,400,000. It is also kept in the state as the current
// target.
int64_t ExchangeTimeOf(BroadcastState& state, const BroadcastTime& time) {
  state.exchangeTimeTarget = state.averageOffset + TimeToMilliseconds(time);
  return state.exchangeTimeTarget;
}
