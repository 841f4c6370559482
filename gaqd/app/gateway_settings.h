// The gateway's settings: the host lists of the site file "narv.ini" (section
// RSC) and the terminal id of ".\PROFILE\KDP.INI", read at start-up into the
// configuration record that begins every binary log; the gateway's own
// "gaq.ini" that the settings dialog shows and edits; and the settings this
// system adds (listen address, reset password).
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

inline constexpr const char* kSiteSettingsFile = ".\\narv.ini";
inline constexpr const char* kUserSettingsFile = ".\\PROFILE\\KDP.INI";
inline constexpr const char* kGatewaySettingsFile = ".\\gaq.ini";
inline constexpr const char* kGatewaySettingsBackup = ".\\gaq.old";

// Host texts longer than this are refused (the host counts as not configured):
// the configuration record keeps them in 20-byte fields.
inline constexpr size_t kMaxHostText = 20;

struct HostAndPort {
  std::string host = "0";
  int32_t port = 0;
};

struct GatewaySiteSettings {
  std::string primary = "0";    // NARV primary host (Primary)
  std::string secondary = "0";  // NARV secondary host (Secondary)
  int32_t portNo1 = 0;
  int32_t portNo2 = 0;
  std::array<HostAndPort, 4> equityHosts;      // EQTHOST1..4 / EQTPORT1..4
  std::array<HostAndPort, 4> derivativeHosts;  // DERHOST / DERPORT
  std::array<HostAndPort, 4> currencyHosts;    // QELHOST / QELPORT
  std::string terminalIdText = "0";
  int32_t terminalId = 0;
  bool terminalIdValid = false;
  int16_t auctionHostChoice = 0;
  // The auction host: one host for every site mode but 3 (AUCHOST, port
  // AUCPORT, default 1000), and for mode 3 a primary and a disaster-recovery
  // host (AUCPRHOST, AUCDRHOST, both on AUCSITEPORT, default 1001).
  std::string auctionHost = "0";
  std::string auctionPrimaryHost = "0";
  std::string auctionRecoveryHost = "0";
  int32_t auctionPort = 1000;
  int32_t auctionSitePort = 1001;
  int32_t hostListCount = 1;
  // Lines for the text log about values that were refused.
  std::vector<std::string> warnings;
};

struct SettingsFailure {
  std::string caption;
  std::string text;
};

// Reads the host lists and the terminal id. False, with the box to show
// before the gateway ends (exit code 0), when either file is missing.
bool LoadHostLists(GatewaySiteSettings& out, SettingsFailure& failure);

// 3 when the hundreds digit of EQTPORT1 is 9, 2 when it is 5, else 0.
int16_t AuctionHostChoiceFor(int32_t equityPort1);

// Terminal ids are kept in the user file as letters: the first letter 'A'..'J'
// stands for the base digit 0..9 and is that digit; each following letter
// 'A'..'J' stands for the digit (base + its place) modulo 10. The digit string
// read as a number, less kTerminalIdShift, is the terminal id. An unknown
// letter makes the result invalid; the digits read so far still count.
inline constexpr int32_t kTerminalIdShift = 0;
struct DecodedTerminalId {
  int32_t value = 0;
  bool valid = false;
};
DecodedTerminalId DecodeTerminalId(std::string_view letters);
// The letters that decode to `terminalId` (for the stager and tests).
std::string EncodeTerminalId(int32_t terminalId);

// The machine's identity as some converted fields and the configuration record carry it.
struct HostIdentity {
  std::string ipText;   // dotted IPv4 of the machine's first address, empty when unknown
  std::string macText;  // twelve lower-case hex digits, empty when unknown
};

// ---- The configuration record ----------------------------------------------

inline constexpr int32_t kConfigParamLength = 336;  // after its first 8 bytes
inline constexpr size_t kConfigParamSize = 344;
using ConfigParamRecord = std::array<uint8_t, kConfigParamSize>;

struct ConfigParamInputs {
  int hour = 0, minute = 0, second = 0, millisecond = 0;
  bool optimizedMode = false;
  std::string hostIpText;   // at most 39 characters kept
  std::string hostMacText;
};
ConfigParamRecord BuildConfigParam(const GatewaySiteSettings& settings, const ConfigParamInputs& inputs);
void SetConfigOptimizedMode(ConfigParamRecord& record, bool optimized);

// ---- gaq.ini ---------------------------------------------------------------

struct GaqIniKey {
  const char* key;
  const char* label;  // the settings dialog's label ("" for the mode buttons)
  int control;        // the dialog's control
  int room;           // characters the system kept when reading
  const char* group;  // "common", "NARV", "NARVPlus", "state"
};
// The 22 keys in the dialog's order; GAQ_STATE last.
const std::vector<GaqIniKey>& GaqIniKeys();

// Values by key, read with the default "<none>". Values are read whole: a
// value longer than the dialog's room is kept, so saving the dialog never
// cuts a setting it did not change.
using GaqIniValues = std::vector<std::string>;  // in GaqIniKeys() order
GaqIniValues ReadGaqIni(const char* path = kGatewaySettingsFile);

// The host-mode word of the dialog: 1 NARVPlus only, 256 NARV only, 257 both.
int HostModeWordFromState(const std::string& gaqState);
char HostModeLetter(int hostModeWord);  // '1', '2', '3'; '1' for any other word

// Saves the dialog: writes the 21 keys and then GAQ_STATE with its second
// character from the host-mode word (the first kept). Returns whether any
// value differs from `saved` (the restart message is shown then).
bool SaveGaqIni(const GaqIniValues& values, const GaqIniValues& saved, int hostModeWord,
                const char* path = kGatewaySettingsFile);
inline constexpr const char* kGaqIniChangedText =
    "Gaq.ini has been changed..\nFor bringing the change into effect,\nyou will have to shutdown GAQ and start again";

// Copies "gaq.ini" to "gaq.old"; nothing when either cannot be opened.
bool BackupGatewaySettings(const char* from = kGatewaySettingsFile, const char* to = kGatewaySettingsBackup);

// ---- Settings this system adds ----------------------------------------------

// The workstation listener's address: KDP_GAQD_LISTEN_ADDRESS (dotted IPv4),
// default 127.0.0.1 because the workstation runs on the same machine.
uint32_t ListenAddressSetting();
// The old-password text of the NARVPlus password reset: KDP_GAQD_RESET_PASSWORD,
// nine letters, default "PriorWord".
std::string ResetPasswordSetting();
