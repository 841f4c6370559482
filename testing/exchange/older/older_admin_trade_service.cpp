/*
 * Serves odd-lot trade downloads on the older host from a list of trades seeded at run time.
 * Command fills that list and arms one-shot switches, and Answer reads the list and uses the
 * switches up, so a command shows its effect in a later download. An accepted request gets its
 * reply under the request's key, then the trade pages, then an end record whose count can be
 * checked against the entries received.
 */
#include "testing/exchange/older/older_admin_trade_service.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <sstream>

#include "common/exchange_clock.h"
#include "gaqd/messages/zub_packets.h"
#include "protocol/admin_trades.h"

namespace testexchange {
namespace {

constexpr int32_t kOddLotKind = 604;
constexpr size_t kAnswerLength = 52, kEndLength = 16;

std::vector<uint8_t> AnswerBytes(int16_t status, int32_t kind, const std::string& text) {
  std::vector<uint8_t> m(kAnswerLength, 0);
  const int32_t code = protocol::code::kAdminTradeDownloadRecord;
  std::memcpy(m.data(), &code, 4);
  std::memcpy(m.data() + 4, &status, 2);
  std::memcpy(m.data() + 8, &kind, 4);
  // The text starts at byte 12 of 52 and is cut to 39 characters, so the last byte stays zero and
  // ends it.
  std::memcpy(m.data() + 12, text.data(), std::min(text.size(), size_t(39)));
  return m;
}

class OlderAdminTradeService : public OlderHostService {
 public:
  bool Answers(int32_t code) const override { return code == protocol::code::kAdminTradeDownloadRecord; }

  void Answer(const OlderHostRequest& r, const OlderHostAnswer& answer) override {
    if (!r.loggedOn) {
      answer.refuse(16054, "Trader not logged on");
      return;
    }
    if (r.message.size() < sizeof(protocol::AdminTradeDownloadRequestRecord)) {
      answer.refuse(100, "Invalid message length");
      return;
    }
    int32_t kind = 0;
    std::memcpy(&kind, r.message.data() + 4, 4);
    // The kind is checked before the armed refusal, so a request for another kind leaves that
    // refusal waiting.
    if (kind != kOddLotKind) {
      answer.reply(r.key, AnswerBytes(1, kind, "Segment not on this host"), r.code);
      return;
    }
    if (refuseNext_) {
      refuseNext_ = false;
      answer.reply(r.key, AnswerBytes(refuseStatus_, kind, refuseText_), r.code);
      return;
    }
    answer.reply(r.key, AnswerBytes(0, kind, ""), r.code);
    SendEntryPages(answer, protocol::code::kAdminTradeDownloadRecord, trades_, protocol::kAdminTradeEntriesPerPage,
                   protocol::kAdminTradeEntriesAt, protocol::kAdminTradePageLength, kind);
    std::vector<uint8_t> end(kEndLength, 0);
    const int32_t endCode = protocol::code::kAdminTradeNotice;
    // The count covers entries, not pages. With three trades seeded and the short switch armed,
    // the end says 4 after 3 were sent.
    const int32_t sent = int32_t(trades_.size()) + (shortNext_ ? 1 : 0);
    shortNext_ = false;
    std::memcpy(end.data(), &endCode, 4);
    std::memcpy(end.data() + 4, &sent, 4);
    std::memcpy(end.data() + 8, &kind, 4);
    answer.reply(kZubKeyUnsolicited, end, endCode);
  }

  OlderCommandResult Command(const std::string& line, std::string& error) override {
    std::istringstream in(line);
    std::string verb;
    in >> verb;
    if (verb == "odd-lot-trades-short") {
      shortNext_ = true;
      return OlderCommandResult::Done;
    }
    if (verb == "odd-lot-trades-refuse") {
      // Status 0 is turned down because that is what an accepted download carries.
      if (!(in >> refuseStatus_) || refuseStatus_ == 0) {
        error = "usage: odd-lot-trades-refuse STATUS TEXT";
        return OlderCommandResult::Bad;
      }
      std::getline(in >> std::ws, refuseText_);
      refuseNext_ = true;
      return OlderCommandResult::Done;
    }
    if (verb != "odd-lot-trade") return OlderCommandResult::NotMine;
    protocol::AdminTradeEntry e{};
    std::string side, client;
    // The client is later copied whole into its field, so its length has to be limited here.
    if (!(in >> e.traderId >> e.scripCode >> side >> e.quantity >> e.rate >> client) || (side != "B" && side != "S") ||
        client.empty() || client.size() > 11 || e.quantity <= 0 || e.rate <= 0) {
      error = "usage: odd-lot-trade TRADER SCRIP B|S QTY RATE CLIENT";
      return OlderCommandResult::Bad;
    }
    const ExchangeDateTime now = ExchangeNow();
    // Numbers follow the list size: the first trade gets 9001 and exchange order id 2000000009001,
    // the second 9002 and 2000000009002.
    e.tradeNumber = 9000 + int32_t(trades_.size()) + 1;
    e.cumulativeQty = e.quantity;
    e.side[0] = side[0];
    e.kind[0] = 'O';
    std::memcpy(e.clientId, client.data(), client.size());
    char stamp[48];
    // The remainders hold each part to its printed width, as in "2026-12-14:09:05:30", which is 19
    // characters.
    std::snprintf(stamp, sizeof stamp, "%04d-%02d-%02d:%02d:%02d:%02d", now.year % 10000, now.month % 100,
                  now.day % 100, now.hour % 100, now.minute % 100, now.second % 100);
    std::memcpy(e.tradeTime, stamp, std::min(std::strlen(stamp), sizeof e.tradeTime - 1));
    e.exchangeOrderId = 2'000'000'000'000 + e.tradeNumber;
    trades_.push_back(e);
    return OlderCommandResult::Done;
  }

 private:
  std::vector<protocol::AdminTradeEntry> trades_;
  bool shortNext_ = false, refuseNext_ = false;
  int16_t refuseStatus_ = 0;
  std::string refuseText_;
};

}  // namespace

std::unique_ptr<OlderHostService> MakeOlderAdminTradeService() { return std::make_unique<OlderAdminTradeService>(); }

}  // namespace testexchange
