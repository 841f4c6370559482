/*
 * Turns ini files and environment variables into settings, packs some of them into a fixed
 * 344-byte record, and writes dialog values back. LoadHostLists fills a GatewaySiteSettings first,
 * and BuildConfigParam then takes hosts, ports and terminal id from it. The gaq.ini functions
 * share the table in GaqIniKeys: ReadGaqIni returns values at the table's indices, and SaveGaqIni
 * relies on those indices and on the state key being last.
 */
#include "gaqd/app/gateway_settings.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/files/atomic_rewrite.h"
#include "platform/files/install_path.h"
#include "platform/files/profile.h"
#include "platform/kernel/diagnostics.h"
#include "platform/net/address.h"
#include "protocol/byte_reader.h"

namespace {

constexpr uint32_t kValueRoom = 4096;

std::string ReadKey(const char* section, const char* key, const char* defaultText, const char* path) {
  std::string value(kValueRoom, '\0');
  const uint32_t n = platform::GetPrivateProfileString(section, key, defaultText, value.data(), kValueRoom, path);
  value.resize(n);
  return value;
}

// The error_code overload keeps a file system error from throwing; such an error, an unresolved
// name or a directory counts as no file.
bool FileExists(const char* name) {
  const platform::ResolvedPath resolved = platform::ResolveInstallPath(name);
  std::error_code ec;
  return resolved.ok() && std::filesystem::is_regular_file(resolved.path, ec);
}

// A decimal port as the system reads it: a text that is not a number gives 0.
int32_t PortOf(const std::string& text) { return static_cast<int32_t>(std::atoi(text.c_str())); }

// A text of 20 characters passes; one of 21 adds a warning and becomes "0", the same text a
// missing key gives.
std::string HostText(const char* key, GatewaySiteSettings& out) {
  std::string value = ReadKey("RSC", key, "0", kSiteSettingsFile);
  if (value.size() > kMaxHostText) {
    out.warnings.push_back(std::string("narv.ini: ") + key + " is longer than " + std::to_string(kMaxHostText) +
                           " characters and is not used\n");
    return "0";
  }
  return value;
}

}  // namespace

// The division and remainder isolate the hundreds digit: 10937 gives 109, then 9, so the choice is
// 3. The sign is dropped first because a negative remainder would match neither digit.
int16_t AuctionHostChoiceFor(int32_t equityPort1) {
  const int hundreds = (equityPort1 < 0 ? -equityPort1 : equityPort1) / 100 % 10;
  if (hundreds == 9) return 3;
  if (hundreds == 5) return 2;
  return 0;
}

// The first letter is both a digit and the base for the rest: "BCD" has base 1, then 1 + 2 and 1 +
// 3, giving 134. EncodeTerminalId must stay the inverse of this.
DecodedTerminalId DecodeTerminalId(std::string_view letters) {
  DecodedTerminalId result;
  std::string digits;
  bool valid = !letters.empty();
  int base = 0;
  for (size_t i = 0; i < letters.size(); ++i) {
    const char c = letters[i];
    if (c < 'A' || c > 'J') {
      valid = false;
      break;
    }
    const int place = c - 'A';
    if (i == 0) {
      base = place;
      digits += char('0' + base);
    } else {
      digits += char('0' + (base + place) % 10);
    }
    // Nine digits reach at most 999999999, which fits int32_t. The tenth is taken off again, so
    // the first nine still form the value.
    if (digits.size() > 9) {  // beyond the 32-bit range
      valid = false;
      digits.pop_back();
      break;
    }
  }
  result.value = (digits.empty() ? 0 : static_cast<int32_t>(std::atol(digits.c_str()))) - kTerminalIdShift;
  result.valid = valid;
  return result;
}

// Adding 10 keeps the difference from going negative: in 190 the base is 1, so the last letter is
// (0 - 1 + 10) % 10 = 9, 'J'. A negative number fails the digit test at its minus sign and gives
// an empty text.
std::string EncodeTerminalId(int32_t terminalId) {
  const std::string digits = std::to_string(static_cast<int64_t>(terminalId) + kTerminalIdShift);
  std::string letters;
  int base = 0;
  for (size_t i = 0; i < digits.size(); ++i) {
    const int d = digits[i] - '0';
    if (d < 0 || d > 9) return {};
    if (i == 0) {
      base = d;
      letters += char('A' + d);
    } else {
      letters += char('A' + (d - base + 10) % 10);
    }
  }
  return letters;
}

// Starts from a fresh structure, so no value or warning of an earlier load survives. The terminal
// id is read before the site file is checked, so it is filled in even when that file is missing.
bool LoadHostLists(GatewaySiteSettings& out, SettingsFailure& failure) {
  out = GatewaySiteSettings{};
  out.hostListCount = 1;
  if (!FileExists(kUserSettingsFile)) {
    failure = {"! File Error !", "KDP.INI File not found"};
    return false;
  }
  out.terminalIdText = ReadKey("RSC", "TermId", "0", kUserSettingsFile);
  const DecodedTerminalId decoded = DecodeTerminalId(out.terminalIdText);
  out.terminalId = decoded.value;
  out.terminalIdValid = decoded.valid;
  if (!FileExists(kSiteSettingsFile)) {
    failure = {"! File Error !", "narv.ini File not found"};
    return false;
  }
  out.primary = HostText("Primary", out);
  out.secondary = HostText("Secondary", out);
  out.portNo1 = PortOf(ReadKey("RSC", "PortNo1", "0", kSiteSettingsFile));
  out.portNo2 = PortOf(ReadKey("RSC", "PortNo2", "0", kSiteSettingsFile));
  auto readFour = [&](const char* hostKey, const char* portKey, std::array<HostAndPort, 4>& hosts) {
    for (int i = 0; i < 4; ++i) {
      const std::string h = std::string(hostKey) + std::to_string(i + 1);
      const std::string p = std::string(portKey) + std::to_string(i + 1);
      hosts[size_t(i)].host = HostText(h.c_str(), out);
      hosts[size_t(i)].port = PortOf(ReadKey("RSC", p.c_str(), "0", kSiteSettingsFile));
    }
  };
  readFour("EQTHOST", "EQTPORT", out.equityHosts);
  readFour("DERHOST", "DERPORT", out.derivativeHosts);
  readFour("QELHOST", "QELPORT", out.currencyHosts);
  // Must follow the reading of the equity hosts, because the choice comes from EQTPORT1.
  out.auctionHostChoice = AuctionHostChoiceFor(out.equityHosts[0].port);
  out.auctionHost = HostText("AUCHOST", out);
  out.auctionPrimaryHost = HostText("AUCPRHOST", out);
  out.auctionRecoveryHost = HostText("AUCDRHOST", out);
  out.auctionPort = PortOf(ReadKey("RSC", "AUCPORT", "1000", kSiteSettingsFile));
  out.auctionSitePort = PortOf(ReadKey("RSC", "AUCSITEPORT", "1001", kSiteSettingsFile));
  return true;
}

// The record starts zeroed, so unwritten offsets and the tails of short texts stay zero. The
// offsets are fixed, and the last field ends exactly at the record's size (340 + 4).
ConfigParamRecord BuildConfigParam(const GatewaySiteSettings& settings, const ConfigParamInputs& inputs) {
  ConfigParamRecord record{};
  uint8_t* p = record.data();
  protocol::StoreLe32(p + 0, static_cast<uint32_t>(-2));
  // With the count of 1 set by LoadHostLists this is 336, the record's size less its first 8
  // bytes.
  protocol::StoreLe32(p + 4, static_cast<uint32_t>(332 + 4 * settings.hostListCount));
  protocol::StoreLe32(p + 8, static_cast<uint32_t>(-902));
  protocol::StoreLe32(p + 12, 6800);
  p[16] = static_cast<uint8_t>(inputs.hour);
  p[17] = static_cast<uint8_t>(inputs.minute);
  p[18] = static_cast<uint8_t>(inputs.second);
  p[19] = inputs.optimizedMode ? 'Y' : 'N';
  protocol::StoreLe16(p + 20, static_cast<uint16_t>(inputs.millisecond));
  protocol::StoreLe32(p + 32, static_cast<uint32_t>(settings.portNo1));
  protocol::StoreLe32(p + 36, static_cast<uint32_t>(settings.portNo2));
  // Host texts fill at most their 20 bytes (longer ones were refused on reading).
  auto text = [&](size_t offset, size_t width, const std::string& value) {
    std::memcpy(p + offset, value.data(), value.size() < width ? value.size() : width);
  };
  text(44, 20, settings.primary);
  text(64, 20, settings.secondary);
  text(160, 20, settings.equityHosts[0].host);
  protocol::StoreLe32(p + 180, static_cast<uint32_t>(settings.equityHosts[0].port));
  text(184, 20, settings.equityHosts[1].host);
  protocol::StoreLe32(p + 204, static_cast<uint32_t>(settings.equityHosts[1].port));
  // A width of 39 leaves bytes 295 and 335 zero, so these texts are terminated even when cut. A
  // 20-character host text fills its field and has no terminator.
  text(256, 39, inputs.hostIpText);
  text(296, 39, inputs.hostMacText);
  protocol::StoreLe32(p + 336, static_cast<uint32_t>(settings.hostListCount));
  protocol::StoreLe32(p + 340, static_cast<uint32_t>(settings.terminalId));
  return record;
}

void SetConfigOptimizedMode(ConfigParamRecord& record, bool optimized) { record[19] = optimized ? 'Y' : 'N'; }

// Built on the first call and shared afterwards. SaveGaqIni takes the last entry as the state key,
// so a new key belongs before GAQ_STATE.
const std::vector<GaqIniKey>& GaqIniKeys() {
  static const std::vector<GaqIniKey> keys = {
      {"PORTL", "DOZ Port No.", 1015, 5, "common"},
      {"MEMBERID", "Member Id", 1008, 5, "common"},
      {"TRADERID", "Trader Id", 1009, 5, "common"},
      {"INTERFACEIP", "Interface IP", 1019, 19, "common"},
      {"PORT3", "Port 3", 1013, 5, "common"},
      {"HOST1", "NARV Host IP", 1006, 19, "NARV"},
      {"HOST2", "NARV Alt Host IP", 1007, 19, "NARV"},
      {"MCASTGRP", "NARV Host MultiCast IP", 1020, 19, "NARV"},
      {"PORT1", "Port 1", 1011, 5, "NARV"},
      {"PORT2", "Port 2", 1012, 5, "NARV"},
      {"UDPADDR", "NARV UDP Address", 1004, 19, "NARV"},
      {"UDPHOST", "NARV UDP  Host Port", 1018, 5, "NARV"},
      {"UDPPORT", "NARV UDP Port", 1005, 5, "NARV"},
      {"QELHOST", "NARVPlus Host IP", 1022, 19, "NARVPlus"},
      {"QELPORT", "NARVPlus Port No", 1021, 5, "NARVPlus"},
      {"QELHOSTALT", "NARVPlus Alt Host IP", 1025, 19, "NARVPlus"},
      {"QELPORTALT", "NARVPlus Alt Port No", 1026, 5, "NARVPlus"},
      {"UDPQELHOST", "NARVPlus Host MulticastIP", 1023, 19, "NARVPlus"},
      {"UDPINPORT", "NARVPlus UDP Host Port", 1024, 5, "NARVPlus"},
      {"UDPQELADDR", "NARVPlus UDP Address", 1016, 19, "NARVPlus"},
      {"UDPOUTPORT", "NARVPlus UDP Port", 1017, 5, "NARVPlus"},
      {"GAQ_STATE", "", 1039, 4, "state"},
  };
  return keys;
}

GaqIniValues ReadGaqIni(const char* path) {
  GaqIniValues values;
  for (const GaqIniKey& k : GaqIniKeys()) values.push_back(ReadKey("RSC", k.key, "<none>", path));
  return values;
}

// Just the second character decides: "03" gives 257, "12" gives 256, and a one-character text
// gives 1.
int HostModeWordFromState(const std::string& gaqState) {
  const char second = gaqState.size() >= 2 ? gaqState[1] : '\0';
  if (second == '2') return 256;
  if (second == '3') return 257;
  return 1;
}

char HostModeLetter(int hostModeWord) {
  switch (hostModeWord) {
    case 256: return '2';
    case 257: return '3';
    default: return '1';
  }
}

// GAQ_STATE is reread from the file, not taken from values, so its stored first character
// survives. A stored "13" with word 256 becomes "12"; a missing state goes through "0" and "00" to
// "02".
bool SaveGaqIni(const GaqIniValues& values, const GaqIniValues& saved, int hostModeWord, const char* path) {
  const std::vector<GaqIniKey>& keys = GaqIniKeys();
  const size_t stateIndex = keys.size() - 1;
  for (size_t i = 0; i < stateIndex && i < values.size(); ++i) {
    platform::WritePrivateProfileString("RSC", keys[i].key, values[i].c_str(), path);
  }
  std::string state = ReadKey("RSC", "GAQ_STATE", "<none>", path);
  // A missing or one-character state has no broadcast option to keep: "0".
  if (state == "<none>" || state.empty()) state = "0";
  if (state.size() < 2) state.resize(2, '0');
  state[1] = HostModeLetter(hostModeWord);
  platform::WritePrivateProfileString("RSC", "GAQ_STATE", state.c_str(), path);
  bool changed = false;
  // An entry absent from either list compares as an empty text, so a short list is not read past
  // its end.
  for (size_t i = 0; i < stateIndex; ++i) {
    const std::string& now = i < values.size() ? values[i] : std::string();
    const std::string& before = i < saved.size() ? saved[i] : std::string();
    if (now != before) changed = true;
  }
  return changed;
}

// The source is read whole before the target is written, and binary mode keeps its line ends
// unchanged.
bool BackupGatewaySettings(const char* from, const char* to) {
  const platform::ResolvedPath source = platform::ResolveInstallPath(from);
  const platform::ResolvedPath target = platform::ResolveInstallPath(to);
  if (!source.ok() || !target.ok()) return false;
  std::ifstream in(source.path, std::ios::binary);
  if (!in) return false;
  std::string contents((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return platform::WriteFileAtomically(target.path, contents);
}

// An unset or empty variable gives loopback silently; a malformed one gives loopback with a
// diagnostic.
uint32_t ListenAddressSetting() {
  const char* value = std::getenv("KDP_GAQD_LISTEN_ADDRESS");
  if (value && *value) {
    if (std::optional<uint32_t> ip = platform::ParseIpv4(value)) return *ip;
    platform::Diagnostic("KDP_GAQD_LISTEN_ADDRESS \"%s\" is not an address; listening on 127.0.0.1", value);
  }
  return platform::kInaddrLoopback;
}

// Length is the one test here: a value that is not nine characters long is passed over without a
// message.
std::string ResetPasswordSetting() {
  const char* value = std::getenv("KDP_GAQD_RESET_PASSWORD");
  if (value && std::strlen(value) == 9) return value;
  return "PriorWord";
}
