/*
 * Holds a small book of pending orders that an administrator can query by trader and scrip, or
 * delete from. Command seeds the orders and arms one-shot failures. Answer handles queries itself,
 * with a short status reply, the matching orders in pages and an end message with their count, and
 * hands deletions to Delete, which sends a single reply. Both work on the same orders_ list, so a
 * deleted order is gone from later queries.
 */
#include "testing/exchange/older/older_pending_orders_service.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <sstream>

#include "common/exchange_clock.h"
#include "gaqd/messages/zub_packets.h"
#include "protocol/admin_pending_orders.h"
#include "protocol/transaction_codes.h"

namespace testexchange {
namespace {

constexpr size_t kPendingAnswerLength = 12;
constexpr size_t kPageLength = protocol::kAdminPendingOrderEntriesAt +
                               protocol::kAdminPendingOrderEntriesPerPage * sizeof(protocol::AdminPendingOrderEntry);
// Order ids start beyond the 32-bit range, so they need 64-bit fields throughout.
constexpr int64_t kFirstOrderId = 7300000001;

// Puts the code at offset 0 and the status at offset 4, leaving the other bytes zero.
std::vector<uint8_t> AnswerBytes(int16_t status) {
  std::vector<uint8_t> m(kPendingAnswerLength, 0);
  const int32_t code = protocol::kAdminPendingOrderQueryCode;
  std::memcpy(m.data(), &code, 4);
  std::memcpy(m.data() + 4, &status, 2);
  return m;
}

class OlderPendingOrdersService : public OlderHostService {
 public:
  bool Answers(int32_t code) const override {
    return code == protocol::kAdminPendingOrderQueryCode || IsDeletion(code);
  }

  void Answer(const OlderHostRequest& r, const OlderHostAnswer& answer) override {
    if (!r.loggedOn) {
      answer.refuse(16054, "Trader not logged on");
      return;
    }
    // Deletions branch off before the length check below, since they have a layout of their own
    // and Delete checks it.
    if (IsDeletion(r.code)) {
      Delete(r, answer);
      return;
    }
    if (r.message.size() < sizeof(protocol::AdminPendingOrderQueryRequest)) {
      answer.refuse(100, "Invalid message length");
      return;
    }
    protocol::AdminPendingOrderQueryRequest q;
    std::memcpy(&q, r.message.data(), sizeof q);
    // A refused query gets the status reply alone, with no pages or end; a pending short count
    // waits for the next query.
    if (refuseStatus_ != 0) {
      answer.reply(r.key, AnswerBytes(refuseStatus_), r.code);
      refuseStatus_ = 0;
      return;
    }
    answer.reply(r.key, AnswerBytes(0), r.code);
    std::vector<protocol::AdminPendingOrderEntry> chosen;
    // The two filters work independently: trader 5 with scrip -1 selects all of trader 5's orders,
    // and -1 for both selects the whole book.
    for (const protocol::AdminPendingOrderEntry& e : orders_)
      if ((q.traderId == -1 || e.traderId == q.traderId) && (q.scripCode == -1 || e.scripCode == q.scripCode))
        chosen.push_back(e);
    SendEntryPages(answer, protocol::kAdminPendingOrderQueryCode, chosen, protocol::kAdminPendingOrderEntriesPerPage,
                   protocol::kAdminPendingOrderEntriesAt, kPageLength);
    // Three 32-bit values make the 12-byte end: the code, the count and a zero. If three orders
    // were sent, a pending short count makes it say 4.
    const int32_t end[3] = {protocol::code::kDownloadOverNotice, int32_t(chosen.size()) + (shortNext_ ? 1 : 0), 0};
    shortNext_ = false;
    std::vector<uint8_t> bytes(sizeof end);
    std::memcpy(bytes.data(), end, sizeof end);
    answer.reply(kZubKeyUnsolicited, bytes, protocol::code::kDownloadOverNotice);
  }

  OlderCommandResult Command(const std::string& line, std::string& error) override {
    std::istringstream in(line);
    std::string verb;
    in >> verb;
    if (verb == "pending-orders-short") {
      shortNext_ = true;
      return OlderCommandResult::Done;
    }
    if (verb == "pending-orders-refuse") {
      // Zero means no refusal, so it cannot be asked for. A failed read can still store a value
      // (40000 does not fit and leaves 32767), so the field is reset; this also cancels a refusal
      // set earlier.
      if (!(in >> refuseStatus_) || refuseStatus_ == 0) {
        refuseStatus_ = 0;
        error = "usage: pending-orders-refuse STATUS";
        return OlderCommandResult::Bad;
      }
      return OlderCommandResult::Done;
    }
    if (verb == "pending-order-delete-refuse") {
      int64_t id = 0;
      std::string text;
      in >> id;
      std::getline(in >> std::ws, text);
      // An id that cannot be read also fails the stream, so the text stays empty and the command
      // is rejected.
      if (id <= 0 || text.empty()) {
        error = "usage: pending-order-delete-refuse ORDER_ID TEXT";
        return OlderCommandResult::Bad;
      }
      // The id need not belong to a seeded order, and a second command for the same id replaces
      // the text.
      deleteRefusals_[id] = text;
      return OlderCommandResult::Done;
    }
    if (verb != "pending-order") return OlderCommandResult::NotMine;
    protocol::AdminPendingOrderEntry e{};
    std::string side, client;
    if (!(in >> e.traderId >> e.scripCode >> side >> e.quantity >> e.rate >> client) || e.traderId <= 0 ||
        e.scripCode <= 0 || (side != "B" && side != "S") || e.quantity <= 0 || e.rate <= 0 || client.empty() ||
        client.size() >= sizeof e.clientId) {
      error = "usage: pending-order TRADER SCRIP B|S QTY RATE CLIENT";
      return OlderCommandResult::Bad;
    }
    const ExchangeDateTime now = ExchangeNow();
    // The counter never goes back, so the id of a deleted order is not given out again. It moves
    // only for a valid command: the first order gets 7300000001, the next 7300000002.
    e.orderId = kFirstOrderId + nextOrder_++;
    // The whole quantity of a seeded order is shown as revealed.
    e.revealedQuantity = e.quantity;
    e.type = 'L';
    e.side = side[0];
    e.hour = uint8_t(now.hour);
    e.minute = uint8_t(now.minute);
    e.second = uint8_t(now.second);
    std::memcpy(e.clientId, client.data(), client.size());
    orders_.push_back(e);
    return OlderCommandResult::Done;
  }

 private:
  static bool IsDeletion(int32_t code) {
    return code == protocol::kAdminOrderDeleteCode || code == protocol::kAdminOrderDeleteOCode ||
           code == protocol::kAdminOrderDeletePCode;
  }

  // A deletion: the order leaves the book (status 0 "Order Deleted"), or the
  // scripted refusal (status 1), or 2 "Order Not Found".
  void Delete(const OlderHostRequest& r, const OlderHostAnswer& answer) {
    if (r.message.size() < sizeof(protocol::AdminOrderDeleteRequest)) {
      answer.refuse(100, "Invalid message length");
      return;
    }
    protocol::AdminOrderDeleteRequest q;
    std::memcpy(&q, r.message.data(), sizeof q);
    int16_t status = 2;
    std::string text = "Order Not Found";
    // Matched on the order id alone, before the book is searched. The order stays in the book, and
    // as the refusal is erased, a repeated deletion can succeed.
    if (const auto refusal = deleteRefusals_.find(q.orderId); refusal != deleteRefusals_.end()) {
      status = 1;
      text = refusal->second;
      deleteRefusals_.erase(refusal);
    } else {
      // Both the order id and the trader must match; an existing order named with another trader's
      // id is answered as not found.
      const auto it = std::find_if(orders_.begin(), orders_.end(), [&q](const protocol::AdminPendingOrderEntry& e) {
        return e.orderId == q.orderId && e.traderId == q.traderId;
      });
      if (it != orders_.end()) {
        orders_.erase(it);
        status = 0;
        text = "Order Deleted";
      }
    }
    std::vector<uint8_t> m(protocol::kAdminOrderDeleteReplyLength, 0);
    // Three codes count as deletions, so the reply repeats the one that was asked.
    std::memcpy(m.data(), &r.code, 4);
    std::memcpy(m.data() + protocol::kAdminOrderDeleteReplyStatusAt, &status, 2);
    const ExchangeDateTime now = ExchangeNow();
    // The year is reduced to two digits to fit one byte, so 2025 becomes 25.
    const uint8_t stamp[6] = {uint8_t(now.day),  uint8_t(now.month),  uint8_t(now.year % 100),
                              uint8_t(now.hour), uint8_t(now.minute), uint8_t(now.second)};
    std::memcpy(m.data() + 20, stamp, sizeof stamp);
    // Longer scripted texts are cut to 39 bytes.
    std::memcpy(m.data() + protocol::kAdminOrderDeleteReplyTextAt, text.data(), std::min<size_t>(text.size(), 39));
    answer.reply(r.key, std::move(m), r.code);
  }

  std::vector<protocol::AdminPendingOrderEntry> orders_;
  std::map<int64_t, std::string> deleteRefusals_;
  int64_t nextOrder_ = 0;
  bool shortNext_ = false;
  int16_t refuseStatus_ = 0;
};

}  // namespace

std::unique_ptr<OlderHostService> MakeOlderPendingOrdersService() {
  return std::make_unique<OlderPendingOrdersService>();
}

}  // namespace testexchange
