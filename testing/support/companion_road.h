// What the child roles that run the real companions from a staged
// installation share: the role checks (role_checks.h), and the port the
// gateway writes into the site file it runs with.
#pragma once

#include <string>

#include "common/ini_file.h"
#include "testing/support/role_checks.h"

namespace testsupport {

// The gateway's "GAQPort" in "Narv.ini" of the current folder: "0" until it
// listens.
inline std::string GaqPort() {
  char value[16] = {};
  ReadIniValue("RSC", "GAQPort", "0", value, sizeof value, "Narv.ini");
  return value;
}

}  // namespace testsupport
