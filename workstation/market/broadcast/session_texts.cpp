/*
 * Builds the texts that session changes put on windows: the main window's title, the auction
 * status line and the four auction captions. AuctionSessionStatus makes the status from a session
 * code and the current auction's text, and AuctionCaptionsFor then puts each window's name before
 * it.
 */
#include "workstation/market/broadcast/session_texts.h"

#include <cstdio>

#include "workstation/shell/session/logon_reply.h"

std::string SessionChangeTitle(int32_t code) { return MarketStatusCaption(code); }

AuctionWindowCaptions AuctionCaptionsFor(std::string_view status) {
  const std::string s(status);
  return {"Offer Entry : " + s, "Pending Auction Offers : " + s, "Auction Batch Offer Entry : " + s,
          "Auction Reports Download : " + s};
}

std::string AuctionSessionStatus(int32_t code, std::string_view auctionText) {
  std::string number(auctionText.substr(0, std::min<size_t>(4, auctionText.size())));
  // With a three-character number the fourth character is the slash: "123/" becomes "123", while
  // "1234" keeps all four.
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
      // Returning here means that a format has been chosen whenever snprintf is reached.
      return "      Auction Not Started";
  }
  char text[96];
  std::snprintf(text, sizeof text, format, number.c_str());
  return text;
}
