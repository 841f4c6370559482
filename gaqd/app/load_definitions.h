// LoadMessageDefinitions: everything the gateway loads before its listener
// opens, in the system's order: the contract masters, "GAQMsg.txt",
// "gaq.dat", the settings (host lists and the configuration record),
// "ums.dat", the cross-check of the files, and the machine's identity.
#pragma once

#include <string>

#include "gaqd/app/gateway_settings.h"
#include "gaqd/messages/definition_reader.h"

class Gateway;

enum class LoadOutcome {
  kLoaded,
  kFailed,     // a box was shown; start-up returns 0
  kEndProcess, // a settings file is missing: the box was shown, the process ends with exit code 0
};

// `expected` defaults to the built-in integrity values.
LoadOutcome LoadMessageDefinitions(Gateway& gateway, const IntegrityValues* expected = nullptr);

// The machine's address and network card texts; `problem` receives the box
// text when the host name cannot be read.
HostIdentity ReadHostIdentity(std::string* problem);
