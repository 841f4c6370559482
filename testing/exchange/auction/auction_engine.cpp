/*
 * Answers the auction gateway's text lines from memory, with no sockets or clock. Answer splits a
 * line at its bars, picks a handler by the code in the first field, and the handler builds a unit
 * that echoes the line's last field as its key. Offers, trades and settings are shared state: what
 * OfferLine, Fill and AddStandingOffers store is what Picture, PendingOffers and Trades later
 * report. Long downloads go through Paged, which sets the page counts and page marks. The
 * unsolicited notices are only built here; sending them is the caller's work.
 */
#include "testing/exchange/auction/auction_engine.h"

#include <algorithm>
#include <cstdlib>

namespace testexchange {

namespace {

// A field that is missing or does not start with a number reads as 0, so the handlers can ask for
// a field before they know the line's length.
int32_t Num(const std::vector<std::string>& f, size_t n) {
  return n < f.size() ? static_cast<int32_t>(std::strtol(f[n].c_str(), nullptr, 10)) : 0;
}

std::string Join(const std::vector<std::string>& fields) {
  std::string out;
  for (size_t i = 0; i < fields.size(); ++i) out += (i ? "|" : "") + fields[i];
  return out;
}

std::string S(int64_t v) { return std::to_string(v); }

}  // namespace

// The result has at least one field, even for an empty line, so callers may take back() without a
// check. "a||c|" gives four fields: "a", "", "c" and "".
std::vector<std::string> SplitAuctionFields(std::string_view line) {
  std::vector<std::string> fields;
  size_t at = 0;
  for (;;) {
    const size_t bar = line.find('|', at);
    fields.emplace_back(line.substr(at, bar == std::string_view::npos ? std::string_view::npos : bar - at));
    if (bar == std::string_view::npos) break;
    at = bar + 1;
  }
  return fields;
}

AuctionEngine::AuctionEngine(AuctionEngineSettings settings) : settings_(std::move(settings)) {
  for (int i = 0; i < settings_.scrips; ++i) {
    AuctionScrip s;
    s.code = 500100 + i;
    s.id = "AUC" + std::to_string(100 + i);
    s.name = "AUCTION " + std::to_string(i + 1);
    s.tradingUnit = 1;
    s.tickPaise = 5;
    // The price band is a fifth either side of the closing rate. The second scrip closes at 10250,
    // so its ceiling is 12300 and its floor 8200, both multiples of the 5 paise tick.
    s.closingPaise = 10000 + 250 * i;
    s.ceilingPaise = s.closingPaise + s.closingPaise / 5;
    s.floorPaise = s.closingPaise - s.closingPaise / 5;
    // Quantities run from 1000 to 7000 and start again, so the eighth scrip has 1000 like the
    // first.
    s.quantity = 1000 * (i % 7 + 1);
    scrips_.push_back(s);
  }
}

// The pointer leads into scrips_, which is filled only by the constructor; adding scrips later
// would make held pointers stale.
const AuctionScrip* AuctionEngine::Find(int32_t code) const {
  for (const AuctionScrip& s : scrips_) {
    if (s.code == code) return &s;
  }
  return nullptr;
}

std::string AuctionEngine::Answer(std::string_view line) {
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
  // Blank lines get no answer and are not counted.
  if (line.empty()) return {};
  ++counters_.lines;
  const std::vector<std::string> f = SplitAuctionFields(line);
  const int32_t code = Num(f, 0);
  // The last field is the request's sequence. Each handler puts it back as the last field of its
  // answer, whatever the length of the line.
  const std::string key = f.back();
  switch (code) {
    case 10000: return Logon(f);
    case 10001:
    case 10002:
    case 10003: return OfferLine(code, f);
    case 2222: return Picture(f);
    case 10011: return Master(key);
    case 10008: return PendingOffers(key);
    case 10020: return Trades(key);
    // A poll is only counted; the empty result means that nothing is sent back.
    case 90102:
      ++counters_.polls;
      return {};
    default:
      ++counters_.badLines;
      return {};
  }
}

// Accepted and refused log-ons have the same six-field shape and differ in the second field, 0 or
// 1. AuctionHost reads that field to decide whether a link is logged on, so it must keep its
// place.
std::string AuctionEngine::Logon(const std::vector<std::string>& f) {
  // 10000|trader||member|version|sequence
  const std::string key = f.back();
  if (f.size() != 6 || Num(f, 1) != settings_.traderId || Num(f, 3) != settings_.memberId) {
    ++counters_.refusedLogons;
    return Join({"10000", "1", "Invalid Trader or Member", "0", "0", key}) + "~&";
  }
  ++counters_.logons;
  return Join({"10000", "0", "", S(settings_.messageNumber), S(settings_.sessionState), key}) + "~&";
}

// Checks run from the general to the particular: the line's length, the scrip, a refusal set
// beforehand, then the offer itself. Every outcome goes through one reply shape.
std::string AuctionEngine::OfferLine(int32_t code, const std::vector<std::string>& f) {
  // 10001|scrip|slot|quantity|rate||client|notice|C|msgno|seq (10002 with its offer id in the fifth)
  // 10003|scrip|slot|offer|notice|msgno|seq
  const std::string key = f.back();
  auto reply = [&](int32_t offerId, int32_t status, const std::string& text) {
    // In the workstation's order: f1 the request's slot word (echoed), f2 the status, f3 the
    // offer, f4..f9 the date and time bytes (f6 carried as the value plus 108), f10 the text, f11 the key.
    return Join({S(code), S(Num(f, 2)), S(status), S(offerId), "1", "0", "108", "10", "15", "0", text, key}) + "~&";
  };
  // This has to come first: the code below indexes f[6] directly, which only the eleven-field add
  // and change lines are sure to have.
  if ((code != 10003 && f.size() != 11) || (code == 10003 && f.size() != 7)) {
    ++counters_.refusedOffers;
    return reply(0, 1, "Invalid Offer");
  }
  if (!Find(Num(f, 1))) {
    ++counters_.refusedOffers;
    return reply(0, 16, "Scrip not on auction");
  }
  // The set refusal works once. It is cleared before the reply, and a line already refused for its
  // length or scrip does not use it up.
  if (settings_.refuseNextStatus != 0) {
    ++counters_.refusedOffers;
    const int32_t status = settings_.refuseNextStatus;
    settings_.refuseNextStatus = 0;
    return reply(0, status, settings_.refuseNextText);
  }
  if (code == 10001) {
    // Numbers come from the counter that AddStandingOffers also uses, so the two kinds of offer
    // cannot collide, and a cancelled offer's number is not given out again.
    Offer o{nextOffer_++, Num(f, 1), Num(f, 3), Num(f, 4), f[6]};
    offers_[o.id] = o;
    ++counters_.offers;
    return reply(o.id, 0, "Offer Accepted");
  }
  // A change carries the offer number in its sixth field, a cancel in its fourth, where a change
  // has the quantity.
  const int32_t id = code == 10002 ? Num(f, 5) : Num(f, 3);
  auto it = offers_.find(id);
  if (it == offers_.end()) {
    ++counters_.refusedOffers;
    return reply(id, 17, "Offer not found");
  }
  // Accepted adds, changes and cancels all count as offers.
  ++counters_.offers;
  if (code == 10003) {
    offers_.erase(it);
    return reply(id, 0, "Offer Cancelled");
  }
  // A change overwrites the terms in place; the offer keeps its number and its scrip.
  it->second.quantity = Num(f, 3);
  it->second.ratePaise = Num(f, 4);
  it->second.client = f[6];
  return reply(id, 0, "Offer Modified");
}

std::string AuctionEngine::Picture(const std::vector<std::string>& f) {
  // 2222|auction|settlement|scrip|word|msgno|seq
  ++counters_.pictures;
  const std::string key = f.back();
  // A line of the wrong length is treated like an unknown scrip, so both get the same failure
  // answer.
  const AuctionScrip* s = f.size() == 7 ? Find(Num(f, 3)) : nullptr;
  if (!s || settings_.failPictures) return Join({"2222", "0", "Scrip not on auction", "0", "0", key}) + "~&";
  // The remainder keeps the settlement number within 16 bits: 2026 stays as it is, and 67562 would
  // also become 2026.
  std::vector<std::string> r = {"2222", "1", "0", s->name, S(s->code), S(settings_.auctionNumber),
                                S(settings_.settlementNumber % 65536), s->id, "0"};
  // f9..f16 the picture entry's words in the workstation's order: scrip, 0, auction quantity,
  // ceiling, floor, base (the closing rate), lowest offer rate, total offered quantity; then the
  // five best (lowest) offers, rate and quantity.
  std::vector<std::pair<int32_t, int32_t>> best;
  int32_t total = 0;
  for (const auto& [id, o] : offers_) {
    if (o.scrip != s->code) continue;
    best.emplace_back(o.ratePaise, o.quantity);
    total += o.quantity;
  }
  // Pairs compare by rate and then by quantity, so the lowest rate comes first: 10050 for 20,
  // 10000 for 30 and 10000 for 10 sort to 10000/10, 10000/30, 10050/20.
  std::sort(best.begin(), best.end());
  for (int32_t v : {s->code, 0, s->quantity, s->ceilingPaise, s->floorPaise, s->closingPaise,
                    best.empty() ? 0 : best[0].first, total}) {
    r.push_back(S(v));
  }
  int level = 0;
  // Offers at the same rate are not merged; each takes a level of its own. The total above still
  // counts the offers beyond the fifth.
  for (const auto& [rate, quantity] : best) {
    if (level == 5) break;
    r.push_back(S(rate)), r.push_back(S(quantity));
    ++level;
  }
  // Unused levels are filled with zeros so that the key stays at the same position however many
  // offers there are.
  for (; level < 5; ++level) r.push_back("0"), r.push_back("0");
  r.push_back(key);
  return Join(r) + "~&";
}

// Needs at least one record and a capacity above zero; the downloads answer an empty list
// themselves. Thirty records at 14 a page become pages of 14, 14 and 2.
std::string AuctionEngine::Paged(const std::vector<std::string>& records, size_t capacity) const {
  // Field 1 of every record is the number of records on its page: the
  // gateway takes a page's head from its first record.
  std::string out;
  const size_t page = std::min(capacity, size_t(settings_.pageSize > 0 ? settings_.pageSize : 14));
  for (size_t i = 0; i < records.size(); ++i) {
    // The index of the page's first record: with 14 a page, record 20 belongs to the page that
    // starts at 14.
    const size_t first = i - i % page;
    const size_t onPage = std::min(page, records.size() - first);
    std::string record = records[i];
    const size_t a = record.find('|');
    const size_t b = a == std::string::npos ? a : record.find('|', a + 1);
    // Replaces the total that the callers put in this field. In the example of thirty, the last
    // two records carry 2 here, not 30.
    if (b != std::string::npos) record.replace(a + 1, b - a - 1, S(int64_t(onPage)));
    out += record + "~";
    // A full last page gets no page mark, since the end mark follows it: 28 records at 14 a page
    // have one mark, after the 14th.
    if ((i + 1) % page == 0 && i + 1 < records.size()) out += "*~";
  }
  return out + "&";
}

std::string AuctionEngine::Master(const std::string& key) {
  ++counters_.downloads;
  const std::string count = S(int64_t(scrips_.size()));
  if (scrips_.empty()) return Join({"10011", "0", S(settings_.auctionNumber), "0", "No Scrips on Auction", key}) + "~&";
  std::vector<std::string> records;
  for (const AuctionScrip& s : scrips_) {
    records.push_back(Join({"10011", count, S(settings_.auctionNumber), S(settings_.auctionNumber),
                            S(settings_.settlementNumber % 65536), settings_.noticeNumber, "O", S(s.code),
                            // f8..f15 in the workstation's order: ceiling, a rate, closing, a rate, floor,
                            // quantity, trading unit, tick.
                            S(s.ceilingPaise), S(s.ceilingPaise), S(s.closingPaise), S(s.closingPaise),
                            S(s.floorPaise), S(s.quantity), S(s.tradingUnit), S(s.tickPaise), s.id, s.name, "N",
                            key}));
  }
  return Paged(records, 14);
}

// The map is ordered by offer number, so the offers come out in the order they were numbered.
std::string AuctionEngine::PendingOffers(const std::string& key) {
  ++counters_.downloads;
  if (offers_.empty()) return Join({"10008", "0", S(settings_.auctionNumber), "0", "No Pending Offers", key}) + "~&";
  std::vector<std::string> records;
  const std::string count = S(int64_t(offers_.size()));
  for (const auto& [id, o] : offers_) {
    // f3..f7 the entry's words in the workstation's order: scrip, offer, rate, quantity, auction;
    // f8..f13 bytes (f10 plus 108): the date, then the time the replies give (10:15:00); f14; f15 client; f16 key.
    records.push_back(Join({"10008", count, S(settings_.auctionNumber), S(o.scrip), S(o.id), S(o.ratePaise),
                            S(o.quantity), S(settings_.auctionNumber), "1", "0", "108", "10", "15", "0", "67",
                            o.client, key}));
  }
  return Paged(records, 11);
}

// Serves both the trades download and the notice that Fill returns, so the two describe a trade
// alike.
std::string AuctionEngine::TradeRecord(int32_t code, const std::string& count, const Trade& t,
                                       const std::string& key) const {
  // f3..f9 trader, scrip, offer, rate, 0, quantity, value; f10..f15 bytes (f12 plus 108); f16 filler;
  // f17 client; f18 notice; f19; f20 auction; f21; f22 key.
  return Join({S(code), count, S(settings_.auctionNumber), S(settings_.traderId), S(t.scrip), S(t.offer),
               S(t.ratePaise), "0", S(t.quantity), S(int64_t(t.quantity) * t.ratePaise / 100), "1", "0", "108",
               "12", "0", "0", "67", t.client, settings_.noticeNumber, "0", S(settings_.auctionNumber), "0", key});
}

std::string AuctionEngine::Trades(const std::string& key) {
  ++counters_.downloads;
  if (trades_.empty()) return Join({"10020", "0", S(settings_.auctionNumber), "0", "No Trades", key}) + "~&";
  std::vector<std::string> records;
  for (const Trade& t : trades_) records.push_back(TradeRecord(10020, S(int64_t(trades_.size())), t, key));
  return Paged(records, 12);
}

// A rate of zero or less means the offer's own rate. The offer stays in offers_ unchanged, so it
// is still reported as pending and can be filled again. The key is "0" because no request is being
// answered.
std::string AuctionEngine::Fill(int32_t offerId, int32_t quantity, int32_t ratePaise) {
  const auto it = offers_.find(offerId);
  if (it == offers_.end() || quantity <= 0) return {};
  Trade t{offerId, it->second.scrip, quantity, ratePaise > 0 ? ratePaise : it->second.ratePaise, it->second.client};
  trades_.push_back(t);
  return TradeRecord(10521, "1", t, "0") + "~&";
}

void AuctionEngine::AddStandingOffers(int count) {
  // The test for an empty list also guards the remainder below from dividing by zero. With more
  // offers than scrips the round starts again: with 30 scrips, the 31st offer is on the first.
  for (int i = 0; i < count && !scrips_.empty(); ++i) {
    const AuctionScrip& s = scrips_[static_cast<size_t>(i) % scrips_.size()];
    Offer o{nextOffer_++, s.code, s.tradingUnit * 10, s.closingPaise, "ST" + std::to_string(i + 1)};
    offers_[o.id] = o;
  }
}

// Only the code, the scrip and the notice number vary; no offer or trade is read or changed.
std::string AuctionEngine::AuctionNotice(int32_t code, int32_t scrip) const {
  std::vector<std::string> r = {S(code), "1"};
  for (int i = 2; i <= 9; ++i) r.push_back(S(i == 2 ? scrip : 0));
  for (const char* v : {"0", "0", "108", "0", "0", "0", "67", "NOTICE", settings_.noticeNumber.c_str(), "0", "0"}) {
    r.push_back(v);
  }
  return Join(r) + "~&";
}

// Carries no sequence, since it answers no request; the text is the last field.
std::string AuctionEngine::HostNotice(int32_t code, const std::string& text) {
  return Join({"11111", "0", "0", S(code), text}) + "~&";
}

std::string AuctionEngine::Message(const std::string& text) { return Join({"90000", text}) + "~&"; }

}  // namespace testexchange
