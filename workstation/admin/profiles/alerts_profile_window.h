// ALERTSPROFILE ("ALERTS PROFILE"): the alerts profile page. It edits a
// working copy of the alerts table, one row per scrip in scrip master order:
// the two price alerts, the hidden bid and offer deviations and the order
// delete confirmation. Load and Save As work on *.apr files; only Save Def
// puts the copy in force (and writes Profile\default.apr).
#pragma once

#include <string>
#include <vector>

#include "common/named_hook.h"
#include "platform/kernel/message.h"
#include "platform/window/dialog_template.h"
#include "workstation/market/profile_master_files.h"

inline constexpr int kAlertsScripList = 1558;
inline constexpr int kAlertsLowBox = 1559, kAlertsLowEdit = 1560, kAlertsHighBox = 1562, kAlertsHighEdit = 1563;
inline constexpr int kAlertsOrderDeleteBox = 1568;
inline constexpr int kAlertsBidBox = 1565, kAlertsBidEdit = 1569, kAlertsOfferBox = 1566, kAlertsOfferEdit = 1570;
inline constexpr int kAlertsLoadButton = 136, kAlertsSaveDefButton = 137, kAlertsSaveAsButton = 1805;
inline constexpr int kAlertsReplyLine = 1814;

struct AlertsProfileHooks {
  // The scrip ids of the scrip master, in its order.
  NamedHook<std::vector<std::string>()> scripIds{"AlertsProfileHooks::scripIds"};
  // The alerts table in force, and putting a table in force (the price
  // alert check and the order deletion read it at once).
  NamedHook<std::vector<AlertsInfoRecord>()> alertsInForce{"AlertsProfileHooks::alertsInForce"};
  NamedHook<void(const std::vector<AlertsInfoRecord>&)> putAlertsInForce{"AlertsProfileHooks::putAlertsInForce"};
};
AlertsProfileHooks& AlertsProfileSeams();

extern const platform::DialogTemplate ALERTSPROFILE;

// Made when it is not open (then shown); the profiles window's buttons wait for it to close.
platform::Hwnd OpenAlertsProfilePage(platform::Hwnd owner);
platform::Hwnd AlertsProfilePage();
// The page's working table (for its tests).
const std::vector<AlertsInfoRecord>& AlertsWorkingTable();
