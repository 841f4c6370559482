// The older host's trade rectification (code 1847): one answer per request.
// A request is accepted unless its new client id begins with "REJ" (refused
// with "Client Code not registered") or a run-time command set its trade's
// answer: "rect-answer TRADE accept|neither|refuse TEXT..." (neither answers
// with a status below 0).
//
// Each accepted request is told, as the notice 1194 (one entry: the scrip,
// trade, new client id, side, status "A" and new client type), to the
// trade's trader and the member's administrators (0 and 200) logged on;
// "rect-notice off" leaves the notice out, "rect-notice on" sends it again.
#pragma once

#include <memory>

#include "testing/exchange/older/older_host_service.h"

namespace testexchange {

std::unique_ptr<OlderHostService> MakeOlderRectificationService();

}  // namespace testexchange
