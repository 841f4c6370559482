/*
 * Holds a small set of scrips, each with a net position and its ISIN rows, and serves two
 * downloads and one change from it. Each download is acknowledged, then paged, then closed with a
 * count. Change overwrites the rows of one scrip in place, so a later details download shows the
 * new figures. The set starts from SampleStore and belongs to the service object, so changes and
 * added scrips last as long as it does.
 */
#include "testing/exchange/older/older_demat_service.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <sstream>

#include "protocol/clearing_house.h"

namespace testexchange {
namespace {

// One scrip with its ISIN rows. The vector decides how many rows there are; the count inside the
// net entry is only filled in when the net positions are sent.
struct Scrip {
  protocol::DematBreakupScripEntry net{};
  std::vector<protocol::DematBreakupDetailEntry> details;
};

// Builds a 12-character ISIN from the last six digits of the code and the row number: 500102 with
// 1 gives INE500102A01. Different row numbers keep the ISINs of one scrip apart.
protocol::DematBreakupDetailEntry Detail(int32_t code, int n, const protocol::DematQuantities& q) {
  protocol::DematBreakupDetailEntry e{};
  e.scripCode = code;
  std::snprintf(e.isin, sizeof e.isin, "INE%06dA%02d", int(code % 1000000), n);
  e.quantities = q;
  return e;
}

std::vector<Scrip> SampleStore() {
  std::vector<Scrip> store(3);
  store[0].net = {500102, 300, 0, 0, 0, {}};
  // The 400 delivered is split as 200 in two fields of the first row, and the 100 received is the
  // last field of the second; 400 - 100 gives the net 300.
  store[0].details = {Detail(500102, 1, {0, 200, 200, 0, 0, 0, 0, 0, 0}), Detail(500102, 2, {0, 0, 0, 0, 0, 0, 0, 0, 100})};
  store[1].net = {500103, 200, 0, 0, 0, {}};
  store[1].details = {Detail(500103, 1, {0, 100, 0, 0, 0, 0, 0, 0, 0})};
  store[2].net = {500104, 0, 0, 0, 0, {}};
  for (int i = 1; i <= 10; ++i) store[2].details.push_back(Detail(500104, i, {0, 10, 0, 0, 0, 0, 0, 10, 0}));
  return store;
}

std::vector<uint8_t> ReplyBytes(int32_t code, int16_t status, const std::string& text) {
  protocol::DematBreakupReply r{};
  r.code = code;
  r.status = status;
  std::memcpy(r.text, text.data(), std::min(text.size(), sizeof r.text - 1));
  return Bytes(r);
}

class OlderDematService : public OlderHostService {
 public:
  bool Answers(int32_t code) const override {
    return code == protocol::code::kDematBreakupPage || code == protocol::code::kDematBreakupPage1302 ||
           code == protocol::code::kDematBreakupChange;
  }

  void Answer(const OlderHostRequest& r, const OlderHostAnswer& answer) override {
    if (!r.loggedOn) {
      answer.refuse(16054, "Trader not logged on");
      return;
    }
    // The two queries share one request structure and the change has its own. Checking here lets
    // Change copy its whole structure without another test.
    const size_t need = r.code == protocol::code::kDematBreakupChange ? sizeof(protocol::DematBreakupChangeRequest)
                                                                      : sizeof(protocol::DematBreakupQueryRequest);
    if (r.message.size() < need) {
      answer.refuse(100, "Invalid message length");
      return;
    }
    if (r.code == protocol::code::kDematBreakupChange) return Change(r, answer);
    answer.reply(r.key, ReplyBytes(r.code, 0, ""), r.code);
    if (r.code == protocol::code::kDematBreakupPage) {
      std::vector<protocol::DematBreakupScripEntry> entries;
      for (Scrip& s : store_) {
        // Refreshed on each download, so scrips added by command are counted too; the sample set
        // gives 2, 1 and 10.
        s.net.detailCount = int16_t(s.details.size());
        entries.push_back(s.net);
      }
      SendEntryPages(answer, r.code, entries, protocol::kDematScripEntriesPerPage, protocol::kDematPageEntriesAt,
                     protocol::kDematScripPageLength);
      End(answer, protocol::code::kDematBreakupEnd, int32_t(entries.size()));
      return;
    }
    std::vector<protocol::DematBreakupDetailEntry> entries;
    // Rows of all scrips run together in store order, so one page can mix scrips and each row
    // carries its own code. The sample set has 2 + 1 + 10 = 13 rows, which fit one page of 14.
    for (const Scrip& s : store_) entries.insert(entries.end(), s.details.begin(), s.details.end());
    SendEntryPages(answer, r.code, entries, protocol::kDematDetailEntriesPerPage, protocol::kDematPageEntriesAt,
                   protocol::kDematDetailPageLength);
    // When armed, 13 rows are announced as 14. Only this download uses the flag up; the net
    // positions leave it pending.
    End(answer, protocol::code::kDematBreakupEnd1306, int32_t(entries.size()) + (detailsShort_ ? 1 : 0));
    detailsShort_ = false;
  }

  OlderCommandResult Command(const std::string& line, std::string& error) override {
    std::istringstream in(line);
    std::string verb, what;
    in >> verb;
    if (verb != "demat") return OlderCommandResult::NotMine;
    in >> what;
    if (what == "details-short") {
      detailsShort_ = true;
      return OlderCommandResult::Done;
    }
    int32_t code = 0;
    // The number is read only once the word matches, so for "refuse" it is still in the stream for
    // the test further down.
    if (what == "unknown-code" && (in >> code) && code > 0) {
      Scrip s;
      s.net = {code, 0, 0, 0, 0, {}};
      // A single row of zero quantities agrees with the zero net position, and a change of this
      // scrip must then carry exactly one row.
      s.details = {Detail(code, 1, {})};
      store_.push_back(s);
      return OlderCommandResult::Done;
    }
    std::string text;
    if (what == "refuse" && (in >> code) && std::getline(in >> std::ws, text) && !text.empty()) {
      refusals_.push_back({code, text});
      return OlderCommandResult::Done;
    }
    error = "usage: demat refuse SCRIP TEXT | demat unknown-code CODE | demat details-short";
    return OlderCommandResult::Bad;
  }

 private:
  static void End(const OlderHostAnswer& answer, int32_t code, int32_t count) {
    answer.reply(kZubKeyUnsolicited, Bytes(protocol::DematBreakupEnd{code, count, 0}), code);
  }

  void Change(const OlderHostRequest& r, const OlderHostAnswer& answer) {
    protocol::DematBreakupChangeRequest q;
    std::memcpy(&q, r.message.data(), sizeof q);
    const int32_t code = q.scripCode;
    // A scripted refusal comes before the validity checks, so it also works for a scrip that the
    // store does not hold.
    const auto refused = std::find_if(refusals_.begin(), refusals_.end(), [&](const auto& f) { return f.first == code; });
    if (refused != refusals_.end()) {
      answer.reply(r.key, ReplyBytes(r.code, 1, refused->second), r.code);
      refusals_.erase(refused);
      return;
    }
    const auto scrip = std::find_if(store_.begin(), store_.end(), [&](const Scrip& s) { return s.net.scripCode == code; });
    // The count must equal the rows held, so a change can replace rows but not add or drop them.
    // The negative test has to precede the conversions to size_t, and the maximum keeps the loop
    // inside the request's entries. The ten rows of 500104 exceed that maximum, so its change ends
    // here with status 2.
    const int16_t count = q.count;
    if (scrip == store_.end() || count < 0 || size_t(count) > protocol::kDematChangeEntriesMax ||
        size_t(count) != scrip->details.size()) {
      answer.reply(r.key, ReplyBytes(r.code, 2, "Invalid Breakup Details"), r.code);
      return;
    }
    // Rows are matched by position, not by ISIN, so the ISIN is overwritten along with the
    // quantities. The net position stays as it was.
    for (int16_t i = 0; i < count; ++i) {
      std::memcpy(scrip->details[size_t(i)].isin, q.entries[i].isin, sizeof q.entries[i].isin);
      scrip->details[size_t(i)].quantities = q.entries[i].quantities;
    }
    answer.reply(r.key, ReplyBytes(r.code, 0, "Demat Breakup Accepted"), r.code);
  }

  std::vector<Scrip> store_ = SampleStore();
  std::vector<std::pair<int32_t, std::string>> refusals_;
  bool detailsShort_ = false;
};

}  // namespace

std::unique_ptr<OlderHostService> MakeOlderDematService() { return std::make_unique<OlderDematService>(); }

}  // namespace testexchange
