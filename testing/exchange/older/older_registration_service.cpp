/*
 * Keeps a register of terminal users per member in memory and answers additions, changes and
 * downloads from it. Additions and changes share one path that finds the entry by its user id,
 * stamps it and echoes the request's tag, while a download filters the same list by branch and
 * sends a reply, pages and an end with the total. Run-time commands leave refusals or a wrong
 * total in the service's fields, and later answers consume them. Nothing is written to disk, so a
 * new service starts again from the sample member.
 */
#include "testing/exchange/older/older_registration_service.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <ctime>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "gaqd/messages/zub_packets.h"
#include "protocol/byte_reader.h"
#include "protocol/user_registration.h"

namespace testexchange {
namespace {

// The first three codes arrive as requests; the end code is only sent, after the pages of a
// download.
constexpr int32_t kRegistrationAdd = 1161, kRegistrationChange = 1162, kRegistrationDownload = 1163,
                  kRegistrationEnd = 1164;
constexpr int32_t kSampleMember = 1001;
// The limit holds per member, for additions by request as well as for the "more" command.
constexpr size_t kMostRegistrations = 20000;

// Builds a complete body for a sample user. The body starts zeroed, so a field not set here goes
// out as zeros. The branch is stored only inside the composed user id, which BranchOf takes apart
// again for the download's range.
protocol::UserRegistrationBody Sample(int32_t branch, int32_t user, uint16_t type, char active, const char* first,
                                      const char* last) {
  using protocol::SetFixedText;
  protocol::UserRegistrationBody b{};
  b.userType = type;
  b.userId = protocol::ComposeRegistrationUserId({400001, branch, user, type == 0 ? 0 : 2, 5});
  SetFixedText(b.natureOfOffice, branch == 1 ? "Head" : "Branch");
  SetFixedText(b.locationAddress, "Rotunda Building, Dalal Street");
  SetFixedText(b.locationCity, "Mumbai");
  SetFixedText(b.locationState, "MAHARASHTRA");
  b.locationPin = 400001;
  SetFixedText(b.phone, "2222721233");
  SetFixedText(b.firstName, first);
  SetFixedText(b.middleName, "K");
  SetFixedText(b.lastName, last);
  SetFixedText(b.relation, "Dealer");
  SetFixedText(b.dateOfBirth, "1979-08-15");
  SetFixedText(b.residenceAddress, "14 Carmichael Road");
  SetFixedText(b.residenceCity, "Mumbai");
  SetFixedText(b.residenceState, "MAHARASHTRA");
  b.residencePin = 400026;
  b.active = active;
  SetFixedText(b.activationDate, "2026-04-01");
  SetFixedText(b.connectivity, type == 0 ? "LAN" : "Vsat");
  return b;
}

struct Registration {
  protocol::UserRegistrationBody body;
  protocol::UserRegistrationStamp stamp;
};

// Day, month, year since 1900, hour, minute and second: 1 April 2026, 09:15:00. Being constant, it
// keeps downloads of the sample users the same from run to run.
protocol::UserRegistrationStamp FixedStamp() { return {1, 4, 126, 9, 15, 0}; }

// The host's clock as the stamp of a change.
protocol::UserRegistrationStamp Now() {
  const std::time_t t = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
  std::tm tm{};
  localtime_r(&t, &tm);
  // tm_mon counts from 0, so the month needs the 1 added; tm_year already counts from 1900, as the
  // stamp does (126 is 2026).
  return {int8_t(tm.tm_mday), int8_t(tm.tm_mon + 1), int8_t(tm.tm_year), int8_t(tm.tm_hour), int8_t(tm.tm_min),
          int8_t(tm.tm_sec)};
}

int32_t BranchOf(const protocol::UserRegistrationBody& b) {
  return protocol::SplitRegistrationUserId(b.userId).kdpGaqId;
}

class OlderRegistrationService : public OlderHostService {
 public:
  OlderRegistrationService() {
    auto& sample = members_[kSampleMember];
    // The samples are not in branch order, and a download keeps the list's order: the range 1 to 2
    // gives Shah and then Iyer, the range 12 to 12 gives Rao and then Desai.
    sample.push_back({Sample(12, 7, 0, 'Y', "Asha", "Rao"), FixedStamp()});
    sample.push_back({Sample(1, 3, 0, 'Y', "Vikram", "Shah"), FixedStamp()});
    sample.push_back({Sample(2, 11, 1, 'N', "Meera", "Iyer"), FixedStamp()});
    sample.push_back({Sample(12, 2, 0, 'Y', "Kiran", "Desai"), FixedStamp()});
  }

  bool Answers(int32_t code) const override { return code == kRegistrationAdd || code == kRegistrationChange || code == kRegistrationDownload; }

  // The checks run in a fixed order: log-on, length, commanded refusal, then the register's own
  // rules. The last two answer through Reply with status 1, the earlier ones through the refuse
  // callback.
  void Answer(const OlderHostRequest& r, const OlderHostAnswer& answer) override {
    if (!r.loggedOn) {
      answer.refuse(r.code, "Trader not logged on");
      return;
    }
    // A download has a request layout of its own, so it must branch off before the size check for
    // additions and changes.
    if (r.code == kRegistrationDownload) return Download(r, answer);
    protocol::UserRegistrationRequest request{};
    // Guards the copy below. A longer message passes and its tail is ignored; a shorter one has no
    // complete request whose tag could be echoed, so Reply is not used.
    if (r.message.size() < sizeof request) {
      answer.refuse(r.code, "Invalid Registration Request");
      return;
    }
    std::memcpy(&request, r.message.data(), sizeof request);
    // Indexing creates an empty list for a member seen for the first time, so an addition needs no
    // earlier set-up.
    std::vector<Registration>& list = members_[r.memberId];
    const int64_t id = request.body.userId;
    auto found = std::find_if(list.begin(), list.end(), [id](const Registration& g) { return g.body.userId == id; });
    // Counted down only by well-formed additions and changes from logged-on traders. It comes
    // before the register is touched, so a refused request leaves the list as it was.
    if (refusals_ > 0) {
      --refusals_;
      return Reply(r, answer, request, 1, refusalText_, {});
    }
    if (r.code == kRegistrationAdd) {
      if (found != list.end()) return Reply(r, answer, request, 1, "User Already Registered", {});
      if (list.size() >= kMostRegistrations) return Reply(r, answer, request, 1, "Register Full", {});
      // May move the list's storage and invalidate the iterator found above, so the stamp is read
      // through back() afterwards.
      list.push_back({request.body, Now()});
      return Reply(r, answer, request, 0, kRegistrationAdded, list.back().stamp);
    }
    if (found == list.end()) return Reply(r, answer, request, 1, "User Not Registered", {});
    // The whole body is replaced and the entry keeps its place. Nothing is erased from the list
    // here, so the entry still counts towards the limit and still appears in downloads.
    found->body = request.body;
    found->stamp = Now();
    Reply(r, answer, request, 0, kRegistrationChanged, found->stamp);
  }

  // Each condition reads its arguments only after the keyword matched, so one failed form cannot
  // consume another's input. Wrong or out-of-range arguments fall through to the usage text and
  // change no setting.
  OlderCommandResult Command(const std::string& line, std::string& error) override {
    std::istringstream in(line);
    std::string verb, what, rest;
    in >> verb >> what;
    if (verb != "registration") return OlderCommandResult::NotMine;
    int32_t n = 0;
    if (what == "refuse" && (in >> n) && n > 0 && n < 1000 && std::getline(in >> std::ws, rest) && !rest.empty()) {
      refusals_ = n;
      refusalText_ = rest;
    } else if (what == "refuse-download" && std::getline(in >> std::ws, rest) && !rest.empty()) {
      refuseDownload_ = rest;
    } else if (what == "total-off" && (in >> n) && n > -1000 && n < 1000) {
      // May be negative, to make the end claim too few; 0 takes back an offset not yet used.
      totalOff_ = n;
    } else if (what == "more" && (in >> n) && n > 0 && members_[kSampleMember].size() + size_t(n) <= kMostRegistrations) {
      auto& sample = members_[kSampleMember];
      for (int32_t i = 0; i < n; ++i) {
        // The list never shrinks, so its size gives each extra user a new number. With four
        // entries the first extra has at = 4, branch 20 and user 5; at = 999 moves on to branch 21
        // and user 1.
        const int32_t at = int32_t(sample.size());
        sample.push_back({Sample(20 + at / 999, 1 + at % 999, 0, 'Y', "Extra", "User"), FixedStamp()});
      }
    } else {
      error = "usage: registration refuse N TEXT | refuse-download TEXT | total-off N | more N";
      return OlderCommandResult::Bad;
    }
    return OlderCommandResult::Done;
  }

 private:
  void Download(const OlderHostRequest& r, const OlderHostAnswer& answer) {
    protocol::UserRegistrationDownloadRequest request{};
    // A short message leaves the remaining fields zero, so a missing range reads as branches 0 to
    // 0.
    std::memcpy(&request, r.message.data(), std::min(r.message.size(), sizeof request));
    protocol::UserRegistrationDownloadReply reply{};
    reply.code = kRegistrationDownload;
    // Holds for one download: the text is cleared once used, and neither pages nor an end follow
    // the refusal.
    if (!refuseDownload_.empty()) {
      reply.status = 1;
      protocol::SetFixedText(reply.text, refuseDownload_);
      refuseDownload_.clear();
      answer.reply(r.key, Bytes(reply), kRegistrationDownload);
      return;
    }
    answer.reply(r.key, Bytes(reply), kRegistrationDownload);
    // Both ends are included. With first above last nothing matches, but the end is still sent.
    const int32_t first = request.firstBranchId, last = request.lastBranchId;
    std::vector<protocol::UserRegistrationDownloadEntry> entries;
    for (const Registration& g : members_[r.memberId]) {
      const int32_t branch = BranchOf(g.body);
      if (branch < first || branch > last) continue;
      protocol::UserRegistrationDownloadEntry e{};
      e.body = g.body;
      e.stamp = g.stamp;
      entries.push_back(e);
    }
    // The offset and size come from the record struct, so the pages follow its layout if that
    // changes.
    SendEntryPages(answer, kRegistrationDownload, entries, protocol::kRegistrationsPerPage,
                   offsetof(protocol::UserRegistrationDownloadRecord, entries),
                   sizeof(protocol::UserRegistrationDownloadRecord));
    // The total covers all pages together, plus the commanded offset: four entries with an offset
    // of -1 are announced as 3. The offset is then reset, so the following download counts
    // correctly again.
    const protocol::UserRegistrationEnd end{kRegistrationEnd, int32_t(entries.size()) + totalOff_, {}};
    totalOff_ = 0;
    answer.reply(kZubKeyUnsolicited, Bytes(end), kRegistrationEnd);
  }

  // Answers an addition or a change under the request's own code, key and tag. Refusals pass an
  // empty stamp, successes the one just stored.
  void Reply(const OlderHostRequest& r, const OlderHostAnswer& answer, const protocol::UserRegistrationRequest& request,
             int16_t status, const std::string& text, protocol::UserRegistrationStamp stamp) {
    protocol::UserRegistrationReply reply{};
    reply.code = r.code;
    reply.tag = request.tag;
    reply.status = status;
    protocol::SetFixedText(reply.text, text);
    reply.stamp = stamp;
    answer.reply(r.key, Bytes(reply), r.code);
  }

  std::map<int32_t, std::vector<Registration>> members_;
  // Additions and changes still to be refused; refusalText_ matters only while this is above 0.
  int refusals_ = 0;
  std::string refusalText_;
  // Empty means that no refusal is waiting.
  std::string refuseDownload_;
  int32_t totalOff_ = 0;
};

}  // namespace

std::unique_ptr<OlderHostService> MakeOlderRegistrationService() {
  return std::make_unique<OlderRegistrationService>();
}

}  // namespace testexchange
