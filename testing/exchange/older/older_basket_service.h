// The older host's basket orders: the day's basket orders a trader asks
// for at log-on (1174: the answer with the request's key, the pages of up to
// four scrip orders as unsolicited 1174, then the end 1520 with their count)
// and the deletion of a whole basket order (1179: the reply, then one
// unsolicited 1179 per scrip order of it, error 0 "Order Cancelled", the
// open ones closed; an unknown basket order id is refused with error 1 and
// "Basket Order Not Found").
//
// The day's basket orders come from the NARVPlus host's answers to the
// scrip orders of a basket (OlderBasketBook::Answered) and from the run-time
// command "basket-order TRADER BASKET_ORDER_ID ORDER_ID SCRIP [ORDER_ID SCRIP ...]"
// (one basket order of a trader, its scrip orders open); "basket-new" makes
// the next basket scrip order start a new basket order.
//
// "basket-master [total-off N]" sends the basket master download to the
// logged-on links: the basket "HOSTBKT" (id 3, multiplier 1, ten shares of
// each of the service's master scrips) in notices 1176 of up to four scrips,
// then the end 1177 with the number of entries sent (off by N when asked).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "testing/exchange/older/older_host_service.h"

namespace testexchange {

struct BasketScripOrder {
  int32_t trader = 0;  // 0: the NARVPlus host's answers, which name no trader (every trader's)
  uint64_t basketOrderId = 0;
  int64_t orderId = 0;
  int32_t scripCode = 0;
  bool open = true;
};

// The day's basket orders, shared by the older host's service (its thread)
// and the NARVPlus host's order answers (the NARVPlus host's thread).
//
// The older host knows a basket's scrip orders by their order word: the
// adds of a protected market order (action 20 buy, 21 sell). A trader's
// consecutive ones share one basket order id (from 5001); any other add, or
// "basket-new", makes the next one start a new basket order. Each answered
// one gets its notice 1175 (error 0 "Order Accepted", or the host's error
// code and "Order Rejected"), sent to the logged-on traders.
class OlderBasketBook {
 public:
  using Notify = std::function<void(int32_t code, std::vector<uint8_t> message)>;
  void SetNotify(Notify notify);
  // One line of the NARVPlus host's order journal (order_journal.h).
  void Answered(const std::string& journalLine);
  void Add(const std::vector<BasketScripOrder>& orders);
  void NewBasket();
  // The basket orders of a trader (theirs and the host's), by basket order
  // id, the scrip orders of each in the order they came.
  std::vector<BasketScripOrder> Of(int32_t trader) const;
  // Closes the trader's scrip orders of a basket order; those that were there, each with whether it was open.
  std::vector<BasketScripOrder> Close(int32_t trader, uint64_t basketOrderId);

 private:
  mutable std::mutex mutex_;
  std::vector<BasketScripOrder> orders_;
  uint64_t nextId_ = 5001, currentId_ = 0;
  bool inBasket_ = false;
  Notify notify_;
};

// The 1175 notice of one scrip order: workstation layout, dated now.
std::vector<uint8_t> BasketScripNoticeBytes(int32_t code, const BasketScripOrder& order, int16_t error,
                                            const std::string& text);

inline constexpr const char* kHostBasketName = "HOSTBKT";

// `masterScrips`: the scrip codes of the basket master download (none: the
// command is refused).
std::unique_ptr<OlderHostService> MakeOlderBasketService(
    std::shared_ptr<OlderBasketBook> book = std::make_shared<OlderBasketBook>(), std::vector<int32_t> masterScrips = {});

}  // namespace testexchange
