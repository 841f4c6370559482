#include "workstation/market/broadcast/session_texts.h"

#include <cstdio>

#include "workstation/shell/frame/main_window.h"
#include "workstation/shell/hostlink/host_link_state.h"
#include "workstation/shell/session/session_state.h"

namespace {
constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
}

const char* MarketSessionText(int32_t code) {
  static constexpr const char* kTexts[] = {
      " Pre-open / Order Entry ", "  Pre-open / Matching  ", "    Continuous  ",  "    Closing  ",
      "    PostClosing  ",        "    Trading Halted  ",    "    MemberQuery  ", "    BrkUpOpening  ",
      "    BrkUpQuery  "};
  return code >= 1 && code <= 9 ? kTexts[code - 1] : "  ";
}

std::string SessionChangeTitle(int32_t code) {
  const SessionState& s = Session();
  const HostLinkState& link = HostLink();
  char head[96], tail[64];
  std::snprintf(head, sizeof head, "NARV - Version %d.%02d    Mem/Trader-[%ld/%ld]", kProgramVersion, kProgramRelease,
                static_cast<long>(link.memberId), static_cast<long>(link.traderId));
  const char* month = s.month >= 1 && s.month <= 12 ? kMonths[s.month - 1] : "   ";
  std::snprintf(tail, sizeof tail, "%02d %3s %04d    Sett.No : %d", s.day, month, 1900 + s.year,
                s.settlement.settlementNumber);
  return std::string(head) + MarketSessionText(code) + tail;
}

AuctionWindowCaptions AuctionCaptionsFor(std::string_view status) {
  const std::string s(status);
  return {"Offer Entry : " + s, "Pending Auction Offers : " + s, "Auction Batch Offer Entry : " + s,
          "Auction Reports Download : " + s};
}

std::string AuctionSessionStatus(int32_t code, std::string_view auctionText) {
  std::string number(auctionText.substr(0, std::min<size_t>(4, auctionText.size())));
  if (number.size() == 4 && number[3] == '/') number.resize(3);
  const bool bd = !auctionText.empty() && (auctionText[0] == 'X' || auctionText[0] == 'Y');
  const char* format = nullptr;
  switch (code) {
    case 41:
      format = bd ? " B/D  Start of Auction Session  (%s)" : "      Start of Auction Session  (%s)";
      break;
    case 42:
      format = bd ? " B/D  Offer Entry Session       (%s)" : "      Offer Entry Session       (%s)";
      break;
    case 43:
      format = bd ? " B/D  Offer Matching Session    (%s)" : "      Offer Matching Session    (%s)";
      break;
    case 44:
      format = bd ? " B/D  Reports Download Session  (%s)" : "      Reports Download Session  (%s)";
      break;
    case 45:
      format = bd ? " B/D  End Of Auction Session    (%s)" : "      End Of Auction Session    (%s)";
      break;
    default:
      return "      Auction Not Started";
  }
  char text[96];
  std::snprintf(text, sizeof text, format, number.c_str());
  return text;
}
