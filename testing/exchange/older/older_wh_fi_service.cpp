/*
 * Keeps a list of trades in memory, filled by a run-time command, and serves it to logged-on
 * traders. Answer either sends the list in pages closed by an end message, or finds one trade and
 * switches its mark in place, so a later download shows the new mark. The list starts empty and
 * lives as long as the service.
 */
#include "testing/exchange/older/older_wh_fi_service.h"

#include <algorithm>
#include <cstring>
#include <sstream>

#include "common/exchange_clock.h"
#include "gaqd/messages/zub_packets.h"
#include "protocol/wh_fi.h"

namespace testexchange {
namespace {

// The caller gives the status offset because the two replies place it differently. Text is cut at
// 40 bytes, the space left from 12 to the end.
std::vector<uint8_t> StatusReply(int32_t code, size_t statusOffset, int16_t status, const std::string& text) {
  std::vector<uint8_t> m(52, 0);
  std::memcpy(m.data(), &code, 4);
  std::memcpy(m.data() + statusOffset, &status, 2);
  std::memcpy(m.data() + 12, text.data(), std::min(text.size(), size_t(40)));
  return m;
}

class OlderWhFiService : public OlderHostService {
 public:
  bool Answers(int32_t code) const override {
    return code == protocol::kWhTradeDownloadCode || code == protocol::kWhFiSubmitCode;
  }

  void Answer(const OlderHostRequest& r, const OlderHostAnswer& answer) override {
    if (!r.loggedOn) {
      answer.refuse(16054, "Trader not logged on");
      return;
    }
    if (r.code == protocol::kWhTradeDownloadCode) {
      answer.reply(r.key, StatusReply(r.code, protocol::kWhDownloadStatusOffset, 0, ""), r.code);
      for (size_t at = 0; at < trades_.size(); at += protocol::kWhTradePageEntries) {
        protocol::WhTradeDownloadRecord page{};
        page.code = protocol::kWhTradeDownloadCode;
        // 45 trades at 19 a page give counts of 19, 19 and 7; an empty list sends no page, just
        // the end with 0.
        page.count = int32_t(std::min(trades_.size() - at, size_t(protocol::kWhTradePageEntries)));
        std::copy_n(trades_.begin() + long(at), page.count, page.entries);
        answer.reply(kZubKeyUnsolicited, Bytes(page), r.code);
      }
      const protocol::WhTradeEnd end{protocol::kWhTradeEndCode, int32_t(trades_.size()), {}};
      answer.reply(kZubKeyUnsolicited, Bytes(end), protocol::kWhTradeEndCode);
      return;
    }
    // Must come before the copy below, which reads a full request from the message.
    if (r.message.size() < sizeof(protocol::WhFiSubmitRequest)) {
      answer.refuse(100, "Invalid message length");
      return;
    }
    protocol::WhFiSubmitRequest q;
    std::memcpy(&q, r.message.data(), sizeof q);
    // The side is part of the key, so a buy and a sell with the same trade number stay apart.
    // Among duplicates the first added is taken.
    const auto it = std::find_if(trades_.begin(), trades_.end(), [&](const protocol::WhTradeEntry& e) {
      return e.scripCode == q.scripCode && e.tradeNumber == q.tradeNumber && e.side == q.side;
    });
    // The request must name the mark the trade has now. Sending the same 'N' request twice
    // converts N to Y once, and the second is answered as not found.
    if (it == trades_.end() || it->flag != q.flag) {
      answer.reply(r.key, StatusReply(r.code, 8, 1, "Trade not found"), r.code);
      return;
    }
    it->flag = it->flag == 'Y' ? 'N' : 'Y';
    answer.reply(r.key, StatusReply(r.code, 8, 0, "Converted"), r.code);
  }

  OlderCommandResult Command(const std::string& line, std::string& error) override {
    std::istringstream in(line);
    std::string verb, side, client, flag;
    protocol::WhTradeEntry e{};
    in >> verb;
    if (verb != "wh-trade") return OlderCommandResult::NotMine;
    // Client codes are held to 11 characters before the copy into the entry further down.
    if (!(in >> e.scripCode >> e.tradeNumber >> side >> e.quantity >> e.rate >> client >> flag) ||
        (side != "B" && side != "S") || (flag != "N" && flag != "Y") || client.size() > 11) {
      error = "usage: wh-trade SCRIP TRADE B|S QTY RATE CLIENT N|Y";
      return OlderCommandResult::Bad;
    }
    const ExchangeDateTime today = ExchangeNow();
    e.side = side[0];
    e.flag = flag[0];
    std::memcpy(e.clientId, client.data(), client.size());
    // Derives the order number from the trade number: trade 7 gets order 1000000000007.
    e.orderNumber = 1'000'000'000'000 + e.tradeNumber;
    e.orderKind = 'L';
    e.year = uint16_t(today.year);
    e.month = uint8_t(today.month);
    e.day = uint8_t(today.day);
    trades_.push_back(e);
    return OlderCommandResult::Done;
  }

 private:
  std::vector<protocol::WhTradeEntry> trades_;
};

}  // namespace

std::unique_ptr<OlderHostService> MakeOlderWhFiService() { return std::make_unique<OlderWhFiService>(); }

}  // namespace testexchange
