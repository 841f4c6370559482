// The test exchange's auction host without sockets: the answers to the
// gateway's text lines ("code|field|...|sequence\n"), as units of records
// ('~' between records, '|' between fields) that end with "~&" (the end of
// an answer) or "~*" (the end of a page).
//
// The sample auction: scrips on auction (30 unless told otherwise) in pages
// of 14, the offers the trader adds (kept for the pending-offers download,
// changed and cancelled by their offer number), market pictures for the
// scrips on auction, and no trades. Its log-on takes the sample trader
// (member 1001, trader 101) and gives the message number 77.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace testexchange {

struct AuctionScrip {
  int32_t code = 0;
  std::string id;    // at most 11 characters
  std::string name;  // at most 12
  int32_t tradingUnit = 1;
  int32_t tickPaise = 5;
  int32_t ceilingPaise = 0, closingPaise = 0, floorPaise = 0;
  int32_t quantity = 0;
};

struct AuctionEngineSettings {
  int32_t memberId = 1001;
  int32_t traderId = 101;
  int32_t messageNumber = 77;  // what the log-on gives (the gateway writes it as eight digits)
  int32_t sessionState = 42;   // the auction session of the log-on answer (42: offer entry)
  int32_t auctionNumber = 12;
  int32_t settlementNumber = 2026;
  std::string noticeNumber = "A000012";
  int scrips = 30;
  int pageSize = 14;
  bool failPictures = false;  // every market picture query fails
  // The next offer request (add, change or cancel) is refused with this status
  // and text (status 0: none waits); 536 says the auction session changed.
  int32_t refuseNextStatus = 0;
  std::string refuseNextText;
};

struct AuctionCounters {
  int logons = 0, refusedLogons = 0;
  int offers = 0, refusedOffers = 0;
  int pictures = 0;
  int downloads = 0;
  int polls = 0;
  int lines = 0, badLines = 0;
};

class AuctionEngine {
 public:
  explicit AuctionEngine(AuctionEngineSettings settings = {});

  // The answer to one line (without its line feed); empty when it has none.
  std::string Answer(std::string_view line);

  // Unsolicited records, each a unit ending in "~&".
  std::string AuctionNotice(int32_t code, int32_t scrip) const;   // 10521, 10522
  static std::string HostNotice(int32_t code, const std::string& text);  // 11111
  static std::string Message(const std::string& text);                  // 90000

  // A fill of a standing offer: kept for the trades download and told as the
  // trade notice 10521; empty when there is no such offer.
  std::string Fill(int32_t offerId, int32_t quantity, int32_t ratePaise);
  // `count` offers of the trader entered in an earlier session, one a scrip from
  // the first on at its closing rate, for the next pending offers download.
  void AddStandingOffers(int count);

  const std::vector<AuctionScrip>& Scrips() const { return scrips_; }
  const AuctionCounters& Counters() const { return counters_; }
  AuctionEngineSettings& Settings() { return settings_; }

 private:
  struct Offer {
    int32_t id = 0, scrip = 0, quantity = 0, ratePaise = 0;
    std::string client;
  };
  std::string Logon(const std::vector<std::string>& f);
  std::string OfferLine(int32_t code, const std::vector<std::string>& f);
  std::string Picture(const std::vector<std::string>& f);
  std::string Master(const std::string& key);
  std::string PendingOffers(const std::string& key);
  std::string Trades(const std::string& key);
  const AuctionScrip* Find(int32_t code) const;
  // Records in pages of at most `capacity` (and the page size): "~*" after every full
  // page but the last, "~&" at the end.
  std::string Paged(const std::vector<std::string>& records, size_t capacity) const;

  AuctionEngineSettings settings_;
  std::vector<AuctionScrip> scrips_;
  std::map<int32_t, Offer> offers_;
  struct Trade {
    int32_t offer = 0, scrip = 0, quantity = 0, ratePaise = 0;
    std::string client;
  };
  std::vector<Trade> trades_;
  std::string TradeRecord(int32_t code, const std::string& count, const Trade& t, const std::string& key) const;
  int32_t nextOffer_ = 5001;
  AuctionCounters counters_;
};

// "a|b|c" into its fields (empty fields kept).
std::vector<std::string> SplitAuctionFields(std::string_view line);

}  // namespace testexchange
