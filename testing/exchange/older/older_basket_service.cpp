#include "testing/exchange/older/older_basket_service.h"

#include <algorithm>
#include <cstring>
#include <sstream>
#include <vector>

#include "common/exchange_clock.h"
#include "gaqd/messages/zub_packets.h"
#include "protocol/baskets.h"
#include "protocol/byte_reader.h"

namespace testexchange {
namespace {

constexpr int32_t kDownloadOverCode = 1520;
constexpr int32_t kOddLotSegment = 604;

struct BasketScripOrder {
  int32_t trader = 0;
  uint64_t basketOrderId = 0;
  int64_t orderId = 0;
  int32_t scripCode = 0;
  bool open = true;
};

template <class T>
std::vector<uint8_t> MessageBytes(const T& value) {
  std::vector<uint8_t> bytes(sizeof value);
  std::memcpy(bytes.data(), &value, sizeof value);
  return bytes;
}

template <size_t N>
void PutText(char (&field)[N], const std::string& text) {
  std::memset(field, 0, N);
  std::memcpy(field, text.data(), std::min(text.size(), N - 1));
}

class OlderBasketService : public OlderHostService {
 public:
  bool Answers(int32_t code) const override {
    return code == protocol::kBasketOrderDownloadCode || code == protocol::kBasketDeleteCode;
  }

  void Answer(const OlderHostRequest& r, const OlderHostAnswer& answer) override {
    if (!r.loggedOn) {
      answer.refuse(16054, "Trader not logged on");
      return;
    }
    if (r.code == protocol::kBasketOrderDownloadCode) {
      Download(r, answer);
    } else {
      Delete(r, answer);
    }
  }

  OlderCommandResult Command(const std::string& line, std::string& error) override {
    std::istringstream in(line);
    std::string verb;
    in >> verb;
    if (verb != "basket-order") return OlderCommandResult::NotMine;
    int32_t trader = 0;
    uint64_t basketOrderId = 0;
    std::vector<BasketScripOrder> orders;
    in >> trader >> basketOrderId;
    for (int64_t orderId = 0, scrip = 0; in >> orderId >> scrip;)
      orders.push_back({trader, basketOrderId, orderId, int32_t(scrip), true});
    if (trader <= 0 || basketOrderId == 0 || orders.empty() || !in.eof()) {
      error = "usage: basket-order TRADER BASKET_ORDER_ID ORDER_ID SCRIP [ORDER_ID SCRIP ...]";
      return OlderCommandResult::Bad;
    }
    orders_.insert(orders_.end(), orders.begin(), orders.end());
    return OlderCommandResult::Done;
  }

 private:
  void Download(const OlderHostRequest& r, const OlderHostAnswer& answer) {
    const int32_t segment = r.message.size() >= 12 ? int32_t(protocol::LoadLe32(r.message.data() + 8)) : kOddLotSegment;
    std::vector<uint8_t> reply(10, 0);
    protocol::StoreLe32(reply.data(), uint32_t(r.code));
    protocol::StoreLe32(reply.data() + 6, uint32_t(segment));
    answer.reply(r.key, std::move(reply), r.code);
    std::vector<const BasketScripOrder*> mine;
    for (const BasketScripOrder& o : orders_)
      if (o.trader == r.traderId) mine.push_back(&o);
    for (size_t at = 0; at < mine.size(); at += protocol::kBasketMessageEntriesMax) {
      protocol::BasketOrderDownloadRecord page{};
      page.code = protocol::kBasketOrderDownloadCode;
      const size_t n = std::min(mine.size() - at, size_t(protocol::kBasketMessageEntriesMax));
      page.entryCount = int32_t(n);
      for (size_t e = 0; e < n; ++e)
        page.entries[e] = {mine[at + e]->basketOrderId, mine[at + e]->orderId, mine[at + e]->scripCode};
      answer.reply(kZubKeyUnsolicited, MessageBytes(page), protocol::kBasketOrderDownloadCode);
    }
    std::vector<uint8_t> over(12, 0);
    protocol::StoreLe32(over.data(), kDownloadOverCode);
    protocol::StoreLe32(over.data() + 4, uint32_t(mine.size()));
    protocol::StoreLe32(over.data() + 8, uint32_t(segment));
    answer.reply(kZubKeyUnsolicited, std::move(over), kDownloadOverCode);
  }

  void Delete(const OlderHostRequest& r, const OlderHostAnswer& answer) {
    if (r.message.size() < sizeof(protocol::BasketDeleteRequest)) {
      answer.refuse(100, "Invalid message length");
      return;
    }
    protocol::BasketDeleteRequest q;
    std::memcpy(&q, r.message.data(), sizeof q);
    const uint64_t basketOrderId = q.basketOrderId;
    std::vector<BasketScripOrder*> mine;
    for (BasketScripOrder& o : orders_)
      if (o.trader == r.traderId && o.basketOrderId == basketOrderId) mine.push_back(&o);
    protocol::BasketDeleteReply reply{};
    reply.code = protocol::kBasketDeleteCode;
    reply.basketOrderId = basketOrderId;
    reply.errorCode = mine.empty() ? 1 : 0;
    PutText(reply.text, mine.empty() ? "Basket Order Not Found" : "Basket Deletion Accepted");
    answer.reply(r.key, MessageBytes(reply), r.code);
    const ExchangeDateTime now = ExchangeNow();
    for (BasketScripOrder* o : mine) {
      protocol::BasketScripNotice n{};
      n.code = protocol::kBasketDeleteCode;
      n.basketOrderId = o->basketOrderId;
      n.exchangeOrderId = o->orderId;
      n.scripCode = o->scripCode;
      n.errorCode = o->open ? 0 : 1;
      PutText(n.text, o->open ? "Order Cancelled" : "Order Not Open");
      n.date[0] = uint8_t(now.year - 1900), n.date[1] = uint8_t(now.month), n.date[2] = uint8_t(now.day);
      n.time[0] = uint8_t(now.hour), n.time[1] = uint8_t(now.minute), n.time[2] = uint8_t(now.second);
      o->open = false;
      answer.reply(kZubKeyUnsolicited, MessageBytes(n), protocol::kBasketDeleteCode);
    }
  }

  std::vector<BasketScripOrder> orders_;
};

}  // namespace

std::unique_ptr<OlderHostService> MakeOlderBasketService() { return std::make_unique<OlderBasketService>(); }

}  // namespace testexchange
