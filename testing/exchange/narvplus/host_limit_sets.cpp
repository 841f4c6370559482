// What the older host's limit sets change in the host: suspended users, a
// scrip limit taken away, where a group limit is kept, the copy of one
// user's limits to another, and whose limits a download answers.
#include "testing/exchange/narvplus/host_engine.h"

namespace testexchange {

namespace {

// ScripSegment and GroupLimitSegment return the first match in this order, so equity wins over
// derivatives, and derivatives over currency.
constexpr HostSegment kSegments[] = {HostSegment::kEquity, HostSegment::kDerivatives, HostSegment::kCurrency};

}  // namespace

bool HostEngine::UserSuspended(int32_t userKey) const {
  if (!settings_.traders) return false;
  // The key packs member and trader in decimal: 1200045 splits into member 12 and trader 45.
  const std::optional<StoredTrader> t = settings_.traders->Find(userKey / 100000, userKey % 100000);
  return t && IsSuspended(*t);
}

HostSegment HostEngine::ScripSegment(int32_t code) const {
  for (HostSegment s : kSegments) {
    if (books_[Index(s)].Reference(code)) return s;
  }
  // A code found in no book counts as equity. Setting and removing a limit both come through here,
  // so both use the same map key.
  return HostSegment::kEquity;
}

bool HostEngine::RemoveScripLimit(int32_t userKey, int32_t code, Effects& effects) {
  const HostSegment segment = ScripSegment(code);
  const auto rows = scripLimits_.find({userKey, int(Index(segment))});
  if (rows == scripLimits_.end() || rows->second.erase(code) == 0) return false;
  TellLimitRows(userKey, segment, true, effects);
  return true;
}

HostSegment HostEngine::GroupLimitSegment(int32_t userKey) const {
  for (HostSegment s : kSegments) {
    for (const auto& [id, session] : sessions_) {
      if (!session.connectionGateway && session.loggedOn && session.userKey == userKey && session.segment == s) return s;
    }
  }
  return HostSegment::kEquity;
}

int HostEngine::CopyUserLimits(int32_t fromKey, int32_t toKey, Effects& effects) {
  int told = 0;
  for (HostSegment s : kSegments) {
    const std::pair<int32_t, int> from{fromKey, int(Index(s))}, to{toKey, int(Index(s))};
    // The copy replaces and does not merge: where the source has no rows in a segment, the
    // target's own rows there are erased.
    if (auto rows = scripLimits_.find(from); rows != scripLimits_.end()) scripLimits_[to] = rows->second;
    else scripLimits_.erase(to);
    if (auto rows = groupLimits_.find(from); rows != groupLimits_.end()) groupLimits_[to] = rows->second;
    else groupLimits_.erase(to);
    // Only the scrip messages are counted, so a session that receives both kinds counts once.
    told += TellLimitRows(toKey, s, true, effects);
    TellLimitRows(toKey, s, false, effects);
  }
  return told;
}

int32_t HostEngine::LimitsUserOf(const Session& session, int64_t scope) const {
  const int32_t member = session.userKey / 100000;
  // Scope 0, a scope beyond five digits and the user's own id all mean the session's own limits,
  // with no lookup.
  if (scope <= 0 || scope > 99999 || scope == session.userKey % 100000) return session.userKey;
  const HostUser* requester = FindUser(session.userKey);
  // Only an administrator may read another user's limits, and only within the same member. A
  // refused request raises no error; it is answered with the requester's own limits.
  if (!requester || !requester->administrator) return session.userKey;
  const bool known = settings_.traders ? settings_.traders->Knows(member, int32_t(scope)) : KnowsUser(member, int32_t(scope));
  return known ? HostUserKey(member, int32_t(scope)) : session.userKey;
}

}  // namespace testexchange
