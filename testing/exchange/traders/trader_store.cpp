/*
 * Holds the traders in one vector and answers log-on, password and limits questions about them
 * under a single mutex. Lookups scan the vector by member and trader id, and readers get copies,
 * so changes go through the store's own methods or the callback given to Update. The log-on
 * password and the limits password are separate, each with its own expiry flag: a reset or an
 * expire command sets the flag, and a change by the owner clears it. Locate takes no lock and
 * relies on its caller to hold it.
 */
#include "testing/exchange/traders/trader_store.h"

#include <algorithm>

namespace testexchange {

// All six belong to member 1001 and keep the default password and rights, so none starts
// suspended. Only 200 can reset passwords. TradersOf lists just 101 and 200, since the other four
// have categories it leaves out.
std::vector<StoredTrader> SampleTraders() {
  StoredTrader trader;
  trader.member = 1001;
  trader.trader = 101;
  trader.alias = "KDPTRADER";
  StoredTrader admin;
  admin.member = 1001;
  admin.trader = 200;
  admin.alias = "KDPADMIN";
  admin.administrator = true;
  StoredTrader collateral;
  collateral.member = 1001;
  collateral.trader = 150;
  collateral.alias = "KDPCOLLAT";
  collateral.userCategory = kCollateralOperatorCategory;
  StoredTrader custodian;
  custodian.member = 1001;
  custodian.trader = 155;
  custodian.alias = "KDPCUSTOD";
  custodian.userCategory = kCustodianCategory;
  StoredTrader deliveries;
  deliveries.member = 1001;
  // Zero is a real trader id here, so it cannot be used to mean "no trader".
  deliveries.trader = 0;
  deliveries.alias = "KDPSDMEM";
  deliveries.userCategory = kCustodianCategory;
  StoredTrader clearing;
  clearing.member = 1001;
  clearing.trader = 160;
  clearing.alias = "KDPCLEAR";
  clearing.userCategory = kClearingHouseCategory;
  return {trader, admin, collateral, custodian, deliveries, clearing};
}

TraderStore::TraderStore(std::vector<StoredTrader> traders) : traders_(std::move(traders)) {}

// The caller must hold mutex_, and must drop the pointer before releasing it: adding a trader can
// move the vector's elements. Locking here would lock the same mutex twice.
StoredTrader* TraderStore::Locate(int32_t member, int32_t trader) {
  for (StoredTrader& t : traders_)
    if (t.member == member && t.trader == trader) return &t;
  return nullptr;
}

// The copy stays valid after the lock is released but does not follow later changes.
std::optional<StoredTrader> TraderStore::Find(int32_t member, int32_t trader) const {
  std::lock_guard lock(mutex_);
  for (const StoredTrader& t : traders_)
    if (t.member == member && t.trader == trader) return t;
  return std::nullopt;
}

std::vector<StoredTrader> TraderStore::TradersOf(int32_t member) const {
  std::lock_guard lock(mutex_);
  std::vector<StoredTrader> out;
  // Administrators and suspended traders are listed too; only the three categories are left out.
  // An unknown member gives an empty list.
  for (const StoredTrader& t : traders_)
    if (t.member == member && t.userCategory != kCollateralOperatorCategory && t.userCategory != kCustodianCategory &&
        t.userCategory != kClearingHouseCategory)
      out.push_back(t);
  return out;
}

bool TraderStore::Update(int32_t member, int32_t trader, const std::function<void(StoredTrader&)>& change) {
  std::lock_guard lock(mutex_);
  StoredTrader* t = Locate(member, trader);
  if (!t) return false;
  // The callback runs with the lock held, so it must not call back into the store: the mutex is
  // not recursive.
  change(*t);
  return true;
}

LogonCheck TraderStore::CheckLogon(int32_t member, int32_t trader, const std::string& password) const {
  std::lock_guard lock(mutex_);
  for (const StoredTrader& t : traders_) {
    if (t.member != member || t.trader != trader) continue;
    // The order decides the answer. A wrong password is refused before anything else is told, and
    // suspension outranks expiry, so a suspended trader with an expired password gets kSuspended.
    // An unknown trader gets the same answer as a wrong password.
    if (t.password != password) return LogonCheck::kRefused;
    if (IsSuspended(t)) return LogonCheck::kSuspended;
    return t.passwordExpired ? LogonCheck::kExpired : LogonCheck::kAccepted;
  }
  return LogonCheck::kRefused;
}

bool TraderStore::ChangePassword(int32_t member, int32_t trader, const std::string& oldPassword,
                                 const std::string& newPassword, std::string& error) {
  std::lock_guard lock(mutex_);
  StoredTrader* t = Locate(member, trader);
  // An unknown trader and a wrong old password give the same text. The error string is written
  // only on failure.
  if (!t || t->password != oldPassword) {
    error = "Invalid old password";
    return false;
  }
  if (newPassword.empty() || newPassword == t->password) {
    error = "New password not acceptable";
    return false;
  }
  t->password = newPassword;
  t->passwordExpired = false;
  return true;
}

bool TraderStore::ResetPassword(int32_t member, int32_t administrator, int32_t target,
                                const std::string& newPassword, std::string& error) {
  std::lock_guard lock(mutex_);
  // Administrator and target are both looked up under the same member, so an administrator cannot
  // reset another member's trader.
  const StoredTrader* admin = Locate(member, administrator);
  if (!admin || !admin->administrator) {
    error = "Password reset allowed to administrators only";
    return false;
  }
  StoredTrader* t = Locate(member, target);
  if (!t) {
    error = "Invalid Trader Id";
    return false;
  }
  // Lengths 8 and 10 are both accepted; 7 and 11 are not.
  if (newPassword.size() < 8 || newPassword.size() > 10) {
    error = "New password not acceptable";
    return false;
  }
  t->password = newPassword;
  // From now on CheckLogon answers kExpired to the new password, until ChangePassword clears the
  // flag.
  t->passwordExpired = true;
  return true;
}

int16_t TraderStore::CheckLimitsPassword(int32_t member, int32_t administrator, const std::string& password) const {
  std::lock_guard lock(mutex_);
  for (const StoredTrader& t : traders_) {
    if (t.member != member || t.trader != administrator) continue;
    // Someone who is no administrator gets the same refusal as a wrong password; expiry is told
    // only once the password matches.
    if (!t.administrator || t.limitsPassword != password) return kLimitsRefused;
    return t.limitsPasswordExpired ? kLimitsExpired : kLimitsAccepted;
  }
  return kLimitsRefused;
}

bool TraderStore::ChangeLimitsPassword(int32_t member, int32_t administrator, const std::string& oldPassword,
                                       const std::string& newPassword, std::string& error) {
  std::lock_guard lock(mutex_);
  StoredTrader* t = Locate(member, administrator);
  if (!t || !t->administrator || t->limitsPassword != oldPassword) {
    error = "Invalid old password";
    return false;
  }
  // The old password has just been matched with the stored one, so this also rules out keeping the
  // current password.
  if (newPassword.empty() || newPassword == oldPassword) {
    error = "New password not acceptable";
    return false;
  }
  t->limitsPassword = newPassword;
  t->limitsPasswordExpired = false;
  return true;
}

bool TraderStore::SetLimitsPassword(int32_t administrator, const std::string& password) {
  std::lock_guard lock(mutex_);
  bool found = false;
  for (StoredTrader& t : traders_) {
    // No member is given, so the administrators with this id in all members are changed; the
    // result is true if there was at least one.
    if (t.trader != administrator || !t.administrator) continue;
    t.limitsPassword = password;
    t.limitsPasswordExpired = false;
    found = true;
  }
  return found;
}

bool TraderStore::ExpireLimitsPassword(int32_t administrator) {
  std::lock_guard lock(mutex_);
  bool found = false;
  for (StoredTrader& t : traders_) {
    if (t.trader != administrator || !t.administrator) continue;
    // The password itself stays, so CheckLimitsPassword still matches it but answers
    // kLimitsExpired until it is changed or set anew.
    t.limitsPasswordExpired = true;
    found = true;
  }
  return found;
}

void TraderStore::AddTraderWithoutLending(int32_t member, int32_t trader) {
  std::lock_guard lock(mutex_);
  StoredTrader t;
  t.member = member;
  t.trader = trader;
  t.alias = "TRD" + std::to_string(trader);
  // Clears one bit of the default rights: 0x1FFFFFFF becomes 0x1FEFFFFF. The id should be new to
  // the member, because lookups stop at the first match.
  t.rights &= ~kLendingRight;
  traders_.push_back(t);
}

void TraderStore::AddTraders(int32_t member, int count) {
  std::lock_guard lock(mutex_);
  // Ids start at 300 or one above the member's highest, whichever is greater. Adding 5 to the
  // sample member gives 300 to 304, and the next call goes on from 305.
  int32_t next = 300;
  for (const StoredTrader& t : traders_)
    if (t.member == member) next = std::max(next, t.trader + 1);
  for (int i = 0; i < count; ++i, ++next) {
    StoredTrader t;
    t.member = member;
    t.trader = next;
    t.alias = "TRD" + std::to_string(next);
    // Every third trader is restricted, every seventh suspended.
    if (i % 3 == 1) t.rights = 0x17FFFFFF;
    // This must follow the restriction above, which assigns the whole word and would set the bit
    // again. At i = 13 both apply: 0x17FFFFFF becomes 0x177FFFFF.
    if (i % 7 == 6) t.rights &= ~(1u << 23);
    // The limits tell the added traders apart: i = 4 gets 104 for both. They start again from 100
    // on each call.
    t.grossBuy = 100 + i;
    t.grossSell = 100 + i;
    traders_.push_back(t);
  }
}

void TraderStore::SetLimitsCountOffset(int offset) {
  std::lock_guard lock(mutex_);
  // Only stored here; the traders and the list from TradersOf do not change with it.
  countOffset_ = offset;
}

int TraderStore::LimitsCountOffset() const {
  std::lock_guard lock(mutex_);
  return countOffset_;
}

}  // namespace testexchange
