// What the child roles that run the real companions from a staged
// installation share: the check that ends a role with a line naming what
// failed, and the port the gateway writes into the site file it runs with.
#pragma once

#include <cstdio>
#include <string>

#include "common/ini_file.h"

// Ends the role with 1 when `condition` fails, naming it and `what` on stderr.
#define KDP_ROLE_CHECK(condition, what)                                                                   \
  do {                                                                                                    \
    if (!(condition)) {                                                                                   \
      std::fprintf(stderr, "%s:%d: %s (%s)\n", __FILE__, __LINE__, #condition, std::string(what).c_str()); \
      return 1;                                                                                           \
    }                                                                                                     \
  } while (0)

namespace testsupport {

// The gateway's "GAQPort" in "Narv.ini" of the current folder: "0" until it
// listens.
inline std::string GaqPort() {
  char value[16] = {};
  ReadIniValue("RSC", "GAQPort", "0", value, sizeof value, "Narv.ini");
  return value;
}

}  // namespace testsupport
