// The older host's register of the users at a member's terminals: per member
// the registrations (the sample member 1001 starts with four, on branches 1,
// 2 and 12), the download by a range of branch ids (1163: the reply, pages
// of two, the end 1164 with the total), additions (1161) and changes or
// deletions (1162) answered with the change's stamp, or refused.
//
// Run-time commands ("zub registration ..." or "registration ..."):
//   registration refuse N TEXT      the next N additions or changes are refused with TEXT
//   registration refuse-download TEXT   the next download is refused with TEXT
//   registration total-off N        the next end's total is N away
//   registration more N             N registrations more for member 1001 (branch 20 on)
#pragma once

#include <memory>

#include "testing/exchange/older/older_host_service.h"

namespace testexchange {

inline constexpr const char* kRegistrationAdded = "User Registered Successfully";
inline constexpr const char* kRegistrationChanged = "User Details Updated Successfully";

std::unique_ptr<OlderHostService> MakeOlderRegistrationService();

}  // namespace testexchange
