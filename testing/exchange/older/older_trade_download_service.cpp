/*
 * Offers earlier weekdays for download and serves one of three made-up files for the date asked:
 * trades, broker query or order log. A file request gets its reply first, then the pages, then an
 * end with the number of records, which SendPages returns. The records are computed from their
 * index, so the same request and settings give the same file. Commands choose the dates and
 * scrips, or prepare a refusal or a wrong count that one later request uses up.
 */
#include "testing/exchange/older/older_trade_download_service.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <iterator>
#include <sstream>

#include "common/exchange_clock.h"
#include "gaqd/messages/zub_packets.h"
#include "protocol/byte_reader.h"
#include "protocol/trade_file_download.h"
#include "testing/exchange/older/older_fields.h"

namespace testexchange {
namespace {

constexpr size_t kPageBytes = 968;

// The `count` weekdays before today, latest first.
std::vector<protocol::DownloadDate> EarlierWeekdays(int count) {
  std::vector<protocol::DownloadDate> dates;
  const ExchangeClockSettings settings = ExchangeClockSettingsFromEnvironment();
  auto day = UtcFromExchangeTime(ExchangeNow(), settings.utcOffsetSeconds);
  // Twenty weekdays, the most a command can ask for, lie within 28 days, so the limit of 60 only
  // guards against an endless loop.
  for (int back = 0; int(dates.size()) < count && back < 60; ++back) {
    // Stepping back before the test keeps today itself out of the list.
    day -= std::chrono::hours(24);
    const ExchangeDateTime d = ExchangeTimeFromUtc(day, settings.utcOffsetSeconds);
    // Leaves out Sunday (0) and Saturday (6); holidays are not considered.
    if (d.weekday == 0 || d.weekday == 6) continue;
    // The year goes out twice, as years since 1900 and as its leading two digits: 2026 gives 126
    // and 20.
    dates.push_back({uint8_t(d.day), uint8_t(d.month), uint8_t(d.year - 1900), uint8_t(d.year / 100)});
  }
  return dates;
}

class OlderTradeDownloadService : public OlderHostService {
 public:
  bool Answers(int32_t code) const override { return code == 1181 || code == 1182; }

  void Answer(const OlderHostRequest& r, const OlderHostAnswer& answer) override {
    if (!r.loggedOn) {
      answer.refuse(r.code, "Trader not logged on");
      return;
    }
    if (r.code == 1181) {
      protocol::TradeFileReply reply{};
      reply.code = 1181;
      const std::vector<protocol::DownloadDate> dates = EarlierWeekdays(dateCount_);
      reply.dateCount = int16_t(dates.size());
      // The copy has no bound of its own; it relies on the "trade-dates" command refusing more
      // than kMaxDownloadDates.
      std::copy(dates.begin(), dates.end(), reply.dates);
      answer.reply(r.key, Bytes(reply), 1181);
      return;
    }
    protocol::BrokerQueryFileRequest request{};
    // A short request leaves the missing fields zero. A file kind that is neither 'T' nor 'B',
    // zero included, gets the order log.
    std::memcpy(&request, r.message.data(), std::min(r.message.size(), sizeof request));
    protocol::BrokerQueryFileReply reply{};
    reply.code = 1182;
    // Used up by one file request, and nothing follows the refusal. Returning here also leaves a
    // pending "trade-file-short" in place for the next file that is really sent.
    if (!refusal_.empty()) {
      reply.status = 1;
      PutField(reply.errorText, refusal_);
      refusal_.clear();
      answer.reply(r.key, Bytes(reply), 1182);
      return;
    }
    reply.settlementNumber = 245;
    reply.financialYear = 2026;
    answer.reply(r.key, Bytes(reply), 1182);
    const int32_t sent = SendPages(request, r.traderId, answer);
    // With the short flag set, five trades sent are announced as 6, so the receiver sees one
    // record missing.
    const protocol::BrokerQueryFileEnd end{1183, sent + (short_ ? 1 : 0), {}};
    short_ = false;
    answer.reply(kZubKeyUnsolicited, Bytes(end), 1183);
  }

  OlderCommandResult Command(const std::string& line, std::string& error) override {
    std::istringstream in(line);
    std::string verb;
    in >> verb;
    if (verb == "trade-dates") {
      int n = -1;
      if (!(in >> n) || n < 0 || n > protocol::kMaxDownloadDates) {
        error = "usage: trade-dates N (0 to 20)";
        return OlderCommandResult::Bad;
      }
      dateCount_ = n;
      return OlderCommandResult::Done;
    }
    if (verb == "trade-file-scrip") {
      int32_t code = 0;
      if (!(in >> code) || code <= 0) {
        error = "usage: trade-file-scrip CODE";
        return OlderCommandResult::Bad;
      }
      scripCode_ = code;
      return OlderCommandResult::Done;
    }
    if (verb == "broker-query-scrips") {
      std::vector<int32_t> codes;
      for (int32_t code = 0; in >> code;) codes.push_back(code);
      // One code of 0 or below refuses the whole command and keeps the earlier list.
      if (codes.empty() || std::find_if(codes.begin(), codes.end(), [](int32_t c) { return c <= 0; }) != codes.end()) {
        error = "usage: broker-query-scrips CODE [CODE ...]";
        return OlderCommandResult::Bad;
      }
      // Replaces the earlier list instead of adding to it.
      brokerQueryScrips_ = codes;
      return OlderCommandResult::Done;
    }
    if (verb == "trade-file-short") {
      short_ = true;
      return OlderCommandResult::Done;
    }
    if (verb == "trade-file-refuse") {
      std::getline(in >> std::ws, refusal_);
      if (refusal_.empty()) {
        error = "usage: trade-file-refuse TEXT";
        return OlderCommandResult::Bad;
      }
      return OlderCommandResult::Done;
    }
    return OlderCommandResult::NotMine;
  }

 private:
  // Copies the entries as raw bytes behind the head, so they must be plain structs and fit into
  // kPageBytes together with it. The rest of the page stays zero.
  template <class Entry>
  static void SendPage(int32_t code, const std::vector<Entry>& entries, const OlderHostAnswer& answer) {
    // Every page has the size of the largest one, which the gateway's layout of the pages covers.
    std::vector<uint8_t> page(kPageBytes);
    // Counts the entries of this page only; the total comes with the end.
    const protocol::BrokerQueryFilePageHead head{code, int32_t(entries.size())};
    std::memcpy(page.data(), &head, sizeof head);
    std::memcpy(page.data() + sizeof head, entries.data(), entries.size() * sizeof(Entry));
    answer.reply(kZubKeyUnsolicited, std::move(page), code);
  }

  // Sends the pages of one file and returns how many records they held. The date is written into
  // the records but does not affect which ones are made.
  int32_t SendPages(const protocol::BrokerQueryFileRequest& request, int32_t traderId,
                    const OlderHostAnswer& answer) const {
    const protocol::DownloadDate& d = request.date;
    if (request.fileKind == 'T') {
      // Two normal trades, then one odd lot of each odd-lot kind; the first
      // without confirmation words (-1), the others with both.
      static constexpr char kKinds[] = {'L', 'L', 'O', 'D', 'X'};
      std::vector<protocol::TradeDownloadEntry> trades;
      for (uint32_t n = 1; n <= std::size(kKinds); ++n) {
        protocol::TradeDownloadEntry e{};
        e.scripCode = scripCode_;
        // Numbers and rates follow n: the first trade is 9001 at 10005, the fifth 9005 at 10025.
        e.tradeNumber = 9000 + n;
        e.rate = 10000 + int32_t(n) * 5;
        e.kind = kKinds[n - 1];
        e.quantity = e.kind == 'L' ? 10 : 7;
        e.confirmationWord = n == 1 ? -1 : int32_t(70000 + n);
        e.secondWord = n == 1 ? 0 : int32_t(80000 + n);
        e.date[0] = d.day, e.date[1] = d.month, e.date[2] = d.year;
        e.time[0] = 10, e.time[1] = 15, e.time[2] = uint8_t(n);
        PutField(e.clientId, "C1001");
        // The sides alternate over the five trades: B, S, B, S, B.
        e.side = n == 2 || n == 4 ? 'S' : 'B';
        PutField(e.orderTime, "2026-01-01:10:14:00");
        e.orderNumber = 1000000000LL + n;
        e.clientType = 30;
        trades.push_back(e);
      }
      SendPage(1182, trades, answer);
      return int32_t(trades.size());
    }
    if (request.fileKind == 'B') {
      // The member's day as the broker query returns it: 104 entries over
      // the scrips given and two traders (the logged-on one and the next
      // id, in the second word), both sides, order types 'L', 'O', 'G' and
      // 'C', one entry of a side neither 'B' nor 'S', and pairs of entries at
      // the same second. The first entry has no confirmation words (-1).
      const std::vector<int32_t> scrips = brokerQueryScrips_.empty() ? std::vector<int32_t>{scripCode_} : brokerQueryScrips_;
      static constexpr char kKinds[] = {'L', 'O', 'G', 'C'};
      std::vector<protocol::BrokerQueryDownloadEntry> entries;
      int32_t sent = 0;
      for (uint32_t n = 1; n <= kBrokerQueryEntries; ++n) {
        protocol::BrokerQueryDownloadEntry e{};
        e.secondWord = uint32_t(n % 2 == 1 ? traderId : traderId + 1);
        // n starts at 1, so with several scrips the first entry takes the second one given; with a
        // single scrip the index is always 0.
        e.scripCode = scrips[n % scrips.size()];
        e.tradeNumber = 8000 + n;
        e.rate = 20000 + int32_t(n % 9) * 5;
        e.quantity = 5 + int32_t(n % 7);
        e.confirmationWord = n == 1 ? -1 : int32_t(60000 + n);
        e.secondConfirmationWord = n == 1 ? 0 : int32_t(61000 + n);
        e.day = d.day, e.month = d.month, e.year = d.year;
        // Entries 1 and 2 both get second 1, entries 3 and 4 second 3. The last pair, 103 and 104,
        // gets 103, which is 11:01:43.
        const uint32_t second = n - (n % 2 == 0 ? 1 : 0);  // n and n + 1 share a time
        e.hour = 11, e.minute = uint8_t(second / 60), e.second = uint8_t(second % 60);
        PutField(e.clientId, n % 3 == 0 ? "C1002" : "C1001");
        e.kind = kKinds[n % std::size(kKinds)];
        // The odd side is tested first because it overrides the pattern: entry 50 would otherwise
        // be 'B', since 50 % 3 is 2.
        e.side = n == kBrokerQueryOddSide ? 'X' : n % 3 == 1 ? 'S' : 'B';
        e.orderNumber = 2000000000LL + n;
        e.clientType = 30;
        entries.push_back(e);
        // Sends a full page, or what is left at the last entry. The second condition is what keeps
        // a partly filled last page from being lost.
        if (entries.size() == protocol::kBrokerQueryPageEntries || n == kBrokerQueryEntries) {
          SendPage(1182, entries, answer);
          sent += int32_t(entries.size());
          entries.clear();
        }
      }
      return sent;
    }
    // The earlier day's order log: twelve events in pages of eight, of the
    // logged-on trader (the second word): an add, a modify and a cancel,
    // odd-lot events, the stop-loss events 9 to 14 (no limit rate, a
    // trigger), a market add and an unknown code.
    static constexpr uint16_t kEvents[kOrderLogEntries] = {1, 2, 3, 4, 9, 10, 11, 12, 13, 14, 7, 16};
    std::vector<protocol::OrderLogDownloadEntry> entries;
    int32_t sent = 0;
    for (uint32_t n = 1; n <= kOrderLogEntries; ++n) {
      protocol::OrderLogDownloadEntry e{};
      e.secondWord = uint32_t(traderId);
      e.scripCode = scripCode_;
      e.eventCode = kEvents[n - 1];
      // True for n = 5 to 10 in the table above. These entries carry a trigger and no limit rate,
      // the others the reverse: n = 5 has trigger 19905, n = 1 has limit 20001.
      const bool stopLoss = e.eventCode >= 9 && e.eventCode <= 14;
      e.quantity = 5 * int32_t(n);
      e.limitRate = stopLoss ? 0 : 20000 + int32_t(n);
      e.triggerRate = stopLoss ? 19900 + int32_t(n) : 0;
      // All stop-loss events share the order number 3000000100, as the history of one order; the
      // other events each have their own. The numbers do not fit a signed 32-bit integer.
      e.orderNumber = 3000000000LL + (stopLoss ? 100 : n);
      e.retention = 3;
      e.clientType = 30;
      PutField(e.clientId, "C1001");
      e.kind = stopLoss ? 'P' : e.eventCode == 4 ? 'O' : 'L';
      e.side = n % 2 ? 'S' : 'B';
      e.day = d.day, e.month = d.month, e.year = d.year;
      e.hour = 9, e.minute = 30, e.second = uint8_t(n);
      PutField(e.hostMessage, e.eventCode == 3 ? "Order cancelled" : "Order accepted");
      entries.push_back(e);
      if (entries.size() == size_t(protocol::kOrderLogPageEntries) || n == kOrderLogEntries) {
        SendPage(1182, entries, answer);
        sent += int32_t(entries.size());
        entries.clear();
      }
    }
    return sent;
  }

  // Also the size of the event table, so the two must change together: a larger count without new
  // events would leave zero codes at the end.
  static constexpr uint32_t kOrderLogEntries = 12;
  static constexpr uint32_t kBrokerQueryEntries = 104;
  // The number of the entry, counted from 1, that gets the side 'X'.
  static constexpr uint32_t kBrokerQueryOddSide = 50;

  int dateCount_ = 3;
  // Used by all three files, though the broker query takes it only while brokerQueryScrips_ is
  // empty.
  int32_t scripCode_ = 500010;
  std::vector<int32_t> brokerQueryScrips_;
  bool short_ = false;
  std::string refusal_;
};

}  // namespace

std::unique_ptr<OlderHostService> MakeOlderTradeDownloadService() {
  return std::make_unique<OlderTradeDownloadService>();
}

}  // namespace testexchange
