/*
 * Answers trade rectification requests by rule or by script, without keeping any trades. Answer
 * picks a status and text, replies to the requester, and for an accepted request has Notify queue
 * a notice to other traders. The notice is not sent here: it waits in pending_ until TakeNotices
 * is called. Command stores scripted answers by trade number and switches the notices on or off.
 */
#include "testing/exchange/older/older_rectification_service.h"

#include <cstring>
#include <map>
#include <sstream>
#include <utility>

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
    // The default is acceptance. A scripted answer for the trade wins over the client id rule, so
    // a trade set to "accept" goes through even with a "REJ" id. Scripted answers are not erased
    // after use; they hold for each later request on that trade until replaced.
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
    // Exactly two characters are copied, without a terminator. The hour itself stays on the
    // 24-hour clock, so 13 goes with "PM", and 0 with "AM".
    std::memcpy(reply.shortText, now.hour < 12 ? "AM" : "PM", 2);
    std::memcpy(reply.hostMessage, a.text.data(), std::min(a.text.size(), size_t(40)));
    std::vector<uint8_t> bytes(sizeof reply);
    std::memcpy(bytes.data(), &reply, sizeof reply);
    answer.reply(r.key, std::move(bytes), r.code);
    // Queued after the reply, and only for status 0, so neither refusals nor "neither" answers
    // produce a notice.
    if (a.status == 0 && notices_) Notify(r, q);
  }

  // Hands over the queued notices and leaves the queue empty, so each is delivered once.
  std::vector<OlderHostNotice> TakeNotices() override { return std::exchange(pending_, {}); }

  OlderCommandResult Command(const std::string& line, std::string& error) override {
    std::istringstream in(line);
    std::string verb, kind;
    int32_t trade = 0;
    in >> verb;
    if (verb == "rect-notice") {
      in >> kind;
      if (kind != "on" && kind != "off") {
        error = "usage: rect-notice on|off";
        return OlderCommandResult::Bad;
      }
      notices_ = kind == "on";
      return OlderCommandResult::Done;
    }
    if (verb != "rect-answer") return OlderCommandResult::NotMine;
    if (!(in >> trade >> kind) || (kind != "accept" && kind != "refuse" && kind != "neither")) {
      error = "usage: rect-answer TRADE accept|neither|refuse TEXT...";
      return OlderCommandResult::Bad;
    }
    std::string text;
    std::getline(in >> std::ws, text);
    // Only an acceptance gets a default text; the other two kinds may be stored with an empty one.
    if (kind == "accept") answers_[trade] = {0, text.empty() ? "Trade Rectified" : text};
    if (kind == "neither") answers_[trade] = {-1, text};
    if (kind == "refuse") answers_[trade] = {1, text.substr(0, 40)};
    return OlderCommandResult::Done;
  }

 private:
  // The accepted rectification, for the trade's trader and the member's administrators.
  void Notify(const OlderHostRequest& r, const protocol::TradeRectificationRequest& q) {
    protocol::AdminRectificationPage page{};
    page.code = kNoticeCode;
    page.count = 1;
    protocol::AdminRectificationEntry& e = page.entries[0];
    e.scripCode = q.scripCode;
    e.tradeId = q.tradeNumber;
    // The last byte of the zeroed field is left alone, so the id stays terminated.
    std::memcpy(e.newClientId, q.newClientId, sizeof e.newClientId - 1);
    e.side = q.side;
    e.statusText[0] = 'A';
    e.newClientType = q.newClientType;
    OlderHostNotice notice;
    notice.code = kNoticeCode;
    notice.message.resize(sizeof page);
    std::memcpy(notice.message.data(), &page, sizeof page);
    notice.memberId = r.memberId;
    notice.traderIds = {q.traderId};
    // The trade's trader is already listed, so an administrator with the same id is skipped to
    // avoid a duplicate: trader 57 gives 57, 0, 200, while trader 200 gives 200, 0.
    for (int32_t administrator : {0, 200})
      if (administrator != q.traderId) notice.traderIds.push_back(administrator);
    pending_.push_back(std::move(notice));
  }

  static constexpr int32_t kNoticeCode = 1194;
  std::map<int32_t, RectAnswer> answers_;
  bool notices_ = true;
  std::vector<OlderHostNotice> pending_;
};

}  // namespace

std::unique_ptr<OlderHostService> MakeOlderRectificationService() {
  return std::make_unique<OlderRectificationService>();
}

}  // namespace testexchange
