// Steps of the trade booking that belong to pieces still to come: the client
// trade store and the position windows (issue 25), the trade files and slips
// (issue 24). Each stand-in does what keeps the booking sound without its
// piece and says once in the log which issue brings it.
#pragma once

#include <cstdint>
#include <string_view>


// One line a stand-in, the first time it runs.
void NoteStandIn(std::string_view what, std::string_view issue);
