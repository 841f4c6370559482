// yemra's FTP log-ins and the default password-server address: settings of
// the installation's log-in file "PROFILE/ftplogin.ini" (mode 0600, the
// file the launcher reads, ipc/download_login.h):
//
//   [FTP]
//   USER=<main, menu and settlement-menu hosts>
//   PASSWORD=<for both user names>
//   BDCUSER=<BDC hosts; default USER>
//   PRIVATEHOST=<default password-server address; default 127.0.0.1>
//
// A file others may read is refused. Nothing of it is ever logged.
#pragma once

#include <filesystem>
#include <string>

#include "yemra/shell/yemra_state.h"

namespace yemra {

inline constexpr const char* kDefaultPrivateHost = "127.0.0.1";

// False, with `error` (never the password), when the file is refused.
bool ReadYemraLogin(const std::filesystem::path& installationFolder, YemraLogin& login, std::string* error);

void WipeYemraLogin(YemraLogin& login);

}  // namespace yemra
