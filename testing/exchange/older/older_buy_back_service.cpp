/*
 * Answers a buy-back query from a few settings that Command writes and Answer reads. The order
 * count stays until it is changed, while a refusal, a wrong total and a missing end are each used
 * up by one query. A logged-on query meets the refusal first, then gets its reply, the order
 * records and the end; where it stops early, the settings further down are kept for a later query.
 */
#include "testing/exchange/older/older_buy_back_service.h"

#include <algorithm>
#include <cstring>
#include <sstream>

#include "gaqd/messages/zub_packets.h"
#include "protocol/buy_back.h"

namespace testexchange {
namespace {

class OlderBuyBackService : public OlderHostService {
 public:
  bool Answers(int32_t code) const override { return code == protocol::kBuyBackQueryCode; }

  void Answer(const OlderHostRequest& r, const OlderHostAnswer& answer) override {
    if (!r.loggedOn) {
      answer.refuse(r.code, "Trader not logged on");
      return;
    }
    protocol::BuyBackOrdersReply reply{};
    reply.code = protocol::kBuyBackQueryCode;
    if (!refusal_.empty()) {
      reply.error = 1;
      // At most one byte less than the field is copied, so the zeroed reply keeps its terminating
      // null and a longer text is cut.
      std::memcpy(reply.text, refusal_.data(), std::min(refusal_.size(), sizeof reply.text - 1));
      refusal_.clear();
      answer.reply(r.key, Bytes(reply), protocol::kBuyBackQueryCode);
      return;
    }
    answer.reply(r.key, Bytes(reply), protocol::kBuyBackQueryCode);
    // With 25 orders at ten a record, first runs over 0, 10 and 20 and the records hold 10, 10 and
    // 5. With 0 orders no record goes out and the end follows the reply.
    for (int first = 0; first < orders_; first += int(protocol::kBuyBackOrdersPerRecord)) {
      protocol::BuyBackOrderDownloadRecord record{};
      record.code = protocol::kBuyBackQueryCode;
      record.word = uint32_t(r.traderId);
      record.count = std::min<int32_t>(int32_t(protocol::kBuyBackOrdersPerRecord), orders_ - first);
      for (int i = 0; i < record.count; ++i) {
        // Numbers run on across records: the fourth order of the second record is n = 14, so 1400
        // shares at 100014 paise.
        const int n = first + i + 1;
        record.orders[i] = {100 * n, 100000 + n};
      }
      answer.reply(kZubKeyUnsolicited, Bytes(record), protocol::kBuyBackQueryCode);
    }
    // Leaves before totalOff_ is used, so an offset set as well waits for the next query that does
    // send its end.
    if (noEnd_) {
      noEnd_ = false;
      return;
    }
    const protocol::BuyBackOrdersEnd end{protocol::kBuyBackEndCode, orders_ + totalOff_, {}};
    totalOff_ = 0;
    answer.reply(kZubKeyUnsolicited, Bytes(end), protocol::kBuyBackEndCode);
  }

  OlderCommandResult Command(const std::string& line, std::string& error) override {
    std::istringstream in(line);
    std::string verb, what;
    in >> verb;
    if (verb != "buyback") return OlderCommandResult::NotMine;
    in >> what;
    if (what == "orders") {
      int n = -1;
      if (!(in >> n) || n < 0 || n > 1000) return Bad(error, "usage: buyback orders N (0 to 1000)");
      orders_ = n;
      return OlderCommandResult::Done;
    }
    if (what == "refuse") {
      std::getline(in >> std::ws, refusal_);
      if (refusal_.empty()) return Bad(error, "usage: buyback refuse TEXT");
      return OlderCommandResult::Done;
    }
    if (what == "total-off") {
      int n = 0;
      if (!(in >> n) || n < -1000 || n > 1000) return Bad(error, "usage: buyback total-off N");
      totalOff_ = n;
      return OlderCommandResult::Done;
    }
    if (what == "no-end") {
      noEnd_ = true;
      return OlderCommandResult::Done;
    }
    return Bad(error, "usage: buyback orders N | refuse TEXT | total-off N | no-end");
  }

 private:
  static OlderCommandResult Bad(std::string& error, const char* usage) {
    error = usage;
    return OlderCommandResult::Bad;
  }

  int orders_ = 25;
  std::string refusal_;
  int totalOff_ = 0;
  bool noEnd_ = false;
};

}  // namespace

std::unique_ptr<OlderHostService> MakeOlderBuyBackService() { return std::make_unique<OlderBuyBackService>(); }

}  // namespace testexchange
