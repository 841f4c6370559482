/*
 * Keeps a table of trading members with their limit and used amounts, and answers capital requests
 * from it. A capital request gets a keyed reply, then unsolicited pages and an end message; a
 * limit set changes the table and is followed by a notice. The run-time command writes to the same
 * table, so a later download shows its changes. Collateral codes are claimed here too but passed
 * on to a helper object.
 */
#include "testing/exchange/older/older_member_limits_service.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <sstream>

#include "gaqd/messages/zub_packets.h"
#include "protocol/byte_reader.h"
#include "protocol/capital_info.h"
#include "testing/exchange/older/older_collateral_answers.h"

namespace testexchange {
namespace {

// A page carries what one of the workstation's queue entries holds (1028 bytes).
constexpr size_t kEntriesPerPage = 7;

struct CmMember {
  int64_t limit = 0;  // paise
  int64_t used = 0;
};

// Derives the remaining figures from the two stored ones. A limit of 50,000,000,000 with
// 15,000,000,000 used leaves 35,000,000,000 and a utilisation of 3000, that is 30.00 percent in
// hundredths. Available goes negative when more is used than allowed, and a zero limit gives
// utilisation 0 instead of a division by zero.
protocol::CapitalInfoEntry Entry(int32_t code, uint8_t kind, const CmMember& m) {
  protocol::CapitalInfoEntry e{};
  e.memberCode = code;
  e.segment = '2';
  e.memberKind = kind;
  e.allocated = m.limit;
  e.utilised = m.used;
  e.available = m.limit - m.used;
  e.utilisation = m.limit > 0 ? int32_t(m.used * 10000 / m.limit) : 0;
  return e;
}

class OlderMemberLimitsService : public OlderHostService {
 public:
  OlderMemberLimitsService() {
    // The sample clearing member 1001 clears three trading members.
    members_[1002] = {50'000'000'000, 15'000'000'000};
    members_[1003] = {20'000'000'000, 2'000'000'000};
    members_[1004] = {80'000'000'000, 40'000'000'000};
  }

  bool Answers(int32_t code) const override {
    // The helper's codes must be claimed here as well, or the host would not bring those requests
    // to this service.
    return code == protocol::kCapitalInfoCode || code == protocol::kCmLimitSetCode || OlderCollateralAnswers::Answers(code);
  }

  void Answer(const OlderHostRequest& r, const OlderHostAnswer& answer) override {
    // Stands before the collateral branch, so the helper is reached by logged-on sessions alone.
    if (!r.loggedOn) {
      answer.refuse(16054, "Trader not logged on");
      return;
    }
    if (OlderCollateralAnswers::Answers(r.code)) {
      collateral_.Answer(r, answer);
      return;
    }
    if (r.code == protocol::kCapitalInfoCode) {
      // The keyed reply goes first to settle the request; the data follows under the unsolicited
      // key.
      answer.reply(r.key, Reply(r.code, 0, ""), r.code);
      SendPages(r.memberId, answer);
      return;
    }
    const protocol::ByteReader in(r.message.data(), r.message.size());
    const int32_t code = in.At<int32_t>(8).value_or(0);
    // A message too short to hold the limit reads as -1 and falls into the refusal below, so a
    // torn request never changes a limit. Zero is a valid limit.
    const int64_t limit = in.At<int64_t>(12).value_or(-1);
    const auto it = members_.find(code);
    if (it == members_.end() || limit < 0) {
      answer.reply(r.key, Reply(r.code, 1, "Invalid Trading Member"), r.code);
      return;
    }
    // The used amount stays, so a limit may be set below what is already used.
    it->second.limit = limit;
    answer.reply(r.key, Reply(r.code, 0, ""), r.code);
    protocol::CmLimitNotice n{};
    n.code = protocol::kCmLimitSetCode;
    n.tradingLimit = limit;
    answer.reply(kZubKeyUnsolicited, Bytes(n), r.code);
  }

  OlderCommandResult Command(const std::string& line, std::string& error) override {
    std::istringstream in(line);
    std::string verb;
    in >> verb;
    if (verb != "cm-member") return OlderCommandResult::NotMine;
    int32_t code = 0;
    int64_t limit = 0, used = 0;
    // A missing or unreadable number fails the extraction and short-circuits the range checks.
    // Code 0 must stay out of the table, because it stands for an unreadable code in a limit set.
    if (!(in >> code >> limit >> used) || code <= 0 || code > 99999 || limit < 0 || used < 0) {
      error = "usage: cm-member CODE LIMIT USED (paise)";
      return OlderCommandResult::Bad;
    }
    // Overwrites both amounts of a known member and sends nothing; sessions see the change at
    // their next download.
    members_[code] = {limit, used};
    return OlderCommandResult::Done;
  }

 private:
  static std::vector<uint8_t> Reply(int32_t code, int16_t status, const std::string& text) {
    protocol::CapitalReply r{};
    r.code = code;
    r.status = status;
    // Copying one byte less than the field holds keeps the zero from the initialisation as
    // terminator, cutting a longer text.
    std::memcpy(r.errorText, text.data(), std::min(text.size(), sizeof r.errorText - 1));
    return Bytes(r);
  }

  void SendPages(int32_t memberId, const OlderHostAnswer& answer) {
    std::vector<protocol::CapitalInfoEntry> entries;
    CmMember own;
    // The clearing member's own row is summed anew for each download. With the starting members it
    // shows a limit of 150,000,000,000 and 57,000,000,000 used.
    for (const auto& [code, m] : members_) own.limit += m.limit, own.used += m.used;
    // This row is always present, so even an empty table would give one page.
    entries.push_back(Entry(memberId, 0, own));
    for (const auto& [code, m] : members_) entries.push_back(Entry(code, 1, m));
    for (size_t first = 0; first < entries.size(); first += kEntriesPerPage) {
      const size_t count = std::min(kEntriesPerPage, entries.size() - first);
      // Each page has room for seven entries whatever its count, with the unused ones zero. Eight
      // entries make two pages of equal length, counting 7 and 1.
      std::vector<uint8_t> page(sizeof(protocol::CapitalInfoNoticeHeader) + kEntriesPerPage * sizeof(protocol::CapitalInfoEntry));
      protocol::CapitalInfoNoticeHeader h{};
      h.code = protocol::kCapitalInfoCode;
      h.entryCount = int16_t(count);
      h.pageKind = protocol::kCapitalInfoDownloadPage;
      std::memcpy(page.data(), &h, sizeof h);
      std::memcpy(page.data() + sizeof h, entries.data() + first, count * sizeof(protocol::CapitalInfoEntry));
      answer.reply(kZubKeyUnsolicited, std::move(page), protocol::kCapitalInfoCode);
    }
    // The count includes the clearing member's own row: three trading members give 4.
    protocol::CapitalInfoEnd end{protocol::kCapitalInfoEndCode, int32_t(entries.size()), {}};
    answer.reply(kZubKeyUnsolicited, Bytes(end), protocol::kCapitalInfoEndCode);
  }

  // Ordered by member code, so the rows of a download come in ascending order after the first.
  std::map<int32_t, CmMember> members_;
  OlderCollateralAnswers collateral_;
};

}  // namespace

std::unique_ptr<OlderHostService> MakeOlderMemberLimitsService() { return std::make_unique<OlderMemberLimitsService>(); }

}  // namespace testexchange
