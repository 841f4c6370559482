// The test exchange's one store of traders, read by the older host and the
// NARVPlus hosts alike: who may log on with which password, whether that
// password has expired, each administrator's limits password, and the
// traders' limits that the limits download lists. Every call takes the
// store's lock: the hosts run on threads of their own.
#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace testexchange {

inline constexpr const char* kSamplePassword = "Kdp@2026";

struct StoredTrader {
  int32_t member = 0;
  int32_t trader = 0;
  std::string alias;
  std::string password = kSamplePassword;
  bool administrator = false;
  bool passwordExpired = false;
  std::string limitsPassword = kSamplePassword;  // administrators only
  bool limitsPasswordExpired = false;
  uint32_t rights = 0x1FFFFFFF;                   // NXActionId
  int32_t grossBuy = 500, grossSell = 500, netValue = 250;
  int32_t netBuyQty = -1, netSellQty = -1, singleOrderQty = -1, singleOrderValue = -1;
  int16_t userCategory = 0;                       // the log-on's user category: 15 a collateral operator
};

// The rights word's bit for the lending program (toolbar command 8030).
inline constexpr uint32_t kLendingRight = 0x100000;
// The rights word's active bit: a trader whose bit is clear is suspended.
inline constexpr uint32_t kActiveRight = 1u << 23;
inline bool IsSuspended(const StoredTrader& t) { return (t.rights & kActiveRight) == 0; }
inline constexpr int16_t kCollateralOperatorCategory = 15;
inline constexpr int16_t kCustodianCategory = 5;  // a custodian's user: 6A7A authorisation
inline constexpr int16_t kClearingHouseCategory = 10;  // the clearing house's user: SD/EP trade entry and view

// Member 1001: trader 101, the administrator 200, the collateral
// operator 150 (user category 15), the custodian 155 (user category 5) and
// trader 000 of user category 5, the member's deliveries view.
std::vector<StoredTrader> SampleTraders();

enum class LogonCheck { kRefused, kAccepted, kExpired, kSuspended };

// The older host's log-on status for a suspended trader (its text says so).
inline constexpr int16_t kLogonSuspended = 17;
inline constexpr const char* kSuspendedText = "Trader Suspended";

// Status of the limits password check (22009): 0 accepted, 218 expired.
inline constexpr int16_t kLimitsAccepted = 0;
inline constexpr int16_t kLimitsExpired = 218;
inline constexpr int16_t kLimitsRefused = 16;

class TraderStore {
 public:
  explicit TraderStore(std::vector<StoredTrader> traders = SampleTraders());

  std::optional<StoredTrader> Find(int32_t member, int32_t trader) const;
  // The member's traders (collateral operators and custodians are no traders).
  std::vector<StoredTrader> TradersOf(int32_t member) const;
  // Changes one trader under the store's lock; false when there is none.
  bool Update(int32_t member, int32_t trader, const std::function<void(StoredTrader&)>& change);
  bool Knows(int32_t member, int32_t trader) const { return Find(member, trader).has_value(); }

  LogonCheck CheckLogon(int32_t member, int32_t trader, const std::string& password) const;
  // The trader's own change: the old password must be the current one; the
  // new one ends an expiry.
  bool ChangePassword(int32_t member, int32_t trader, const std::string& oldPassword,
                      const std::string& newPassword, std::string& error);
  // An administrator's reset of a trader of its own member: the new password
  // is expired, so the trader's next log-on must change it.
  bool ResetPassword(int32_t member, int32_t administrator, int32_t target, const std::string& newPassword,
                     std::string& error);

  int16_t CheckLimitsPassword(int32_t member, int32_t administrator, const std::string& password) const;
  bool ChangeLimitsPassword(int32_t member, int32_t administrator, const std::string& oldPassword,
                            const std::string& newPassword, std::string& error);

  // Run-time commands of the exchange.
  bool SetLimitsPassword(int32_t administrator, const std::string& password);
  bool ExpireLimitsPassword(int32_t administrator);
  // Adds `count` traders to the member (ids from 300 on, aliases "TRD<id>").
  void AddTraders(int32_t member, int count);
  // One more trader of the sample password whose rights lack the lending program's.
  void AddTraderWithoutLending(int32_t member, int32_t trader);
  // The limits download's end tells the count plus this (a miscount).
  void SetLimitsCountOffset(int offset);
  int LimitsCountOffset() const;

 private:
  StoredTrader* Locate(int32_t member, int32_t trader);
  mutable std::mutex mutex_;
  std::vector<StoredTrader> traders_;
  int countOffset_ = 0;
};

}  // namespace testexchange
