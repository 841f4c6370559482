// The lists of hooks each real program leaves unset (its inspection dump's
// "unset hooks" section), against the list kept for it beside the tests:
// unset_hooks.txt for kdp, unset_hooks_<program>.txt for the others. A list
// holds one name a line, grouped under comment lines ("# stop-loss orders")
// that name the part of the system that fills them; blank lines and comments
// are not names.
//
// KDP_E2E_UNSET_HOOKS_OUT=<file> writes kdp's list as the program has it to
// <file> and each other program's beside it (unset_hooks_<program>.txt in the
// same folder), keeping the groups of the lists as they are; a name no group
// holds goes under a last group to be placed by hand.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/window/inspect.h"

namespace e2e {

// The items of the dump's "unset hooks" section, sorted; false when the dump has none.
bool UnsetHooksOf(const std::vector<platform::InspectRecord>& screen, std::vector<std::string>& names);

// The kept list of a program ("kdp", "zelm", "kolvin", "gaqd", "launcher", "yemra").
std::filesystem::path HookListPath(const std::string& program);
// Its names, sorted (comments and blank lines left out).
std::vector<std::string> ReadHookList(const std::filesystem::path& path);

// Compares a program's unset hooks with its kept list: "" when they agree,
// else what differs and the whole list as the program has it. Under
// KDP_E2E_UNSET_HOOKS_OUT the list is written instead and "" answered.
std::string CheckHookList(const std::string& program, const std::vector<std::string>& actual);

// The unset hooks of a running program `pid` from a fresh dump in
// `inspectFolder`; false with `error` when it gives none.
bool ProgramUnsetHooks(pid_t pid, const std::filesystem::path& inspectFolder, std::vector<std::string>& names,
                       std::string& error);

}  // namespace e2e
