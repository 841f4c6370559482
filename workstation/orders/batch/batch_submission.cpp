/*
 * Turns one row of the batch window into an order and its host request. SubmitBatchOrder runs in a
 * fixed order: find the scrip, ask about an odd price, work out a protected market rate, run the
 * limit check, make the record, then send. Steps that fail before the limit check or after it go
 * through NotSent, which stores the row in the shared state before posting the message. A limit
 * refusal takes its own way out. Since the row travels by value, lastRow is where its final
 * remarks are found.
 */
#include "workstation/orders/batch/batch_submission.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/window/message_box.h"
#include "platform/window/message_loop.h"
#include "workstation/market/broadcast/broadcast_state.h"
#include "workstation/market/client_types.h"
#include "workstation/market/market_data_tables.h"
#include "workstation/market/scrip_lookups.h"
#include "workstation/market/scrip_master_state.h"
#include "workstation/orders/book/order_requests.h"
#include "workstation/orders/book/order_table.h"
#include "workstation/orders/entry/order_entry_state.h"
#include "workstation/orders/validation/order_validation.h"

using namespace platform;

namespace {

// Compared with the market session state; in this session the reference close may serve as the
// base of a protected market rate.
constexpr int kPostClosingSession = 5;

// Holds one submission at a time, so a second row overwrites the window, number and row of the
// first.
BatchSubmitState g_state;

// A fixed text field up to its NUL or its width, never past it.
template <size_t N>
std::string Bounded(const char (&field)[N]) {
  return std::string(field, strnlen(field, N));
}

// Ids padded with blanks must lose them before the lookup by id; a field of blanks alone ends up
// empty.
std::string TrimTrailing(std::string text) {
  while (!text.empty() && (text.back() == ' ' || text.back() == '\0')) text.pop_back();
  return text;
}

void WriteStatus(BatchOrderRow& row, std::string_view text) { WriteBatchRowStatus(row, text); }

// The message carries no data, so lastRow has to be stored before it is posted. Posting only
// queues it: the window handles it after SubmitBatchOrder has returned 0.
int NotSent(const BatchOrderRow& row) {
  g_state.lastRow = row;
  PostMessage(g_state.batchWindow, kBatchRowNotSentMessage, 0, 0);
  return 0;
}

// Negative and too large indexes both give null, so a failed lookup can be passed in directly.
const ScripMasterRecord* ScripAtIndex(int32_t index) {
  const auto& master = ScripMaster().scripMaster;
  if (index < 0 || static_cast<size_t>(index) >= master.size()) return nullptr;
  return &master[static_cast<size_t>(index)];
}

// Both 0 and -1 stand for no rate in the touchline of an ordinary scrip.
bool Missing(int32_t rate) { return rate == 0 || rate == -1; }

// FloatToHundredths / FloatToTenThousandths: the magnitude rounded half up, the sign kept.
int64_t ToUnits(double rupees, double scale) {
  // The cast drops the fraction, so the half is added to the magnitude before the sign returns:
  // 2.5 units become 3, and -2.5 become -3.
  const double magnitude = std::fabs(rupees) * scale + 0.5;
  const auto units = static_cast<int64_t>(magnitude);
  return rupees < 0 ? -units : units;
}

// The rate of a 'G' row in units; false after the row's status was written.
bool MarketRate(BatchOrderRow& row, const ScripMasterRecord& scrip, int32_t scripIndex, int64_t& units) {
  const std::span<TouchlineRecord> lines = MarketDataTables().Touchline();
  // An index beyond the touchline reads an empty record instead of memory past the span.
  const TouchlineRecord line =
      scripIndex >= 0 && static_cast<size_t>(scripIndex) < lines.size() ? lines[static_cast<size_t>(scripIndex)]
                                                                        : TouchlineRecord{};
  const bool currency = scrip.Segment == 'X';
  const double scale = currency ? 10000.0 : 100.0;
  const bool postClosing = MarketSessionState() == kPostClosingSession;
  const bool dailyRange = OrderEntryWindow().dailyPriceRangeLoaded == '1';
  const bool buy = row.Side == 'B';
  const bool spread = scrip.SpreadFlag == 1;
  int32_t base = 0;
  // A spread may trade at zero or below, so its quantity, not its rate, tells whether there is a
  // quote. After closing, the reference close replaces even a quote that exists.
  if (spread) {
    if (buy) base = line.BestSellQty > 0 ? line.BestSellRate : line.Close;
    else base = line.BestBuyQty > 0 ? line.BestBuyRate : line.Close;
    if (postClosing && dailyRange) base = line.ReferenceClose;
  } else {
    // A buy starts from the best seller and a sell from the best buyer. The last traded rate, the
    // close and the reference close follow in that order, each tried only when the one before is
    // missing.
    base = buy ? line.BestSellRate : line.BestBuyRate;
    if (Missing(base)) base = line.LastTradedPrice;
    if (Missing(base)) base = line.Close;
    if (Missing(base)) {
      if (postClosing && dailyRange && line.ReferenceClose > 0) {
        base = line.ReferenceClose;
      } else {
        WriteStatus(row, kBatchOpenBestFiveText);
        return false;
      }
    }
  }
  const double baseRupees = base / scale;
  const float pct = row.MarketProtectionPct;
  // Only whole percents count here, and -1 means 1 percent. A buy at 101.00 with 2.9 uses 2
  // percent: 101.00 + 2.02 = 103.02, or 10302 units.
  const double p = pct == -1.0f ? 1.0 : std::trunc(std::fabs(static_cast<double>(pct)));
  const double rate = buy ? baseRupees + baseRupees * p / 100.0 : baseRupees - baseRupees * p / 100.0;
  units = ToUnits(rate, scale);
  // A sell at 0.01 less 99 percent rounds to 0 units and is refused. A spread is let through,
  // since zero is a possible rate for it.
  if (!spread && units < 1) {
    WriteStatus(row, kRateExceedsCircuitText);
    return false;
  }
  return true;
}

// The result is a position in the retention list, not the retention value itself, which is why 0
// maps to 2.
int RetentionRow(int16_t retention) {
  switch (retention) {
    case 1: return 1;
    case 0: return 2;
    default: return 0;  // 2, and any other value, EOTODY
  }
}

}  // namespace

BatchSubmitState& BatchSubmit() { return g_state; }
// This also puts back the default message box and drops the control hook, so hooks must be
// installed after it.
void ResetBatchSubmit() { g_state = BatchSubmitState{}; }

// Longer text is cut to leave room for the NUL. Clearing the whole field first keeps the tail of
// an earlier, longer remark from showing.
void WriteBatchRowStatus(BatchOrderRow& row, std::string_view text) {
  const size_t n = text.size() < sizeof row.Remarks - 1 ? text.size() : sizeof row.Remarks - 1;
  std::memset(row.Remarks, 0, sizeof row.Remarks);
  std::memcpy(row.Remarks, text.data(), n);
}

// Works on lastRow, not on the copy SubmitBatchOrder holds, and ignores a reason meant for another
// row number.
void SetBatchRowReason(int32_t rowNumber, std::string_view reason) {
  if (rowNumber == g_state.rowNumber) WriteBatchRowStatus(g_state.lastRow, reason);
}

int SubmitBatchOrder(Hwnd batchWindow, BatchOrderRow row) {
  g_state.batchWindow = batchWindow;
  g_state.lastRow = row;
  // 1. The scrip: the row's index when it is one of the scrip master's, else by its id.
  const std::string scripId = TrimTrailing(Bounded(row.ScripId));
  int32_t scripIndex = row.ScripIndex;
  // An index inside the master is used as it is; the id is looked up only otherwise, as for -1.
  if (!ScripAtIndex(scripIndex)) scripIndex = FindScripById(scripId);
  OrderRequests().EntrySource = kEntrySourceBatch;
  const ScripMasterRecord* found = ScripAtIndex(scripIndex);
  if (!found) return NotSent(row);
  const ScripMasterRecord scrip = *found;
  // 2.
  g_state.rowNumber = row.RecordIndex;
  const bool currency = scrip.Segment == 'X';
  const double scale = currency ? 10000.0 : 100.0;
  const std::string clientId = Bounded(row.ClientId);
  // 3. The price reasonability question.
  const char type = row.OrderType;
  if (type == 'L' || type == 'K' || type == 'O' || type == 'A') {
    const double rupees = row.Rate / scale;
    if (CheckPriceReasonability(rupees, scripIndex) == 0) {
      char text[256];
      std::snprintf(text, sizeof text,
                    "Order Rate [ %.2f ] is out of Price Reasonability Range for scrip [ %s ] and client [ %s ] \nDo "
                    "you wish to continue?",
                    rupees, scripId.c_str(), clientId.c_str());
      // Without a message box the answer counts as No, and No is also the default button, so an
      // unreasonable price needs a deliberate Yes.
      const int answer = g_state.showBox ? g_state.showBox(batchWindow, text, "WARNING",
                                                           MB_YESNO | MB_ICONEXCLAMATION | MB_DEFBUTTON2)
                                         : IDNO;
      if (answer != IDYES) return NotSent(row);
    }
  }
  // 4-5. Side, type and the rate of a market order with protection.
  const std::string side(1, row.Side);
  int64_t units = row.Rate;
  int16_t protectionX100 = 0;
  if (type == 'G') {
    const float pct = row.MarketProtectionPct;
    // The request carries hundredths of a percent with the fraction kept: 2.9 gives 290, although
    // the rate above used 2 percent. The added 0.005 keeps float error from cutting it to 289.
    protectionX100 = pct == -1.0f ? int16_t{-100} : static_cast<int16_t>((pct + 0.005f) * 100.0f);
    if (!MarketRate(row, scrip, scripIndex, units)) return NotSent(row);
  }
  // 6. The order entry fields the record and the request read.
  char rateText[32];
  // The decimals match the units, so no digit is lost on the way through text: 10302 becomes
  // "103.02".
  if (currency) std::snprintf(rateText, sizeof rateText, "%.4f", static_cast<double>(units) / 10000.0);
  else std::snprintf(rateText, sizeof rateText, "%.2f", static_cast<double>(units) / 100.0);
  const std::string total = std::to_string(row.TotalQty);
  const std::string revealed = std::to_string(row.RevealedQty);
  OrderEntryTexts texts;
  texts.sideText = side;
  texts.rateText = rateText;
  texts.quantityText = total;
  texts.revealedQuantityText = revealed;
  texts.clientIdText = clientId;
  texts.minimumFillText = "0";
  texts.retentionRow = RetentionRow(row.Retention);
  texts.batchClientType = static_cast<uint16_t>(row.ClientTypeCode);
  texts.clientTypeRow = GetClientTypeIndex(row.ClientTypeCode);
  texts.batchOrderType = type;
  // BuildOrderRequest reads this shared value, so it is set for other types too; their 0 replaces
  // the protection of an earlier row.
  OrderRequests().MarketProtectionX100 = protectionX100;
  // 7. The pre-trade limit checks; a refusal is reported by the check itself.
  OrderEntryHooks& hooks = OrderEntryWindow().hooks;
  if (hooks.checkOrderLimits.Available()) {
    OrderLimitQuestion q;
    q.scripIndex = scripIndex;
    q.action = 'A';
    q.side = row.Side;
    q.orderType = type;
    // The check comes before the record exists, so there is no index to give.
    q.orderIndex = -1;
    q.totalQty = row.TotalQty;
    q.revealedQty = row.RevealedQty;
    const double rupees = static_cast<double>(units) / scale;
    if (type == 'G') q.marketRate = rupees;
    else q.limitRate = rupees;
    q.owner = batchWindow;
    q.statusControl = kBatchStatusControl;
    q.batchMode = 1;
    q.batchRow = g_state.rowNumber;
    // A refusal writes its reason into the row kept here and posts the
    // window's AM_ORDER_REFUSED itself.
    g_state.lastRow = row;
    // NotSent must not be called here: it would post a second message and overwrite lastRow with
    // the local row, losing the reason just written.
    if (hooks.checkOrderLimits(q) == 0) {
      ClearStagedOrderRecords();
      return 0;
    }
  }
  // 8. The record.
  const NewOrderResult order = NewOrderRecord(scripIndex, kOriginBatch, texts);
  if (order.index < 0) {
    ClearStagedOrderRecords();
    WriteStatus(row, order.refusal);
    return NotSent(row);
  }
  // 9. The request by type.
  int slot = -1;
  if (type == 'O') {
    // The kind has to be set before the call, because BuildShortOrderRequest picks the kind tag
    // from it.
    OrderRequests().CurrentSubmitKind = kConvertOddLot;
    slot = SendShortOrderRequest(kConvertOddLot, scripIndex, order.index, batchWindow);
  } else if (type == 'K') {
    OrderRequests().CurrentSubmitKind = kConvertBlockDeal;
    slot = SendShortOrderRequest(kConvertBlockDeal, scripIndex, order.index, batchWindow);
  } else {
    OrderRequests().CurrentSubmitKind = kConvertOrderAdd;
    slot = SendOrderRequest(kConvertOrderAdd, scripIndex, order.index, 'A', batchWindow);
  }
  if (slot < 0) {
    // Not queued: the record goes back and the batch goes on with its next row.
    FreeOrderRecord(order.index);
    WriteStatus(row, "Request could not be sent");
    return NotSent(row);
  }
  // 10.
  g_state.lastRow = row;
  // Reached only once the request is queued, so a row that was not sent leaves the buttons alone.
  if (g_state.enableBatchLoadControls.Available()) g_state.enableBatchLoadControls(0);
  return 1;
}
