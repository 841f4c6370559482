#include "workstation/shell/ui/startup_routines.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <vector>

#include "platform/files/install_path.h"
#include "platform/window/message_box.h"
#include "workstation/market/profile_master_files.h"
#include "workstation/market/scrip_master_state.h"
#include "workstation/shell/hostlink/host_link_state.h"
#include "workstation/shell/hostlink/shared_objects.h"
#include "workstation/shell/ui/ui_state.h"

using namespace platform;

namespace {

// Offsets of the alerts record: scrip id, the two alert prices and the fields
// that travel with them.
constexpr size_t kScripIdBytes = 40;
struct AlertField {
  size_t offset;
  size_t size;
};
constexpr AlertField kAlertFields[] = {{40, 8}, {48, 8}, {56, 12}, {68, 4}, {72, 4}, {76, 4}, {80, 4}};

void BackupTo(std::string_view copyName) {
  ResolvedPath site = ResolveInstallPath("NARV.INI");
  ResolvedPath copy = ResolveInstallPath(copyName);
  if (!site.ok() || !copy.ok()) return;
  CopySiteConfig(site.path, copy.path);
}

}  // namespace

bool CopySiteConfig(const std::filesystem::path& siteFile, const std::filesystem::path& copy) {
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
  AlertsInfoRecord key{};
  std::memcpy(key.Bytes, scripId.data(), std::min(scripId.size(), kScripIdBytes - 1));
  int low = 0;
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
  const size_t count = scrips.scripMaster.size();
  std::vector<AlertsInfoRecord> realigned;
  try {
    realigned.assign(count, AlertsInfoRecord{});
  } catch (const std::bad_alloc&) {
    MessageBox(HostLink().mainWindow, "Alerts Info : Memory Allocation Failure", "!Error!", MB_OK);
    return 0;
  }
  for (size_t i = 0; i < count; ++i) {
    const char* id = scrips.scripMaster[i].ScripId;
    std::string_view scripId(id, strnlen(id, sizeof scrips.scripMaster[i].ScripId));
    AlertsInfoRecord& row = realigned[i];
    int found = FindAlertsInfoById(profiles, scripId);
    // The row carries its scrip's id as the master writes it.
    std::memcpy(row.Bytes, scripId.data(), std::min(scripId.size(), kScripIdBytes - 1));
    if (found < 0) {
      const int32_t fifteen = 15;
      std::memcpy(row.Bytes + 68, &fifteen, 4);
      std::memcpy(row.Bytes + 72, &fifteen, 4);
    } else {
      const AlertsInfoRecord& stored = profiles.alertsInfo[static_cast<size_t>(found)];
      for (const AlertField& field : kAlertFields) std::memcpy(row.Bytes + field.offset, stored.Bytes + field.offset, field.size);
    }
  }
  // Row i of the store belongs to scrip master index i from here on.
  if (profiles.alertsInfo.size() < count) profiles.alertsInfo.resize(count, AlertsInfoRecord{});
  for (size_t i = 0; i < count; ++i) {
    std::memcpy(profiles.alertsInfo[i].Bytes, realigned[i].Bytes, kScripIdBytes);
    for (const AlertField& field : kAlertFields)
      std::memcpy(profiles.alertsInfo[i].Bytes + field.offset, realigned[i].Bytes + field.offset, field.size);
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
    bool busy = link.requestView->slots[slot].status == ipc::kSlotBusy;
    ReleaseSharedSemaphore(link.request_semaphore);
    if (busy) return 1;
  }
  return 0;
}

void ResetRepaintTable() {
  for (RepaintEntry& entry : WorkstationUi().repaintTable) entry = RepaintEntry{};
}
