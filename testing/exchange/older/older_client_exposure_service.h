// The older host's exposures of a member's clients (25005): the 52-byte
// answer (status at +8), the exposures in pages of twelve (unsolicited 25005,
// 408 bytes, the count at +20; entries of other members ride along, as the
// host sends them) and the end 25006 with the member's count at +8.
//
// Run-time commands: "client-exposure MEMBER CLIENT I|N|O|T EXPOSURE" adds an
// exposure; "client-exposure-refuse TEXT" refuses the next request.
#pragma once

#include <memory>

#include "testing/exchange/older/older_host_service.h"

namespace testexchange {

std::unique_ptr<OlderHostService> MakeOlderClientExposureService();

}  // namespace testexchange
