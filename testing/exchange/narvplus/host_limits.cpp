// The host's limits per user and segment, and its risk-reduction notice.
#include <cstdio>
#include "testing/exchange/narvplus/host_engine.h"

namespace testexchange {

// The scan does not stop at the first match, because a trader id used twice has to be refused as
// ambiguous. A return of 0 means failure with error filled in; on success error is left as it was.
int32_t HostEngine::UserKeyOfTrader(int32_t trader, std::string& error) const {
  int32_t key = 0;
  for (const HostUser& u : settings_.users) {
    if (u.trader != trader) continue;
    if (key != 0) {
      error = "more than one user has trader id " + std::to_string(trader);
      return 0;
    }
    key = HostUserKey(u.member, u.trader);
  }
  if (key == 0) error = "the host knows no trader " + std::to_string(trader);
  return key;
}

HostEngine::TraderLimitValues HostEngine::SegmentLimitsOf(int32_t userKey, HostSegment segment) const {
  // The most specific limits win: those set for this segment, then the user's limits for all
  // segments, then default values.
  if (auto it = segmentLimits_.find({userKey, int(Index(segment))}); it != segmentLimits_.end()) return it->second;
  if (auto it = limits_.find(userKey); it != limits_.end() && it->second) return *it->second;
  return {};
}

int HostEngine::SetSegmentLimits(int32_t userKey, HostSegment segment, const TraderLimitValues& limits,
                                 Effects& effects) {
  // The limits are stored before the sessions are looked at, so they hold for a user who is not
  // logged on. A return of 0 then means that nobody was told, not that the change failed.
  segmentLimits_[{userKey, int(Index(segment))}] = limits;
  int told = 0;
  for (const auto& [id, s] : sessions_) {
    if (s.connectionGateway || !s.loggedOn || s.userKey != userKey || s.segment != segment) continue;
    Send(id, TraderLimitsMessage(limits, false), effects);
    ++told;
  }
  return told;
}

int HostEngine::SendRiskReduction(HostSegment segment, Effects& effects) {
  int told = 0;
  for (const auto& [id, s] : sessions_) {
    // The loop goes by session and not by member, so a member with three sessions logged on in the
    // segment gets three notices, and all three are counted.
    if (s.connectionGateway || !s.loggedOn || s.segment != segment) continue;
    // Kind 1 with list action 1: the member named by its five-digit id
    // entered risk-reduction mode; no position limit, no suspension flag.
    char member[8];
    // The modulo keeps the number within five digits, so the text and its terminator fit the
    // buffer; member 12 is written as 00012.
    std::snprintf(member, sizeof member, "%05d", int((s.userKey / 100000) % 100000));
    HostMessageValues notice;
    notice.templateId = 10033;
    notice.fields.Set("SendingTime", NowNs());
    notice.fields.Set("TransactTime", NowNs());
    notice.fields.Set("PositionLimit", 0);
    notice.fields.Set("RiskNotificationKind", 1);
    notice.fields.Set("ListUpdateAction", 1);
    notice.fields.SetText("ClientText", member);
    Send(id, notice, effects);
    ++told;
  }
  return told;
}

int HostEngine::SetScripLimit(int32_t userKey, int32_t code, int32_t buy, int32_t sell, HostSegment& segment,
                              Effects& effects) {
  // The caller does not choose the segment: it is looked up from the code and handed back through
  // the reference.
  segment = ScripSegment(code);
  // This replaces the pair for one code and leaves the user's other codes alone.
  scripLimits_[{userKey, int(Index(segment))}][code] = {buy, sell};
  return TellLimitRows(userKey, segment, true, effects);
}

int HostEngine::SetGroupLimit(int32_t userKey, HostSegment segment, const std::string& group, int64_t buy,
                              int64_t sell, Effects& effects) {
  // Group limits are stored as given; LimitRowsMessage multiplies them by kHostLimitUnit when it
  // builds the rows.
  groupLimits_[{userKey, int(Index(segment))}][group] = {buy, sell};
  return TellLimitRows(userKey, segment, false, effects);
}

// The message is built from the stored maps, so a caller must change them before calling. It
// carries the full set of rows, which is how a removed limit shows: by its absence.
int HostEngine::TellLimitRows(int32_t userKey, HostSegment segment, bool scrips, Effects& effects) {
  int told = 0;
  for (const auto& [id, s] : sessions_) {
    if (s.connectionGateway || !s.loggedOn || s.userKey != userKey || s.segment != segment) continue;
    Send(id, LimitRowsMessage(userKey, segment, scrips, false), effects);
    ++told;
  }
  return told;
}

HostMessageValues HostEngine::LimitRowsMessage(int32_t userKey, HostSegment segment, bool scrips,
                                               bool download) const {
  // Every row of the user's segment in one message: a download page is the
  // first of its stream, an online change (not a resend) is no page.
  HostMessageValues m;
  // The scrips flag picks the template, the map, the record fields and the count field together;
  // they have to stay in step.
  m.templateId = scrips ? 10052 : 10051;
  m.fields.Set("SendingTime", NowNs());
  m.fields.Set("ApplSeqNum", download ? 1 : 0);
  m.fields.Set("ApplResendFlag", download ? 1 : 0);
  const std::pair<int32_t, int> key{userKey, int(Index(segment))};
  if (scrips) {
    if (auto rows = scripLimits_.find(key); rows != scripLimits_.end()) {
      for (const auto& [code, limits] : rows->second) {
        HostFieldValues r;
        r.Set("Word0", code);
        r.Set("Word1", limits.first);
        r.Set("Word2", limits.second);
        m.records.push_back(r);
      }
    }
    // The count is set even when there are no rows, so taking away a user's last scrip limit sends
    // a message with NoEntries 0.
    m.fields.Set("NoEntries", int64_t(m.records.size()));
  } else {
    if (auto rows = groupLimits_.find(key); rows != groupLimits_.end()) {
      for (const auto& [name, limits] : rows->second) {
        HostFieldValues r;
        r.SetText("GroupName", name);
        r.Set("Limit1", limits.first * kHostLimitUnit);
        r.Set("Limit2", limits.second * kHostLimitUnit);
        m.records.push_back(r);
      }
    }
    m.fields.Set("NoGroups", int64_t(m.records.size()));
  }
  return m;
}

void HostEngine::LimitRows(uint64_t connection, const Session& session, const HostMessageValues& in, int64_t kind,
                           int32_t context, Effects& effects) {
  // Kind 11 asks for scrip rows; any other kind reaching this method is answered with group rows.
  const bool scrips = kind == 11;
  const int32_t user = LimitsUserOf(session, in.fields.Number("SubscriptionScope"));
  const std::pair<int32_t, int> key{user, int(Index(session.segment))};
  // This tests for the map key and not for rows. RemoveScripLimit can leave an empty set under the
  // key, and that is still announced and sent as one page without rows.
  const bool any = scrips ? scripLimits_.count(key) != 0 : groupLimits_.count(key) != 0;
  const int64_t one = any ? 1 : 0;
  // The header goes first and announces one page or none, so a user without limits still gets an
  // answer.
  Send(connection, DownloadHeader(context, one, one, one), effects);
  if (any) Send(connection, LimitRowsMessage(user, session.segment, scrips, true), effects);
}

}  // namespace testexchange
