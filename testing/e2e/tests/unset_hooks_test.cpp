// The hooks the real kdp still leaves unset once its session is ready, as its
// inspection dump lists them ("unset hooks"), against the list kept beside
// this test (unset_hooks.txt: one name a line, sorted). A piece wired into
// the program takes its names off that list; a hook that falls unset puts
// one on. On a mismatch the failure names both sides and prints the whole
// list as it now is. A hook the log names as called unset must be on the
// dump's list too (set later, it came too late for that call).
//
// To write the list anew from the program as it is:
//   KDP_E2E_UNSET_HOOKS_OUT=$PWD/testing/e2e/tests/unset_hooks.txt ctest --test-dir build -R UnsetHooks
// (the role writes the list there and passes).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "testing/e2e/tests/road_run.h"
#include "testing/support/child_process.h"
#include "testing/support/network_namespace.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kSection = "unset hooks";

fs::path ExpectedListPath() { return fs::path(KDP_SOURCE_DIR) / "testing/e2e/tests/unset_hooks.txt"; }

std::vector<std::string> ReadList(const fs::path& path) {
  std::vector<std::string> names;
  std::istringstream in(e2e::ReadText(path));
  for (std::string line; std::getline(in, line);) {
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
    if (!line.empty()) names.push_back(line);
  }
  std::sort(names.begin(), names.end());
  return names;
}

// The items of the dump's "unset hooks" section; false when the dump has none.
bool UnsetHooksOf(const std::vector<platform::InspectRecord>& screen, std::vector<std::string>& names) {
  auto section = std::find_if(screen.begin(), screen.end(), [](const platform::InspectRecord& r) {
    return r.kind == "section" && r.depth == 0 && r.Field("name") == kSection;
  });
  if (section == screen.end()) return false;
  names.clear();
  for (auto it = section + 1; it != screen.end() && it->depth > 0; ++it)
    if (it->kind == "item") names.push_back(it->Field("text"));
  std::sort(names.begin(), names.end());
  return true;
}

// One name a line, as the list file keeps them.
std::string Lines(const std::vector<std::string>& names, const char* indent = "") {
  std::string text;
  for (const std::string& name : names) text += indent + name + "\n";
  return text;
}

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

std::string Listed(const std::vector<std::string>& names) {
  return names.empty() ? "  (none)\n" : Lines(names, "  ");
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
  if (!run.WaitForScreen([&](const auto& screen) { return UnsetHooksOf(screen, actual); }))
    return fail("kdp's dump has no \"unset hooks\" section");
  run.Stop();

  if (const char* out = std::getenv("KDP_E2E_UNSET_HOOKS_OUT"); out && *out) {
    std::ofstream(out, std::ios::trunc) << Lines(actual);
    std::fprintf(stderr, "wrote %zu unset hooks to %s\n", actual.size(), out);
    return 0;
  }
  // A hook the log names as not built must still be unset: one set after
  // its first call is wired too late for that call.
  const std::vector<std::string> logged = LoggedUnset(run.KdpLog());
  std::vector<std::string> late;
  std::set_difference(logged.begin(), logged.end(), actual.begin(), actual.end(), std::back_inserter(late));
  if (!late.empty()) return fail("called unset, then set by session ready:\n" + Listed(late));

  const std::vector<std::string> expected = ReadList(ExpectedListPath());
  std::vector<std::string> missing, extra;
  std::set_difference(expected.begin(), expected.end(), actual.begin(), actual.end(), std::back_inserter(missing));
  std::set_difference(actual.begin(), actual.end(), expected.begin(), expected.end(), std::back_inserter(extra));
  if (missing.empty() && extra.empty()) return 0;
  std::fprintf(stderr,
               "the unset hooks differ from %s\n"
               "on the list but set now (take them off):\n%s"
               "unset but not on the list:\n%s"
               "--- the list as kdp has it now (or run with KDP_E2E_UNSET_HOOKS_OUT=<file>) ---\n%s",
               ExpectedListPath().c_str(), Listed(missing).c_str(), Listed(extra).c_str(), Lines(actual).c_str());
  return 1;
}

TEST(UnsetHooks, TheDumpAtSessionReadyListsExactlyTheHooksOnTheList) {
  const auto limit = std::chrono::duration_cast<std::chrono::seconds>(e2e::RoadWait() * 2) + std::chrono::seconds(20);
  EXPECT_EQ(e2e::RunRoad("UnsetHooksAtSessionReady", limit), 0);
}

}  // namespace
