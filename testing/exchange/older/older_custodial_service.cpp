/*
 * Plays the host for both sides of custodial confirmation: one list of records that custodians
 * download and confirm, and a list per member that brokers download, add to and modify. Answer
 * hands each request to one method, which works on these lists and replies. The sides hold
 * separate copies: an added broker record is copied to the custodian's list, but a later
 * confirmation or modification changes one side only. Command prepares refusals, silence, wrong
 * totals and record changes, and queues messages that TakePushes hands over.
 */
#include "testing/exchange/older/older_custodial_service.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "gaqd/messages/zub_packets.h"
#include "protocol/byte_reader.h"
#include "protocol/custodial.h"
#include "protocol/downloads.h"
#include "testing/exchange/older/older_fields.h"

namespace testexchange {
namespace {

// The updates and the ends are only sent; Answers accepts none of them as a request.
constexpr int32_t kDownload = 21601, kEnd = 21602, kUpdate = 21603, kConfirm = 21605, kAdd = 21504;
constexpr int32_t kBrokerDownload = 21501, kBrokerEnd = 21502, kBrokerUpdate = 21503, kModify = 21505;
constexpr int32_t kFirstBrokerNumber = 80001;
constexpr int32_t kErrorCodes = 1192;
constexpr int kMostRecords = 40000;

// What is not passed in is fixed or derived: number 70001 gets trade id 4001, client "INST1" and
// contract number "CN70001", and scrip 500102 gives the ISIN "INE500102A01". A record starts
// unconfirmed, with flag N.
protocol::CustodialConfirmEntry Record(int32_t ctid, int32_t member, int32_t scrip, int32_t quantity, char side,
                                       char delivery, int64_t paise, uint16_t blockDeal) {
  protocol::CustodialConfirmEntry e{};
  e.scripCode = scrip;
  e.confirmationId = ctid;
  e.counterpartyCode = member;
  e.quantity = quantity;
  e.contractValue = paise;
  e.tradeId = ctid - 70000 + 4000;
  PutClearedField(e.contractDate, "2026-12-14");
  e.buySell = side;
  PutClearedField(e.clientCode, "INST" + std::to_string(ctid % 1000));
  e.confirmFlag = 'N';
  e.deliveryMethod = delivery;
  e.transactionCode = 'N';
  PutClearedField(e.contractNumber, "CN" + std::to_string(ctid));
  PutClearedField(e.settlementDate, "2026-12-16");
  PutClearedField(e.settlementType, "RL");
  PutClearedField(e.extraCode, "K1");
  e.settlementNumber = 245;
  PutClearedField(e.isin, "INE" + std::to_string(scrip) + "A01");
  e.blockDeal = blockDeal;
  return e;
}

// The values are in paise, so 1'250'000 is 12,500.00 rupees. The samples cover unusual cases: the
// third value does not fit in 32 bits and is the one block deal, and the fourth value is negative.
std::vector<protocol::CustodialConfirmEntry> SampleRecords() {
  return {Record(70001, 1002, 500102, 100, 'B', 'B', 1'250'000, 0),
          Record(70002, 1003, 500103, 50, 'S', 'H', 62'550, 0),
          Record(70003, 1002, 500104, 600'000, 'B', 'B', 9'000'000'000, 1),
          Record(70004, 1003, 599999, 10, 'S', 'B', -1'000, 0),
          Record(70005, 1002, 500102, 20, 'S', 'H', 250'000, 0),
          Record(70006, 1003, 500103, 10, 'B', 'B', 12'500, 0)};
}

// The broker's side (member 1001, sample trader 101): the records it reported
// to its custodians, the custodian code in the counterparty field.
protocol::CustodialConfirmEntry BrokerRecord(int32_t ctid, int32_t custodian, int32_t scrip, int32_t quantity,
                                             char side, char delivery, int64_t paise, char confirmed,
                                             uint8_t updatable) {
  // Starts from the custodian's form of the record and overwrites what differs on the broker's
  // side: number 80002 gets trade id 5002 and client "CLNT2".
  protocol::CustodialConfirmEntry e = Record(ctid, custodian, scrip, quantity, side, delivery, paise, 0);
  e.tradeId = ctid - kFirstBrokerNumber + 5001;
  PutClearedField(e.clientCode, "CLNT" + std::to_string(ctid % 100));
  e.confirmFlag = confirmed;
  e.confirmState = updatable;
  e.transactionCode = 'D';
  PutClearedField(e.comment, confirmed == 'Y' ? "DELIVERY OK" : "");
  return e;
}

std::vector<protocol::CustodialConfirmEntry> SampleBrokerRecords() {
  return {BrokerRecord(kFirstBrokerNumber, 2001, 500102, 100, 'B', 'B', 1'250'000, 'N', 0),
          BrokerRecord(kFirstBrokerNumber + 1, 2002, 500103, 50, 'S', 'H', 62'550, 'N', 0),
          BrokerRecord(kFirstBrokerNumber + 2, 2001, 500104, 600'000, 'B', 'B', 9'000'000'000, 'Y', 2)};
}

// Fills one page from position first on, which must not lie past the end of the list: the sizes
// are unsigned, so the subtraction would wrap. Updates use it too, with a list of one record.
std::vector<uint8_t> PageOf(int32_t code, const std::vector<protocol::CustodialConfirmEntry>& entries, size_t first) {
  protocol::CustodialDownloadPage page{};
  page.code = code;
  const size_t n = std::min<size_t>(protocol::kCustodialEntriesPerPage, entries.size() - first);
  page.count = int32_t(n);
  for (size_t i = 0; i < n; ++i) page.entries[i] = entries[first + i];
  return Bytes(page);
}

class OlderCustodialService : public OlderHostService {
 public:
  // Member 1001 is the only one with broker records at the start; other members get theirs by
  // adding them.
  OlderCustodialService() : records_(SampleRecords()) { broker_[1001] = SampleBrokerRecords(); }

  bool Answers(int32_t code) const override {
    return code == kDownload || code == kConfirm || code == kAdd || code == kErrorCodes || code == kBrokerDownload ||
           code == kModify;
  }

  void Answer(const OlderHostRequest& r, const OlderHostAnswer& answer) override {
    if (!r.loggedOn) {
      answer.refuse(r.code, "Trader not logged on");
      return;
    }
    switch (r.code) {
      case kErrorCodes: return SendErrorCodes(r, answer);
      case kDownload: return SendDownload(r, answer);
      case kConfirm: return Confirm(r, answer);
      case kAdd: return AddBrokerRecord(r, answer);
      case kModify: return ModifyBrokerRecord(r, answer);
      case kBrokerDownload: return SendBrokerDownload(r, answer);
      default: return;
    }
  }

  OlderCommandResult Command(const std::string& line, std::string& error) override {
    std::istringstream in(line);
    std::string verb, what;
    in >> verb >> what;
    if (verb != "custodial") return OlderCommandResult::NotMine;
    std::string rest;
    int32_t a = 0, b = 0;
    // The conditions read and check the arguments as well, so a known word with a bad argument
    // mostly falls through to the usage text at the end. Only value-is and the two push commands
    // report errors of their own.
    if (what == "refuse-download" && std::getline(in >> std::ws, rest) && !rest.empty()) {
      refuseDownload_ = rest;
    } else if (what == "total-off" && (in >> a) && a > -1000 && a < 1000) {
      totalOff_ = a;
    } else if (what == "more" && (in >> a) && a > 0 && int(records_.size()) + a <= kMostRecords) {
      // The number follows the list's size, which grows with each turn: with the six samples, the
      // first new record is 70107 and the next 70108. Members, sides and scrips rotate with i, and
      // i = 0, 3, 6 and so on get delivery H.
      for (int32_t i = 0; i < a; ++i)
        records_.push_back(Record(70101 + int32_t(records_.size()), 1002 + i % 2, 500102 + i % 3, 10, i % 2 ? 'S' : 'B',
                                  i % 3 ? 'B' : 'H', 10'000, 0));
    } else if ((what == "update-in-download" || what == "update") && (in >> a >> b) && Find(a)) {
      // The new quantity goes into a copy, so that update-in-download can hold it back while the
      // stored record keeps the old one. With update the copy is stored at once and queued as a
      // push.
      protocol::CustodialConfirmEntry e = *Find(a);
      e.quantity = b;
      if (what == "update") {
        *Find(a) = e;
        pushes_.emplace_back(kUpdate, PageOf(kUpdate, {e}, 0));
      } else {
        downloadUpdate_ = e;  // the download still brings the record as it was
      }
    } else if (what == "refuse" && (in >> a) && std::getline(in >> std::ws, rest) && !rest.empty()) {
      // Stays in force for every later confirmation of this number, which need not exist yet. A
      // second text replaces the first, and no command takes it away; the same goes for silent_.
      refusals_[a] = rest;
    } else if (what == "silent" && (in >> a)) {
      silent_[a] = true;
    } else if (what == "refuse-next" && (in >> a) && a > 0 && a < 1000 && std::getline(in >> std::ws, rest) &&
               !rest.empty()) {
      // One counter serves broker downloads, additions and modifications alike: after "refuse-next
      // 2 TEXT" a download and an addition are both refused and the third request goes through. A
      // new command replaces the count and the text.
      refuseNext_ = a;
      refuseNextText_ = rest;
    } else if (what == "broker-total-off" && (in >> a) && a > -1000 && a < 1000) {
      brokerTotalOff_ = a;
    } else if (what == "value-is" && (in >> a)) {
      // value-is CTID PAISE: refused unless the broker's record CTID holds that value.
      long long paise = 0;
      // This command changes nothing. On a mismatch the error carries the value the record holds.
      const protocol::CustodialConfirmEntry* e = FindBroker(a);
      if (!(in >> paise) || !e || e->contractValue != paise) {
        error = "custodial value-is: 6A7A number " + std::to_string(a) +
                (e ? " holds " + std::to_string(static_cast<long long>(e->contractValue)) : std::string(" not found"));
        return OlderCommandResult::Bad;
      }
    } else if ((what == "push-update" || what == "push-record") && (in >> a)) {
      // push-update CTID FLAG UPDATABLE: the custodian's 21503 of a broker's
      // record; push-record CTID [FLAG]: the record whole as 21603 (the
      // administrator's view), confirmed or not by FLAG first.
      protocol::CustodialConfirmEntry* e = FindBroker(a);
      std::string flag;
      int updatable = 0;
      // For push-update the flag and the state are both required and checked here, before the
      // record is touched. For push-record they are not read here, because its flag may be left
      // out.
      if (!e || (what == "push-update" && !(in >> flag >> updatable && flag.size() == 1 && updatable >= 0 &&
                                            updatable <= 2))) {
        error = "custodial " + what + ": no such 6A7A number or bad flags";
        return OlderCommandResult::Bad;
      }
      // Without a flag of exactly one character the record is pushed as it stands. With one, the
      // comment is set along with it, so that the two agree.
      if (what == "push-record" && (in >> flag) && flag.size() == 1) {
        e->confirmFlag = flag[0];
        PutClearedField(e->comment, flag == "Y" ? "DELIVERY OK" : "");
      }
      if (what == "push-update") {
        e->confirmFlag = flag[0];
        e->confirmState = uint8_t(updatable);
        PutClearedField(e->comment, flag == "Y" ? "DELIVERY OK" : "");
      }
      const int32_t code = what == "push-update" ? kBrokerUpdate : kUpdate;
      // Built from the stored broker record after the change, so the member's next download shows
      // the same state as the push. The custodian's copy in records_ is not touched.
      pushes_.emplace_back(code, PageOf(code, {*e}, 0));
    } else {
      error = "usage: custodial refuse-download TEXT | total-off N | more N | update-in-download CTID QTY | "
              "update CTID QTY | refuse CTID TEXT | silent CTID | refuse-next N TEXT | broker-total-off N | "
              "push-update CTID FLAG UPDATABLE | push-record CTID [FLAG] | value-is CTID PAISE";
      return OlderCommandResult::Bad;
    }
    return OlderCommandResult::Done;
  }

  // Emptying the queue in the same step means that each push is handed over once.
  std::vector<std::pair<int32_t, std::vector<uint8_t>>> TakePushes() override { return std::exchange(pushes_, {}); }

 private:
  // Gives the first record with the number, or null. The pointer goes into records_, so it must
  // not be kept across an addition to that list, which can move the records.
  protocol::CustodialConfirmEntry* Find(int32_t ctid) {
    for (auto& e : records_)
      if (e.confirmationId == ctid) return &e;
    return nullptr;
  }

  // The whole table fits one reply with the request's key; no pages or end follow.
  void SendErrorCodes(const OlderHostRequest& r, const OlderHostAnswer& answer) {
    static const std::pair<int16_t, const char*> kCodes[] = {
        {1, "DELIVERY OK"}, {2, "SHORT DELIVERY"}, {3, "WRONG CLIENT"}, {4, "PRICE MISMATCH"}};
    protocol::ErrorCodesDownloadReply reply{};
    reply.code = kErrorCodes;
    reply.count = int16_t(std::size(kCodes));
    for (size_t i = 0; i < std::size(kCodes); ++i) {
      reply.entries[i].code = kCodes[i].first;
      PutClearedField(reply.entries[i].text, kCodes[i].second);
    }
    answer.reply(r.key, Bytes(reply), kErrorCodes);
  }

  void SendDownload(const OlderHostRequest& r, const OlderHostAnswer& answer) {
    protocol::CustodialDownloadReply reply{};
    reply.code = kDownload;
    // A refusal sends no pages and no end, and leaves totalOff_ and downloadUpdate_ for the next
    // download.
    if (!refuseDownload_.empty()) {
      reply.status = 1;
      PutClearedField(reply.text, refuseDownload_);
      refuseDownload_.clear();
      answer.reply(r.key, Bytes(reply), kDownload);
      return;
    }
    answer.reply(r.key, Bytes(reply), kDownload);
    // The held-back update goes out straight after the first page, so with more than one page it
    // arrives in the middle of the download, and with one page just before the end.
    for (size_t first = 0; first < records_.size(); first += protocol::kCustodialEntriesPerPage) {
      answer.reply(kZubKeyUnsolicited, PageOf(kDownload, records_, first), kDownload);
      if (first == 0 && downloadUpdate_)
        answer.reply(kZubKeyUnsolicited, PageOf(kUpdate, {*downloadUpdate_}, 0), kUpdate);
    }
    // Stored only once all pages are out, since they must still carry the old record. The next
    // download brings the new one.
    if (downloadUpdate_) {
      if (protocol::CustodialConfirmEntry* e = Find(downloadUpdate_->confirmationId)) *e = *downloadUpdate_;
      downloadUpdate_.reset();
    }
    // The offset is added to the true count and used once: six records with "total-off -1" give an
    // end of 5.
    const protocol::CustodialEnd end{kEnd, int32_t(records_.size()) + totalOff_, {}};
    totalOff_ = 0;
    answer.reply(kZubKeyUnsolicited, Bytes(end), kEnd);
  }

  void Confirm(const OlderHostRequest& r, const OlderHostAnswer& answer) {
    protocol::CustodialConfirmRequest request{};
    // Copies no more than has arrived, so what a short message lacks stays zero in the request.
    std::memcpy(&request, r.message.data(), std::min(r.message.size(), sizeof request));
    const int32_t ctid = request.entry.confirmationId;
    // Looked at before the refusals, so a number that has both gets no reply at all.
    if (silent_.count(ctid)) return;
    if (const auto it = refusals_.find(ctid); it != refusals_.end())
      return Reply(r, answer, kConfirm, 1, request.recordIndex, it->second);
    if (protocol::CustodialConfirmEntry* e = Find(ctid)) {
      // The request's record replaces the stored one whole, including its confirmState, so the
      // state is set again afterwards: 2 for flag Y, 0 for any other flag.
      const uint8_t state = request.entry.confirmFlag == 'Y' ? 2 : 0;
      *e = request.entry;
      e->confirmState = state;
    }
    // The reply does not depend on the lookup: a number without a record is accepted too, and
    // nothing is stored for it.
    Reply(r, answer, kConfirm, 0, request.recordIndex, kCustodialAccepted);
  }

  // Searches the lists of all members, so a number must not occur twice among them; the one
  // counter nextBrokerNumber_ keeps added records apart. The pointer is good until that member's
  // list grows.
  protocol::CustodialConfirmEntry* FindBroker(int32_t ctid) {
    for (auto& [member, records] : broker_)
      for (auto& e : records)
        if (e.confirmationId == ctid) return &e;
    return nullptr;
  }

  // The administrator (trader 0 or 200) sees every record of the member, a trader the same ones.
  void SendBrokerDownload(const OlderHostRequest& r, const OlderHostAnswer& answer) {
    protocol::CustodialAdminDownloadReply reply{};
    reply.code = kBrokerDownload;
    if (refuseNext_ > 0) {
      --refuseNext_;
      reply.status = 1;
      PutClearedField(reply.text, refuseNextText_);
      answer.reply(r.key, Bytes(reply), kBrokerDownload);
      return;
    }
    answer.reply(r.key, Bytes(reply), kBrokerDownload);
    // The lookup creates an empty list for a member that has none. Such a member gets the positive
    // reply, no page and an end of 0, plus any offset.
    const std::vector<protocol::CustodialConfirmEntry>& records = broker_[r.memberId];
    for (size_t first = 0; first < records.size(); first += protocol::kCustodialEntriesPerPage)
      answer.reply(kZubKeyUnsolicited, PageOf(kBrokerDownload, records, first), kBrokerDownload);
    const protocol::CustodialAdminEnd end{kBrokerEnd, int32_t(records.size()) + brokerTotalOff_, {}};
    brokerTotalOff_ = 0;
    answer.reply(kZubKeyUnsolicited, Bytes(end), kBrokerEnd);
  }

  // Replies to additions and modifications. With a record, the reply also carries its number and
  // settlement fields, which is how a broker learns what the host filled in; on a refusal e is
  // null and these fields stay zero.
  void BrokerReply(const OlderHostRequest& r, const OlderHostAnswer& answer, int32_t code, int16_t status,
                   uint16_t index, const std::string& text, const protocol::CustodialConfirmEntry* e) {
    protocol::CustodialConfirmAddReply reply{};
    reply.code = code;
    reply.status = status;
    reply.recordIndex = index;
    PutClearedField(reply.text, text);
    if (e) {
      reply.confirmationId = e->confirmationId;
      reply.settlementNumber = e->settlementNumber;
      std::memcpy(reply.settlementDate, e->settlementDate, sizeof reply.settlementDate);
      std::memcpy(reply.settlementType, e->settlementType, sizeof reply.settlementType);
      std::memcpy(reply.extraCode, e->extraCode, sizeof reply.extraCode);
      std::memcpy(reply.isin, e->isin, sizeof reply.isin);
    }
    answer.reply(r.key, Bytes(reply), code);
  }

  // 21504: the next 6A7A number with the settlement's number and date, the
  // host codes and the ISIN; the custodian's side gets the record too.
  void AddBrokerRecord(const OlderHostRequest& r, const OlderHostAnswer& answer) {
    protocol::CustodialConfirmRequest request{};
    std::memcpy(&request, r.message.data(), std::min(r.message.size(), sizeof request));
    // Checked before a number is taken, so a refused addition leaves no gap in the numbering and
    // no record on either side.
    if (refuseNext_ > 0) {
      --refuseNext_;
      return BrokerReply(r, answer, kAdd, 1, request.recordIndex, refuseNextText_, nullptr);
    }
    protocol::CustodialConfirmEntry e = request.entry;
    // Replaces whatever number the request carried; the first addition gets 80101. Of the
    // settlement fields below, only a settlement number other than 0 is kept from the request.
    e.confirmationId = nextBrokerNumber_++;
    if (e.settlementNumber == 0) e.settlementNumber = 245;
    PutClearedField(e.settlementDate, "2026-12-16");
    PutClearedField(e.settlementType, "RL");
    PutClearedField(e.extraCode, "K1");
    PutClearedField(e.isin, "INE" + std::to_string(e.scripCode) + "A01");
    broker_[r.memberId].push_back(e);
    // On the broker's side the counterparty is the custodian, on the custodian's side it is the
    // member that reported the record, so the copy needs its own value.
    protocol::CustodialConfirmEntry custodian = e;
    custodian.counterpartyCode = r.memberId;
    records_.push_back(custodian);
    BrokerReply(r, answer, kAdd, 0, request.recordIndex, "6A7A Entry Added Successfully", &e);
  }

  void ModifyBrokerRecord(const OlderHostRequest& r, const OlderHostAnswer& answer) {
    protocol::CustodialConfirmRequest request{};
    std::memcpy(&request, r.message.data(), std::min(r.message.size(), sizeof request));
    protocol::CustodialConfirmEntry* e = FindBroker(request.entry.confirmationId);
    // An unknown number is refused as not found even while refusals are waiting, and still uses
    // one of them up.
    if (refuseNext_ > 0 || !e) {
      if (refuseNext_ > 0) --refuseNext_;
      return BrokerReply(r, answer, kModify, 1, request.recordIndex, e ? refuseNextText_ : "6A7A Record Not Found",
                         nullptr);
    }
    // The request overwrites the whole record, so the confirmation's flag, state and comment are
    // saved first and put back: a broker's modification cannot change them.
    const protocol::CustodialConfirmEntry kept = *e;
    *e = request.entry;
    e->confirmFlag = kept.confirmFlag;
    e->confirmState = kept.confirmState;
    std::memcpy(e->comment, kept.comment, sizeof e->comment);
    BrokerReply(r, answer, kModify, 0, request.recordIndex, "6A7A Entry Modified Successfully", e);
  }

  void Reply(const OlderHostRequest& r, const OlderHostAnswer& answer, int32_t code, int16_t status, uint16_t index,
             const std::string& text) {
    protocol::CustodialConfirmReply reply{};
    reply.code = code;
    reply.status = status;
    reply.recordIndex = index;
    PutClearedField(reply.text, text);
    answer.reply(r.key, Bytes(reply), code);
  }

  std::vector<protocol::CustodialConfirmEntry> records_;
  std::map<int32_t, std::vector<protocol::CustodialConfirmEntry>> broker_;  // by reporting member
  // Starts at 80101, clear of the samples 80001 to 80003.
  int32_t nextBrokerNumber_ = kFirstBrokerNumber + 100;
  int refuseNext_ = 0;
  std::string refuseNextText_;
  int32_t brokerTotalOff_ = 0;
  std::string refuseDownload_;
  int32_t totalOff_ = 0;
  // Holds a single change: a second update-in-download before the next download replaces the
  // first.
  std::optional<protocol::CustodialConfirmEntry> downloadUpdate_;
  std::map<int32_t, std::string> refusals_;
  std::map<int32_t, bool> silent_;
  std::vector<std::pair<int32_t, std::vector<uint8_t>>> pushes_;
};

}  // namespace

std::unique_ptr<OlderHostService> MakeOlderCustodialService() { return std::make_unique<OlderCustodialService>(); }

}  // namespace testexchange
