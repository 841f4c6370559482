// CheckOrderLimits: the one pre-trade check of the trader's own limits. It
// reads what it needs under the engine's lock, asks its questions with the
// lock released, then checks and stages the booking under the lock again,
// and only then writes its refusal (status line, beeps, batch row).
#include <cstring>
#include <optional>

#include "workstation/limits/engine/limit_internals.h"

using limits::LimitBookingRecord;

namespace {

constexpr size_t kBatchReasonWidth = 39;
const char* const kWarningCaption = "ORDER WARNING!";

// The fields are filled by position, as in Refusal{text, batchText, 3} for three beeps, so their
// order must not change.
struct Refusal {
  std::string text;       // the status line (outside batch mode)
  std::string batchText;  // the batch row's reason
  int beeps = 0;
  // Shows the status line, and sounds the beeps, in batch mode too; otherwise a batch row gets
  // only its reason.
  bool statusEvenInBatch = false;
  bool postInBatch = true;
};

struct Leg {
  int32_t index = -1;
  std::string id;
  int32_t code = 0;
  double value = 0, oldValue = 0;
};

// Carries what was read under the first lock across the questions, when no lock is held. The scrip
// is copied whole for that reason. The old values are filled only for a modification.
struct Prepared {
  ScripMasterRecord scrip{};
  bool spread = false;
  int64_t effective = 0, oldEffective = 0;
  int32_t oldQty = 0;
  double price = 0, price2 = 0, price3 = 0;
  double value = 0, oldValue = 0;
  Leg nearLeg, farLeg;
  std::string id;
  TraderRights rights;
  std::optional<Refusal> refusal;
};

std::string Trimmed(const char* text, size_t width) {
  std::string s(text, strnlen(text, width));
  while (!s.empty() && std::strchr(" \t\r\n\v\f", s.back())) s.pop_back();
  return s;
}

// Currency scrips name the option in OptionKind, the others in Segment itself, so the two are
// tested apart.
bool OptionSale(const ScripMasterRecord& s, char side) {
  if (side != 'S') return false;
  if (s.Segment == 'X') return s.OptionKind == 'P' || s.OptionKind == 'C';
  return s.Segment == 'P' || s.Segment == 'C';
}

}  // namespace

// Returns 1 when the order may go on, with its booking staged, and 0 when it is refused, when the
// trader answers no, or when the scrip has no master record. Outside a basket, a cancellation is
// not stopped by a limit.
int LimitEngine::CheckOrderLimits(const OrderLimitCheck& o) {
  const bool batch = o.batchMode == 1;
  Prepared p;
  // ---- 1-6: preparation, under the lock ----
  {
    std::lock_guard lock(mutex_);
    LimitEngineInternals in{*this};
    const ScripMasterRecord* s = in.Scrip(o.masterIndex);
    if (!s) return 0;
    p.scrip = *s;
    p.rights = rights_;
    p.id = std::string(s->ScripId, strnlen(s->ScripId, sizeof s->ScripId));
    // Currency quantities arrive in lots and are valued in units: 5 lots of 1000 give 5000.
    // Widening to 64 bits before multiplying keeps a large order from overflowing.
    const int64_t lot = s->Segment == 'X' ? LimitEngineInternals::LotSize(*s) : 1;
    p.effective = int64_t(o.quantity) * lot;
    p.price = o.price;
    p.price2 = o.price2;
    p.price3 = o.price3;
    if (o.action == 'U') {
      int32_t rate = 0;
      if (o.orderType == 'P') {
        int32_t limit = 0, trigger = 0;
        sources.stopLossBefore(p.oldQty, limit, trigger);
        // A stop-loss without a limit price is valued at its trigger.
        rate = limit >= 1 ? limit : trigger;
      } else {
        sources.orderBefore(o.recordIndex, p.oldQty, rate);
      }
      p.oldEffective = int64_t(p.oldQty) * lot;
      // Old rates are whole numbers, and the division by 100 below is enough for most segments: 10
      // at 12550 is 1255.00. Currency rates need a further 100: 5000 units at 835000 give 5000 *
      // 8350 / 100 = 417500.
      double oldRate = s->Segment == 'X' ? rate / 100.0 : double(rate);
      if (OptionSale(*s, o.side)) oldRate = s->StrikePrice - oldRate;
      p.oldValue = double(p.oldEffective) * oldRate / 100.0;
    }
    // Option sales are valued at strike less premium.
    if (OptionSale(*s, o.side) && o.orderType != 'B') {
      // The order's price is scaled up to the strike and the result scaled down again: strike
      // 500000 and premium 120 give (500000 - 12000) / 100 = 4880. The changed price is also the
      // one that goes into the booking record.
      auto strikeLess = [&](double rate) { return (s->StrikePrice - rate * 100.0) / 100.0; };
      if (o.orderType == 'G') p.price2 = strikeLess(p.price2);
      else if (o.orderType == 'P') (p.price3 != 0 ? p.price : p.price2) = strikeLess(p.price3 != 0 ? p.price : p.price2);
      else p.price = strikeLess(p.price);
    }
    const double eff = double(p.effective);
    // The price chosen for each order type must match the one the option branch above has just
    // changed: price2 for 'G', price or price2 for 'P', depending on price3, and price for the
    // rest.
    switch (o.orderType) {
      case 'B': case 'L': case 'K': case 'O': p.value = eff * p.price; break;
      case 'G': p.value = eff * p.price2; break;
      case 'P': p.value = eff * (p.price3 != 0 ? p.price : p.price2); break;
      default: p.value = 0;
    }
    // A basket order is handled as a single scrip even when that scrip is a spread.
    p.spread = IsSpreadKind(s->SpreadColumn28) && o.orderType != 'B';
    if (p.spread) {
      auto fail = [&](const char* text, const char* batchText, const std::string& id, int32_t code) {
        Refusal r;
        r.text = FormatText("%s %s/%d", text, id.c_str(), code);
        r.batchText = FormatText("%s %d", batchText, code);
        // The refusal is only noted here and reported once the lock is gone, as report() talks to
        // the user interface.
        p.refusal = r;
      };
      int32_t nearIndex = -1, farIndex = -1;
      if (!sources.spreadLegs(s->ScripCode, nearIndex, farIndex)) {
        fail("Scrip / Series Master Not Updated For -", "Series Master Not Updated For -", p.id, s->ScripCode);
      } else if (nearIndex < 0 || !in.Scrip(nearIndex)) {
        fail("Near / Cash Scrip Not Found -", "Near / Cash Scrip Not Found -", p.id, s->ScripCode);
      } else if (farIndex < 0 || !in.Scrip(farIndex)) {
        fail("Far Future Series Not Found -", "Far Future Series Not Found -", p.id, s->ScripCode);
      } else {
        // Currency leg prices carry two more decimals: 2000 units at 835000 / 10000 come to
        // 167000, and 50 shares at 12550 / 100 to 6275.
        const double divisor = s->Segment == 'X' ? 10000.0 : 100.0;
        for (Leg* leg : {&p.nearLeg, &p.farLeg}) {
          leg->index = leg == &p.nearLeg ? nearIndex : farIndex;
          const ScripMasterRecord& l = *in.Scrip(leg->index);
          leg->id = Trimmed(l.ScripId, sizeof l.ScripId);
          leg->code = l.ScripCode;
          const int32_t price = sources.legPrice(leg->index);
          // Without a price the leg cannot be valued, so the order is refused rather than checked
          // at zero.
          if (price < 1) {
            Refusal r;
            r.text = FormatText("Open Best 5 window for %s/%d", leg->id.c_str(), leg->code);
            r.batchText = FormatText("Open Best 5 window for %d", leg->code);
            p.refusal = r;
            break;
          }
          leg->value = eff * price / divisor;
          // The old value uses the present leg price too, so a modification of a spread differs
          // only by its quantity: going from 5 to 8 lots counts as 3 lots.
          leg->oldValue = double(p.oldEffective) * price / divisor;
          if (leg->value <= 0) {
            p.refusal = Refusal{"Invalid Order Value", "Invalid Order Value"};
            break;
          }
        }
        // The near leg stands for the whole spread in p.value; the limit checks below use each
        // leg's own value.
        if (!p.refusal) p.value = p.nearLeg.value;
      }
    }
  }

  // Returns 0 so that a caller can report and refuse in one statement. In batch mode the reason is
  // cut to the width of the batch row.
  auto report = [&](const Refusal& r) {
    if (batch && r.postInBatch) {
      ui.postOrderRefused(o.dialog);
      ui.setBatchReason(o.batchRow, r.batchText.substr(0, kBatchReasonWidth));
      if (r.statusEvenInBatch) ui.setStatus(o.dialog, o.statusControl, r.text);
    } else {
      ui.setStatus(o.dialog, o.statusControl, r.text);
    }
    if (r.beeps > 0 && (!batch || r.statusEvenInBatch)) ui.beep(r.beeps);
    return 0;
  };
  if (p.refusal) return report(*p.refusal);

  const OrderWarningSettings warn = ui.warnings();
  // An unrestricted trader is not barred, and neither is one with the AVM right; the flag matters
  // only when both are missing.
  const bool avmBarred = p.rights.unrestrictedTrading == 'N' && p.rights.avmTrading == 'N' && p.scrip.AvmFlag == 'Y';
  auto ask = [&](const std::string& text) { return ui.ask(o.dialog, text, kWarningCaption); };

  // ---- Questions (no lock held) ----
  if (o.orderType == 'B') {
    if (avmBarred) return report(Refusal{"Trading in AVM scrips - not allowed", "Trading in AVM scrips - not allowed"});
    const std::string aborted = "Basket aborted";
    // Reaching the warning limit exactly is enough for the question. The order of the && terms
    // matters, since ask() must run only when the limit is reached.
    if (warn.quantityOn && p.effective >= warn.quantity &&
        !ask(p.id + ": Order Quantity exceedes Limit,\n Do you wish to continue?"))
      return report(Refusal{aborted, aborted});
    if (warn.valueOn && p.value >= warn.value && !ask(p.id + ": Order Value exceedes Limit,\n Do you wish to continue?"))
      return report(Refusal{aborted, aborted});
  } else if (o.action == 'A' || o.action == 'U') {
    // Only a new order is barred, so an order that already stands in such a scrip can still be
    // modified.
    if (o.action == 'A' && avmBarred) {
      // The status line in every mode; a batch row is told too, so that the
      // batch goes on with its next row.
      const std::string text = "Trading in AVM scrips - not allowed";
      ui.setStatus(o.dialog, o.statusControl, text);
      if (batch) {
        ui.postOrderRefused(o.dialog);
        ui.setBatchReason(o.batchRow, text.substr(0, kBatchReasonWidth));
      }
      return 0;
    }
    // New orders in a batch go through without questions; modifications ask in either mode.
    if (!batch || o.action == 'U') {
      // A "no" is the trader's own choice, so there is no status text and no batch reason, only
      // the focus put back.
      auto no = [&] {
        ui.focusBack();
        return 0;
      };
      if (warn.quantityOn && p.effective >= warn.quantity &&
          !ask(FormatText("Current Order Qty = %ld \nWarning limit = %ld \nDo you still want to continue?",
                          long(p.effective), long(warn.quantity))))
        return no();
      if (warn.valueOn && p.spread) {
        // Each leg is held against the limit by itself and named in its question, so a spread can
        // ask twice.
        for (const Leg* leg : {&p.nearLeg, &p.farLeg})
          if (leg->value >= warn.value &&
              !ask(FormatText("Current Order Value = %.2lf \nWarning limit = %ld \nfor %s\nDo you still want to continue?",
                              leg->value, long(warn.value), leg->id.c_str())))
            return no();
      } else if (warn.valueOn && p.value >= warn.value) {
        const std::string value = FormatText("%.2lf", p.value);
        const std::string text =
            o.action == 'A'
                ? FormatText("Current Order Value = %s \nWarning limit = %.2lf \nDo you still want to continue?",
                             value.c_str(), double(warn.value))
                : FormatText("Current Order Value = %s \nWarning limit = %s \nDo you still want to continue?",
                             value.c_str(), FormatText("%.2lf", double(warn.value)).c_str());
        if (!ask(text)) return no();
      }
    }
  }

  // ---- Checks and staging, under the lock ----
  std::optional<Refusal> refusal;
  std::string cancelScripText;
  {
    // The limits may have moved while the questions were open, so they are read again here.
    // Checking and staging share this one lock, so nothing can change between them.
    std::lock_guard lock(mutex_);
    LimitEngineInternals in{*this};
    const SegmentLimitState& seg = in.Segment(p.scrip.Segment);
    const char side = o.side, opposite = o.side == 'B' ? 'S' : 'B';
    const bool cancel = o.action == 'D' && o.orderType != 'B';
    const bool modify = o.action == 'U' && o.orderType != 'B';
    const double sign = cancel ? -1.0 : 1.0;
    // A modification is checked for its change only: raising 10 to 14 needs room for 4 more, and a
    // reduction gives a negative figure. A cancellation counts in full with the sign turned.
    // Basket orders count in full whatever their action.
    const double value = modify ? p.value - p.oldValue : sign * p.value;
    const double nearValue = modify ? p.nearLeg.value - p.nearLeg.oldValue : sign * p.nearLeg.value;
    const double farValue = modify ? p.farLeg.value - p.farLeg.oldValue : sign * p.farLeg.value;
    const int64_t qty = modify ? int64_t(o.quantity) - p.oldQty : cancel ? -int64_t(o.quantity) : o.quantity;

    // An empty result means the quantity fits. CheckScrip also reports what is still available,
    // which goes into the text.
    auto scripRefusal = [&](int32_t index, int64_t q, char s) -> std::optional<Refusal> {
      int32_t available = 0;
      if (in.CheckScrip(index, q, s, available)) return std::nullopt;
      const ScripMasterRecord* r = in.Scrip(index);
      const std::string id = r ? std::string(r->ScripId, strnlen(r->ScripId, sizeof r->ScripId)) : std::string();
      Refusal out;
      out.text = FormatText(s == 'B' ? "Avl Buy Qty-%ld Limit exceed for %s" : "Avl Sell Qty-%ld Limit exceed for %s",
                            long(available), id.c_str());
      out.batchText = FormatText("Net Qty Limit Exceeded for %s", id.c_str());
      out.beeps = 2;
      out.statusEvenInBatch = true;
      return out;
    };
    auto grossOver = [&](char s, double v) {
      // An order that uses up exactly what remains still passes. A side whose check is not 'Y' is
      // never over.
      return s == 'B' ? state_.buyLimitCheck == 'Y' && v > seg.remainingBuyValue
                      : state_.sellLimitCheck == 'Y' && v > seg.remainingSellValue;
    };
    auto legGross = [&](char s, const Leg& leg) {
      const char* text = s == 'B' ? "Gross Buy Limit Exceeded for %s" : "Gross Sell Limit Exceeded for %s";
      const char* batchText = s == 'B' ? "Gross Buy Limit Exceeded for %d" : "Gross Sell Limit Exceeded for %d";
      return Refusal{FormatText(text, leg.id.c_str()), FormatText(batchText, leg.code)};
    };
    auto groupRefusal = [&](int32_t index, double v, char s,
                            const char* format = "GrossGroupLimit violates for %s") -> std::optional<Refusal> {
      std::string group;
      if (in.CheckGroup(index, v, s, group)) return std::nullopt;
      const std::string text = FormatText(format, group.c_str());
      return Refusal{text, text};
    };

    if (o.orderType == 'B') {
      if (side == 'B' && grossOver('B', p.value))
        refusal = Refusal{p.id + " : Gross Buy Limit exceeded Basket aborted", p.id + " : Gross Buy Limit exceeded Basket aborted"};
      else if (side == 'S' && grossOver('S', p.value))
        refusal = Refusal{p.id + " : Gross Sell Limit exceeded Basket aborted", p.id + " : Gross Sell Limit exceeded Basket aborted"};
      else if (scripRefusal(o.masterIndex, o.quantity, side)) {
        const std::string text = p.id + (side == 'B' ? " : Available Net Buy Qty exceeded Basket aborted"
                                                     : " : Available Net Sell Qty exceeded Basket aborted");
        refusal = Refusal{text, text};
      } else if (!in.CheckNet(p.value * 100.0, side, p.scrip.Segment))
        refusal = Refusal{"Net Value exceeded Basket aborted", "Net Value exceeded Basket aborted", 1};
      else
        refusal = groupRefusal(o.masterIndex, p.value, side, "GrossGroupLimit violates for GROUP  %s");
    } else if (cancel) {
      // A shortage does not stop a cancellation: the text is kept for later and the booking is
      // still staged. When several rows fall short, the last one's text is shown.
      auto quiet = [&](int32_t index, char s) {
        if (auto r = scripRefusal(index, qty, s)) cancelScripText = r->text;
      };
      if (o.orderType != 'O') {
        if (p.spread) {
          if (state_.noScripLimits == 'N') {
            quiet(o.masterIndex, side);
            quiet(p.nearLeg.index, opposite);
            quiet(p.farLeg.index, side);
          }
        } else {
          quiet(o.masterIndex, side);
        }
      }
    } else {
      // New order and modification.
      if (p.spread) {
        const char nearSide = side == 'B' ? 'S' : 'B';
        // Each leg is held against the limit of its own side, so a bought spread needs room on the
        // sell side for the near leg and on the buy side for the far one.
        if (grossOver(nearSide, nearValue)) refusal = legGross(nearSide, p.nearLeg);
        else if (grossOver(side, farValue)) refusal = legGross(side, p.farLeg);
      } else if (side == 'B' && grossOver('B', value)) {
        refusal = Refusal{" Gross Buy Limit Exceeded", "Gross Buy Limit Exceeded", modify ? 3 : 0};
      } else if (side == 'S' && grossOver('S', value)) {
        refusal = Refusal{" Gross Sell Limit Exceeded", "Gross Sell Limit Exceeded", 3};
      }
      // From here each check runs only while nothing has been refused, so the trader sees the
      // first limit that fails: gross value, scrip quantity, net value, then group.
      if (!refusal && o.orderType != 'O') {
        if (p.spread) {
          if (state_.noScripLimits == 'N') {
            refusal = scripRefusal(o.masterIndex, qty, side);
            if (!refusal) refusal = scripRefusal(p.nearLeg.index, qty, opposite);
            if (!refusal) refusal = scripRefusal(p.farLeg.index, qty, side);
          }
        } else {
          refusal = scripRefusal(o.masterIndex, qty, side);
        }
      }
      const Refusal netRefusal{"This Order exceeds your NetValue", "This Order exceeds your NetValue"};
      if (!refusal) {
        if (p.spread) {
          if (!in.CheckNet(nearValue * 100.0, opposite, p.scrip.Segment) ||
              !in.CheckNet(farValue * 100.0, side, p.scrip.Segment))
            refusal = netRefusal;
        } else if (!in.CheckNet(value * 100.0, side, p.scrip.Segment)) {
          refusal = netRefusal;
        }
      }
      if (!refusal) {
        if (p.spread) {
          refusal = groupRefusal(p.nearLeg.index, nearValue, opposite);
          if (!refusal) refusal = groupRefusal(p.farLeg.index, farValue, side);
        } else {
          refusal = groupRefusal(o.masterIndex, value, side);
        }
      }
    }

    // A refused order stages nothing. The record goes to one fixed entry, so each order that
    // passes writes to the same place.
    if (!refusal) {
      LimitBookingRecord r{};
      r.action = o.action;
      r.orderType = o.orderType;
      r.side = o.side;
      r.spreadKind = p.scrip.SpreadColumn28;
      r.recordIndex = o.recordIndex;
      r.batchRow = o.batchRow;
      // This is the whole quantity, while scripQty is the change. Modifying 10 to 14 stores 14
      // here and 4 there; cancelling 10 stores -10 in both.
      r.quantity = cancel ? -o.quantity : o.quantity;
      r.revealedQty = cancel ? -o.revealedQty : o.revealedQty;
      r.rate = p.price;
      r.rate2 = p.price2;
      r.rate3 = p.price3;
      r.masterIndex = o.masterIndex;
      r.nearLegIndex = p.spread ? p.nearLeg.index : -1;
      r.farLegIndex = p.spread ? p.farLeg.index : -1;
      r.bookedValue = value;
      // An order without legs puts its own value in the near leg's field and 0 in the far one, and
      // its leg indexes are -1.
      r.nearLegValue = p.spread ? nearValue : value;
      r.farLegValue = p.spread ? farValue : 0;
      r.scripQty = r.nearLegQty = r.farLegQty = qty;
      // The group rows are looked up now and stored as indexes, so they hold only while the group
      // table keeps its order; BuildGroupLimitTable sorts it anew.
      r.groupIndex = in.GroupRowOfScrip(o.masterIndex);
      r.nearLegGroupIndex = p.spread ? in.GroupRowOfScrip(p.nearLeg.index) : -1;
      r.farLegGroupIndex = p.spread ? in.GroupRowOfScrip(p.farLeg.index) : -1;
      in.WriteEntry(kCheckStagingEntry, r);
    }
  }
  // Shown after the lock is released and in batch mode as well. The method still goes on to return
  // 1, because a cancellation sets no refusal.
  if (!cancelScripText.empty()) {
    ui.setStatus(o.dialog, 77, cancelScripText);
    ui.beep(2);
  }
  if (refusal) return report(*refusal);
  return 1;
}
