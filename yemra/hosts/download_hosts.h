// yemra's hosts: the main download host pair, chosen at start from
// "Yemra32.ini" and the site's "narv.ini", which also serves the menu; BDC
// hosts named by menu items; the settlement host. One FTP connection at a
// time; every transfer uses the current one.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace yemra {

// What ChooseDownloadHost reads, for tests over file contents.
inline constexpr const char* kNotSetMarker = "ams";

// `ChooseDownloadHost` -> 1 (the site's hosts), 2 (the own host list) or 3
// (the own host of the site's network); sets `PrivateHost`, and `MainHost`
// and `BackupHost` in mode 3. A missing PrivateHost key is written with the
// configured default.
int ChooseDownloadHost();

// `ConnectAndGetMenu`: connects by the mode and fetches "MENUDATA" or
// "SETTMENU" into "menu.dat" in the working folder. Boxes on failure.
bool ConnectAndGetMenu(int hostMode);

// `ConnectMainHost`: back to the main host pair when another host is
// connected; the status line tells a failure.
bool ConnectMainHost();

// `ConnectBdcHost`: the BDC user's log-in at `address` (dotted IPv4 only).
bool ConnectBdcHost(std::string_view address);

// `ConnectSettlementFtp`: the member's log-in at the settlement host; on
// failure `FailureText` = "Connection to Settlement Host At %s Failed". The
// password is not kept.
bool ConnectSettlementFtp(std::string_view address, std::string_view user, std::string_view password);

// Closes the FTP connection and the internet handle (shut-down).
void CloseDownloadSession();

// A dotted IPv4 address of four decimal parts.
bool IsDottedAddress(std::string_view address);

}  // namespace yemra
