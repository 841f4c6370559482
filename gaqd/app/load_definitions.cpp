/*
 * Fills the Gateway passed in, step by step, from the installed files. Each text file is read
 * whole into one reused string and parsed together with the integrity value for that file. The
 * parsed results gather in one definition set, which is cross-checked after the last file. A
 * failed load step shows a box and returns at once, so later steps can rely on earlier ones; an
 * unreadable host name also shows a box but does not stop the load. Settings and identity end up
 * in the configuration parameter given to the logs.
 */
#include "gaqd/app/load_definitions.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>

#include "gaqd/app/gateway.h"
#include "gaqd/messages/message_catalog.h"
#include "platform/files/install_path.h"
#include "platform/kernel/diagnostics.h"
#include "platform/net/address.h"
#include "platform/net/socket.h"

namespace {

// On failure `error` holds an errno-style number, so callers can hand it to strerror; `text` is
// replaced only once the file has opened.
bool ReadWhole(const char* name, std::string& text, int& error) {
  const platform::ResolvedPath resolved = platform::ResolveInstallPath(name);
  if (!resolved.ok()) {
    error = ENOENT;
    return false;
  }
  std::ifstream in(resolved.path, std::ios::binary);
  if (!in) {
    // A failed stream open need not set errno, so ENOENT stands in for zero and the box does not
    // report success.
    error = errno ? errno : ENOENT;
    return false;
  }
  text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  if (in.bad()) {
    error = EIO;
    return false;
  }
  return true;
}

}  // namespace

HostIdentity ReadHostIdentity(std::string* problem) {
  HostIdentity id;
  std::string name;
  if (platform::GetHostName(name) != 0) {
    if (problem) *problem = "gethostname failed, error = " + std::to_string(platform::LastSocketError());
  } else {
    std::vector<uint32_t> addresses;
    // Only the first 25 characters of the name are looked up. A failed lookup leaves ipText as it
    // was and is not reported through `problem`.
    if (platform::ResolveHostName(name.substr(0, 25), addresses) == 0 && !addresses.empty()) {
      id.ipText = platform::FormatIpv4(addresses.front());
    }
  }
  if (auto mac = platform::NetworkCardAddress()) {
    // Six bytes at two hex digits each take 12 characters and a terminator.
    char text[16];
    std::snprintf(text, sizeof text, "%02x%02x%02x%02x%02x%02x", (*mac)[0], (*mac)[1], (*mac)[2], (*mac)[3], (*mac)[4],
                  (*mac)[5]);
    id.macText = text;
  }
  return id;
}

LoadOutcome LoadMessageDefinitions(Gateway& g, const IntegrityValues* expected) {
  const IntegrityValues& sums = expected ? *expected : BuiltInIntegrity();
  ContractLoadTimes times;
  ContractLoadFailure contractFailure;
  const platform::ResolvedPath masters = platform::ResolveInstallPath("Master files");
  if (!LoadContractMasters(masters.path, g.contracts, contractFailure, &times)) {
    g.ShowBox(contractFailure.caption, contractFailure.text);
    // A missing or unreadable master ends the gateway.
    return LoadOutcome::kEndProcess;
  }
  g.contractTimes = times;

  DefinitionFailure failure;
  std::string text;
  int error = 0;
  // The three readers below add to this one set, so a repeated load has to start from an empty
  // one.
  g.definitions = DefinitionSet{};
  if (!ReadWhole("GAQMsg.txt", text, error)) {
    g.ShowBox("! GAQMsg.txt!", std::strerror(error));
    return LoadOutcome::kFailed;
  }
  if (!ReadMessageList(text, sums.gaqMsg, g.definitions.table, failure)) {
    g.ShowBox(failure.caption, failure.text);
    return LoadOutcome::kFailed;
  }
  if (!ReadWhole("gaq.dat", text, error)) {
    g.ShowBox("! gaq.dat!", std::strerror(error));
    return LoadOutcome::kFailed;
  }
  if (!ReadDefinitionFile(text, 'I', sums.gaqDat, g.definitions, failure)) {
    g.ShowBox(failure.caption, failure.text);
    return LoadOutcome::kFailed;
  }

  SettingsFailure settingsFailure;
  if (!LoadHostLists(g.settings, settingsFailure)) {
    g.ShowBox(settingsFailure.caption, settingsFailure.text);
    return LoadOutcome::kEndProcess;
  }
  // The terminal number is known only once LoadHostLists has filled the settings.
  g.slots[1].terminalId = g.settings.terminalId;

  if (!ReadWhole("ums.dat", text, error)) {
    g.ShowBox("! Ums.dat!", std::strerror(error));
    return LoadOutcome::kFailed;
  }
  if (!ReadDefinitionFile(text, 'U', sums.umsDat, g.definitions, failure)) {
    g.ShowBox(failure.caption, failure.text);
    return LoadOutcome::kFailed;
  }
  if (!CheckCatalogCount(g.definitions, failure)) {
    g.ShowBox(failure.caption, failure.text);
    return LoadOutcome::kFailed;
  }

  std::string problem;
  g.identity = ReadHostIdentity(&problem);
  if (!problem.empty()) g.ShowBox("", problem);

  // One reading supplies all four time parts, so they belong to the same instant.
  const LogTimeTexts t = g.logs.Times();
  ConfigParamInputs inputs;
  inputs.hour = t.hour;
  inputs.minute = t.minute;
  inputs.second = t.second;
  inputs.millisecond = t.millisecond;
  inputs.hostIpText = g.identity.ipText;
  inputs.hostMacText = g.identity.macText;
  g.logs.SetConfigParam(BuildConfigParam(g.settings, inputs));
  platform::Diagnostic("Read UMS Formats");
  return LoadOutcome::kLoaded;
}
