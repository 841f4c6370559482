/*
 * Answers 64-byte order adds with an acceptance or a rejection, without keeping a book of orders.
 * One class serves two families of codes, and the flag given at construction picks the codes,
 * reply texts and command verb, and whether orders are journalled. A request passes the log-on and
 * length checks, then the one-shot silent flag, then the journal, and last the checks that decide
 * the reply. Command sets the one-shot flags, and TakeJournalLines drains what Answer wrote.
 */
#include "testing/exchange/older/older_odd_lot_order_service.h"

#include <algorithm>
#include <cstring>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "common/exchange_clock.h"
#include "protocol/order_reply.h"
#include "protocol/order_request.h"

namespace testexchange {
namespace {

constexpr int16_t kRejected = 16500;

// Market adds are exempt from the rate check in Answer, so they may carry a rate of 0.
bool IsMarketAdd(int32_t code) {
  return code == protocol::code::kOrderAdd82Buy || code == protocol::code::kOrderAdd82Sell;
}

bool IsShortOrderAdd(int32_t code) {
  return code == protocol::code::kOrderAddBuy || code == protocol::code::kOrderAddSell ||
         code == protocol::code::kOrderAdd82Buy || code == protocol::code::kOrderAdd82Sell;
}

// One service per family: the odd-lot adds, or the 64-byte order adds of the
// Common Order Entry and lending and borrowing windows.
class OlderOddLotOrderService : public OlderHostService {
 public:
  explicit OlderOddLotOrderService(bool shortOrders) : shortOrders_(shortOrders) {}

  bool Answers(int32_t code) const override {
    if (shortOrders_) return IsShortOrderAdd(code);
    return code == protocol::code::kOddLotAddBuy || code == protocol::code::kOddLotAddSell;
  }

  void Answer(const OlderHostRequest& r, const OlderHostAnswer& answer) override {
    if (!r.loggedOn) {
      answer.refuse(16054, "Trader not logged on");
      return;
    }
    if (r.message.size() < sizeof(protocol::OrderRequest64)) {
      answer.refuse(100, "Invalid message length");
      return;
    }
    // The flag is used up only by a request that passed the log-on and length checks. A pending
    // refusal is not touched here, so with both set the first add gets no answer and the second is
    // rejected.
    if (silentNext_) {
      silentNext_ = false;
      return;
    }
    protocol::OrderRequest64 q;
    std::memcpy(&q, r.message.data(), sizeof q);
    if (shortOrders_) {
      // What the order carried, for whoever reads the journal.
      std::ostringstream line;
      // The client id may fill its field with no terminating zero, so the length is bounded by the
      // field.
      const std::string client(q.clientId, strnlen(q.clientId, sizeof q.clientId));
      line << "order " << r.code << " scrip " << q.scripCode << " qty " << int32_t(q.quantity) << " revealed "
           << int32_t(q.revealedQuantity) << " rate " << int32_t(q.rate) << " client " << (client.empty() ? "-" : client)
           << " retention " << uint16_t(q.retention) << " clienttype " << uint16_t(q.clientType) << " index "
           << (uint32_t(q.subTraderAndIndex) & 0xFFFFu);
      // The line is written before the order is judged, so rejected orders are journalled too, but
      // an add left unanswered is not.
      journal_.push_back(line.str());
    }
    protocol::OrderReply64 a{};
    a.code = r.code;
    // The request packs two 16-bit halves into one field, and the reply returns them apart:
    // 0x00030007 gives an order index of 7 and a high word of 3.
    a.orderIndex = uint16_t(q.subTraderAndIndex & 0xFFFFu);
    a.highWord = uint16_t(q.subTraderAndIndex >> 16);
    const ExchangeDateTime now = ExchangeNow();
    // The year is sent as years since 1900 to fit one byte, so 2024 becomes 124.
    a.orderDate[0] = uint8_t(now.day), a.orderDate[1] = uint8_t(now.month), a.orderDate[2] = uint8_t(now.year - 1900);
    a.orderTime[0] = uint8_t(now.hour), a.orderTime[1] = uint8_t(now.minute), a.orderTime[2] = uint8_t(now.second);
    std::string text = shortOrders_ ? "Order Accepted" : "Odd Lot Order Accepted";
    const int32_t quantity = q.quantity, rate = q.rate;
    // The first failing check picks the text: a scripted refusal wins over a bad quantity, and a
    // bad quantity over a bad rate. Rejected orders keep exchange order id 0 and use up no number.
    if (refuseNext_) {
      refuseNext_ = false;
      a.errorCode = kRejected;
      text = shortOrders_ ? "Order Rejected by NARV" : "Odd Lot Order Rejected by NARV";
    } else if (quantity <= 0) {
      a.errorCode = kRejected;
      text = shortOrders_ ? "Invalid Order Quantity" : "Invalid Odd Lot Quantity";
    } else if (rate <= 0 && !IsMarketAdd(r.code)) {
      a.errorCode = kRejected;
      text = shortOrders_ ? "Invalid Order Rate" : "Invalid Odd Lot Rate";
    } else {
      a.exchangeOrderId = ++lastOrderId_;
    }
    // The text is cut one byte short of the field; the reply started zeroed, so a terminator
    // always remains.
    std::memcpy(a.text, text.data(), std::min(text.size(), sizeof a.text - 1));
    std::vector<uint8_t> bytes(sizeof a);
    std::memcpy(bytes.data(), &a, sizeof a);
    answer.reply(r.key, std::move(bytes), r.code);
  }

  std::vector<std::string> TakeJournalLines() override { return std::exchange(journal_, {}); }

  OlderCommandResult Command(const std::string& line, std::string& error) override {
    std::istringstream in(line);
    std::string verb, how;
    in >> verb;
    if (verb != (shortOrders_ ? "short-order" : "oddlot-order")) return OlderCommandResult::NotMine;
    in >> how;
    if (how == "refuse") refuseNext_ = true;
    else if (how == "silent") silentNext_ = true;
    else {
      error = shortOrders_ ? "usage: short-order refuse|silent" : "usage: oddlot-order refuse|silent";
      return OlderCommandResult::Bad;
    }
    return OlderCommandResult::Done;
  }

 private:
  bool shortOrders_ = false;
  std::vector<std::string> journal_;
  // Incremented before use, so the first accepted order gets 3000000000001.
  int64_t lastOrderId_ = 3000000000000;
  bool refuseNext_ = false;
  bool silentNext_ = false;
};

}  // namespace

std::unique_ptr<OlderHostService> MakeOlderOddLotOrderService() { return std::make_unique<OlderOddLotOrderService>(false); }

std::unique_ptr<OlderHostService> MakeOlderShortOrderService() {
  auto service = std::make_unique<OlderOddLotOrderService>(true);
  return service;
}

}  // namespace testexchange
