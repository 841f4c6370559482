// The older host's news headlines of the day, asked for at log-on (1124):
// the 10-byte answer with the request's key (status 0), the headlines in
// pages of at most fourteen (unsolicited 1124, 728 bytes; each headline of
// type 1 with the text "NEWS HEADLINE n") and the end (1125) with their
// count; three headlines at first.
//
// Run-time commands: "logon-news N" (N headlines, 0 to 200, from the next
// request on), "logon-news refuse STATUS" (the next request answered with
// that status and no headlines).
#pragma once

#include <memory>

#include "testing/exchange/older/older_host_service.h"

namespace testexchange {

std::unique_ptr<OlderHostService> MakeOlderNewsService();

}  // namespace testexchange
