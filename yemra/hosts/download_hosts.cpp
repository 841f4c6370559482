/*
 * Points one shared FtpClient at one host at a time. ChooseDownloadHost reads the two ini files
 * and returns a mode, which ConnectAndGetMenu uses to pick the hosts to try before it fetches
 * menu.dat. Afterwards ConnectBdcHost and ConnectSettlementFtp move the client elsewhere and
 * ConnectMainHost brings it back, with mainHostConnected telling it whether it has to. The log-in
 * in the shared state must be filled before a main or BDC host is tried.
 */
#include "yemra/hosts/download_hosts.h"

#include <fstream>
#include <vector>

#include "common/ini_file.h"
#include "platform/files/install_path.h"
#include "platform/window/message_box.h"
#include "platform/window/styles.h"
#include "yemra/shell/main_box_ops.h"
#include "yemra/menu/menu_file.h"
#include "yemra/shell/yemra_state.h"

using namespace platform;

namespace yemra {
namespace {

std::filesystem::path WorkingFile(std::string_view name) {
  return ResolveInstallPath(name, PathOrigin::kSystem, Yemra().workingFolder).path;
}

bool CanOpen(const std::filesystem::path& path) {
  std::ifstream in(path);
  return static_cast<bool>(in);
}

// A key of [RSC]; "" when it is not set.
std::string HostKey(const std::filesystem::path& file, const char* key) {
  // One char more than the longest address, for the terminator. A missing key comes back as
  // kNotSetMarker, so a key set to "ams" reads as not set as well.
  char value[kHostAddressChars + 1] = {};
  ReadIniValue("RSC", key, kNotSetMarker, value, sizeof value, file.c_str());
  const std::string text = value;
  return text == kNotSetMarker ? std::string() : text;
}

bool Connect(const std::string& host, const std::string& user) {
  YemraState& s = Yemra();
  if (host.empty()) return false;
  if (!s.ftp) s.ftp = std::make_unique<FtpClient>();
  s.ftp->Disconnect();
  return s.ftp->Connect({host, 0, user, s.login.password}).ok();
}

bool ConnectMain(const std::string& host) { return Connect(host, Yemra().login.mainUser); }

// Mode 1: the site's hosts.
bool ConnectSiteHosts() {
  YemraState& s = Yemra();
  const std::filesystem::path narv = WorkingFile("narv.ini");
  if (!CanOpen(narv)) {
    MessageBox(s.mainWindow, "Initialisation Files Missing ", "ERROR", MB_OK | MB_ICONSTOP);
    return false;
  }
  s.mainHost = HostKey(narv, "Primary");
  s.backupHost = HostKey(narv, "Secondary");
  // One missing address takes the other's value, so with a single host set the two attempts below
  // go to the same host.
  if (s.mainHost.empty()) s.mainHost = s.backupHost;
  if (s.backupHost.empty()) s.backupHost = s.mainHost;
  if (s.mainHost.empty()) return false;
  return ConnectMain(s.mainHost) || ConnectMain(s.backupHost);
}

}  // namespace


int ChooseDownloadHost() {
  YemraState& s = Yemra();
  const std::filesystem::path own = WorkingFile("Yemra32.ini");
  if (!CanOpen(own)) {
    s.privateHost.clear();
    return 1;
  }
  s.privateHost = HostKey(own, "PrivateHost");
  if (s.privateHost.empty()) {
    // Cut to the length HostKey can read back, as the value is written to the file for later
    // reads.
    s.privateHost = s.login.defaultPrivateHost.substr(0, kHostAddressChars);
    UpdateIniValue("RSC", "PrivateHost", s.privateHost.c_str(), own.c_str());
  }
  const std::filesystem::path narv = WorkingFile("narv.ini");
  if (!CanOpen(narv)) return 2;
  std::string site = HostKey(narv, "Primary");
  if (site.empty()) site = HostKey(narv, "Secondary");
  if (site.empty()) return 2;
  std::vector<std::string> hosts;
  for (const char* key : {"Primary", "Secondary", "Tertiary", "FourthHost"}) hosts.push_back(HostKey(own, key));
  bool any = false;
  for (const std::string& host : hosts) any = any || !host.empty();
  if (!any) return 1;
  const int network = NetworkNumber(site);
  // Without this check an own host whose number is the same negative value would pass for a match.
  if (network < 0) return 2;
  for (const std::string& host : hosts) {
    if (!host.empty() && NetworkNumber(host) == network) {
      s.mainHost = host;
      s.backupHost = host;
      return 3;
    }
  }
  return 2;
}

bool ConnectAndGetMenu(int hostMode) {
  YemraState& s = Yemra();
  s.hostMode = hostMode;
  s.internetOpen = true;
  if (!s.ftp) s.ftp = std::make_unique<FtpClient>();
  bool connected = false;
  bool matchedHost = false;
  switch (hostMode) {
    case 1:
      connected = ConnectSiteHosts();
      break;
    case 2: {
      const std::filesystem::path own = WorkingFile("Yemra32.ini");
      for (const char* key : {"Primary", "Secondary", "Tertiary", "FourthHost"}) {
        const std::string host = HostKey(own, key);
        // Set before the attempt so that it names the connected host when the loop ends early.
        // Keys that are not set fail at once in Connect.
        s.mainHost = host;
        if (ConnectMain(host)) {
          connected = true;
          break;
        }
      }
      s.backupHost = s.mainHost;
      break;
    }
    case 3:
      connected = ConnectMain(s.mainHost);
      matchedHost = connected;
      if (!connected) connected = ConnectSiteHosts();
      break;
    default:
      break;
  }
  if (!connected) return false;
  const char* menu = s.downloadType == DownloadType::kSettlement ? "SETTMENU" : "MENUDATA";
  if (!s.ftp->GetToFile(menu, s.workingFolder / "menu.dat", FtpMode::kText).ok()) {
    MessageBox(s.mainWindow, "Get Menudata Failed", matchedHost ? "HP HOST ERROR" : "TANDEM HOST ERROR",
               MB_OK | MB_ICONEXCLAMATION);
    return false;
  }
  return true;
}

bool ConnectMainHost() {
  YemraState& s = Yemra();
  if (s.mainHostConnected) return true;
  // Connect would drop the old session itself, but not when the host is empty, so this makes sure
  // the other host is left.
  if (s.ftp) s.ftp->Disconnect();
  if (ConnectMain(s.mainHost) || ConnectMain(s.backupHost)) {
    s.mainHostConnected = true;
    return true;
  }
  SetStatusLine("Connecting To Main Host Failed : Aborting Download !!");
  return false;
}

bool ConnectBdcHost(std::string_view address) {
  YemraState& s = Yemra();
  if (s.ftp) s.ftp->Disconnect();
  // Cleared before the attempt, so that even after a refused address ConnectMainHost logs in
  // afresh.
  s.mainHostConnected = false;
  if (IsDottedAddress(address) && Connect(std::string(address), s.login.bdcUser)) return true;
  MessageBox(s.mainWindow, "Connection for BDC Failed", "ERROR", MB_OK);
  return false;
}

bool ConnectSettlementFtp(std::string_view address, std::string_view user, std::string_view password) {
  YemraState& s = Yemra();
  if (!s.ftp) s.ftp = std::make_unique<FtpClient>();
  s.ftp->Disconnect();
  FtpLogin login{std::string(address), 0, std::string(user), std::string(password)};
  const bool ok = IsDottedAddress(address) && s.ftp->Connect(login).ok();
  // Overwrites the local copy on success and failure alike; the view passed in is the caller's to
  // clear.
  std::fill(login.password.begin(), login.password.end(), '\0');
  if (!ok) s.failureText = "Connection to Settlement Host At " + std::string(address) + " Failed";
  return ok;
}

void CloseDownloadSession() {
  YemraState& s = Yemra();
  if (s.ftp) s.ftp->Disconnect();
  s.internetOpen = false;
}

bool IsDottedAddress(std::string_view address) {
  int parts = 0;
  size_t digits = 0;
  int value = 0;
  for (size_t i = 0; i <= address.size(); ++i) {
    // The end of the text closes the last part as a dot does. A part of 300 has three digits but
    // fails the range test, and two dots in a row fail on digits == 0.
    if (i == address.size() || address[i] == '.') {
      if (digits == 0 || value > 255) return false;
      ++parts;
      digits = 0;
      value = 0;
      continue;
    }
    // Three digits at most also keeps value at 999 or less, so it cannot overflow.
    if (address[i] < '0' || address[i] > '9' || ++digits > 3) return false;
    value = value * 10 + (address[i] - '0');
  }
  return parts == 4;
}

}  // namespace yemra
