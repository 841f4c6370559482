/*
 * Fills a YemraLogin from the installation's log-in file: main user and password through
 * ReadDownloadLogin, then the BDC user and default private host by key from the same file.
 */
#include "yemra/hosts/yemra_login.h"

#include <algorithm>

#include "ipc/download_login.h"
#include "platform/files/profile.h"

namespace yemra {

bool ReadYemraLogin(const std::filesystem::path& installationFolder, YemraLogin& login, std::string* error) {
  std::optional<DownloadLogin> base = ReadDownloadLogin(installationFolder, error);
  if (!base) return false;
  login.mainUser = base->user;
  login.password = std::move(base->password);
  std::fill(base->password.begin(), base->password.end(), '\0');
  const std::string path = DownloadLoginPath(installationFolder).string();
  // Each value is copied out before the next read reuses the buffer; 127 characters fit.
  char value[128] = {};
  platform::GetPrivateProfileString("FTP", "BDCUSER", login.mainUser.c_str(), value, sizeof value, path.c_str());
  login.bdcUser = value;
  platform::GetPrivateProfileString("FTP", "PRIVATEHOST", kDefaultPrivateHost, value, sizeof value, path.c_str());
  login.defaultPrivateHost = value;
  return true;
}

void WipeYemraLogin(YemraLogin& login) {
  // Overwritten before clear, which by itself would only set the length to zero and leave the
  // characters in memory.
  std::fill(login.password.begin(), login.password.end(), '\0');
  login.password.clear();
}

}  // namespace yemra
