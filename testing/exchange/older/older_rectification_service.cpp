#include "testing/exchange/older/older_rectification_service.h"

#include <cstring>
#include <map>
#include <sstream>

#include "common/exchange_clock.h"
#include "protocol/trade_rectification.h"

namespace testexchange {
namespace {

struct RectAnswer {
  int16_t status = 0;  // 0 accepted, 1 refused, -1 neither
  std::string text;
};

class OlderRectificationService : public OlderHostService {
 public:
  bool Answers(int32_t code) const override { return code == protocol::kTradeRectificationCode; }

  void Answer(const OlderHostRequest& r, const OlderHostAnswer& answer) override {
    if (!r.loggedOn) {
      answer.refuse(16054, "Trader not logged on");
      return;
    }
    if (r.message.size() < sizeof(protocol::TradeRectificationRequest)) {
      answer.refuse(100, "Invalid message length");
      return;
    }
    protocol::TradeRectificationRequest q;
    std::memcpy(&q, r.message.data(), sizeof q);
    const std::string newId(q.newClientId, strnlen(q.newClientId, sizeof q.newClientId));
    RectAnswer a{0, "Trade Rectified"};
    if (const auto it = answers_.find(q.tradeNumber); it != answers_.end()) {
      a = it->second;
    } else if (newId.rfind("REJ", 0) == 0) {
      a = {1, "Client Code not registered"};
    }
    protocol::TradeRectificationReply reply{};
    reply.code = protocol::kTradeRectificationCode;
    reply.status = a.status;
    const ExchangeDateTime now = ExchangeNow();
    reply.hour = uint8_t(now.hour);
    reply.minute = uint8_t(now.minute);
    reply.second = uint8_t(now.second);
    std::memcpy(reply.shortText, now.hour < 12 ? "AM" : "PM", 2);
    std::memcpy(reply.hostMessage, a.text.data(), std::min(a.text.size(), size_t(40)));
    std::vector<uint8_t> bytes(sizeof reply);
    std::memcpy(bytes.data(), &reply, sizeof reply);
    answer.reply(r.key, std::move(bytes), r.code);
  }

  OlderCommandResult Command(const std::string& line, std::string& error) override {
    std::istringstream in(line);
    std::string verb, kind;
    int32_t trade = 0;
    in >> verb;
    if (verb != "rect-answer") return OlderCommandResult::NotMine;
    if (!(in >> trade >> kind) || (kind != "accept" && kind != "refuse" && kind != "neither")) {
      error = "usage: rect-answer TRADE accept|neither|refuse TEXT...";
      return OlderCommandResult::Bad;
    }
    std::string text;
    std::getline(in >> std::ws, text);
    if (kind == "accept") answers_[trade] = {0, text.empty() ? "Trade Rectified" : text};
    if (kind == "neither") answers_[trade] = {-1, text};
    if (kind == "refuse") answers_[trade] = {1, text.substr(0, 40)};
    return OlderCommandResult::Done;
  }

 private:
  std::map<int32_t, RectAnswer> answers_;
};

}  // namespace

std::unique_ptr<OlderHostService> MakeOlderRectificationService() {
  return std::make_unique<OlderRectificationService>();
}

}  // namespace testexchange
