/*
 * Keeps one in-memory list of delivery records that two requests share: a trade entry appends to
 * it, and a download query filters it and sends the matches in pages. An accepted query is
 * acknowledged first, then come the pages, then an end with the count. Run-time commands seed
 * records or arm faults that a later request uses up. Records are never removed, so they last as
 * long as the service object.
 */
#include "testing/exchange/older/older_deliveries_service.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <sstream>

#include "common/exchange_clock.h"
#include "gaqd/messages/zub_packets.h"
#include "protocol/clearing_house.h"
#include "protocol/clearing_house_view.h"

namespace testexchange {
namespace {

constexpr size_t kDeliveriesAnswerLength = 52;

// Fills a zeroed buffer by offset. With the text at 12, up to 39 characters fit (52 - 12 - 1), and
// the last byte stays zero to end the text.
std::vector<uint8_t> AnswerBytes(int16_t status, const std::string& text) {
  std::vector<uint8_t> m(kDeliveriesAnswerLength, 0);
  const int32_t code = protocol::code::kClearingHouseViewDownloadRecord;
  std::memcpy(m.data(), &code, 4);
  std::memcpy(m.data() + protocol::kClearingHouseViewReplyStatusAt, &status, 2);
  std::memcpy(m.data() + protocol::kClearingHouseViewReplyTextAt, text.data(),
              std::min(text.size(), kDeliveriesAnswerLength - protocol::kClearingHouseViewReplyTextAt - 1));
  return m;
}

// The remainders bound the width of each field, so the stamp has 19 characters. A colon, not a
// space, joins the date to the time.
std::string Stamp() {
  const ExchangeDateTime now = ExchangeNow();
  char stamp[48];
  std::snprintf(stamp, sizeof stamp, "%04d-%02d-%02d:%02d:%02d:%02d", now.year % 10000, now.month % 100,
                now.day % 100, now.hour % 100, now.minute % 100, now.second % 100);
  return stamp;
}

class OlderDeliveriesService : public OlderHostService {
 public:
  bool Answers(int32_t code) const override {
    return code == protocol::code::kClearingHouseViewDownloadRecord || code == protocol::code::kClearingHouseTradeEntry;
  }

  void Answer(const OlderHostRequest& r, const OlderHostAnswer& answer) override {
    if (!r.loggedOn) {
      answer.refuse(16054, "Trader not logged on");
      return;
    }
    // Trade entries leave before the length check below, which measures the query's structure;
    // EnterTrade checks its own.
    if (r.code == protocol::code::kClearingHouseTradeEntry) return EnterTrade(r, answer);
    if (r.message.size() < sizeof(protocol::ClearingHouseViewRequest)) {
      answer.refuse(100, "Invalid message length");
      return;
    }
    protocol::ClearingHouseViewRequest q;
    std::memcpy(&q, r.message.data(), sizeof q);
    // A scripted refusal stands in for the whole download: neither pages nor an end follow it. A
    // pending short count stays armed for the next query that gets through.
    if (refuseNext_) {
      refuseNext_ = false;
      answer.reply(r.key, AnswerBytes(refuseStatus_, refuseText_), r.code);
      return;
    }
    answer.reply(r.key, AnswerBytes(0, ""), r.code);
    std::vector<protocol::ClearingHouseViewEntry> chosen;
    // Both conditions must hold, and a zero in the query switches its own one off: scrip 500102
    // with settlement 0 picks that scrip's records of every settlement, in the order they were
    // added.
    for (const protocol::ClearingHouseViewEntry& e : records_)
      if ((q.scripCode == 0 || e.scripCode == q.scripCode) && (q.settlementNumber == 0 || e.settlementNumber == q.settlementNumber))
        chosen.push_back(e);
    SendEntryPages(answer, protocol::code::kClearingHouseViewDownloadRecord, chosen,
                   protocol::kClearingHouseViewEntriesPerPage, protocol::kClearingHouseViewEntriesAt,
                   protocol::kClearingHouseViewPageLength);
    // The end goes out even when nothing matched, with a count of 0. When the short count is
    // armed, three chosen records are announced as four, so the receiver sees one missing.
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
    if (verb == "clearing-silent") {
      silentNext_ = true;
      return OlderCommandResult::Done;
    }
    if (verb == "clearing-refuse") {
      int32_t scrip = 0;
      std::string text;
      // The scrip and a non-empty text must both be read before anything is stored, so a malformed
      // line adds no refusal.
      if (!(in >> scrip) || !std::getline(in >> std::ws, text) || text.empty()) {
        error = "usage: clearing-refuse SCRIP TEXT";
        return OlderCommandResult::Bad;
      }
      refusals_.push_back({scrip, text});
      return OlderCommandResult::Done;
    }
    if (verb == "deliveries-short") {
      shortNext_ = true;
      return OlderCommandResult::Done;
    }
    if (verb == "deliveries-refuse") {
      // Zero is the status of an accepted query, so it cannot be used for a refusal.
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
    // The limit of 11 characters bounds the copy of the client code further down, which takes its
    // length from the text alone. Settlement and quantity are not range-checked.
    if (!(in >> e.scripCode >> e.settlementNumber >> e.quantity >> client) || e.scripCode <= 0 || client.empty() ||
        client.size() > 11) {
      error = "usage: delivery SCRIP SETTLEMENT QTY CLIENT";
      return OlderCommandResult::Bad;
    }
    // Seeded records carry this fixed member and leave the transaction id at zero, whereas entered
    // trades take the session's member and a fresh id.
    e.memberId = 1001;
    const std::string stamp = Stamp();
    std::memcpy(e.time, stamp.data(), std::min(stamp.size(), sizeof e.time - 1));
    std::memcpy(e.clientId, client.data(), client.size());
    records_.push_back(e);
    return OlderCommandResult::Done;
  }

 private:
  // 5001: the trade kept under the next transaction id, or refused by script.
  void EnterTrade(const OlderHostRequest& r, const OlderHostAnswer& answer) {
    if (r.message.size() < sizeof(protocol::ClearingHouseTradeEntryRequest)) {
      answer.refuse(100, "Invalid message length");
      return;
    }
    // Silence is tested before the refusals, so a refusal armed for the same scrip stays for the
    // next entry. The unanswered trade is not recorded either.
    if (silentNext_) {
      silentNext_ = false;
      return;
    }
    protocol::ClearingHouseTradeEntryRequest q;
    std::memcpy(&q, r.message.data(), sizeof q);
    protocol::ClearingHouseTradeEntryReply reply{};
    reply.code = protocol::code::kClearingHouseTradeEntry;
    const int32_t scrip = q.scripCode;
    // Several refusals may wait for one scrip; the search starts at the front, so the one armed
    // first is used first.
    const auto refused = std::find_if(refusals_.begin(), refusals_.end(), [&](const auto& f) { return f.first == scrip; });
    if (refused != refusals_.end()) {
      reply.status = 1;
      std::memcpy(reply.text, refused->second.data(), std::min(refused->second.size(), sizeof reply.text - 1));
      // Erasing comes after the copy because it invalidates the iterator that the text is read
      // through.
      refusals_.erase(refused);
      answer.reply(r.key, Bytes(reply), r.code);
      return;
    }
    protocol::ClearingHouseViewEntry e{};
    e.scripCode = scrip;
    // The counter moves only for accepted trades: the first gets 7001 and the next 7002, whatever
    // was refused in between.
    e.extraNumber1 = nextTransactionId_++;
    e.memberId = r.memberId;
    e.quantity = q.receivedQuantity;
    e.settlementNumber = q.settlementNumber;
    const std::string stamp = Stamp();
    std::memcpy(e.time, stamp.data(), std::min(stamp.size(), sizeof e.time - 1));
    // Leaves the last byte of the zeroed field alone, so the stored client code is terminated even
    // when the request fills its own field.
    std::memcpy(e.clientId, q.clientId, sizeof e.clientId - 1);
    records_.push_back(e);
    reply.transactionId = e.extraNumber1;
    const std::string text = "SD/EP Trade Accepted";
    std::memcpy(reply.text, text.data(), text.size());
    answer.reply(r.key, Bytes(reply), r.code);
  }

  std::vector<protocol::ClearingHouseViewEntry> records_;
  std::vector<std::pair<int32_t, std::string>> refusals_;
  int32_t nextTransactionId_ = 7001;
  bool silentNext_ = false;
  bool shortNext_ = false, refuseNext_ = false;
  int16_t refuseStatus_ = 0;
  std::string refuseText_;
};

}  // namespace

std::unique_ptr<OlderHostService> MakeOlderDeliveriesService() { return std::make_unique<OlderDeliveriesService>(); }

}  // namespace testexchange
