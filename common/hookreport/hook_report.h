// How a program tells of the hooks its states leave unset (common/named_hook.h):
// the inspection dump (KDP_INSPECT) lists them in its "unset hooks" section,
// and a hook called unset names itself once in the program's log. Each
// program's main calls one of these before it wires its states.
#pragma once

#include <string_view>

// The "unset hooks" section the end-to-end tests compare with each program's list.
inline constexpr std::string_view kUnsetHooksSection = "unset hooks";

// Adds the "unset hooks" section to the program's inspection dumps.
void ListUnsetHooksInDump();

// The section, and each unset hook called named on stderr as
// "<program>: not built in this version: <hook>" (for a program whose log
// is not a window of its own).
void ReportUnsetHooks(std::string_view program);
