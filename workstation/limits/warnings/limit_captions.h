// UpdateLimitCaptions: the remaining gross buy and sell limits in the captions
// of the order windows, and the gross limit warnings at 70, 80, 90 and 100 %
// utilisation. Called after every change of the limit figures, on the main
// thread.
//
// An order entry window without a scrip shows the equity segment's figures.
#pragma once

#include <cstdint>
#include <string>

#include "common/named_hook.h"
#include "platform/kernel/message.h"

struct ScripMasterRecord;

// One segment's figures: available values in rupees, limits in lakhs.
struct SegmentLimitFigures {
  double availableBuy = 0;
  double availableSell = 0;
  int32_t grossBuyLimit = 0;
  int32_t grossSellLimit = 0;
};

// The warning state of one side: the last percentage shown and its band.
struct GrossWarningSide {
  int32_t lastPercent = 0;
  int32_t lastBand = 0;
};

struct LimitCaptionHooks {
  // The figures of segment 'E' equity, 'X' currency, 'D' equity derivatives.
  NamedHook<SegmentLimitFigures(char segment)> segmentFigures{"LimitCaptionHooks::segmentFigures"};
  // The gross buy and sell limit switches ('Y' when the check applies).
  NamedHook<char()> buyLimitCheck{"LimitCaptionHooks::buyLimitCheck"};
  NamedHook<char()> sellLimitCheck{"LimitCaptionHooks::sellLimitCheck"};
  // The order entry window's scrip (null: none).
  NamedHook<const ScripMasterRecord*()> orderEntryScrip{"LimitCaptionHooks::orderEntryScrip"};
  // The windows whose captions this rewrites (0: none).
  NamedHook<platform::Hwnd()> orderEntryWindow{"LimitCaptionHooks::orderEntryWindow"};
  NamedHook<platform::Hwnd()> oddLotWindow{"LimitCaptionHooks::oddLotWindow"};
  // The fast order entry and stop-loss windows set their own captions from
  // the current-segment figures while they are visible (a hidden or missing
  // window does nothing).
  NamedHook<void()> setFastOrderEntryTitle{"LimitCaptionHooks::setFastOrderEntryTitle"};
  NamedHook<void()> setStopLossTitle{"LimitCaptionHooks::setStopLossTitle"};
};

struct LimitCaptionState {
  LimitCaptionHooks hooks;
  SegmentLimitFigures current;  // the order entry scrip's segment, read by the other captions
  GrossWarningSide buy;
  GrossWarningSide sell;
};

LimitCaptionState& LimitCaptions();
void ResetLimitCaptions();

void UpdateLimitCaptions();

// "%10lld.%02ld L": lakhs and the next two digits of the whole rupees; below 0 shows 0.
std::string LimitAmountText(double rupees);
// " Order Entry EQX -  Buy Limit: [...], Sell Limit: [...] IPO" of a segment word and suffix.
std::string OrderEntryLimitCaption(const char* segmentWord, const SegmentLimitFigures& f, const char* suffix);
std::string OddLotLimitCaption(const SegmentLimitFigures& equity);

// What one side's warning does now: nothing, hide the box, or show the text
// with `percent`. A gross limit of 0 (or -1, no limit) has no band (60).
struct GrossWarningStep {
  enum Action { kNothing, kHide, kShow } action = kNothing;
  int32_t percent = 0;
  int32_t band = 60;
};
GrossWarningStep NextGrossWarning(GrossWarningSide& side, int32_t limitLakhs, double available, bool boxVisible);
