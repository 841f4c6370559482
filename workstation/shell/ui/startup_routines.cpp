/*
 * Start-up steps that work on state held elsewhere: the site file on disk, the alerts store, the
 * shared request slots and the repaint table. They can be called separately, except that
 * FindAlertsInfoById needs the alerts store sorted as CompareAlertsInfo sorts, while
 * RealignAlertsInfo puts it in the order of the scrip master, so the search holds only as long as
 * those two orders agree.
 */
#include "workstation/shell/ui/startup_routines.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <vector>

#include "platform/files/install_path.h"
#include "platform/window/message_box.h"
#include "workstation/market/alerts_rows.h"
#include "workstation/market/master_text.h"
#include "workstation/market/profile_master_files.h"
#include "workstation/market/scrip_master_state.h"
#include "workstation/shell/hostlink/host_link_state.h"
#include "workstation/shell/hostlink/shared_objects.h"
#include "workstation/shell/ui/ui_state.h"

using namespace platform;

namespace {

// Both names must resolve before anything is opened, and the result of the copy is dropped, so a
// failed backup goes unreported.
void BackupTo(std::string_view copyName) {
  ResolvedPath site = ResolveInstallPath("NARV.INI");
  ResolvedPath copy = ResolveInstallPath(copyName);
  if (!site.ok() || !copy.ok()) return;
  CopySiteConfig(site.path, copy.path);
}

}  // namespace

bool CopySiteConfig(const std::filesystem::path& siteFile, const std::filesystem::path& copy) {
  // The source is opened first: a missing site file returns here, before opening the copy with
  // trunc would empty the previous backup.
  std::ifstream in(siteFile, std::ios::binary);
  if (!in) return false;
  std::ofstream out(copy, std::ios::binary | std::ios::trunc);
  if (!out) return false;
  // Lines of any length are copied as they stand.
  out << in.rdbuf();
  return static_cast<bool>(out);
}

void BackupSiteConfig() { BackupTo("NARV.OLD"); }

void BackupSiteConfigForMulticast() { BackupTo("Mnarv.ini"); }

int FindAlertsInfoById(const ProfileMasterState& profiles, std::string_view scripId) {
  // CompareAlertsInfo compares whole records, so the id is wrapped in a default row to serve as
  // the key.
  const AlertsInfoRecord key = DefaultAlertsRow(scripId);
  int low = 0;
  // An empty store gives high = -1, so the loop is skipped and the result is -1.
  int high = static_cast<int>(profiles.alertsInfo.size()) - 1;
  while (low <= high) {
    int middle = low + (high - low) / 2;
    int order = CompareAlertsInfo(profiles.alertsInfo[static_cast<size_t>(middle)], key);
    if (order == 0) return middle;
    if (order < 0) low = middle + 1;
    else high = middle - 1;
  }
  return -1;
}

int RealignAlertsInfo(const ScripMasterState& scrips, ProfileMasterState& profiles) {
  try {
    // These are views into the scrip records, not copies, so scripMaster must not change while
    // they are in use.
    std::vector<std::string_view> ids;
    ids.reserve(scrips.scripMaster.size());
    for (const ScripMasterRecord& scrip : scrips.scripMaster) ids.push_back(TextOf(scrip.ScripId));
    profiles.alertsInfo = AlertsInScripOrder(ids, std::move(profiles.alertsInfo));
  } catch (const std::bad_alloc&) {
    MessageBox(HostLink().mainWindow, "Alerts Info : Memory Allocation Failure", "!Error!", MB_OK);
    return 0;
  }
  return 1;
}

void FillClientTypeTable() {}

int IsRequestPending() {
  HostLinkState& link = HostLink();
  if (!link.requestView) return 0;
  for (int slot = 0; slot < ipc::kSlotCount; ++slot) {
    // A slot whose guard cannot be had is not read (the failure has been shown).
    if (!WaitSharedSemaphore(link.request_semaphore)) continue;
    // The guard is held for one slot at a time, so the answer is a snapshot: a slot already passed
    // may turn busy before the function returns.
    bool busy = link.requestView->slots[slot].status == ipc::kSlotBusy;
    ReleaseSharedSemaphore(link.request_semaphore);
    if (busy) return 1;
  }
  return 0;
}

void ResetRepaintTable() {
  for (RepaintEntry& entry : WorkstationUi().repaintTable) entry = RepaintEntry{};
}
