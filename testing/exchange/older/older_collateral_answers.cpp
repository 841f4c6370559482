/*
 * Serves three requests from two lists in memory: the sample members made by the constructor and
 * the collateral additions accepted so far. An addition is checked against the member list and,
 * once accepted, joins the second list, which the collateral data download sends out. Both
 * downloads take the same path: a positive reply with the request's key, the pages, then an end
 * with the number of entries.
 */
#include "testing/exchange/older/older_collateral_answers.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "gaqd/messages/zub_packets.h"
#include "protocol/byte_reader.h"

namespace testexchange {
namespace {

constexpr char kBankName[] = "KUDRIN CO-OPERATIVE BANK";
constexpr int kSampleMembers = 14;  // two pages

std::vector<uint8_t> Reply(int32_t code, int16_t status, const char* text) {
  protocol::CollateralReply r{};
  r.code = code;
  r.status = status;
  std::snprintf(r.text, sizeof r.text, "%s", text);
  return Bytes(r);
}

void End(int32_t code, int32_t count, const OlderHostAnswer& answer) {
  answer.reply(kZubKeyUnsolicited, Bytes(protocol::CollateralEnd{code, count, {}}), code);
}

// Page is named by the caller and Entry is deduced from the list. The fill function, when not
// null, sets what belongs to the page and not to its entries; being a plain function pointer, it
// takes only lambdas without captures.
template <class Page, class Entry>
void SendPages(const std::vector<Entry>& entries, int perPage, int32_t code, const OlderHostAnswer& answer,
               void (*fill)(Page&)) {
  for (size_t first = 0; first < entries.size(); first += size_t(perPage)) {
    Page page{};
    page.code = code;
    if (fill) fill(page);
    // The last page takes what is left: 14 members at 12 a page give pages of 12 and 2. An empty
    // list sends no page at all.
    const size_t n = std::min(size_t(perPage), entries.size() - first);
    page.entryCount = int16_t(n);
    std::copy_n(entries.begin() + long(first), n, page.entries);
    answer.reply(kZubKeyUnsolicited, Bytes(page), code);
  }
}

}  // namespace

OlderCollateralAnswers::OlderCollateralAnswers() {
  // Sample members 1001 .. 1014.
  for (int i = 0; i < kSampleMembers; ++i) {
    protocol::MemberMasterEntry e{};
    e.memberId = 1001 + i;
    std::snprintf(e.memberName, sizeof e.memberName, "KUDRIN MEMBER %d", 1001 + i);
    std::snprintf(e.accountNumber, sizeof e.accountNumber, "SB%07d", 1001 + i);
    members_.push_back(e);
  }
}

bool OlderCollateralAnswers::Answers(int32_t code) {
  return code == protocol::kMemberMasterCode || code == protocol::kCollateralAddCode ||
         code == protocol::kCollateralDataCode;
}

void OlderCollateralAnswers::Answer(const OlderHostRequest& r, const OlderHostAnswer& answer) {
  if (r.code == protocol::kCollateralAddCode) {
    AddCollateral(r, answer);
    return;
  }
  // Any code other than the addition gets this positive reply, and below, any code other than the
  // member master is served as the data download, so callers must ask Answers first.
  answer.reply(r.key, Reply(r.code, 0, ""), r.code);
  if (r.code == protocol::kMemberMasterCode) {
    SendPages<protocol::MemberMasterPage>(members_, protocol::kMemberMasterEntriesPerPage, r.code, answer,
                                          [](protocol::MemberMasterPage& p) {
                                            std::snprintf(p.bankName, sizeof p.bankName, "%s", kBankName);
                                          });
    End(protocol::kMemberMasterEndCode, int32_t(members_.size()), answer);
    return;
  }
  SendPages<protocol::CollateralDataPage>(additions_, protocol::kCollateralEntriesPerPage, r.code, answer, nullptr);
  End(protocol::kCollateralDataEndCode, int32_t(additions_.size()), answer);
}

void OlderCollateralAnswers::AddCollateral(const OlderHostRequest& r, const OlderHostAnswer& answer) {
  protocol::CollateralAddReply reply{};
  reply.code = r.code;
  protocol::CollateralAddRequest q{};
  // A message that is too short is not copied; q stays zeroed and the request is refused.
  const bool whole = r.message.size() >= sizeof q;
  if (whole) std::memcpy(&q, r.message.data(), sizeof q);
  const auto member = std::find_if(members_.begin(), members_.end(),
                                   [&](const protocol::MemberMasterEntry& m) { return m.memberId == q.memberId; });
  if (!whole || member == members_.end() || q.amount <= 0) {
    reply.status = 1;
    // The amount decides the text first: an unknown member with amount 0 gets "Invalid Amount",
    // and "Invalid Member" means that the amount was positive.
    std::snprintf(reply.errorText, sizeof reply.errorText, "%s", whole && q.amount > 0 ? "Invalid Member" : "Invalid Amount");
    answer.reply(r.key, Bytes(reply), r.code);
    return;
  }
  const std::time_t now = std::time(nullptr);
  std::tm t{};
  localtime_r(&now, &t);
  // tm_mon counts from 0 and needs the 1, while the year stays as years since 1900: 14 December
  // 2026 goes out as 14, 12, 126.
  reply.day = int8_t(t.tm_mday), reply.month = int8_t(t.tm_mon + 1), reply.year = int8_t(t.tm_year);
  reply.hour = int8_t(t.tm_hour), reply.minute = int8_t(t.tm_min), reply.second = int8_t(t.tm_sec);
  protocol::CollateralPdEntry e{};
  e.memberId = q.memberId;
  // The name comes from the member list, the account number from the request. Each copy leaves out
  // the field's last byte, which stays null in the zeroed entry.
  std::memcpy(e.memberName, member->memberName, sizeof e.memberName - 1);
  std::memcpy(e.accountNumber, q.accountNumber, sizeof e.accountNumber - 1);
  // The record takes its time from the reply, so a later download shows the same time the operator
  // was given.
  e.day = reply.day, e.month = reply.month, e.year = reply.year;
  e.hour = reply.hour, e.minute = reply.minute, e.second = reply.second;
  e.amount = q.amount;
  additions_.push_back(e);
  answer.reply(r.key, Bytes(reply), r.code);
}

}  // namespace testexchange
