#include "testing/stager/staged_keys.h"

#include <cstdio>
#include <cstdlib>

#include "gaqd/app/gateway_settings.h"

namespace teststager {
namespace {

int Number(const std::string& digits) { return std::atoi(digits.c_str()); }

// The letter form the gateway decodes from TermId (gaqd/app/gateway_settings.h):
// the first letter 'A'..'J' is the base digit, each later letter the digit
// less the base, modulo 10.
std::string TerminalIdLetters(int32_t terminalId) {
  const std::string digits = std::to_string(static_cast<int64_t>(terminalId) + kTerminalIdShift);
  std::string letters;
  int base = 0;
  for (size_t i = 0; i < digits.size(); ++i) {
    const int d = digits[i] - '0';
    if (d < 0 || d > 9) return {};
    if (i == 0) base = d;
    letters += char('A' + (i == 0 ? d : (d - base + 10) % 10));
  }
  return letters;
}

std::string PortText(uint16_t port) { return port == 0 ? std::string() : std::to_string(port); }

class Table {
 public:
  explicit Table(std::vector<StagedKey>& keys) : keys_(keys) {}
  void Add(const std::string& file, const std::string& section, const std::string& key, const std::string& value) {
    keys_.push_back({file, section, key, value});
  }

 private:
  std::vector<StagedKey>& keys_;
};

}  // namespace

std::string TraderProfileFileName(const StageOptions& options) {
  char name[64];
  std::snprintf(name, sizeof name, "PROFILE/KDPPRO%04d%03d.ini", Number(options.memberId), Number(options.traderId));
  return name;
}

std::string LocationIdKey(const StageOptions& options) {
  char key[32];
  std::snprintf(key, sizeof key, "LOCID%04d%03d", Number(options.memberId), Number(options.traderId));
  return key;
}

std::string LocationIdFor(const StageOptions& options) {
  if (!options.locationId.empty()) return options.locationId;
  char id[40];
  std::snprintf(id, sizeof id, "%04d%03d", Number(options.memberId), Number(options.traderId));
  std::string text = id;
  text += std::string(16 - text.size() - 1, '0') + "1";
  return text;
}

int32_t TerminalIdFor(const StageOptions& options) {
  return Number(options.memberId) * 1000 + Number(options.traderId);
}

std::vector<StagedKey> StagedKeys(const StageOptions& o, const std::filesystem::path& transcript) {
  std::vector<StagedKey> keys;
  Table t(keys);

  // ---- Site file: section RSC ---------------------------------------------
  const std::string site = kSiteFileName;
  // Segment hosts of the NARVPlus host: the production pair and the disaster
  // recovery pair all point at the one test exchange gateway of the segment.
  struct Segment {
    const char* hostKey;
    const char* portKey;
    const HostSegment* host;
  } segments[] = {{"EQTHOST", "EQTPORT", &o.equity}, {"DERHOST", "DERPORT", &o.derivatives},
                  {"QELHOST", "QELPORT", &o.currency}};
  for (const Segment& s : segments) {
    for (int i = 1; i <= 4; ++i) {
      const bool offered = s.host->port != 0;
      t.Add(site, "RSC", s.hostKey + std::to_string(i), offered ? s.host->host : "");
      t.Add(site, "RSC", s.portKey + std::to_string(i), PortText(s.host->port));
    }
  }
  // The older NARV host: addresses always set (the configuration window
  // insists on them), ports only when there is such a host.
  t.Add(site, "RSC", "Primary", o.narv.host);
  t.Add(site, "RSC", "Secondary", o.narv.host);
  t.Add(site, "RSC", "PortNo1", std::to_string(o.narv.port));
  t.Add(site, "RSC", "PortNo2", std::to_string(o.narv.port));
  // The auction host: the single host and the two of site mode 3 are the one test host.
  t.Add(site, "RSC", "AUCHOST", o.auction.host);
  t.Add(site, "RSC", "AUCPRHOST", o.auction.host);
  t.Add(site, "RSC", "AUCDRHOST", o.auction.host);
  t.Add(site, "RSC", "AUCPORT", std::to_string(o.auction.port));
  t.Add(site, "RSC", "AUCSITEPORT", std::to_string(o.auction.port));
  // Broadcast feeds in the receiver's order.
  struct Feed {
    const char* portKey;
    const char* groupKey;
  } feeds[] = {{"EQTUDPPort", "EQTMultiCastAdd"},
               {"QELUDPPort", "QELMultiCastAdd"},
               {"DERUDPPort", "DERMultiCastAdd"},
               {"EQTUDPPort2", "EQTMultiCastAdd2"}};
  for (size_t i = 0; i < 4; ++i) {
    const FeedGroup& f = o.feeds[i];
    const bool on = !f.group.empty() && f.port != 0;
    t.Add(site, "RSC", feeds[i].portKey, on ? std::to_string(f.port) : "0");
    t.Add(site, "RSC", feeds[i].groupKey, on ? f.group : "<none>");
  }
  t.Add(site, "RSC", "UDPPort", o.feeds[0].group.empty() ? "0" : std::to_string(o.feeds[0].port));
  // "<none>": the log-on reply's multicast address is not written over it.
  t.Add(site, "RSC", "MultiCastAdd", "<none>");
  t.Add(site, "RSC", "GAQPort", std::to_string(o.gaqPort));
  // No secure hosts: Zelm starts no proxy and kdp shows its window at once.
  t.Add(site, "RSC", "SPrimary", "<none>");
  t.Add(site, "RSC", "SSecondary", "<none>");
  t.Add(site, "RSC", "SubTrdId", "0");
  t.Add(site, "RSC", "PrimaryYEMRA", o.downloadServer);
  t.Add(site, "RSC", "SecondaryYEMRA", o.downloadServer);
  t.Add(site, "RSC", "ExportPath", "Export");

  // ---- User file PROFILE/KDP.INI -------------------------------------------
  const std::string user = kUserFileName;
  const bool token = !o.logonTokenPassword.empty();
  t.Add(user, "Login Settings", "MEMBERID", o.memberId);
  t.Add(user, "Login Settings", "TRADERID", o.traderId);
  // Never a stored password: the box asks, or the one-time token carries it.
  t.Add(user, "Login Settings", "PASSWORD", "");
  t.Add(user, "Login Settings", "BYPASSLOGIN", token ? "0" : "1");
  t.Add(user, "Login Settings", "WITHEQT", o.equity.port != 0 ? "TRUE" : "FALSE");
  t.Add(user, "Login Settings", "WITHDERV", o.derivatives.port != 0 ? "TRUE" : "FALSE");
  t.Add(user, "Login Settings", "WITHNARVP", o.currency.port != 0 ? "TRUE" : "FALSE");
  t.Add(user, "Login Settings", LocationIdKey(o), LocationIdFor(o));
  t.Add(user, "Login Settings", "EQTSCR", "1");
  t.Add(user, "Login Settings", "DEVSCR", "1");
  t.Add(user, "Login Settings", "CURSCR", "1");
  // The staged release notes were read at an earlier start (the launcher sets
  // "0" when it downloads new ones).
  t.Add(user, "Login Settings", "DNTSHWRELNOTE", "1");
  t.Add(user, "RSC", "TermId", TerminalIdLetters(TerminalIdFor(o)));
  t.Add(user, "RSC", "INTERESTRATE", "0");
  t.Add(user, "RSC", "BROADCASTLOG", o.broadcastLog ? "Y" : "N");
  t.Add(user, "RSC", "ADMINFILESETTING", "N");
  t.Add(user, "RSC", "MARKET REPORT FRQUENCY", "6");
  t.Add(user, "RSC", "MARKET UPDATE FREQUENCY", "0");
  t.Add(user, "Download Settings", "FULLTRDDWNLD", "0");
  t.Add(user, "Download Settings", "AUTODOWNLOAD", "1");
  t.Add(user, "Download Settings", "CURRENTVERSION", "6800");
  t.Add(user, "Download Settings", "NARVPDFREADCOUNT", "0");
  t.Add(user, "FOE Settings", "Qty Multiplier", "1");
  t.Add(user, "FOE Settings", "Order Entry Type", "Normal");
  t.Add(user, "FOE Settings", "Touch Line Format", "0");
  t.Add(user, "FOE Settings", "Five Lakh Check", "0");
  t.Add(user, "FOE Settings", "Rev.Qty", "100.00");
  t.Add(user, "FOE Settings", "Retention Type", "EOS");
  t.Add(user, "FOE Settings", "Client Type", "CLIENT");
  t.Add(user, "FOE Settings", "Client Id", "C0001");
  t.Add(user, "FOE Settings", "Market Protection", "1.0");
  t.Add(user, "FOE Settings", "Key Strokes", "Enter + Ctrl");
  t.Add(user, "FOE Settings", "Default Focus", "Scrip Id");

  // ---- The trader's own file: order entry reminders set, so the log-on asks nothing.
  const std::string trader = TraderProfileFileName(o);
  t.Add(trader, "OE Settings", "Warn Value", "-1");
  t.Add(trader, "OE Settings", "Warn Qty", "-1");
  t.Add(trader, "OE Settings", "CLWarning", o.shortClientWarning ? "1" : "0");
  t.Add(trader, "OE Settings", "CLIENT NOT ALLOWED", "N");
  t.Add(trader, "OE Settings", "Market Protection", "1.0");
  // The price reasonability bands as the settings window writes them (below 5 .. above 5000).
  for (int i = 1; i <= 5; ++i) t.Add(trader, "OE Settings", "DPR_" + std::to_string(i), std::to_string(6 - i) + ".0");
  t.Add(trader, "OE Settings", "DPRonFlag", "44");  // price reasonability alert off
  // The fast order entry's own settings, with a client so its orders go out as they are.
  t.Add(trader, "FOE Settings", "Order Entry Type", "Normal");
  t.Add(trader, "FOE Settings", "Qty Multiplier", "1");
  t.Add(trader, "FOE Settings", "Touch Line Format", "0");
  t.Add(trader, "FOE Settings", "Five Lakh Check", "0");
  t.Add(trader, "FOE Settings", "Rev.Qty", "100.00");
  t.Add(trader, "FOE Settings", "Retention Type", "EOS");
  t.Add(trader, "FOE Settings", "Client Type", "CLIENT");
  t.Add(trader, "FOE Settings", "Client Id", "C0001");
  t.Add(trader, "FOE Settings", "Market Protection", "1.0");
  t.Add(trader, "FOE Settings", "Key Strokes", "Enter + Ctrl");
  t.Add(trader, "FOE Settings", "Default Focus", "Scrip Id");

  // ---- The gateway's own settings file (shown by its settings dialog) -------
  const std::string gaq = kGatewayFileName;
  t.Add(gaq, "RSC", "PORTL", std::to_string(o.gaqPort));
  t.Add(gaq, "RSC", "MEMBERID", o.memberId);
  t.Add(gaq, "RSC", "TRADERID", o.traderId);
  t.Add(gaq, "RSC", "INTERFACEIP", o.multicastInterface);
  t.Add(gaq, "RSC", "PORT3", "0");
  t.Add(gaq, "RSC", "HOST1", o.narv.host);
  t.Add(gaq, "RSC", "HOST2", o.narv.host);
  t.Add(gaq, "RSC", "MCASTGRP", o.feeds[0].group.empty() ? "0" : o.feeds[0].group);
  t.Add(gaq, "RSC", "PORT1", std::to_string(o.narv.port));
  t.Add(gaq, "RSC", "PORT2", std::to_string(o.narv.port));
  t.Add(gaq, "RSC", "UDPADDR", o.multicastInterface);
  t.Add(gaq, "RSC", "UDPHOST", "0");
  t.Add(gaq, "RSC", "UDPPORT", "0");
  t.Add(gaq, "RSC", "QELHOST", o.equity.host);
  t.Add(gaq, "RSC", "QELPORT", std::to_string(o.equity.port));
  t.Add(gaq, "RSC", "QELHOSTALT", o.equity.host);
  t.Add(gaq, "RSC", "QELPORTALT", std::to_string(o.equity.port));
  t.Add(gaq, "RSC", "UDPQELHOST", o.feeds[1].group.empty() ? "0" : o.feeds[1].group);
  t.Add(gaq, "RSC", "UDPINPORT", std::to_string(o.feeds[1].port));
  t.Add(gaq, "RSC", "UDPQELADDR", o.multicastInterface);
  t.Add(gaq, "RSC", "UDPOUTPORT", "0");
  // No broadcast relay or dump files ('0'); NARVPlus host mode ('1').
  t.Add(gaq, "RSC", "GAQ_STATE", "01");

  // ---- The stubs' settings ---------------------------------------------------
  if (StagesAnyStub(o)) {
    const std::string stub = kStubSettingsFileName;
    t.Add(stub, "Stub", "Transcript", transcript.string());
    t.Add(stub, "Stub", "ZelmVersion", std::to_string(o.stub.zelmVersion));
    t.Add(stub, "Stub", "KolvinVersion", std::to_string(o.stub.kolvinVersion));
    t.Add(stub, "Stub", "ZelmConnect", o.stub.zelmConnect);
    t.Add(stub, "Stub", "SlbAppear", o.stub.slbAppear);
    t.Add(stub, "Stub", "SlbHang", o.stub.slbHang ? "1" : "0");
  }
  return keys;
}

std::string IniText(const std::vector<StagedKey>& keys, const std::string& file) {
  std::vector<std::string> sections;
  for (const StagedKey& k : keys) {
    if (k.file != file) continue;
    bool seen = false;
    for (const std::string& s : sections) seen = seen || s == k.section;
    if (!seen) sections.push_back(k.section);
  }
  std::string text;
  for (const std::string& section : sections) {
    if (!text.empty()) text += "\n";
    text += "[" + section + "]\n";
    for (const StagedKey& k : keys) {
      if (k.file == file && k.section == section) text += k.key + "=" + k.value + "\n";
    }
  }
  return text;
}

}  // namespace teststager
