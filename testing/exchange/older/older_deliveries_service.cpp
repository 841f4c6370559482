#include "testing/exchange/older/older_deliveries_service.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <sstream>

#include "common/exchange_clock.h"
#include "gaqd/messages/zub_packets.h"
#include "protocol/clearing_house_view.h"

namespace testexchange {
namespace {

constexpr size_t kAnswerLength = 52;

std::vector<uint8_t> AnswerBytes(int16_t status, const std::string& text) {
  std::vector<uint8_t> m(kAnswerLength, 0);
  const int32_t code = protocol::code::kClearingHouseViewDownloadRecord;
  std::memcpy(m.data(), &code, 4);
  std::memcpy(m.data() + protocol::kClearingHouseViewReplyStatusAt, &status, 2);
  std::memcpy(m.data() + protocol::kClearingHouseViewReplyTextAt, text.data(),
              std::min(text.size(), kAnswerLength - protocol::kClearingHouseViewReplyTextAt - 1));
  return m;
}

class OlderDeliveriesService : public OlderHostService {
 public:
  bool Answers(int32_t code) const override { return code == protocol::code::kClearingHouseViewDownloadRecord; }

  void Answer(const OlderHostRequest& r, const OlderHostAnswer& answer) override {
    if (!r.loggedOn) {
      answer.refuse(16054, "Trader not logged on");
      return;
    }
    if (r.message.size() < sizeof(protocol::ClearingHouseViewRequest)) {
      answer.refuse(100, "Invalid message length");
      return;
    }
    protocol::ClearingHouseViewRequest q;
    std::memcpy(&q, r.message.data(), sizeof q);
    if (refuseNext_) {
      refuseNext_ = false;
      answer.reply(r.key, AnswerBytes(refuseStatus_, refuseText_), r.code);
      return;
    }
    answer.reply(r.key, AnswerBytes(0, ""), r.code);
    std::vector<protocol::ClearingHouseViewEntry> chosen;
    for (const protocol::ClearingHouseViewEntry& e : records_)
      if ((q.scripCode == 0 || e.scripCode == q.scripCode) && (q.settlementNumber == 0 || e.settlementNumber == q.settlementNumber))
        chosen.push_back(e);
    SendEntryPages(answer, protocol::code::kClearingHouseViewDownloadRecord, chosen,
                   protocol::kClearingHouseViewEntriesPerPage, protocol::kClearingHouseViewEntriesAt,
                   protocol::kClearingHouseViewPageLength);
    protocol::ClearingHouseViewEnd end{protocol::code::kClearingHouseViewEnd,
                                       int32_t(chosen.size()) + (shortNext_ ? 1 : 0), 0};
    shortNext_ = false;
    std::vector<uint8_t> bytes(sizeof end);
    std::memcpy(bytes.data(), &end, sizeof end);
    answer.reply(kZubKeyUnsolicited, bytes, end.code);
  }

  OlderCommandResult Command(const std::string& line, std::string& error) override {
    std::istringstream in(line);
    std::string verb;
    in >> verb;
    if (verb == "deliveries-short") {
      shortNext_ = true;
      return OlderCommandResult::Done;
    }
    if (verb == "deliveries-refuse") {
      if (!(in >> refuseStatus_) || refuseStatus_ == 0) {
        error = "usage: deliveries-refuse STATUS TEXT";
        return OlderCommandResult::Bad;
      }
      std::getline(in >> std::ws, refuseText_);
      refuseNext_ = true;
      return OlderCommandResult::Done;
    }
    if (verb != "delivery") return OlderCommandResult::NotMine;
    protocol::ClearingHouseViewEntry e{};
    std::string client;
    if (!(in >> e.scripCode >> e.settlementNumber >> e.quantity >> client) || e.scripCode <= 0 || client.empty() ||
        client.size() > 11) {
      error = "usage: delivery SCRIP SETTLEMENT QTY CLIENT";
      return OlderCommandResult::Bad;
    }
    const ExchangeDateTime now = ExchangeNow();
    e.memberId = 1001;
    char stamp[48];
    std::snprintf(stamp, sizeof stamp, "%04d-%02d-%02d:%02d:%02d:%02d", now.year % 10000, now.month % 100,
                  now.day % 100, now.hour % 100, now.minute % 100, now.second % 100);
    std::memcpy(e.time, stamp, std::min(std::strlen(stamp), sizeof e.time - 1));
    std::memcpy(e.clientId, client.data(), client.size());
    records_.push_back(e);
    return OlderCommandResult::Done;
  }

 private:
  std::vector<protocol::ClearingHouseViewEntry> records_;
  bool shortNext_ = false, refuseNext_ = false;
  int16_t refuseStatus_ = 0;
  std::string refuseText_;
};

}  // namespace

std::unique_ptr<OlderHostService> MakeOlderDeliveriesService() { return std::make_unique<OlderDeliveriesService>(); }

}  // namespace testexchange
