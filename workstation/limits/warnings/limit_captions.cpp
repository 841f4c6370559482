/*
 * Turns the current segment's limit figures into window captions and decides when a gross limit
 * warning appears or goes away. UpdateLimitCaptions fetches the figures through hooks, stores them
 * in the shared state for the other windows' titles, then runs the buy and sell warnings.
 * NextGrossWarning makes the decision from the percentage and band remembered per side, and
 * WarnSide carries it out on the box.
 */
#include "workstation/limits/warnings/limit_captions.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>

#include "ipc/scrip_master_record.h"
#include "platform/window/message_loop.h"
#include "platform/window/messages.h"
#include "platform/window/paint.h"
#include "platform/window/window.h"
#include "workstation/limits/warnings/limit_warning_boxes.h"

using namespace platform;

namespace {

constexpr double kRupeesPerLakh = 100000.0;

// Held by pointer so that a reset can swap in a fresh state. The hooks live in it too and must be
// set again, and references taken earlier become invalid.
std::unique_ptr<LimitCaptionState>& CaptionStatePointer() {
  static std::unique_ptr<LimitCaptionState> state = std::make_unique<LimitCaptionState>();
  return state;
}

char SegmentOf(const ScripMasterRecord* scrip) {
  if (!scrip || scrip->Segment == 'E') return 'E';
  return scrip->Segment == 'X' ? 'X' : 'D';
}

const char* SegmentWord(char segment) { return segment == 'E' ? "EQX" : segment == 'X' ? "CDX" : "EDX"; }

const char* IssueSuffix(const ScripMasterRecord* scrip) {
  if (!scrip) return "";
  switch (scrip->InstrumentType) {
    case 1: return " IPO";
    case 2: return " Relist";
    case 3: return " PCAS";
    default: return "";
  }
}

// Redrawing is off while the text changes, so the window must be invalidated once it is on again,
// or the new caption might not be painted.
void SetCaptionQuietly(Hwnd window, const std::string& caption) {
  SendMessage(window, WM_SETREDRAW, 0, 0);
  SetWindowText(window, caption);
  SendMessage(window, WM_SETREDRAW, 1, 0);
  InvalidateRect(window, nullptr, true);
}

// A hook that is not set counts as no window; it is tested first, so it is not called.
bool Visible(NamedHook<Hwnd()>& window) {
  const Hwnd w = window.Available() ? window() : 0;
  return w && IsWindowVisible(w);
}

void WarnSide(GrossWarningSide& side, int32_t limitLakhs, double available, Hwnd box, WParam word,
              const char* format) {
  const GrossWarningStep step = NextGrossWarning(side, limitLakhs, available, box && IsWindowVisible(box));
  if (step.action == GrossWarningStep::kHide) {
    if (box) ShowWindow(box, SW_HIDE);
  } else if (step.action == GrossWarningStep::kShow) {
    char text[96];
    // The local buffer is enough because the text is sent synchronously and handled before this
    // returns.
    std::snprintf(text, sizeof text, format, long(step.percent));
    SendLimitWarning(word, text);
  }
}

}  // namespace

LimitCaptionState& LimitCaptions() { return *CaptionStatePointer(); }
void ResetLimitCaptions() { CaptionStatePointer() = std::make_unique<LimitCaptionState>(); }

std::string LimitAmountText(double rupees) {
  // Negative and NaN amounts become 0, and huge ones are capped because converting them to an
  // integer would be undefined. Digits are cut, not rounded: 1,234,567 rupees give 12 lakhs and
  // 34,567 / 1000 = 34, shown as 12.34 L.
  const long long whole = rupees < 0 || std::isnan(rupees) ? 0 : rupees >= 9.2e18 ? 9200000000000000000LL
                                                                                   : static_cast<long long>(rupees);
  char text[48];
  std::snprintf(text, sizeof text, "%10lld.%02ld L", whole / 100000, long((whole % 100000) / 1000));
  return text;
}

std::string OrderEntryLimitCaption(const char* segmentWord, const SegmentLimitFigures& f, const char* suffix) {
  return std::string(" Order Entry ") + segmentWord + " -  Buy Limit: [" + LimitAmountText(f.availableBuy) +
         "], Sell Limit: [" + LimitAmountText(f.availableSell) + "] " + suffix;
}

std::string OddLotLimitCaption(const SegmentLimitFigures& equity) {
  return " Grab Odd Lots EQX -  Buy Limit: [" + LimitAmountText(equity.availableBuy) + "], Sell Limit: [" +
         LimitAmountText(equity.availableSell) + "]";
}

GrossWarningStep NextGrossWarning(GrossWarningSide& side, int32_t limitLakhs, double available, bool boxVisible) {
  GrossWarningStep step;
  if (limitLakhs > 0) {
    const double limit = double(limitLakhs) * kRupeesPerLakh;
    const double used = limit - available;
    // Overdrawn limits give more than 100; the clamp keeps the conversion to int32_t in range.
    step.percent = int32_t(std::clamp(std::trunc(used * 100.0 / limit), -2147483648.0, 2147483647.0));
    // Bands compare rupees, not the truncated percentage. With 10 lakh and 250,000 available,
    // 750,000 is used: 75 percent, band 70.
    step.band = used >= limit ? 100 : used >= limit / 10 * 9 ? 90 : used >= limit / 10 * 8 ? 80
                                    : used >= limit / 10 * 7 ? 70 : 60;
  }
  if (step.band == 60) {
    if (step.percent != side.lastPercent) {
      step.action = GrossWarningStep::kHide;
      side = {step.percent, step.band};
    }
    return step;
  }
  // Within one band a hidden box stays hidden and the remembered percentage is left alone:
  // dismissed at 72, it stays away at 75 and returns at 80. A visible box follows every change of
  // percentage. Falling below 70 stores band 60, so the next climb warns again.
  if (step.percent == side.lastPercent) {
    side = {step.percent, step.band};
  } else if (step.band != side.lastBand || boxVisible) {
    step.action = GrossWarningStep::kShow;
    side = {step.percent, step.band};
  }
  return step;
}

void UpdateLimitCaptions() {
  LimitCaptionState& s = LimitCaptions();
  LimitCaptionHooks& h = s.hooks;
  const ScripMasterRecord* scrip = h.orderEntryScrip.Available() ? h.orderEntryScrip() : nullptr;
  const char segment = SegmentOf(scrip);
  // Must precede the title hooks below, which read these figures. The odd lot caption fetches
  // equity separately and leaves them untouched.
  s.current = h.segmentFigures(segment);
  if (Visible(h.orderEntryWindow))
    SetCaptionQuietly(h.orderEntryWindow(), OrderEntryLimitCaption(SegmentWord(segment), s.current, IssueSuffix(scrip)));
  h.setFastOrderEntryTitle();
  if (Visible(h.oddLotWindow)) SetCaptionQuietly(h.oddLotWindow(), OddLotLimitCaption(h.segmentFigures('E')));
  h.setStopLossTitle();

  const LimitWarningBoxes& boxes = LimitWarnings();
  if (!boxes.buySilenced && h.buyLimitCheck() == 'Y')
    WarnSide(s.buy, s.current.grossBuyLimit, s.current.availableBuy, boxes.buyBox, kBuyWarningSide,
             "Gross Buy Limit utilization reached to %ld%%");
  if (!boxes.sellSilenced && h.sellLimitCheck() == 'Y')
    WarnSide(s.sell, s.current.grossSellLimit, s.current.availableSell, boxes.sellBox, kSellWarningSide,
             "Gross Sell Limit utilization reached to %ld%%");
}
