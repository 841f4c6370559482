// The checks a forked child role makes. A role runs outside the test
// framework, so a failed check names the condition (and, when given, what it
// was about) on stderr; the role's exit status carries the verdict back to
// the parent.
#pragma once

#include <cstdio>
#include <string>

namespace testsupport {

inline std::string RoleCheckWhat() { return {}; }
inline std::string RoleCheckWhat(const std::string& what) { return " (" + what + ")"; }

}  // namespace testsupport

// Ends the role with 1 when `condition` fails. An optional second argument
// says what the check was about.
#define KDP_ROLE_CHECK(condition, ...)                                                     \
  do {                                                                                     \
    if (!(condition)) {                                                                    \
      std::fprintf(stderr, "%s:%d: %s%s\n", __FILE__, __LINE__, #condition,                \
                   ::testsupport::RoleCheckWhat(__VA_ARGS__).c_str());                     \
      return 1;                                                                            \
    }                                                                                      \
  } while (0)

// Counts a failed `condition` into `failures` and lets the role go on, so one
// run reports every check that fails.
#define KDP_ROLE_COUNT(failures, condition)                                                \
  do {                                                                                     \
    if (!(condition)) {                                                                    \
      std::fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #condition);   \
      ++(failures);                                                                        \
    }                                                                                      \
  } while (0)
