/*
 * Keeps the older host's basket orders and answers the requests to download or delete them.
 * OlderBasketBook holds the orders under a mutex: it takes them from the journal lines of answered
 * orders or from the "basket-order" command, and gives a run of protected market orders one basket
 * id. OlderBasketService reads and closes orders through the book, sending page or notice messages
 * after each reply. The basket master download goes another way: a command queues its messages,
 * and the host collects them with TakePushes.
 */
#include "testing/exchange/older/older_basket_service.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <sstream>
#include <string_view>
#include <utility>

#include "common/exchange_clock.h"
#include "gaqd/messages/zub_packets.h"
#include "protocol/baskets.h"
#include "protocol/byte_reader.h"
#include "protocol/transaction_codes.h"
#include "testing/exchange/older/older_fields.h"

namespace testexchange {
namespace {

constexpr int32_t kOddLotSegment = 604;
constexpr uint32_t kProtectedMarketBuy = 20, kProtectedMarketSell = 21;

// Copies the object's raw bytes, so T has to be a trivially copyable structure laid out exactly as
// the message.
template <class T>
std::vector<uint8_t> MessageBytes(const T& value) {
  std::vector<uint8_t> bytes(sizeof value);
  std::memcpy(bytes.data(), &value, sizeof value);
  return bytes;
}

// "key=value" words of a journal line, and its first words ("add", the segment, after "->" the answer's code).
struct JournalWords {
  std::vector<std::string> plain;
  std::map<std::string, std::string> request, answer;
};

// For "add 604 scrip=500001 word=1310720 -> order=7 error=0", plain gets "add" and "604", request
// gets scrip and word, and answer gets order and error. Keeping the two sides in separate maps
// stops an answer's value from replacing a request's value with the same key.
JournalWords Split(const std::string& line) {
  JournalWords w;
  std::istringstream in(line);
  bool answered = false;
  for (std::string word; in >> word;) {
    if (word == "->") {
      answered = true;
      continue;
    }
    const size_t eq = word.find('=');
    if (eq == std::string::npos) {
      w.plain.push_back(word);
    } else {
      (answered ? w.answer : w.request)[word.substr(0, eq)] = word.substr(eq + 1);
    }
  }
  return w;
}

// A missing key reads as 0, so an answer without an "error" word counts as accepted.
int64_t Number(const std::map<std::string, std::string>& words, const char* key) {
  const auto it = words.find(key);
  return it == words.end() ? 0 : std::strtoll(it->second.c_str(), nullptr, 10);
}

// The action of an order add's journal line (the high half of its request's
// "word"), read without splitting the line; -1 for any other line. Every
// order's answer passes here, and only the protected market orders need the
// whole line.
int64_t AddAction(std::string_view line) {
  if (!line.starts_with("add ")) return -1;
  // Only the part before the arrow is searched, so a "word" in the answer cannot be mistaken for
  // the request's. Without an arrow the whole line is searched.
  const size_t answer = line.find(" ->");
  const size_t word = line.substr(0, answer).find(" word=");
  // An add without the word gives action 0, which Answered treats like any ordinary order: it ends
  // the current basket.
  if (word == std::string_view::npos) return 0;
  // The 6 skips " word=". A word of 1310720 gives 20 and 1376256 gives 21. strtoll ignores the
  // view's length and needs a terminated buffer behind it, which the std::string passed by
  // Answered provides.
  return int64_t(uint32_t(std::strtoll(line.data() + word + 6, nullptr, 10)) >> 16);
}

class OlderBasketService : public OlderHostService {
 public:
  OlderBasketService(std::shared_ptr<OlderBasketBook> book, std::vector<int32_t> masterScrips)
      : book_(std::move(book)), masterScrips_(std::move(masterScrips)) {}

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
    if (verb == "basket-new") {
      book_->NewBasket();
      return OlderCommandResult::Done;
    }
    if (verb == "basket-master") return MasterDownload(in, error);
    if (verb != "basket-order") return OlderCommandResult::NotMine;
    int32_t trader = 0;
    uint64_t basketOrderId = 0;
    std::vector<BasketScripOrder> orders;
    in >> trader >> basketOrderId;
    for (int64_t orderId = 0, scrip = 0; in >> orderId >> scrip;)
      orders.push_back({trader, basketOrderId, orderId, int32_t(scrip), true});
    // The end-of-line test turns down a list broken off by a stray word. Nothing has reached the
    // book by then, so a bad command adds no orders.
    if (trader <= 0 || basketOrderId == 0 || orders.empty() || !in.eof()) {
      error = "usage: basket-order TRADER BASKET_ORDER_ID ORDER_ID SCRIP [ORDER_ID SCRIP ...] | basket-new";
      return OlderCommandResult::Bad;
    }
    book_->Add(orders);
    return OlderCommandResult::Done;
  }

  // Hands the queue over and leaves it empty, so each message is collected once.
  std::vector<std::pair<int32_t, std::vector<uint8_t>>> TakePushes() override { return std::exchange(pushes_, {}); }

 private:
  void Download(const OlderHostRequest& r, const OlderHostAnswer& answer) {
    // A request too short to name its segment is taken as odd-lot. The segment is only echoed in
    // the reply and the end notice; it does not filter the orders.
    const int32_t segment = r.message.size() >= 12 ? int32_t(protocol::LoadLe32(r.message.data() + 8)) : kOddLotSegment;
    std::vector<uint8_t> reply(10, 0);
    protocol::StoreLe32(reply.data(), uint32_t(r.code));
    protocol::StoreLe32(reply.data() + 6, uint32_t(segment));
    answer.reply(r.key, std::move(reply), r.code);
    // Closed orders are included, since Of does not look at the open flag. A trader without orders
    // gets no pages, only the reply and an end notice counting 0.
    const std::vector<BasketScripOrder> mine = book_->Of(r.traderId);
    for (size_t at = 0; at < mine.size(); at += protocol::kBasketMessageEntriesMax) {
      protocol::BasketOrderDownloadRecord page{};
      page.code = protocol::kBasketOrderDownloadCode;
      const size_t n = std::min(mine.size() - at, size_t(protocol::kBasketMessageEntriesMax));
      page.entryCount = int32_t(n);
      for (size_t e = 0; e < n; ++e) page.entries[e] = {mine[at + e].basketOrderId, mine[at + e].orderId, mine[at + e].scripCode};
      answer.reply(kZubKeyUnsolicited, MessageBytes(page), protocol::kBasketOrderDownloadCode);
    }
    std::vector<uint8_t> over(12, 0);
    protocol::StoreLe32(over.data(), protocol::code::kDownloadOverNotice);
    protocol::StoreLe32(over.data() + 4, uint32_t(mine.size()));
    protocol::StoreLe32(over.data() + 8, uint32_t(segment));
    answer.reply(kZubKeyUnsolicited, std::move(over), protocol::code::kDownloadOverNotice);
  }

  void Delete(const OlderHostRequest& r, const OlderHostAnswer& answer) {
    if (r.message.size() < sizeof(protocol::BasketDeleteRequest)) {
      answer.refuse(100, "Invalid message length");
      return;
    }
    protocol::BasketDeleteRequest q;
    std::memcpy(&q, r.message.data(), sizeof q);
    const uint64_t basketOrderId = q.basketOrderId;
    // The copies returned show each order as it was before closing. Deleting the same basket twice
    // is therefore accepted both times, but the second time each notice carries error 1 and "Order
    // Not Open".
    const std::vector<BasketScripOrder> closed = book_->Close(r.traderId, basketOrderId);
    protocol::BasketDeleteReply reply{};
    reply.code = protocol::kBasketDeleteCode;
    reply.basketOrderId = basketOrderId;
    reply.errorCode = closed.empty() ? 1 : 0;
    PutClearedField(reply.text, closed.empty() ? "Basket Order Not Found" : "Basket Deletion Accepted");
    answer.reply(r.key, MessageBytes(reply), r.code);
    for (const BasketScripOrder& o : closed) {
      const bool wasOpen = o.open;
      answer.reply(kZubKeyUnsolicited,
                   BasketScripNoticeBytes(protocol::kBasketDeleteCode, o, wasOpen ? 0 : 1,
                                          wasOpen ? "Order Cancelled" : "Order Not Open"),
                   protocol::kBasketDeleteCode);
    }
  }

  // The basket master download (1176 notices, the 1177 end), handed to the host as pushes.
  OlderCommandResult MasterDownload(std::istringstream& in, std::string& error) {
    std::string word;
    int32_t off = 0;
    if (in >> word) {
      // The option changes only the total in the end message. Anything after the number is an
      // error.
      if (word != "total-off" || !(in >> off) || !(in >> std::ws).eof()) {
        error = "usage: basket-master [total-off N]";
        return OlderCommandResult::Bad;
      }
    }
    if (masterScrips_.empty()) {
      error = "basket-master: this older host has no scrips for a basket";
      return OlderCommandResult::Bad;
    }
    // Drops messages of an earlier download not yet collected, so two downloads are never mixed in
    // the queue.
    pushes_.clear();
    for (size_t at = 0; at < masterScrips_.size(); at += protocol::kBasketMessageEntriesMax) {
      protocol::BasketMasterNotice n{};
      n.code = protocol::kBasketMasterCode;
      n.basketId = kHostBasketId;
      PutClearedField(n.name, kHostBasketName);
      n.indexMultiplier = 1;
      const size_t count = std::min(masterScrips_.size() - at, size_t(protocol::kBasketMessageEntriesMax));
      n.entryCount = int16_t(count);
      for (size_t e = 0; e < count; ++e) n.entries[e] = {masterScrips_[at + e], kHostBasketShares};
      pushes_.emplace_back(protocol::kBasketMasterCode, MessageBytes(n));
    }
    protocol::BasketMasterEnd end{};
    end.code = protocol::kBasketMasterEndCode;
    // With 25 scrips, "total-off -1" announces 24 while all 25 entries are still sent.
    end.totalEntries = int32_t(masterScrips_.size()) + off;
    pushes_.emplace_back(protocol::kBasketMasterEndCode, MessageBytes(end));
    return OlderCommandResult::Done;
  }

  static constexpr uint32_t kHostBasketId = 3;
  static constexpr int64_t kHostBasketShares = 10;
  std::shared_ptr<OlderBasketBook> book_;
  std::vector<int32_t> masterScrips_;
  std::vector<std::pair<int32_t, std::vector<uint8_t>>> pushes_;
};

}  // namespace

std::vector<uint8_t> BasketScripNoticeBytes(int32_t code, const BasketScripOrder& order, int16_t error,
                                            const std::string& text) {
  protocol::BasketScripNotice n{};
  n.code = code;
  n.basketOrderId = order.basketOrderId;
  n.exchangeOrderId = order.orderId;
  n.scripCode = order.scripCode;
  n.errorCode = error;
  PutClearedField(n.text, text);
  const ExchangeDateTime now = ExchangeNow();
  // The year is sent as years since 1900 to fit one byte: 2026 becomes 126.
  n.date[0] = uint8_t(now.year - 1900), n.date[1] = uint8_t(now.month), n.date[2] = uint8_t(now.day);
  n.time[0] = uint8_t(now.hour), n.time[1] = uint8_t(now.minute), n.time[2] = uint8_t(now.second);
  return MessageBytes(n);
}

void OlderBasketBook::SetNotify(Notify notify) {
  std::lock_guard<std::mutex> lock(mutex_);
  notify_ = std::move(notify);
}

// Takes the journal line of an answered order. Lines other than adds change nothing. An ordinary
// add ends the current basket, while a protected market add joins it or opens a new one. Parsing
// is done before the mutex is taken, which keeps the locked part short.
void OlderBasketBook::Answered(const std::string& journalLine) {
  const int64_t action = AddAction(journalLine);
  if (action < 0) return;
  const bool protectedMarket = action == kProtectedMarketBuy || action == kProtectedMarketSell;
  const JournalWords w = protectedMarket ? Split(journalLine) : JournalWords{};
  std::unique_lock<std::mutex> lock(mutex_);
  if (!protectedMarket) {
    inBasket_ = false;
    return;
  }
  // Consecutive protected orders share an id. If the next id is 5, the run buy, sell, ordinary
  // order, buy yields baskets 5, 5 and 6.
  if (!inBasket_) currentId_ = nextId_++;
  inBasket_ = true;
  // The trader is not read from the line and is set to 0, which Of and Close accept for every
  // trader.
  BasketScripOrder order{0, currentId_, Number(w.answer, "order"), int32_t(Number(w.request, "scrip")), true};
  const int64_t error = Number(w.answer, "error");
  // A rejected order is not stored, but it still counts towards the run and still gets its notice.
  if (error == 0) orders_.push_back(order);
  // The callback is copied under the lock and called after unlocking. The mutex is not recursive,
  // so a callback that used the book while it was held would deadlock.
  Notify notify = notify_;
  lock.unlock();
  if (notify)
    notify(protocol::kBasketOrderNoticeCode,
           BasketScripNoticeBytes(protocol::kBasketOrderNoticeCode, order, int16_t(error),
                                  error == 0 ? " Order Accepted" : " Order Rejected"));
}

void OlderBasketBook::Add(const std::vector<BasketScripOrder>& orders) {
  std::lock_guard<std::mutex> lock(mutex_);
  orders_.insert(orders_.end(), orders.begin(), orders.end());
}

void OlderBasketBook::NewBasket() {
  std::lock_guard<std::mutex> lock(mutex_);
  // The id is drawn only when the next protected order arrives, so repeating this command skips no
  // ids.
  inBasket_ = false;
}

std::vector<BasketScripOrder> OlderBasketBook::Of(int32_t trader) const {
  std::lock_guard<std::mutex> lock(mutex_);
  std::vector<BasketScripOrder> mine;
  for (const BasketScripOrder& o : orders_)
    if (o.trader == trader || o.trader == 0) mine.push_back(o);
  // The stable sort groups the orders by basket and keeps those within a basket in the order they
  // were added.
  std::stable_sort(mine.begin(), mine.end(), [](const BasketScripOrder& a, const BasketScripOrder& b) {
    return a.basketOrderId < b.basketOrderId;
  });
  return mine;
}

std::vector<BasketScripOrder> OlderBasketBook::Close(int32_t trader, uint64_t basketOrderId) {
  std::lock_guard<std::mutex> lock(mutex_);
  std::vector<BasketScripOrder> closed;
  for (BasketScripOrder& o : orders_) {
    if ((o.trader != trader && o.trader != 0) || o.basketOrderId != basketOrderId) continue;
    // The copy must be taken before the flag is cleared, because Delete picks its notice by the
    // earlier state.
    closed.push_back(o);
    o.open = false;
  }
  return closed;
}

std::unique_ptr<OlderHostService> MakeOlderBasketService(std::shared_ptr<OlderBasketBook> book,
                                                         std::vector<int32_t> masterScrips) {
  return std::make_unique<OlderBasketService>(std::move(book), std::move(masterScrips));
}

}  // namespace testexchange
