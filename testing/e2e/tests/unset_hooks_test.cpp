// The hooks the real programs still leave unset once kdp's session is ready,
// as their inspection dumps list them ("unset hooks"), against the lists kept
// beside this test (hook_lists.h): kdp's unset_hooks.txt and the companions'
// unset_hooks_zelm.txt, unset_hooks_kolvin.txt and unset_hooks_gaqd.txt, all
// from the one road. A piece wired into a program takes its names off its
// list; a hook that falls unset puts one on. On a mismatch the failure names
// both sides and prints the whole list as it now is. A hook kdp's log names
// as called unset must be on the dump's list too (set later, it came too late
// for that call).
//
// To write the lists anew from the programs as they are:
//   KDP_E2E_UNSET_HOOKS_OUT=$PWD/testing/e2e/tests/unset_hooks.txt ctest --test-dir build -R UnsetHooks
// (the role writes the lists there and passes).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "testing/e2e/tests/hook_lists.h"
#include "testing/e2e/tests/road_run.h"
#include "testing/support/child_process.h"
#include "testing/support/network_namespace.h"

namespace unset_hooks {
namespace {


// The hooks kdp's log names as called while unset ("not built in this version: <hook>").
std::vector<std::string> LoggedUnset(const std::string& log) {
  static const std::string kMark = "not built in this version: ";
  std::vector<std::string> names;
  std::istringstream in(log);
  for (std::string line; std::getline(in, line);) {
    const size_t at = line.find(kMark);
    if (at != std::string::npos) names.push_back(line.substr(at + kMark.size()));
  }
  std::sort(names.begin(), names.end());
  names.erase(std::unique(names.begin(), names.end()), names.end());
  return names;
}

// The workstation reaches session ready with the sample trader; its dump
// then lists exactly the hooks the list names.
KDP_CHILD_ROLE(UnsetHooksAtSessionReady) {
  e2e::RoadRun run(std::getenv("E2E_FOLDER"), std::getenv("KDP_NAMESPACE"));
  auto fail = [&](const std::string& what) {
    std::fprintf(stderr, "%s (kdp %s)\n--- kdp log ---\n%s\n", what.c_str(), run.KdpState().c_str(),
                 run.KdpLog().c_str());
    return 1;
  };
  if (!run.Start({})) return fail(run.Error());
  if (!run.WaitForLog("session ready (user category 0)")) return fail("the session did not become ready");
  std::vector<std::string> actual;
  if (!run.WaitForScreen([&](const auto& screen) { return e2e::UnsetHooksOf(screen, actual); }))
    return fail("kdp's dump has no \"unset hooks\" section");
  // The companions kdp started, each from its own dump, while they run.
  std::string differences;
  for (const auto& [image, program] : {std::pair{"Zelm", "zelm"}, {"Kolvin", "kolvin"}, {"Gaqd", "gaqd"}}) {
    const std::vector<platform::ProcessEntry> found = platform::FindProcessesByImageName(image);
    std::vector<std::string> names;
    std::string error = found.size() == 1 ? "" : std::to_string(found.size()) + " processes of that name";
    if (error.empty() && !e2e::ProgramUnsetHooks(found.front().pid, run.Folder() / "inspect", names, error))
      error = "no list: " + error;
    differences += error.empty() ? e2e::CheckHookList(program, names) : std::string(image) + ": " + error + "\n";
  }
  run.Stop();

  // A hook the log names as not built must still be unset: one set after
  // its first call is wired too late for that call.
  const std::vector<std::string> logged = LoggedUnset(run.KdpLog());
  std::vector<std::string> late;
  std::set_difference(logged.begin(), logged.end(), actual.begin(), actual.end(), std::back_inserter(late));
  if (!late.empty() && !std::getenv("KDP_E2E_UNSET_HOOKS_OUT")) {
    std::string text;
    for (const std::string& name : late) text += "  " + name + "\n";
    return fail("called unset, then set by session ready:\n" + text);
  }
  differences = e2e::CheckHookList("kdp", actual) + differences;
  if (differences.empty()) return 0;
  std::fprintf(stderr, "%s", differences.c_str());
  return 1;
}

TEST(UnsetHooks, TheDumpsAtSessionReadyListExactlyTheHooksOnEachProgramsList) {
  const auto limit = std::chrono::duration_cast<std::chrono::seconds>(e2e::RoadWait() * 2) + std::chrono::seconds(20);
  EXPECT_EQ(e2e::RunRoad("UnsetHooksAtSessionReady", limit), 0);
}

}  // namespace
}  // namespace unset_hooks
