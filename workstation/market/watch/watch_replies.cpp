/*
 * Takes the host's replies to the watch's requests, copies their figures from fixed offsets into
 * the touchline, detail and auction records, and then moves the run or batch queue on. Each
 * handler gets the outcome in wParam and the reply's address in lParam, stops the wait or counts
 * the batch off, forwards the bytes to the message screen, and reports a failed request. After a
 * good reply it updates the records first and refreshes the windows showing them afterwards. Only
 * then does it ask for the next row or send the next batch. Reads are bounded by the received
 * length.
 */
#include "workstation/market/watch/watch_replies.h"

#include <algorithm>
#include <optional>
#include <span>
#include <string>

#include "ipc/market_tables.h"
#include "ipc/private_messages.h"
#include "ipc/request_slots.h"
#include "ipc/scrip_master_record.h"
#include "platform/window/beep.h"
#include "platform/window/controls/listview.h"
#include "platform/window/message_box.h"
#include "platform/window/paint.h"
#include "platform/window/timer.h"
#include "platform/window/window.h"
#include "protocol/byte_reader.h"
#include "workstation/auctions/auction_tables.h"
#include "workstation/market/scrip_lookups.h"
#include "workstation/market/watch/watch_queries.h"
#include "workstation/market/watch/watch_state.h"
#include "workstation/shell/hostlink/host_link_state.h"
#include "workstation/shell/hostlink/reply_routing.h"
#include "workstation/shell/hostlink/request_path.h"

namespace {

constexpr std::string_view kOrderEntryWindow = "ORDERENTRY";
// This message and the next are sent with the address of an int32 in lParam, into which the window
// writes the index it shows.
constexpr uint32_t kShownScripMessage = 1148;
constexpr uint32_t kShownAuctionMessage = 4025;
constexpr uint32_t kReturnedOrdersSession = 1145;
constexpr int16_t kBusyStatus = 1000;

// The forwards to the message screen pass these fixed lengths, not the received one, so each has
// to fit into a reply slot.
static_assert(kMarketPictureReadLength <= ipc::kMaxReplyLength);
static_assert(kMarketWatchQueryReplyLength <= ipc::kMaxReplyLength);
static_assert(kTouchlineQueryReplyLength <= ipc::kMaxReplyLength);

// The reply as it came: never read past its received length (nor the slot).
struct Reply {
  const uint8_t* bytes;
  size_t length;
  // The end may equal the length: with 10 bytes received, I16(8) is read, while I32(8) would need
  // 12 and gives 0. A status missing from a short reply therefore reads as 0, the value for
  // success, which is why the picture handlers check for the whole entry as well.
  bool Has(size_t at, size_t n) const { return at + n <= length; }
  int32_t I32(size_t at) const { return Has(at, 4) ? static_cast<int32_t>(protocol::LoadLe32(bytes + at)) : 0; }
  int16_t I16(size_t at) const { return Has(at, 2) ? static_cast<int16_t>(protocol::LoadLe16(bytes + at)) : 0; }
  char Char(size_t at) const { return Has(at, 1) ? static_cast<char>(bytes[at]) : '\0'; }
};

// The message carries no length; it comes from the host link's state for the current reply, so
// this must be called while that reply is being handled.
Reply Received(const uint8_t* bytes) { return Reply{bytes, std::min(HostLink().CurrentReplyLength, ipc::kMaxReplyLength)}; }

// A reply too short for the entry it names: said, and nothing of it is taken.
bool EntryCame(const Reply& r, size_t at, size_t length, std::string_view what) {
  if (r.Has(at, length)) return true;
  HostLinkLog("market watch: " + std::string(what) + " reply of " + std::to_string(r.length) +
              " bytes holds no whole entry (" + std::to_string(at + length) + " needed): the rows keep their values");
  return false;
}

bool Failed(platform::WParam wParam) { return wParam == ipc::AM_REQUEST_FAILED; }

// Compares with ReferenceClose, not with the previous price, so ReferenceClose must be up to date
// before the call. Against 10000, a price of 10050 gives 'U' and 9950 gives 'D'; exactly 10000
// leaves the former trend.
void SetTrend(TouchlineRecord& t, int32_t newLtp, bool hasTrades) {
  if (!hasTrades) return;
  if (newLtp < t.ReferenceClose) t.Trend = 'D';
  else if (newLtp > t.ReferenceClose) t.Trend = 'U';
}

int32_t AskShownScrip(platform::Hwnd window, uint32_t message) {
  // The window may be a stand-in that answers nothing: no answer is no scrip.
  int32_t shown = -1;
  // SendMessage returns only after the window has handled the message, so the address of a local
  // is valid for the whole call.
  if (window) platform::SendMessage(window, message, 0, reinterpret_cast<platform::LParam>(&shown));
  return shown;
}

// The market picture entry into the scrip's records.
void ApplyMarketPicture(const Reply& r, int32_t index) {
  TouchlineRecord* t = WatchTouchline(index);
  ScripDetailRecord* d = WatchScripDetail(index);
  // Both records are required before anything is written, so a scrip is not left half updated.
  if (!t || !d) return;
  const size_t e = kMarketPictureEntryOffset;
  t->Open = r.I32(e + 4);
  t->Close = r.I32(e + 8);
  t->High = r.I32(e + 12);
  t->Low = r.I32(e + 16);
  d->NumberOfTrades = r.I32(e + 20);
  t->Volume = r.I32(e + 24);
  t->TradedValue = r.I32(e + 28);
  t->LastTradedQty = r.I32(e + 32);
  // Kept before the new price overwrites it; the trend step at the end needs to know whether there
  // was an earlier price.
  t->PrevLastTradedPrice = t->LastTradedPrice;
  const int32_t ltp = r.I32(e + 36);
  t->LastTradedPrice = ltp;
  t->IndicativePrice = r.I32(e + 48);
  t->IndicativeQty = r.I32(e + 52);
  t->TotalBuyQty = r.I32(e + 64);
  t->TotalSellQty = r.I32(e + 68);
  t->ValueUnit = r.Char(e + 72);
  t->FeedFlagA = r.Char(e + 73);
  t->FeedFlagB = r.Char(e + 75);
  t->LowerCircuit = r.I32(e + 76);
  t->UpperCircuit = r.I32(e + 80);
  t->WeightedAvgPrice = r.I32(e + 84);
  t->PictureKind = r.I16(e + 88);
  t->PictureSession = r.I16(e + 90);
  WatchQueries().aggregationLevel = t->PictureSession;
  for (size_t level = 0; level < 5; ++level) {
    // A level takes 32 bytes, with the buy side at 0 and 4 and the sell side at 16 and 20. Level 2
    // starts at e + 168 and its sell rate is at e + 184.
    const size_t at = e + 104 + 32 * level;
    DepthLevel& l = d->Depth[level];
    l.BuyRate = r.I32(at);
    l.BuyQty = r.I32(at + 4);
    l.SellRate = r.I32(at + 16);
    l.SellQty = r.I32(at + 20);
  }
  // The best rates are those of depth level 0, so the loop above has to run first.
  t->BestBuyRate = d->Depth[0].BuyRate;
  t->BestBuyQty = d->Depth[0].BuyQty;
  t->BestSellRate = d->Depth[0].SellRate;
  t->BestSellQty = d->Depth[0].SellQty;
  // Up to session 3 the close read from e + 8 also becomes the reference for the trend. Above 3
  // the close is replaced by the figure at e + 40 and ReferenceClose keeps its value. Either way
  // this must precede SetTrend.
  if (WatchMarketSession() > 3) t->Close = r.I32(e + 40);
  else t->ReferenceClose = t->Close;
  // A previous price of 0 means none was held yet, and the trend is then left alone.
  if (t->PrevLastTradedPrice != 0) SetTrend(*t, ltp, d->NumberOfTrades > 0);
}

// The scrip master index of list row `row`, -1 without one.
int32_t RequestedScrip(int row) {
  const platform::ListView list(Watch().list);
  if (!Watch().list || row < 0 || row >= list.ItemCount()) return -1;
  return static_cast<int32_t>(list.ItemData(row));
}

}  // namespace

WatchReplyHooks& WatchReplies() {
  static WatchReplyHooks hooks;
  return hooks;
}

// Applies a picture outside a page run: the length comes from the caller, and no run, timer or
// window is touched. The status in the reply is not looked at, and one too short for the entry
// changes nothing.
void ApplyMarketPictureReply(const uint8_t* bytes, size_t length, int32_t index) {
  if (!bytes) return;
  const Reply r{bytes, std::min(length, ipc::kMaxReplyLength)};
  if (r.Has(kMarketPictureEntryOffset, kMarketPictureEntryLength)) ApplyMarketPicture(r, index);
}

// `index` must be a real scrip index: a window that gives no answer counts as showing -1 and would
// match a -1 passed here. The records must already hold the new figures, since the windows are
// refreshed from this call.
void RefreshWindowsShowingScrip(int32_t index) {
  WatchQueryState& q = WatchQueries();
  if (AskShownScrip(ReceiverWindow(HostLink().scripDetailsWindowInUse), kShownScripMessage) == index)
    q.hooks.refreshScripDetails(index);
  if (AskShownScrip(ReceiverWindow(kOrderEntryWindow), ipc::AM_GET_ENTRY_SCRIP) == index)
    q.hooks.showOrderEntryBestRates(index);
  q.hooks.refreshOtherScripWindows(index);
}

void OnMarketPictureReply(platform::WParam wParam, platform::LParam lParam) {
  WatchQueryState& q = WatchQueries();
  const auto* bytes = reinterpret_cast<const uint8_t*>(lParam);
  // A late answer to a request whose wait already ended the run it belonged
  // to: its figures are taken, but the request now out is still awaited.
  if (bytes && !Failed(wParam) && Received(bytes).I16(8) == 0 && q.marketRow < q.marketEnd &&
      Received(bytes).Has(kMarketPictureEntryOffset, kMarketPictureEntryLength)) {
    // The row still waiting names the scrip that was asked for; a reply with another scrip's code
    // is the late one. A late reply for the same scrip cannot be told apart and is handled as the
    // awaited answer.
    const ScripMasterRecord* asked = WatchScrip(RequestedScrip(q.marketRow));
    const int32_t code = Received(bytes).I32(kMarketPictureEntryOffset);
    const int32_t index = FindScripByCode(code);
    if (asked && asked->ScripCode != code && WatchTouchline(index) && WatchScripDetail(index)) {
      ApplyMarketPicture(Received(bytes), index);
      // The mark stays set so that the answer still out is routed here. Returning at this point
      // also leaves the wait timer running and the row unchanged.
      HostLink().marks.touchlineMarketPicture = true;
      return;
    }
  }
  if (Watch().window) platform::KillTimer(Watch().window, kReplyWaitTimer);
  q.waiting = 0;
  // Forwarded before the failure check, so a failed request that brought bytes is shown on the
  // message screen too.
  if (bytes) ForwardReplyToMessageScreen(static_cast<int32_t>(kMarketPictureReplyMessage), bytes,
                                         static_cast<int>(kMarketPictureReadLength));
  if (Failed(wParam) || !bytes) {
    // Ended before the beeps and the box, which handles messages while open; the list and the mark
    // are in order by then.
    EndMarketPictureRun();
    for (int i = 0; i < 3; ++i) platform::MessageBeep(0);
    platform::MessageBox(HostLink().mainWindow, "Query For Market Picture Failed", "!Host Error!",
                         platform::MB_OK | platform::MB_ICONSTOP);
    return;
  }
  const Reply r = Received(bytes);
  // However many entries the reply counts, one is read.
  const int16_t status = r.I16(8);
  // No request is out from here until NextMarketPicture sends one and sets the mark again. During
  // a busy delay the mark is therefore off, while the list stays disabled.
  HostLink().marks.touchlineMarketPicture = false;
  if (status == kBusyStatus) {
    // With a limit of 5, the first five busy answers each set the timer and the sixth skips the
    // row. Without a window there is no timer to wait for, so the row is skipped at once.
    if (++q.busyRepeats <= q.busyRepeatLimit && Watch().window) {
      platform::SetTimer(Watch().window, kBusyRepeatTimer, static_cast<uint32_t>(q.busyDelay.count()), nullptr);
      return;
    }
    HostLinkLog("market watch: row " + std::to_string(q.marketRow) + " still busy after " +
                std::to_string(q.busyRepeatLimit) + " repeats: skipped");
  }
  // Reset on leaving a row, so that the next one has the full number of repeats.
  q.busyRepeats = 0;
  // Any other status, or an entry that is cut short, leaves the records alone, and the run still
  // goes on to the next row.
  if (status == 0 && EntryCame(r, kMarketPictureEntryOffset, kMarketPictureEntryLength, "market picture")) {
    const int32_t index = FindScripByCode(r.I32(kMarketPictureEntryOffset));
    if (WatchTouchline(index) && WatchScripDetail(index)) {
      ApplyMarketPicture(r, index);
      RefreshWindowsShowingScrip(index);
    }
  }
  NextMarketPicture();
}

// Same course as the market picture, but with the status at 4 and the entry count at 6, and
// without busy repeats or a check for late answers: whatever the status, the run moves on one row.
void OnAuctionMarketPictureReply(platform::WParam wParam, platform::LParam lParam) {
  WatchQueryState& q = WatchQueries();
  const auto* bytes = reinterpret_cast<const uint8_t*>(lParam);
  if (Watch().window) platform::KillTimer(Watch().window, kReplyWaitTimer);
  q.waiting = 0;
  if (bytes) ForwardReplyToMessageScreen(static_cast<int32_t>(kAuctionMarketPictureReplyMessage), bytes,
                                         static_cast<int>(kAuctionPictureReadLength));
  if (Failed(wParam) || !bytes) {
    EndAuctionPictureRun();
    platform::MessageBeep(0);
    platform::MessageBox(HostLink().mainWindow, "Query For Auction Market Picture Failed", "!Host Error!",
                         platform::MB_OK | platform::MB_ICONSTOP);
    return;
  }
  const Reply r = Received(bytes);
  AuctionTablesState& a = AuctionTables();
  if (r.I16(4) == 0 && a.Loaded() && r.I16(6) > 0 &&
      EntryCame(r, kAuctionPictureEntryOffset, kAuctionPictureEntryLength, "auction market picture")) {
    const size_t e = kAuctionPictureEntryOffset;
    const int32_t found = FindAuctionScrip(a, r.I32(e));
    // The index was found among the auction scrips, so it is checked against the touchline table
    // separately.
    if (found >= 0 && static_cast<size_t>(found) < a.touchlines.size()) {
      AuctionTouchlineRecord& t = a.touchlines[static_cast<size_t>(found)];
      t.scripCode = r.I32(e);
      t.RateA = r.I32(e + 8);
      t.RateB = r.I32(e + 12);
      t.RateC = r.I32(e + 16);
      t.RateD = r.I32(e + 20);
      t.LowestRate = r.I32(e + 24);
      t.CumQty = r.I32(e + 28);
      // Rate and quantity alternate every 8 bytes: level 3 has its rate at e + 56 and its quantity
      // at e + 60.
      for (size_t level = 0; level < 5; ++level) {
        t.OfferLevels[level].rate = r.I32(e + 32 + 8 * level);
        t.OfferLevels[level].quantity = r.I32(e + 36 + 8 * level);
      }
      t.ChangedMark = 1;
      q.hooks.showAuctionDetails(found);
    }
  }
  HostLink().marks.touchlineAuctionPicture = false;
  NextAuctionMarketPicture();
}

namespace {

// What both batch replies do first: the batch is done and the list enabled;
// a failed request ends the whole run. False when the run ended.
bool TakeBatchReply(platform::WParam wParam, const uint8_t* bytes, uint32_t message, size_t length) {
  WatchQueryState& q = WatchQueries();
  if (bytes) ForwardReplyToMessageScreen(static_cast<int32_t>(message), bytes, static_cast<int>(length));
  // Counting off the batch just answered makes the one before it the last: from 2 to 1, and
  // batches[0] goes next. The floor of 0 covers a reply that arrives after the batches were
  // dropped.
  q.pendingBatches = std::max(q.pendingBatches - 1, 0);
  if (Watch().list) platform::EnableWindow(Watch().list, true);
  if (Failed(wParam) || !bytes) {
    if (Watch().window) platform::SetFocus(Watch().window);
    platform::MessageBeep(0);
    // One failed request gives up all remaining batches, and the handler returns without reaching
    // AfterBatch.
    DropQueryBatches();
    return false;
  }
  return true;
}

// The entries a batch reply holds: none unless its count fits both the 21
// of a batch and the bytes that came (a lying count is said, not followed).
size_t EntryCount(const Reply& r, size_t countAt, size_t first, size_t entryLength, std::string_view what) {
  const int16_t count = r.I16(countAt);
  // A count that is missing from a short reply reads as 0 and ends here without a log line.
  if (count <= 0) return 0;
  const std::optional<size_t> n = protocol::BoundedCount(count, first, entryLength, r.length, kBatchCodes);
  if (!n) {
    // The length is compared with `first` before subtracting because both are unsigned; a reply
    // shorter than its header would otherwise wrap to a huge number.
    HostLinkLog("market watch: " + std::string(what) + " reply counts " + std::to_string(count) + " entries but its " +
                std::to_string(r.length) + " bytes hold " +
                std::to_string(r.length > first ? (r.length - first) / entryLength : 0) +
                " (a batch at most " + std::to_string(kBatchCodes) + "): none read, the rows keep their values");
    return 0;
  }
  return *n;
}

void AfterBatch(bool touchline) {
  WatchQueryState& q = WatchQueries();
  if (Watch().list) {
    // The new figures are only in the records so far, so the list has to be repainted.
    platform::InvalidateRect(Watch().list, nullptr, false);
    platform::SetFocus(Watch().list);
  }
  if (q.pendingBatches > 0) {
    // The 0 is not used as a row here: batches are pending, so the senders skip the filling and
    // send the next one. `touchline` picks the request code, which the store does not hold.
    if (touchline) SendTouchlineQuery(0);
    else SendMarketWatchQuery(0);
  } else {
    q.queriesAllowed = true;
  }
}

}  // namespace

void OnMarketWatchQueryReply(platform::WParam wParam, platform::LParam lParam) {
  const auto* bytes = reinterpret_cast<const uint8_t*>(lParam);
  if (!TakeBatchReply(wParam, bytes, kMarketWatchQueryReplyMessage, kMarketWatchQueryReplyLength)) return;
  const Reply r = Received(bytes);
  AuctionTablesState& a = AuctionTables();
  // A nonzero status skips the entries, yet AfterBatch still runs, so the remaining batches are
  // sent.
  if (r.I16(4) == 0 && a.Loaded()) {
    const size_t n = EntryCount(r, 10, kMarketWatchQueryEntryOffset, kMarketWatchQueryEntryLength, "market watch query");
    for (size_t i = 0; i < n; ++i) {
      const size_t e = kMarketWatchQueryEntryOffset + kMarketWatchQueryEntryLength * i;
      const int32_t found = FindAuctionScrip(a, r.I32(e));
      if (found < 0 || static_cast<size_t>(found) >= a.touchlines.size()) continue;
      AuctionTouchlineRecord& t = a.touchlines[static_cast<size_t>(found)];
      t.RateA = r.I32(e + 8);
      t.RateB = r.I32(e + 12);
      t.RateC = r.I32(e + 16);
      t.RateD = r.I32(e + 20);
      t.LowestRate = r.I32(e + 24);
      t.CumQty = r.I32(e + 28);
      // The entry brings only the first offer level; the other levels keep what the last auction
      // picture gave them.
      t.OfferLevels[0].rate = r.I32(e + 32);
      t.OfferLevels[0].quantity = r.I32(e + 36);
      // The distance of RateD from the scrip's normal market price: 10250 against 10000 gives 250.
      // NormalLtp is filled by the touchline reply, and while it is 0 the difference is set to 0
      // instead of the full rate.
      t.PremDisc = t.NormalLtp != 0 ? t.RateD - t.NormalLtp : 0;
    }
  }
  AfterBatch(false);
}

void OnTouchlineQueryReply(platform::WParam wParam, platform::LParam lParam) {
  const auto* bytes = reinterpret_cast<const uint8_t*>(lParam);
  if (!TakeBatchReply(wParam, bytes, kTouchlineQueryReplyMessage, kTouchlineQueryReplyLength)) return;
  const Reply r = Received(bytes);
  if (r.I16(4) == 0) {
    const int16_t session = r.I16(6);
    // Compared with the session held so far, so this has to come before the hook below is given
    // the new one. Only a move to a higher session is announced.
    if (session > WatchMarketSession()) {
      if (platform::Hwnd returned = ReceiverWindow(kReturnedOrdersReceiver))
        platform::SendMessage(returned, kReturnedOrdersSession, static_cast<platform::WParam>(session), 0);
    }
    WatchReplies().setMarketSession(session);
    AuctionTablesState& a = AuctionTables();
    const size_t n = EntryCount(r, 8, kTouchlineQueryEntryOffset, kTouchlineQueryEntryLength, "touchline query");
    for (size_t i = 0; i < n; ++i) {
      const size_t e = kTouchlineQueryEntryOffset + kTouchlineQueryEntryLength * i;
      const int32_t code = r.I32(e);
      const int32_t index = FindScripByCode(code);
      TouchlineRecord* t = WatchTouchline(index);
      const ScripDetailRecord* d = WatchScripDetail(index);
      const ScripMasterRecord* s = WatchScrip(index);
      // The detail record is not written here, but its trade count is needed for the trend, as
      // this entry's reads do not include one.
      if (!t || !d || !s) continue;
      t->BestBuyRate = r.I32(e + 4);
      t->BestBuyQty = r.I32(e + 8);
      t->FeedFlagA = r.Char(e + 12);
      t->FeedFlagB = r.Char(e + 14);
      t->BestSellRate = r.I32(e + 16);
      t->BestSellQty = r.I32(e + 20);
      // Saved before the overwrite, as in the market picture, for the check ahead of SetTrend.
      t->PrevLastTradedPrice = t->LastTradedPrice;
      const int32_t ltp = r.I32(e + 24);
      t->LastTradedPrice = ltp;
      t->LastTradedQty = r.I32(e + 28);
      t->High = r.I32(e + 32);
      t->Low = r.I32(e + 36);
      t->Volume = r.I32(e + 40);
      if (a.Loaded()) {
        const int32_t auction = FindAuctionScrip(a, code);
        if (auction >= 0 && static_cast<size_t>(auction) < a.touchlines.size()) {
          // A scrip that is also in the auction table hands its price on as the base for PremDisc.
          // The details window is refreshed only if it says it shows this auction scrip.
          a.touchlines[static_cast<size_t>(auction)].NormalLtp = ltp;
          if (AskShownScrip(ReceiverWindow(kAuctionDetailsReceiver), kShownAuctionMessage) == auction)
            WatchQueries().hooks.showAuctionDetails(auction);
        }
      }
      if (t->PrevLastTradedPrice != 0) SetTrend(*t, ltp, d->NumberOfTrades > 0);
      // Follows all the writes to the record, trend included, so the windows and the hook after it
      // find the complete row.
      RefreshWindowsShowingScrip(index);
      WatchReplies().afterTouchlineUpdate(index);
    }
    // Done once after the loop, not per entry, and also when the reply held no entries.
    WatchReplies().rebuildMainCaption();
  }
  AfterBatch(true);
}
