/*
 * Values an order, single or spread, checks it against the trader's limits and books what it uses.
 * SetSpreadOrderContext must come first, because the other steps read the order from one shared
 * context. CheckSpreadOrder fills in the legs and values there and then, as the two flags ask,
 * runs the limit check and the booking, both of which depend on those values. The steps answer 1
 * to go on and 0 to refuse. A spread in mode 'S' is booked by the limit check itself and stays
 * open until it is committed or released.
 */
#include "workstation/limits/spread/spread_order_checks.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

#include "workstation/limits/warnings/limit_captions.h"

namespace {

SpreadCheckState g_spread;

// Text beyond 255 characters is cut off.
std::string Format(const char* format, ...) {
  char buffer[256];
  va_list args;
  va_start(args, format);
  std::vsnprintf(buffer, sizeof buffer, format, args);
  va_end(args);
  return buffer;
}

// Gives null for an index outside the table. The small helpers below turn that into an empty id,
// code 0, segment 0 or a lot of 1, so their callers need no test of their own.
const ScripMasterRecord* ScripOf(int32_t index) {
  const auto scrips = g_spread.Engine().sources.scrips();
  if (index < 0 || size_t(index) >= scrips.size()) return nullptr;
  return &scrips[size_t(index)];
}

std::string IdOf(int32_t index) {
  const ScripMasterRecord* s = ScripOf(index);
  if (!s) return {};
  std::string id(s->ScripId, strnlen(s->ScripId, sizeof s->ScripId));
  while (!id.empty() && id.back() == ' ') id.pop_back();
  return id;
}

int32_t CodeOf(int32_t index) {
  const ScripMasterRecord* s = ScripOf(index);
  return s ? s->ScripCode : 0;
}

char SegmentOf(int32_t index) {
  const ScripMasterRecord* s = ScripOf(index);
  return s ? s->Segment : 0;
}

// A currency contract's lot; a lot below 1 counts as 1, so it never divides by 0.
int32_t LotOf(int32_t index) {
  const ScripMasterRecord* s = ScripOf(index);
  return s && s->LotMultiplier >= 1 ? s->LotMultiplier : 1;
}

bool IsSpread(int32_t index) {
  const ScripMasterRecord* s = ScripOf(index);
  return s && IsSpreadKind(s->SpreadColumn28);
}

// Any mode other than 'P' and 'S' reports to the order window's control.
int StatusControl(char mode) {
  return mode == 'P' ? kStopLossStatusControl : mode == 'S' ? kBatchStatusControl : kOrderStatusControl;
}

LimitUi& Ui() { return g_spread.Engine().ui; }

void Beep3() { Ui().beep(3); }

// The reason is cut to 39 characters, exactly the length of "Near / Cash Order exceeds your
// NetValue". A longer text would lose its end.
void ToBatchRow(const std::string& batchText) {
  const SpreadOrderContext& c = g_spread.context;
  Ui().postOrderRefused(c.window);
  Ui().setBatchReason(c.batchRow, batchText.substr(0, 39));
}

// The text in the mode's status control and, in mode 'S', also in the batch row.
void Report(const std::string& statusText, const std::string& batchText) {
  const SpreadOrderContext& c = g_spread.context;
  Ui().setStatus(c.window, StatusControl(c.mode), statusText);
  if (c.mode == 'S') ToBatchRow(batchText);
}

// The limit refusals: three beeps and the status control outside mode 'S',
// only the batch row there.
void ReportLimit(const std::string& statusText, const std::string& batchText) {
  const SpreadOrderContext& c = g_spread.context;
  if (c.mode == 'S') {
    ToBatchRow(batchText);
    return;
  }
  Beep3();
  Ui().setStatus(c.window, StatusControl(c.mode), statusText);
}

char Opposite(char side) { return side == 'B' ? 'S' : 'B'; }

// A leg's close in paise (its price when it has no close), for modifications.
double LegClose(int32_t index) {
  // Currency prices are divided by 100 here just as SpreadLegOrderValue divides currency values,
  // so the close times a quantity can be subtracted from a leg value.
  const double close = g_spread.Engine().sources.legPrice(index);
  return SegmentOf(index) == 'X' ? close / 100.0 : close;
}

// The quantity and rate of the order being modified, as the caller's mode keeps them.
void OldOrder(int32_t& oldQty, double& oldRate) {
  const SpreadOrderContext& c = g_spread.context;
  LimitSources& s = g_spread.Engine().sources;
  // These zeros stay when no earlier order is found, and the modification then counts in full,
  // like a new order.
  oldQty = 0;
  oldRate = 0;
  if (c.mode == 'P') {
    int32_t qty = 0, limit = 0, trigger = 0;
    if (s.stopLossBefore(qty, limit, trigger)) {
      oldQty = qty;
      // A stop-loss order without a limit rate is valued at its trigger rate.
      oldRate = limit != 0 ? limit : trigger;
    }
  } else {
    int32_t qty = 0, rate = 0;
    if (s.orderBefore(c.orderIndex, qty, rate)) {
      oldQty = qty;
      oldRate = rate;
    }
  }
  if (SegmentOf(c.scrip) == 'X') {
    // Brings the old order to the units of the context quantity. With a lot of 1000, 2 contracts
    // at 8350 become 2000 at 83.5.
    oldQty *= LotOf(c.scrip);
    oldRate /= 100.0;
  }
}

// Buying a spread buys the far leg and sells the near one; selling it does the reverse. The checks
// and the booking rely on this pairing throughout.
bool BoughtLegIsFar(char side) { return side == 'B'; }

}  // namespace

SpreadCheckState& SpreadChecks() { return g_spread; }
void ResetSpreadChecks() { g_spread = SpreadCheckState{}; }

void SetSpreadOrderContext(char checkFlag, char bookFlag, char action, char side, int32_t scrip, int32_t quantity,
                           double rate, uintptr_t window, int32_t orderIndex, char mode, int32_t batchRow) {
  // Starting from a fresh context keeps the legs and values of the previous order from leaking
  // into this one.
  SpreadOrderContext c;
  c.checkFlag = checkFlag;
  c.bookFlag = bookFlag;
  c.action = action;
  c.side = side;
  c.scrip = scrip;
  c.givenQuantity = quantity;
  c.quantity = quantity;
  // Currency orders arrive in contracts: 3 contracts with a lot of 1000 become 3000. The lot comes
  // from the scrip table, so the table must be filled before this call.
  if (SegmentOf(scrip) == 'X') c.quantity = int32_t(int64_t(quantity) * LotOf(scrip));
  c.rate = rate;
  c.window = window;
  c.orderIndex = orderIndex;
  c.mode = mode;
  c.batchRow = batchRow;
  g_spread.context = c;
}

// Gives the value in paise, or -1 once the reason has been reported. For example, 50 shares at
// 10000 paise are worth 500000.
double SpreadLegOrderValue(int32_t scrip, double rate) {
  const SpreadOrderContext& c = g_spread.context;
  if (scrip < 0 || !ScripOf(scrip)) {
    Report("Invalid Scrip / Series Code", "Invalid Scrip / Series Code");
    return -1.0;
  }
  // A rate of 0 takes the leg's close, or in the post-closing session its
  // post-closing price when the day's price file was loaded.
  if (rate <= 0) rate = g_spread.Engine().sources.legPrice(scrip);
  if (rate <= 0) {
    Report(Format("Open Best 5 window for %s/%d", IdOf(scrip).c_str(), CodeOf(scrip)),
           Format("Open Best 5 window for %d", CodeOf(scrip)));
    return -1.0;
  }
  double value = double(c.quantity) * rate;
  // A currency quantity of 1000 at 8350 gives 8350000, and so 83500 after the division.
  if (value > 0) return SegmentOf(scrip) == 'X' ? value / 100.0 : value;
  Beep3();
  Report("Invalid Order Value", "Invalid Order Value");
  return -1.0;
}

// Fills in the context before any limit is looked at. A single order is valued at its own rate. A
// spread is split into its near and far legs, and both must be found and priced before the order
// can go on.
int CheckSpreadOrder() {
  SpreadOrderContext& c = g_spread.context;
  if (c.quantity < 1) {
    Beep3();
    Report("Invalid Order Quantity", "Invalid Order Quantity");
    return 0;
  }
  if (!IsSpread(c.scrip)) {
    c.value = SpreadLegOrderValue(c.scrip, c.rate);
    if (c.value <= 0) return 0;
  } else {
    const std::string id = IdOf(c.scrip);
    const int32_t code = CodeOf(c.scrip);
    int32_t nearLeg = -1, farLeg = -1;
    if (!g_spread.Engine().sources.spreadLegs(code, nearLeg, farLeg)) {
      Report(Format("Scrip / Series Master Not Updated For - %s/%d", id.c_str(), code),
             Format("Series Master Not Updated For - %d", code));
      return 0;
    }
    if (nearLeg < 0) {
      Report(Format("Near / Cash Scrip Not Found - %s/%d", id.c_str(), code),
             Format("Near / Cash Scrip Not Found - %d", code));
      return 0;
    }
    if (farLeg < 0) {
      Report(Format("Far Future Series Not Found - %s/%d", id.c_str(), code),
             Format("Far Future Series Not Found - %d", code));
      return 0;
    }
    c.nearLeg = nearLeg;
    c.farLeg = farLeg;
    // A rate of 0 makes each leg take its own market price, because the rate of a spread order is
    // not the price of either leg.
    c.value = SpreadLegOrderValue(nearLeg, 0);
    if (c.value <= 0) return 0;
    c.farValue = SpreadLegOrderValue(farLeg, 0);
    if (c.farValue <= 0) return 0;
    c.oppositeSide = Opposite(c.side);
  }
  // The check runs before the booking, so an order that fails it does not reach
  // BookSpreadOrderLimits.
  if (c.checkFlag == '1' && !CheckSpreadOrderLimits()) return 0;
  if (c.bookFlag == '1' && !BookSpreadOrderLimits()) return 0;
  return 1;
}

// Works out what the order adds to the trader's usage and tests that against one limit after
// another, stopping at the first refusal. The batch booking comes last, so a refused spread leaves
// nothing booked.
int CheckSpreadOrderLimits() {
  SpreadOrderContext& c = g_spread.context;
  LimitEngine& engine = g_spread.Engine();
  const bool spread = IsSpread(c.scrip);
  const char segment = SegmentOf(c.scrip);

  // 1. What the order adds.
  if (c.action == 'D') return 1;
  int64_t qty = 0;
  double value = 0, farValue = 0;
  if (c.action == 'A') {
    qty = c.quantity;
    value = c.value;
    farValue = c.farValue;
  } else if (c.action == 'U') {
    int32_t oldQty = 0;
    double oldRate = 0;
    OldOrder(oldQty, oldRate);
    // A modification is tested by its change: from 100 to 150 adds 50, and a reduction gives a
    // negative quantity.
    qty = int64_t(c.quantity) - oldQty;
    if (!spread) {
      value = c.value - oldRate * oldQty;
    } else {
      // The legs of both the old and the new order are valued at market prices, so the difference
      // comes from the quantity. With a close of 20000, going from 100 to 150 adds 1000000 paise.
      value = c.value - LegClose(c.nearLeg) * oldQty;
      farValue = c.farValue - LegClose(c.farLeg) * oldQty;
    }
  }
  // The quantity limits count currency in contracts, so 3000 units with a lot of 1000 are tested
  // as 3.
  if (segment == 'X') qty /= LotOf(c.scrip);

  // 2. The single-order warnings; the batch window asks nothing.
  if (c.mode != 'S') {
    const OrderWarningSettings w = Ui().warnings();
    // Clears the status control, so that an earlier message does not stay beside an order the
    // trader has just declined.
    auto no = [&] {
      Ui().setStatus(c.window, StatusControl(c.mode), "");
      return 0;
    };
    // The question uses the whole new quantity rather than the change, and an order exactly at the
    // warning limit is asked about too.
    if (w.quantityOn && c.quantity >= w.quantity &&
        !Ui().ask(c.window,
                  Format("Current Order Qty = %ld \nWarning limit = %ld \nfor %s\nDo you still want to continue?",
                         long(c.quantity), long(w.quantity), IdOf(c.scrip).c_str()),
                  "ORDER WARNING!"))
      return no();
    // Answers true to go on. The order value is in paise and the warning limit in rupees, hence
    // the division by 100.
    auto valueQuestion = [&](double v, int32_t index) {
      if (!w.valueOn || v / 100.0 < w.value) return true;
      return Ui().ask(c.window,
                      Format("Current Order Value = %s \nWarning limit = %ld \nfor %s\nDo you still want to continue?",
                             Format("%10.2lf", v / 100.0).c_str(), long(w.value), IdOf(index).c_str()),
                      "ORDER WARNING!");
    };
    if (spread) {
      // Each leg can raise its own question, and a No for the near leg skips the one for the far
      // leg.
      if (!valueQuestion(c.value, c.nearLeg) || !valueQuestion(c.farValue, c.farLeg)) return no();
    } else if (!valueQuestion(c.value, c.scrip)) {
      return no();
    }
  }

  // 3. Gross limits of the scrip's segment.
  const TraderLimitState state = engine.State();
  // For a spread this is the segment of the spread scrip, so both legs are held against the same
  // segment's remaining values.
  const SegmentLimitState& seg = segment == 'E' ? state.equity : segment == 'X' ? state.currency : state.derivatives;
  auto grossFails = [&](double v, char side, int32_t index) {
    const bool buy = side == 'B';
    if ((buy ? state.buyLimitCheck : state.sellLimitCheck) != 'Y') return false;
    // An order that uses up the limit exactly still passes: 500000 paise against 5000 rupees
    // remaining is allowed.
    if (v / 100.0 <= (buy ? seg.remainingBuyValue : seg.remainingSellValue)) return false;
    ReportLimit(Format(buy ? "Gross Buy Limit Exceeded for %s" : "Gross Sell Limit Exceeded for %s", IdOf(index).c_str()),
                Format(buy ? "Gross Buy Limit Exceeded for %d" : "Gross Sell Limit Exceeded for %d", CodeOf(index)));
    return true;
  };
  if (!spread) {
    if (grossFails(value, c.side, c.scrip)) return 0;
  } else if (grossFails(value, Opposite(c.side), c.nearLeg) || grossFails(farValue, c.side, c.farLeg)) {
    return 0;
  }

  // 4. Scrip-wise available quantities.
  if (state.noScripLimits == 'N') {
    const int control = StatusControl(c.mode);
    auto qtyFails = [&](int32_t index, char side) {
      const int ok = c.mode == 'S' ? engine.CheckAvailableScripQtyByIndex(c.window, control, index, int32_t(qty), side)
                                   : engine.CheckAvailableScripQty(c.window, control, CodeOf(index), int32_t(qty), side);
      if (ok) return false;
      if (c.mode == 'S') ToBatchRow(Format("Net Qty Limit Exceeded for %s", IdOf(index).c_str()));
      return true;
    };
    if (!spread) {
      if (qtyFails(c.scrip, c.side)) return 0;
    } else if (qtyFails(c.scrip, c.side) || qtyFails(c.nearLeg, Opposite(c.side)) || qtyFails(c.farLeg, c.side)) {
      return 0;
    }
  }

  // 5. Net value.
  if (!spread) {
    if (!engine.CheckNetValueLimit(value, c.side, segment)) {
      Beep3();
      Report("This Order exceeds your NetValue", "This Order exceeds your NetValue");
      return 0;
    }
  } else {
    const PendingKindTotals batch = engine.BatchPendingValues();
    auto netFails = [&](double v, char side, int32_t index, const char* text) {
      if (c.mode == 'S') {
        // The values already pending in the batch are added, so that the rows of a batch are held
        // to the limit together and not one by one.
        v += side == 'B' || side == 'b' ? batch.buy : batch.sell;
        if (engine.CheckNetValueLimitByIndex(v, side, SegmentOf(index))) return false;
        ToBatchRow(text);
        return true;
      }
      if (engine.CheckNetValueLimit(v, side, SegmentOf(index))) return false;
      Beep3();
      Ui().setStatus(c.window, StatusControl(c.mode), text);
      return true;
    };
    if (netFails(value, Opposite(c.side), c.nearLeg, "Near / Cash Order exceeds your NetValue") ||
        netFails(farValue, c.side, c.farLeg, "Far Future Order exceeds your NetValue"))
      return 0;
  }

  // 6. Group limits.
  auto groupFails = [&](int32_t index, double v, char side) {
    std::string group;
    const int ok = spread && c.mode == 'S' ? engine.CheckGroupLimitByIndex(index, v / 100.0, side, group)
                                           : engine.CheckGroupLimit(CodeOf(index), v / 100.0, side, group);
    if (ok) return false;
    ReportLimit(Format("GrossGroupLimit violates for %s", group.c_str()),
                Format("GrossGroupLimit violates for %s", group.c_str()));
    return true;
  };
  if (!spread) {
    if (groupFails(c.scrip, value, c.side)) return 0;
  } else if (groupFails(c.nearLeg, value, Opposite(c.side)) || groupFails(c.farLeg, farValue, c.side)) {
    return 0;
  }

  // 7. The batch window books a spread now, legs and all.
  if (c.mode == 'S' && spread) {
    SpreadBookingRecord r;
    r.side = c.side;
    r.kind = 'S';
    r.spreadIndex = c.scrip;
    r.nearIndex = c.nearLeg;
    r.farIndex = c.farLeg;
    // The three quantities are equal, since one unit of the spread stands for one of each leg. For
    // a modification they hold the change, not the new total.
    r.spreadQty = r.nearQty = r.farQty = qty;
    r.boughtLegValue = BoughtLegIsFar(c.side) ? farValue : value;
    r.soldLegValue = BoughtLegIsFar(c.side) ? value : farValue;
    engine.BookSpreadBatch(r);
    // Keeps the exact record, so that the later commit or release works on the same amounts. There
    // is room for one, so an open booking must be closed before the next batch spread is checked.
    g_spread.booking = r;
    g_spread.bookingOpen = true;
  }
  return 1;
}

// Applies signed changes to the group, gross and quantity usage without testing any limit, so the
// check has to come before it.
int BookSpreadOrderLimits() {
  SpreadOrderContext& c = g_spread.context;
  LimitEngine& engine = g_spread.Engine();
  const bool spread = IsSpread(c.scrip);
  const char segment = SegmentOf(c.scrip);
  const bool currency = segment == 'X';
  // The side decides which leg is bought. An unknown one is refused here, before any usage has
  // been changed.
  if (spread && c.side != 'B' && c.side != 'S') return 0;

  // 1. The changes to book.
  int64_t qtyChange = 0;
  double amount = 0, nearAmount = 0, farAmount = 0;
  int32_t oldQty = 0;
  double oldRate = 0;
  if (c.action == 'A') {
    qtyChange = c.quantity;
    amount = nearAmount = c.value;
    farAmount = c.farValue;
  } else if (c.action == 'D') {
    // A deletion books the same amounts as an addition with the sign turned, which gives the usage
    // back.
    qtyChange = -int64_t(c.quantity);
    amount = nearAmount = -c.value;
    farAmount = -c.farValue;
  } else if (c.action == 'U') {
    OldOrder(oldQty, oldRate);
    qtyChange = int64_t(c.quantity) - oldQty;
    // A spread's rate does not enter into its leg values, so a modification that changes the rate
    // alone moves no group usage.
    const double rateChange = spread ? 0 : c.rate - oldRate;
    const double scale = currency ? 100.0 : 1.0;
    if (qtyChange == 0 && rateChange != 0) {
      amount = oldQty * rateChange / scale;
    } else if (qtyChange != 0 && rateChange == 0) {
      // For an equity order at 5000 paise raised from 100 to 150, this books 50 x 5000 = 250000
      // paise.
      amount = c.rate * double(qtyChange) / scale;
      nearAmount = LegClose(c.nearLeg) * double(qtyChange);
      farAmount = LegClose(c.farLeg) * double(qtyChange);
    } else if (qtyChange != 0) {
      amount = c.value - oldRate * oldQty;
      nearAmount = LegClose(c.nearLeg) * double(qtyChange);
      farAmount = LegClose(c.farLeg) * double(qtyChange);
    }
  }

  // 2. Group usage.
  if (spread) {
    // The near leg is booked on the side opposite to the order, the same pairing the limit check
    // used.
    engine.UpdateGroupLimitUsage(CodeOf(c.nearLeg), nearAmount / 100.0, Opposite(c.side));
    engine.UpdateGroupLimitUsage(CodeOf(c.farLeg), farAmount / 100.0, c.side);
  } else {
    engine.UpdateGroupLimitUsage(CodeOf(c.scrip), amount / 100.0, c.side);
  }

  // 3. Gross limits: a modification first gives back what the old order held.
  if (spread) {
    const int32_t bought = BoughtLegIsFar(c.side) ? c.farLeg : c.nearLeg;
    const int32_t sold = BoughtLegIsFar(c.side) ? c.nearLeg : c.farLeg;
    const double boughtValue = BoughtLegIsFar(c.side) ? c.farValue : c.value;
    const double soldValue = BoughtLegIsFar(c.side) ? c.value : c.farValue;
    auto gross = [&](int32_t leg, double legValue, char side) {
      // With a close of 20000 and a change from 100 to 150, this returns 20000 rupees and the next
      // line charges 30000, a net 10000. The old quantity is read for action 'U' alone.
      if (c.action == 'U') engine.ChargeGrossValue(segment, side, -LegClose(leg) * oldQty / 100.0);
      engine.ChargeGrossValue(segment, side, c.action == 'D' ? -legValue / 100.0 : legValue / 100.0);
    };
    gross(bought, boughtValue, 'B');
    gross(sold, soldValue, 'S');
  } else if (c.side == 'B' || c.side == 'S') {
    if (c.action == 'U') engine.ChargeGrossValue(segment, c.side, -double(int64_t(oldRate / 100.0)) * oldQty);
    engine.ChargeGrossValue(segment, c.side, c.action == 'D' ? -c.value / 100.0 : c.value / 100.0);
  }

  // 4. The captions of the open order windows.
  UpdateLimitCaptions();

  // 5. Scrip-wise quantities.
  if (currency) qtyChange /= LotOf(c.scrip);
  // The change is signed, so a deletion or a reduction passes a negative quantity. The division
  // into contracts had to wait until the amounts above were worked out in units.
  engine.UpdateAvailableScripLimit(CodeOf(c.scrip), int32_t(qtyChange), c.side);
  if (spread) {
    engine.UpdateAvailableScripLimit(CodeOf(c.nearLeg), int32_t(qtyChange), Opposite(c.side));
    engine.UpdateAvailableScripLimit(CodeOf(c.farLeg), int32_t(qtyChange), c.side);
  }
  return 1;
}

// Does nothing when no batch booking is open. Clearing the flag means that a second call, or a
// release after the commit, has no effect.
void CommitSpreadOrderBooking() {
  if (!g_spread.bookingOpen) return;
  g_spread.Engine().CommitSpreadBooking(g_spread.booking);
  g_spread.bookingOpen = false;
}

// The other way to close an open batch booking: the stored record goes back to the engine to be
// released. An order ends in either a commit or a release, whichever comes first.
void ReleaseSpreadOrderBooking() {
  if (!g_spread.bookingOpen) return;
  g_spread.Engine().ReleaseSpreadBatch(g_spread.booking);
  g_spread.bookingOpen = false;
}
