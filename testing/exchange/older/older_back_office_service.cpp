/*
 * Answers back-office requests on the older host with fixed, repeatable rows and with entries that
 * run-time commands seed. Answer turns away a trader who is not logged on and then picks a handler
 * by code. The reports and downloads send a status answer under the request's key, then
 * unsolicited pages, then a notice with the number of entries, while the news, auction number and
 * break-up change requests get a single reply. Commands add break-ups and trades or arm a refusal,
 * which the next fitting request uses up and clears.
 */
#include "testing/exchange/older/older_back_office_service.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <sstream>

#include "gaqd/messages/zub_packets.h"
#include "protocol/auction_messages.h"
#include "protocol/back_office_reports.h"
#include "testing/exchange/older/older_fields.h"

namespace testexchange {
namespace {

using namespace protocol;

// Builds the 52-byte answer with the status at byte 8, for the auction reports and the break-up
// download. The text is cut to 39 characters from byte 12, which leaves a closing zero.
std::vector<uint8_t> StatusAt8(int32_t code, int16_t status, std::string_view text) {
  std::vector<uint8_t> m(52, 0);
  std::memcpy(m.data(), &code, 4);
  std::memcpy(m.data() + 8, &status, 2);
  std::memcpy(m.data() + 12, text.data(), std::min<size_t>(text.size(), 39));
  return m;
}
// Same idea as StatusAt8, but with the status at byte 4 and a length chosen by the caller. The
// length test keeps the text out of records that have no room for it and stops length - 13 from
// wrapping round to a huge unsigned size. At length 52 up to 39 characters fit, and the last byte
// stays zero.
std::vector<uint8_t> StatusAt4(int32_t code, int16_t status, std::string_view text, size_t length) {
  std::vector<uint8_t> m(length, 0);
  std::memcpy(m.data(), &code, 4);
  std::memcpy(m.data() + 4, &status, 2);
  if (length > 12) std::memcpy(m.data() + 12, text.data(), std::min<size_t>(text.size(), length - 13));
  return m;
}
std::vector<uint8_t> CountNotice(int32_t code, int32_t count) {
  std::vector<uint8_t> m(12, 0);
  std::memcpy(m.data(), &code, 4);
  std::memcpy(m.data() + 4, &count, 4);
  return m;
}

struct Auction {
  uint16_t number, settlement;
  std::string notice, date;
};
// AuctionReport decides which rows to send by the first letter of the notice, so the X and N here
// are more than labels. AuctionNumbers lists both entries with a fixed count of 2, which has to
// change along with this table.
const Auction kAuctions[] = {{12, 412, "X12/2026", "2026-12-14"}, {11, 411, "N11/2026", "2026-12-13"}};

// The bad-delivery auction gets ten rows, which fill one page of eight and leave two for a second
// page. The normal auction gets three rows and so uses only the types DI, AB and CB.
std::vector<MoneyStatementEntry> MoneyRows(bool bad) {
  std::vector<MoneyStatementEntry> rows;
  const char* types[] = {"DI", "AB", "CB", "AB", "SD", "AB", "OT", "AB", "RR", "CM"};
  for (int i = 0; i < (bad ? 10 : 3); ++i) {
    MoneyStatementEntry e{};
    PutField(e.type, types[i]);
    PutField(e.scripName, "SCRIP" + std::to_string(i + 1));
    e.bdcNumber = 100 + i, e.scripCode = 500100 + i, e.quantity = 10 * (i + 1), e.auctionRate = 12345 + i;
    e.auctionCommission = 250, e.debitRupees = 1234 + i, e.debitPaise = uint16_t(i), e.standardRate = 12000;
    e.closeOutRate = 13000, e.creditRupees = i, e.creditPaise = 50, e.bankCode = 7;
    PutField(e.bankName, "VRX CLEARING BANK");
    rows.push_back(e);
  }
  return rows;
}
// Six rows against a page size of five, so the report needs a second page holding one entry.
std::vector<DeliveryStatementEntry> DeliveryRows() {
  std::vector<DeliveryStatementEntry> rows;
  for (int i = 0; i < 6; ++i) {
    DeliveryStatementEntry e{};
    e.scripCode = 500100 + i, e.oppositeMemberId = 612, e.subId = int16_t(i), e.quantity = 5 * (i + 1);
    e.deliveryOrderId = 9000 + i, e.bdcNumber = 100 + i, e.standardRate = 12000 + i, e.flag = 'D', e.bankCode = 7;
    PutField(e.oppositeMemberName, "OPPOSITE BROKING");
    PutField(e.scripName, "SCRIP" + std::to_string(i + 1));
    PutField(e.clientId, "CL00" + std::to_string(i));
    PutField(e.deliveryType, "P");
    PutField(e.bankName, "VRX CLEARING BANK");
    rows.push_back(e);
  }
  return rows;
}
// Sixteen rows against a page size of fifteen, again one more than a page holds.
std::vector<OfferStatusEntry> OfferRows() {
  std::vector<OfferStatusEntry> rows;
  for (int i = 0; i < 16; ++i) {
    OfferStatusEntry e{};
    e.scripCode = 500100 + i, e.offerRate = 12500 + i, e.offerQuantity = 10, e.highestOfferRate = 13000;
    // Rows 0, 3, 6, 9, 12 and 15 have their whole offer of 10 selected, the others nothing.
    e.selectedQuantity = i % 3 == 0 ? 10 : 0, e.standardRate = 12000, e.closeOutRate = 13000;
    // The remainder keeps the id at five characters, so rows 10 to 15 repeat the clients of rows 0
    // to 5.
    PutField(e.clientId, "CL00" + std::to_string(i % 10));
    PutField(e.scripName, "SCRIP" + std::to_string(i + 1));
    PutField(e.deliveryType, "N");
    rows.push_back(e);
  }
  return rows;
}
// Twenty-three rows against a page size of twenty-two, which puts the last one on a page of its
// own.
std::vector<CloseOutEntry> CloseOutRows() {
  std::vector<CloseOutEntry> rows;
  for (int i = 0; i < 23; ++i) {
    CloseOutEntry e{};
    e.scripCode = 500100 + i, e.bdcNumber = 100 + i, e.quantityAuctioned = 30, e.quantityClosedOut = 20;
    e.auctionRate = 12500, e.closeOutRate = 13000;
    PutField(e.scripName, "SCRIP" + std::to_string(i + 1));
    rows.push_back(e);
  }
  return rows;
}
// Eleven rows against a page size of ten. Sides alternate, starting with B in row 0.
std::vector<RejectedEntitlementEntry> EntitlementRows() {
  std::vector<RejectedEntitlementEntry> rows;
  for (int i = 0; i < 11; ++i) {
    RejectedEntitlementEntry e{};
    e.side = i % 2 ? 'S' : 'B';
    PutField(e.entitlementType, "RE");
    e.scripCode = 500100 + i, e.oppositeMemberId = 612, e.entitlementWord = 3, e.bdcNumber = 100 + i;
    e.closingRate = 12000, e.entitlementRate = 12100;
    PutField(e.oppositeMemberName, "OPPOSITE BROKING");
    PutField(e.scripName, "SCRIP" + std::to_string(i + 1));
    rows.push_back(e);
  }
  return rows;
}

struct NewsItem {
  uint32_t id;
  std::string headline, text;
};

class OlderBackOfficeService : public OlderHostService {
 public:
  // Ids are the category times 1000 plus a running number, so category 2 holds 2001 to 2020. They
  // are added in rising order, and Headlines relies on that when it cuts a page. The double ';' in
  // the text yields an empty line between the first and second lines.
  OlderBackOfficeService() {
    for (uint16_t category = 0; category < 4; ++category) {
      for (uint32_t n = 1; n <= 20; ++n) {
        const uint32_t id = category * 1000u + n;
        news_[category].push_back({id, "HEADLINE " + std::to_string(category) + "-" + std::to_string(n),
                                   "Exchange notice " + std::to_string(id) + ";;Line two of " + std::to_string(id) +
                                       ";Line three"});
      }
    }
  }

  // Keep this list in step with the switch in Answer: a code let in here without a case there is
  // handled as an auction report.
  bool Answers(int32_t code) const override {
    switch (code) {
      case 10005: case 10006: case 10007: case 10009: case 10010: case 10013:
      case kBreakupDownloadCode: case kBreakupChangeCode: case kBreakupDetailCode:
      case kBrokerQueryCode: case kNewsHeadlinesCode: case kNewsDetailCode:
        return true;
      default:
        return false;
    }
  }

  void Answer(const OlderHostRequest& r, const OlderHostAnswer& answer) override {
    if (!r.loggedOn) {
      answer.refuse(16054, "Trader not logged on");
      return;
    }
    switch (r.code) {
      case 10013: return AuctionNumbers(r, answer);
      case kBreakupDownloadCode: return BreakupDownload(r, answer);
      case kBreakupChangeCode: return BreakupChange(r, answer);
      case kBreakupDetailCode: return BreakupDetail(r, answer);
      case kBrokerQueryCode: return BrokerQuery(r, answer);
      case kNewsHeadlinesCode: return Headlines(r, answer);
      case kNewsDetailCode: return Detail(r, answer);
      // Codes 10005, 10006, 10007, 10009 and 10010 arrive here, and AuctionReport tells them apart
      // itself.
      default: return AuctionReport(r, answer);
    }
  }

  OlderCommandResult Command(const std::string& line, std::string& error) override {
    std::istringstream in(line);
    std::string verb;
    in >> verb;
    if (verb == "breakup") {
      BreakupPageEntry e{};
      int32_t pd[4];
      // Requiring a positive scrip code lets a zeroed request in BreakupChange or BreakupDetail
      // match nothing.
      if (!(in >> e.scripCode >> e.rate >> e.cumNetPosition >> pd[0] >> pd[1] >> pd[2] >> pd[3]) || e.scripCode <= 0) {
        error = "usage: breakup SCRIP RATE NETPOS PD1 PD2 PD3 PD4";
        return OlderCommandResult::Bad;
      }
      for (int c = 0; c < 4; ++c) {
        // Client codes run from 1 to 4 while the slots run from 0 to 3.
        e.clients[c].clientCode = int16_t(c + 1);
        e.clients[c].pd = pd[c];
      }
      // Gross purchase is the sum of the four client figures: 10, 20, 30 and 40 give 100.
      e.grossPurchase = pd[0] + pd[1] + pd[2] + pd[3];
      breakups_.push_back(e);
      return OlderCommandResult::Done;
    }
    if (verb == "breakup-refuse") return RefusalOf(in, verb, breakupRefuseStatus_, breakupRefuseText_, error);
    if (verb == "broker-trade") {
      BrokerQueryPageEntry e{};
      std::string side, client;
      if (!(in >> e.scripCode >> e.quantity >> e.rate >> side >> client) || side.size() != 1 || client.size() > 11) {
        error = "usage: broker-trade SCRIP QTY RATE SIDE CLIENT";
        return OlderCommandResult::Bad;
      }
      e.side = side[0];
      PutField(e.clientId, client);
      const int n = int(trades_.size());
      // n is the number of trades already held, so the first trade gets word0 1, word12 7000 and
      // word24 1, and the second gets 2, 7001 and -1.
      e.word0 = n + 1, e.word12 = 7000 + n, e.word24 = n % 2 ? -1 : 1, e.word28 = 2;
      // Trades are one minute apart from 09:00:30, so the sixty-first (n = 60) falls at 10:00:30.
      // The year counts from 1900, so 126 agrees with the 2026 in text52.
      e.year = 126, e.month = 12, e.day = 14, e.hour = int8_t(9 + n / 60), e.minute = int8_t(n % 60), e.second = 30;
      e.orderNumber = 1000000 + n;
      e.orderSuffix = 'L';
      e.clientType = 30;
      PutField(e.text52, "2026-12-14");
      trades_.push_back(e);
      return OlderCommandResult::Done;
    }
    if (verb == "auction-numbers-refuse")
      return RefusalOf(in, verb, auctionNumbersRefuseStatus_, auctionNumbersRefuseText_, error);
    if (verb == "news-refuse") {
      // Zero is allowed here, unlike in RefusalOf: Refused reads 0 as nothing armed, so
      // "news-refuse 0" calls off a waiting refusal.
      if (!(in >> newsRefuseStatus_)) {
        error = "usage: news-refuse STATUS";
        return OlderCommandResult::Bad;
      }
      return OlderCommandResult::Done;
    }
    return OlderCommandResult::NotMine;
  }

 private:
  // "VERB STATUS TEXT": the next answer of its kind refused once with a status other than 0.
  static OlderCommandResult RefusalOf(std::istringstream& in, const std::string& verb, int16_t& status, std::string& text,
                                      std::string& error) {
    if (!(in >> status) || status == 0) {
      // The status refers to the member itself, and a failed read may leave a limit value in it.
      // Setting it to 0 makes sure a bad command arms nothing, and it also drops a refusal armed
      // earlier.
      status = 0;
      error = "usage: " + verb + " STATUS TEXT";
      return OlderCommandResult::Bad;
    }
    std::getline(in >> std::ws, text);
    return OlderCommandResult::Done;
  }

  void AuctionNumbers(const OlderHostRequest& r, const OlderHostAnswer& answer) {
    BackupAuctionNumbersReply reply{};
    reply.code = 10013;
    if (auctionNumbersRefuseStatus_ != 0) {
      reply.status = auctionNumbersRefuseStatus_;
      PutField(reply.text, auctionNumbersRefuseText_);
      // Cleared once used, so the following request gets the list again. The refused reply keeps a
      // count of 0.
      auctionNumbersRefuseStatus_ = 0;
      answer.reply(r.key, Bytes(reply), r.code);
      return;
    }
    reply.count = 2;
    PutField(reply.keptText, "Backup auctions of the settlement");
    for (size_t i = 0; i < 2; ++i) {
      reply.entries[i].first = kAuctions[i].number;
      reply.entries[i].second = kAuctions[i].settlement;
      PutField(reply.entries[i].number, kAuctions[i].notice);
      PutField(reply.entries[i].date, kAuctions[i].date);
    }
    answer.reply(r.key, Bytes(reply), r.code);
  }

  void AuctionReport(const OlderHostRequest& r, const OlderHostAnswer& answer) {
    // The length is checked first because the whole request structure is copied out of the message
    // below.
    if (r.message.size() < sizeof(AuctionReportRequest)) {
      answer.refuse(100, "Invalid message length");
      return;
    }
    AuctionReportRequest q;
    std::memcpy(&q, r.message.data(), sizeof q);
    const Auction* a = nullptr;
    for (const Auction& x : kAuctions)
      if (x.number == uint16_t(q.auctionNumber)) a = &x;
    if (!a) {
      // An unknown auction ends here with status 301: no pages and no end notice follow.
      answer.reply(r.key, StatusAt8(r.code, 301, "Invalid Auction Number"), r.code);
      return;
    }
    // Only the money and delivery reports depend on this; the other three send the same rows for
    // both auctions.
    const bool bad = a->notice[0] == 'X';
    answer.reply(r.key, StatusAt8(r.code, 0, ""), r.code);
    size_t rows = 0;
    switch (r.code) {
      case 10006: {
        const auto e = MoneyRows(bad);
        rows = e.size();
        SendEntryPages(answer, 10006, e, 8, 14, 846);
        break;
      }
      case 10007: {
        // The normal auction has no delivery rows, so its end notice counts 0.
        const auto e = bad ? DeliveryRows() : std::vector<DeliveryStatementEntry>{};
        rows = e.size();
        SendEntryPages(answer, 10007, e, 5, 14, 734);
        break;
      }
      case 10005: {
        const auto e = OfferRows();
        rows = e.size();
        SendEntryPages(answer, 10005, e, 15, 14, 854);
        break;
      }
      case 10009: {
        const auto e = CloseOutRows();
        rows = e.size();
        // Close-out entries begin at byte 16 of their page, whereas those of the other four
        // reports begin at byte 14.
        SendEntryPages(answer, 10009, e, 22, 16, 852);
        break;
      }
      default: {
        const auto e = EntitlementRows();
        rows = e.size();
        SendEntryPages(answer, 10010, e, 10, 14, 814);
        break;
      }
    }
    // The notice counts rows, not pages: the ten money rows of the bad-delivery auction go out in
    // two pages and are reported as 10.
    answer.reply(kZubKeyUnsolicited, CountNotice(kAuctionReportEndCode, int32_t(rows)), kAuctionReportEndCode);
  }

  // Sends the break-ups as they were seeded. Accepted changes are kept apart in changed_ and do
  // not alter these pages.
  void BreakupDownload(const OlderHostRequest& r, const OlderHostAnswer& answer) {
    answer.reply(r.key, StatusAt8(r.code, 0, ""), r.code);
    SendEntryPages(answer, kBreakupDownloadCode, breakups_, 4, 12, sizeof(BreakupDataPage));
    answer.reply(kZubKeyUnsolicited, Bytes(BreakupNotice{kBreakupNoticeCode, int32_t(breakups_.size()), {}}), kBreakupNoticeCode);
  }

  // Returns the first entry with the scrip, or null. The pointer goes into breakups_, so it must
  // not be kept past a later "breakup" command, which can move the vector's storage.
  BreakupPageEntry* FindBreakup(int32_t code) {
    for (BreakupPageEntry& e : breakups_)
      if (e.scripCode == code) return &e;
    return nullptr;
  }

  void BreakupChange(const OlderHostRequest& r, const OlderHostAnswer& answer) {
    BreakupChangeReply reply{};
    reply.code = kBreakupChangeCode;
    BreakupChangeRequest q{};
    // Copies no more than arrived. Whatever a short message lacks stays zero, and scrip 0 is never
    // seeded, so a message that ends before the scrip code is answered as not found.
    std::memcpy(&q, r.message.data(), std::min(r.message.size(), sizeof q));
    BreakupPageEntry* e = FindBreakup(q.scripCode);
    // An armed refusal goes before the lookup result, so it is used up even by a scrip that is not
    // in the break-up, and no change is stored.
    if (breakupRefuseStatus_ != 0) {
      reply.status = breakupRefuseStatus_;
      PutField(reply.text, breakupRefuseText_);
      breakupRefuseStatus_ = 0;
    } else if (!e) {
      reply.status = 1;
      PutField(reply.text, "Scrip not in break-up");
    } else {
      for (int c = 0; c < 4; ++c) changed_[q.scripCode][size_t(c)] = q.clients[c];
      PutField(reply.text, "Breakup Accepted");
    }
    answer.reply(r.key, Bytes(reply), r.code);
  }

  // Restores the default by returning the seeded clients and dropping any stored change. The
  // seeded entry was never altered, so nothing has to be copied back, and erasing a scrip without
  // a change does nothing.
  void BreakupDetail(const OlderHostRequest& r, const OlderHostAnswer& answer) {
    BreakupDetailReply reply{};
    reply.code = kBreakupDetailCode;
    BreakupDetailRequest q{};
    std::memcpy(&q, r.message.data(), std::min(r.message.size(), sizeof q));
    if (const BreakupPageEntry* e = FindBreakup(q.scripCode)) {
      for (int c = 0; c < 4; ++c) reply.clients[c] = e->clients[c];
      changed_.erase(q.scripCode);
      PutField(reply.text, "Default Breakup Restored");
    } else {
      reply.status = 1;
      PutField(reply.text, "Scrip not in break-up");
    }
    answer.reply(r.key, Bytes(reply), r.code);
  }

  // This answer has its status at byte 4, not at byte 8 as in the break-up download. Twelve trades
  // go out as pages of ten and two, followed by a notice counting 12.
  void BrokerQuery(const OlderHostRequest& r, const OlderHostAnswer& answer) {
    answer.reply(r.key, StatusAt4(r.code, 0, "", 52), r.code);
    SendEntryPages(answer, kBrokerQueryCode, trades_, 10, 8, sizeof(BrokerQueryPage));
    answer.reply(kZubKeyUnsolicited, CountNotice(1520, int32_t(trades_.size())), 1520);
  }

  // Shared by Headlines and Detail, so whichever request comes first uses up the refusal. It
  // answers in the caller's full reply length, and true tells the caller to send nothing more.
  bool Refused(const OlderHostRequest& r, const OlderHostAnswer& answer, size_t length) {
    if (newsRefuseStatus_ == 0) return false;
    answer.reply(r.key, StatusAt4(r.code, newsRefuseStatus_, "", length), r.code);
    newsRefuseStatus_ = 0;
    return true;
  }

  void Headlines(const OlderHostRequest& r, const OlderHostAnswer& answer) {
    if (Refused(r, answer, sizeof(NewsHeadlinesReply))) return;
    NewsHeadlinesRequest q{};
    std::memcpy(&q, r.message.data(), std::min(r.message.size(), sizeof q));
    // Looking up a category that does not exist creates an empty list, so the reply simply has a
    // count of 0.
    const std::vector<NewsItem>& items = news_[q.categoryCode];
    std::vector<const NewsItem*> chosen;
    if (q.direction == 'P') {
      // Walks back from the newest item and inserts at the front, so the nearest fifteen earlier
      // items come out in rising order. In category 1, newsId 1018 gives 1003 to 1017.
      for (auto it = items.rbegin(); it != items.rend() && chosen.size() < 15; ++it)
        if (it->id < q.newsId) chosen.insert(chosen.begin(), &*it);
    } else {
      // Any direction other than 'P' pages forward. In category 1, newsId 0 gives 1001 to 1015,
      // and 1015 then gives the last five. The strict comparison keeps the boundary item from
      // being sent twice.
      for (const NewsItem& n : items)
        if (n.id > q.newsId && chosen.size() < 15) chosen.push_back(&n);
    }
    NewsHeadlinesReply reply{};
    reply.code = kNewsHeadlinesCode;
    reply.count = int16_t(chosen.size());
    for (size_t i = 0; i < chosen.size(); ++i) {
      reply.entries[i].newsId = chosen[i]->id;
      PutField(reply.entries[i].text, chosen[i]->headline);
    }
    answer.reply(r.key, Bytes(reply), r.code);
  }

  void Detail(const OlderHostRequest& r, const OlderHostAnswer& answer) {
    if (Refused(r, answer, sizeof(NewsDetailReply))) return;
    NewsDetailRequest q{};
    std::memcpy(&q, r.message.data(), std::min(r.message.size(), sizeof q));
    NewsDetailReply reply{};
    reply.code = kNewsDetailCode;
    const NewsItem* found = nullptr;
    // Only the named category is searched, so asking for 2005 under category 1 ends in status 364.
    for (const NewsItem& n : news_[q.categoryCode])
      if (n.id == q.newsId) found = &n;
    if (!found) reply.status = 364;
    else PutField(reply.text, found->text);
    answer.reply(r.key, Bytes(reply), r.code);
  }

  std::vector<BreakupPageEntry> breakups_;
  std::map<int32_t, std::array<BreakupClientWire, 4>> changed_;
  // Zero means no refusal is waiting; this holds for the other refusal statuses below too.
  int16_t breakupRefuseStatus_ = 0;
  std::string breakupRefuseText_;
  std::vector<BrokerQueryPageEntry> trades_;
  std::map<uint16_t, std::vector<NewsItem>> news_;
  uint16_t newsRefuseStatus_ = 0;
  int16_t auctionNumbersRefuseStatus_ = 0;  // the next 10013 is refused once with it
  std::string auctionNumbersRefuseText_;
};

}  // namespace

std::unique_ptr<OlderHostService> MakeOlderBackOfficeService() { return std::make_unique<OlderBackOfficeService>(); }

}  // namespace testexchange
