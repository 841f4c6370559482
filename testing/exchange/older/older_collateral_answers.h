// The older host's collateral answers for the collateral operator: the member
// master (1397 pages of 12 members with a bank name, the end 1398), the
// collateral addition (1099 with the time it was added, kept for the day) and
// the day's collateral records (1100 pages of 10, the end 1399). Part of the
// member limits service.
#pragma once

#include <cstdint>
#include <vector>

#include "protocol/collateral.h"
#include "testing/exchange/older/older_host_service.h"

namespace testexchange {

class OlderCollateralAnswers {
 public:
  OlderCollateralAnswers();
  static bool Answers(int32_t code);
  void Answer(const OlderHostRequest& request, const OlderHostAnswer& answer);

 private:
  void AddCollateral(const OlderHostRequest& request, const OlderHostAnswer& answer);

  std::vector<protocol::MemberMasterEntry> members_;
  std::vector<protocol::CollateralPdEntry> additions_;
};

}  // namespace testexchange
