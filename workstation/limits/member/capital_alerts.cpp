/*
 * Turns a capital information entry into the texts and boxes a member sees, and keeps track of
 * which utilisation bands may still open a caution box. The band functions work only on the
 * CapitalBands the caller passes in, moving a band from free to open and from there back to free
 * or to muted. The text functions keep no state. CollateralAlertBoxes chooses by risk mode first,
 * then by whose entry it is, and takes the wording from the segment; an entry yields either
 * information boxes or a caution text, not both.
 */
#include "workstation/limits/member/capital_alerts.h"

#include <cstdio>
#include <cstring>

#include "workstation/limits/member/cm_limit_table.h"

// Utilisation is in hundredths of a percent and each bound belongs to the higher band: 6999 gives
// 0, 7000 gives 1, and 9000 or more gives 3, including values above 100 %.
int CapitalBandOf(int32_t u) { return u < 7000 ? 0 : u < 8000 ? 1 : u < 9000 ? 2 : 3; }

int OpenCapitalBand(CapitalBands& bands, int32_t u) {
  const int band = CapitalBandOf(u);
  // Both an open band (1) and a muted one (2) answer -1. Bands are independent, so several can be
  // open at once.
  if (bands.state[size_t(band)] != 0) return -1;
  bands.state[size_t(band)] = 1;
  return band;
}

// No band is named, so the call acts on every open one. From {1, 0, 2, 1} it makes {2, 0, 2, 2}
// with the box ticked and {0, 0, 2, 0} without. A muted band stays muted either way; nothing here
// frees it again.
void CloseCapitalBand(CapitalBands& bands, bool doNotShowAgain) {
  if (doNotShowAgain) {
    for (int& s : bands.state) s = s == 1 ? 2 : s == 2 ? 2 : 0;
  } else {
    for (int& s : bands.state)
      if (s == 1) s = 0;
  }
}

std::string CapitalAlertCaption(char segment) {
  switch (segment) {
    case '1': return "Equity Collateral Alert";
    case '4': return "Currency Collateral Alert";
    case '2': return "Derivatives Collateral Alert";
    default: return {};
  }
}

std::string CapitalAlertText(const protocol::CapitalInfoEntry& e) {
  // strnlen stops at the field's size, so a text that fills the field without a closing zero is
  // not read past its end.
  std::string text(e.alertText, strnlen(e.alertText, sizeof e.alertText));
  if (e.riskMode == 1) text += ".Now in RRM";
  else if (e.riskMode == 2) text += ".Now out of RRM";
  return text;
}

namespace {

// Formats `format` with the member code and the percentage in the order the
// text names them; an empty format gives an empty text.
template <class... A>
std::string Format(const char* format, A... args) {
  if (format == nullptr) return {};
  // snprintf cuts a longer text to 255 characters and still ends it with a zero.
  char text[256];
  std::snprintf(text, sizeof text, format, args...);
  return text;
}

// An unknown segment gives a null format, which Format turns into an empty text. The two risk mode
// branches below would then still add their box, with no text in it.
const char* BySegment(char segment, const char* equity, const char* derivatives, const char* currency) {
  return segment == '1' ? equity : segment == '2' ? derivatives : segment == '4' ? currency : nullptr;
}

}  // namespace

CollateralAlerts CollateralAlertBoxes(const protocol::CapitalInfoEntry& e, bool cm, bool admin,
                                      const std::string& currentText) {
  CollateralAlerts out;
  // 7550 becomes 75.50.
  const double percent = double(e.utilisation) / 100.0;
  const bool own = IsOwnCapitalEntry(e.memberKind);
  const bool trading = CapitalMemberKind(e.memberKind) == 1;
  const char seg = e.segment;
  const char* kCm = "CM Collateral Alert";
  if (e.riskMode == 2) {
    // The three tests in this branch are independent: a clearing member who is also administrator
    // gets both boxes for an own entry, in this order.
    if (cm && trading)
      out.boxes.push_back(
          {Format(BySegment(seg,
                            "Capital utilisation for TM %d decreased - TM moved to normal risk management mode in Equity Segment",
                            "Capital utilisation for TM %d decreased - TM moved to normal risk management mode in Equity "
                            "Derivative Segment",
                            "Capital utilisation for TM %d decreased - TM moved to normal risk management mode in Currency "
                            "Derivative Segment"),
                  e.memberCode),
           kCm});
    if (cm && own)
      out.boxes.push_back({Format(BySegment(seg,
                                            "Capital utilisation decreased: You have been moved back to Normal risk "
                                            "management mode in Equity segment",
                                            "Capital utilisation decreased: You have been moved back to Normal risk "
                                            "management mode in Equity Derivative segment",
                                            "Capital utilisation decreased: You have been moved back to Normal risk "
                                            "management mode in Currency Derivative segment")),
                           kCm});
    if (admin && own)
      out.boxes.push_back(
          {Format(BySegment(seg, "Your CM has been moved back to Normal risk management mode in Equity segment",
                            "Your CM has been moved back to Normal risk management mode in Equity Derivative segment",
                            "Your CM has been moved back to Normal risk management mode in Currenct segment")),
           kCm});
    // Leaving cautionText unset tells the caller that no caution box belongs to this entry.
    return out;
  }
  if (e.riskMode == 1) {
    // Unlike the branch above, at most one box appears here: the trading member's text wins over
    // the general one.
    if (cm && trading)
      out.boxes.push_back(
          {Format(BySegment(seg, "Capital utilisation for TM %d increased to %.02f%% - Now in RRM for Equity Segment",
                            "Capital utilisation for TM %d increased to %.02f%% - Now in RRM for Equity Derivative Segment",
                            "Capital utilisation for TM %d increased to %.02f%% - Now in RRM for Currency Derivative Segment"),
                  e.memberCode, percent),
           kCm});
    else if ((cm || admin) && own)
      out.boxes.push_back({"CM's FnO Capital Violated;Now in RRM", "Collateral Alert"});
    return out;
  }
  // Only 0 means an increase; any other direction is worded as a reduction.
  const bool increased = e.direction == 0;
  const char* format = nullptr;
  // An entry that is both own and trading gets the own wording. One that is neither leaves the
  // format null.
  if (own)
    format = increased ? BySegment(seg, "Capital utilization increased to %.02f%% in Equity Segment",
                                   "CM's Capital utilization  increased to %.02f%% in Equity Derivative Segment",
                                   "CM's Capital utilization  increased to %.02f%% in Currency Derivative Segment")
                       : BySegment(seg, "Capital utilization reduced to %.02f%% in Equity Segment",
                                   "CM's Capital utilization reduced to %.02f%% in Equity Derivative Segment",
                                   "CM's Capital utilization reduced to %.02f%% in Currency Derivative Segment");
  else if (trading)
    format = increased ? BySegment(seg, "Capital utilization increased to %.02f%% in Equity  Segment ",
                                   "TM's Capital utilization increased to %.02f%% in Equity Derivative Segment: %d ",
                                   "TM's Capital utilization increased to %.02f%% in Currency Derivative Segment: %d ")
                       : BySegment(seg, "Capital utilization reduced to %.02f%% in Equity  Segment ",
                                   "TM's Capital utilization reduced to %.02f%% in Equity Derivative Segment: %d ",
                                   "TM's Capital utilization reduced to %.02f%% in Currency Derivative Segment: %d ");
  // The percentage comes first here, while the texts for entering risk reduction mode put the
  // member code first; arguments and format must be changed together. Formats without %d simply
  // ignore the extra member code, as printf allows. With no format the current text is handed
  // back, so on this path cautionText is always set.
  out.cautionText = format ? Format(format, percent, e.memberCode) : currentText;
  return out;
}
