/*
 * Serves one query code with a made-up order book whose figures do not depend on the scrip asked
 * for. Answer checks log-on, then a pending hold, then a pending refusal, and only then computes
 * the five entries and stamps them with the exchange clock. Command arms the hold or the refusal,
 * and the query that meets it uses it up.
 */
#include "testing/exchange/older/older_deeper_market_service.h"

#include <algorithm>
#include <cstring>
#include <sstream>

#include "common/exchange_clock.h"
#include "protocol/byte_reader.h"
#include "protocol/deeper_market.h"

namespace testexchange {
namespace {

class OlderDeeperMarketService : public OlderHostService {
 public:
  bool Answers(int32_t code) const override { return code == protocol::kDeeperMarketCode; }

  void Answer(const OlderHostRequest& r, const OlderHostAnswer& answer) override {
    if (!r.loggedOn) {
      answer.refuse(r.code, "Trader not logged on");
      return;
    }
    // With a hold and a refusal both armed, this query goes unanswered and the refusal waits for
    // the next one.
    if (hold_) {
      hold_ = false;
      return;
    }
    protocol::DeeperMarketReply reply{};
    reply.code = protocol::kDeeperMarketCode;
    // A message too short to hold the request still gets an answer, with the scrip code left at
    // zero.
    if (r.message.size() >= sizeof(protocol::DeeperMarketRequest))
      reply.scripCode = int32_t(protocol::LoadLe32(r.message.data() + offsetof(protocol::DeeperMarketRequest, scripCode)));
    if (!refusal_.empty()) {
      reply.error = 1;
      // One byte less than the field is copied at most, so the zeroed reply keeps its terminator
      // and a longer text is cut.
      std::memcpy(reply.errorText, refusal_.data(), std::min(refusal_.size(), sizeof reply.errorText - 1));
      refusal_.clear();
      answer.reply(r.key, Bytes(reply), protocol::kDeeperMarketCode);
      return;
    }
    const ExchangeDateTime now = ExchangeNow();
    reply.hour = int8_t(now.hour);
    reply.minute = int8_t(now.minute);
    reply.second = int8_t(now.second);
    reply.totalBuyQty = 15000;
    reply.totalSellQty = 30000;
    // Rates are in paise. For k = 2 the buy level is 99800 for 300 with its point at 99795 for 12,
    // and the sell level 100210 for 600 with its point at 100215 for 22.
    for (int k = 0; k < int(protocol::kDeeperMarketEntries); ++k) {
      protocol::DeeperMarketEntry e{};
      e.buyLevelRate = 100000 - 100 * k;
      e.buyLevelQty = 100 * (k + 1);
      e.buyPointRate = e.buyLevelRate - 5;
      e.buyPointQty = 10 + k;
      e.sellLevelRate = 100010 + 100 * k;
      e.sellLevelQty = 200 * (k + 1);
      e.sellPointRate = e.sellLevelRate + 5;
      e.sellPointQty = 20 + k;
      reply.entries[k] = e;
    }
    answer.reply(r.key, Bytes(reply), protocol::kDeeperMarketCode);
  }

  OlderCommandResult Command(const std::string& line, std::string& error) override {
    std::istringstream in(line);
    std::string verb, what;
    in >> verb;
    if (verb != "deeper") return OlderCommandResult::NotMine;
    in >> what;
    if (what == "refuse") {
      std::getline(in >> std::ws, refusal_);
      if (!refusal_.empty()) return OlderCommandResult::Done;
    } else if (what == "hold") {
      hold_ = true;
      return OlderCommandResult::Done;
    }
    error = "usage: deeper refuse TEXT | hold";
    return OlderCommandResult::Bad;
  }

 private:
  // Empty means that no refusal is pending.
  std::string refusal_;
  bool hold_ = false;
};

}  // namespace

std::unique_ptr<OlderHostService> MakeOlderDeeperMarketService() {
  return std::make_unique<OlderDeeperMarketService>();
}

}  // namespace testexchange
