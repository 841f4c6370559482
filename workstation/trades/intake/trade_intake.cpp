/*
 * Books the trades of the start-of-day download and applies the client changes of the trade query
 * download. A download page is decoded, then forwarded and booked under the trade mutex, and the
 * end message marks where the trade files take over. Query pages add their entry counts to a
 * running sum in the shared intake state, which the query's end message checks against the host's
 * total. The pages must therefore be handled before their end message.
 */
#include "workstation/trades/intake/trade_intake.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "platform/kernel/named_mutex.h"
#include "platform/window/message_box.h"
#include "protocol/byte_reader.h"
#include "workstation/admin/rectification_reply.h"
#include "workstation/market/scrip_lookups.h"
#include "workstation/shell/hostlink/host_link_state.h"
#include "workstation/shell/hostlink/request_path.h"
#include "workstation/trades/book/trade_book.h"
#include "workstation/trades/book/trade_guard_boxes.h"
#include "workstation/trades/book/trades_state.h"
#include "workstation/trades/pipeline/trade_booking.h"
#include "workstation/trades/pipeline/traded_net_value.h"

namespace {

// The year is stored as an offset from 1900, so 126, 12, 15 gives "2026-12-15". Zero padding and
// largest-unit-first order make plain text comparison follow time, which the latest trade time
// depends on.
std::string TimeStamp(const TradeRecord& t) {
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d:%02d:%02d:%02d", 1900 + t.TradeDate[0], t.TradeDate[1],
                t.TradeDate[2], t.TradeTime[0], t.TradeTime[1], t.TradeTime[2]);
  return text;
}

}  // namespace

TradeIntakeState& TradeIntake() {
  static TradeIntakeState state;
  return state;
}

void ResetTradeIntake() { TradeIntake() = TradeIntakeState{}; }

int32_t ApplyTradeDownloadPage(const protocol::TradeConfirmMessage& page) {
  TradesState& s = Trades();
  int32_t booked = 0;
  for (int32_t i = 0; i < EntryCount(page); ++i) {
    const protocol::TradeConfirmEntry& e = page.entries[i];
    const ScripMasterRecord* scrip = ScripAt(FindScripByCode(e.scripCode));
    if (!scrip) continue;
    // Tested before a record is requested, so a page sent again changes neither the book nor the
    // values.
    if (IsTradeBooked(TradeText(scrip->ScripId), e.tradeNumber, e.side)) continue;
    TradeRecord* t = TradeBeingBooked();
    if (!t) {
      TradesLog("trade download page: the trade book is full; trade " + std::to_string(e.tradeNumber) + " of scrip " +
                std::to_string(e.scripCode) + " (order " + std::to_string(e.exchangeOrderId) + ") not booked");
      // The loop goes on when the book is full, so that each trade that finds no room is logged by
      // number and counted.
      ++s.lostConfirmations;
      continue;
    }
    FillTradeFromEntry(*t, e, *scrip);
    // Done after the fill, so the trade is committed with an empty order time whatever the fill
    // left there.
    std::memset(t->OrderTime, 0, sizeof t->OrderTime);
    // Spread trades are booked but stay out of both sums. For others, 10 at 100 gives 1000 to the
    // net value and 10 to the group limit.
    if (!IsSpreadTrade(t->TradeFlags)) {
      const double value = TradeValueForNetValue(*t, *scrip);
      AccumulateTradedNetValue(value, std::string(1, t->Side), scrip->Segment);
      s.hooks.updateGroupLimitUsage(scrip->ScripCode, value / 100, t->Side);
    }
    const std::string stamp = TimeStamp(*t);
    if (s.latestTradeTime < stamp) s.latestTradeTime = stamp;
    // The record joins the book only here, so everything above must have filled it first.
    CommitBookedTrade();
    ++booked;
  }
  return booked;
}

void HandleTradeDownloadPage(std::span<const std::byte> message) {
  // Decoding touches only the message and can precede the lock. The guard then covers the refusal
  // count, the forwarding and the booking until return.
  const std::optional<protocol::TradeConfirmMessage> page = protocol::ReadTradeConfirmMessage(message);
  platform::MutexGuard guard(HostLink().g_TradePocessingMutex, "g_TradePocessingMutex", TradesMainWindowGuardBox);
  if (!page) {
    ++TradeIntake().pagesRefused;
    TradesLog("trade download page refused: its entry count does not fit the page");
    return;
  }
  ForwardReplyToMessageScreen(1166, &*page, int(sizeof *page));
  ApplyTradeDownloadPage(*page);
}

// The count is also the index of the next trade, so everything booked so far is left out.
void EndTradeDownload() { TradeIntake().tradeFilesResumeIndex = TradeCount(); }

void HandleTradeQueryPage(std::span<const std::byte> page) {
  ForwardReplyToMessageScreen(2058, page.data(), int(std::min<size_t>(page.size(), kRectificationPageSize)));
  // Entries count as received even if no booked trade matches them; a page whose count does not
  // fit adds 0.
  TradeIntake().downloadedRectifications += RectificationPageCount(page);
  ApplyRectificationReply(page, 1);
}

bool HandleTradeQueryEnd(std::span<const std::byte> record) {
  ForwardReplyToMessageScreen(2059, record.data(), int(std::min<size_t>(record.size(), 12)));
  protocol::ByteReader r(record);
  int32_t code = 0, unused = 0, total = 0;
  if (!r.ReadI32(code) || !r.ReadI32(unused) || !r.ReadI32(total)) {
    TradesLog("trade query download end refused: shorter than 12 bytes");
    // The sum of page counts is never negative, so -1 cannot match it and a short record ends in
    // the mismatch box.
    total = -1;
  }
  if (TradeIntake().downloadedRectifications == total) return false;
  TradesBox(kRectificationMismatchText, kRectificationMismatchCaption, 0, HostLink().mainWindow);
  return true;
}
