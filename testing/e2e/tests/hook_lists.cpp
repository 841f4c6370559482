/*
 * Compares the hooks a running program reports as unset with a list kept in the source tree, or
 * writes that list anew. ProgramUnsetHooks takes a dump and UnsetHooksOf extracts the sorted
 * names; CheckHookList then sets them against ReadHookList's result, or has Regrouped merge them
 * into the kept text when the environment variable names an output. Both sides must be sorted for
 * the comparison to hold.
 */
#include "testing/e2e/tests/hook_lists.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <utility>

#include "testing/driver/driver.h"
#include "testing/e2e/tests/road_run.h"
#include "testing/support/build_paths.h"

namespace e2e {

namespace fs = std::filesystem;

namespace {

constexpr const char* kSection = "unset hooks";

// Lets a list saved with CR LF ends or trailing spaces match the program's names; a line of spaces
// alone becomes empty and counts as blank.
std::string WithoutLineEnd(std::string line) {
  while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
  return line;
}

bool IsName(const std::string& line) { return !line.empty() && line.front() != '#'; }

std::string NameLines(const std::vector<std::string>& names, const char* indent = "") {
  std::string text;
  for (const std::string& name : names) text += indent + name + "\n";
  return text;
}

std::string Listed(const std::vector<std::string>& names) {
  return names.empty() ? "  (none)\n" : NameLines(names, "  ");
}

// The kept list with `actual` in place of its names: each name stays in its
// group, a group left without names goes, new names go under a last group.
std::string Regrouped(const fs::path& kept, const std::vector<std::string>& actual) {
  const std::set<std::string> unset(actual.begin(), actual.end());
  std::set<std::string> placed;
  std::string text, group;
  bool groupHasNames = false;
  auto endGroup = [&] {
    if (groupHasNames) text += group;
    group.clear();
    groupHasNames = false;
  };
  std::istringstream in(ReadText(kept));
  bool leading = true;  // the file's own comment, up to its first blank line
  for (std::string line; std::getline(in, line);) {
    line = WithoutLineEnd(line);
    // Header lines are copied whatever the names are. A blank line must follow them, or the first
    // group's comment would be taken as part of the header.
    if (leading) {
      if (!line.empty() && line.front() == '#') {
        text += line + "\n";
        continue;
      }
      leading = false;
    }
    if (line.empty()) continue;
    if (!IsName(line)) {  // a group's comment (one line or more) starts the next group
      if (groupHasNames) endGroup();
      // Blank lines of the kept file are dropped, and this one newline before a group's first
      // comment puts the spacing back.
      if (group.empty()) group = "\n";
      group += line + "\n";
      continue;
    }
    if (!unset.count(line)) continue;
    group += line + "\n";
    groupHasNames = true;
    placed.insert(line);
  }
  // No comment follows the last group to close it, so it is closed here.
  endGroup();
  std::vector<std::string> unplaced;
  for (const std::string& name : actual)
    if (!placed.count(name)) unplaced.push_back(name);
  // For example, with x and z kept under their comments and w, x, z unset now, x and z stay where
  // they are and w lands here.
  if (!unplaced.empty()) {
    if (!text.empty() && text.back() != '\n') text += "\n";
    text += "\n# not yet placed: move each under the part that fills it\n" + NameLines(unplaced);
  }
  return text;
}

}  // namespace

bool UnsetHooksOf(const std::vector<platform::InspectRecord>& screen, std::vector<std::string>& names) {
  auto section = std::find_if(screen.begin(), screen.end(), [](const platform::InspectRecord& r) {
    return r.kind == "section" && r.depth == 0 && r.Field("name") == kSection;
  });
  // Without the section `names` stays untouched; a section without items answers true with an
  // empty list, meaning that no hook is unset.
  if (section == screen.end()) return false;
  names.clear();
  // The section ends at the next record of depth 0.
  for (auto it = section + 1; it != screen.end() && it->depth > 0; ++it)
    if (it->kind == "item") names.push_back(it->Field("text"));
  std::sort(names.begin(), names.end());
  return true;
}

fs::path HookListPath(const std::string& program) {
  const fs::path folder = fs::path(KDP_SOURCE_DIR) / "testing/e2e/tests";
  return folder / (program == "kdp" ? std::string("unset_hooks.txt") : "unset_hooks_" + program + ".txt");
}

std::vector<std::string> ReadHookList(const fs::path& path) {
  std::vector<std::string> names;
  std::istringstream in(ReadText(path));
  for (std::string line; std::getline(in, line);)
    if (line = WithoutLineEnd(line); IsName(line)) names.push_back(line);
  std::sort(names.begin(), names.end());
  return names;
}

// `actual` must come sorted, as UnsetHooksOf leaves it, since set_difference relies on it.
std::string CheckHookList(const std::string& program, const std::vector<std::string>& actual) {
  const fs::path kept = HookListPath(program);
  if (const char* out = std::getenv("KDP_E2E_UNSET_HOOKS_OUT"); out && *out) {
    // With the variable at /tmp/a.txt, kdp's list goes to that file and zelm's to
    // /tmp/unset_hooks_zelm.txt.
    const fs::path target = program == "kdp" ? fs::path(out) : fs::path(out).parent_path() / kept.filename();
    // The text is complete before the stream below truncates its target, so the kept list itself
    // can be the output.
    const std::string text = Regrouped(kept, actual);
    std::ofstream(target, std::ios::trunc) << text;
    std::fprintf(stderr, "wrote %zu unset hooks of %s to %s\n", actual.size(), program.c_str(), target.c_str());
    return "";
  }
  const std::vector<std::string> expected = ReadHookList(kept);
  std::vector<std::string> missing, extra;
  // Repeats count: a name twice on the list but once in `actual` is reported once as missing.
  std::set_difference(expected.begin(), expected.end(), actual.begin(), actual.end(), std::back_inserter(missing));
  std::set_difference(actual.begin(), actual.end(), expected.begin(), expected.end(), std::back_inserter(extra));
  if (missing.empty() && extra.empty()) return "";
  return "the unset hooks of " + program + " differ from " + kept.string() +
         "\non the list but set now (take them off):\n" + Listed(missing) + "unset but not on the list:\n" +
         Listed(extra) + "--- the list as " + program +
         " has it now (or run with KDP_E2E_UNSET_HOOKS_OUT=<file>) ---\n" + NameLines(actual);
}

bool ProgramUnsetHooks(pid_t pid, const fs::path& inspectFolder, std::vector<std::string>& names,
                       std::string& error) {
  testdriver::Driver driver(pid, inspectFolder.string());
  const std::optional<std::string> dump = driver.DumpText();
  if (!dump) {
    error = driver.Error();
    return false;
  }
  // On either failure `names` keeps what the caller had in it.
  if (!UnsetHooksOf(platform::ParseInspectDump(*dump), names)) {
    error = "its dump has no \"unset hooks\" section";
    return false;
  }
  return true;
}

}  // namespace e2e
