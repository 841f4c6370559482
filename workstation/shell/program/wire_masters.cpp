#include "workstation/shell/program/wire_masters.h"

#include "workstation/market/master_folder.h"
#include "workstation/market/profile_master_files.h"
#include "workstation/market/scrip_master_state.h"
#include "workstation/shell/frame/frame_state.h"
#include "workstation/shell/scrip_master_loading.h"
#include "workstation/shell/session/session_state.h"
#include "workstation/shell/ui/startup_routines.h"

void LoadStartupProfiles(ScripMasterState& scrips, ProfileMasterState& profiles) {
  LoadScripProfile(scrips, profiles, ResolveInstallPath(scrips.applicationFolder, "Profile\\MarketWatch1.spr"));
  OpenColourProfile(scrips, profiles);
  // Every window line read is offered: the loader skips blank lines, so a
  // final line end adds no entry that would have to be taken off again.
  LoadWindowMaster(scrips, profiles);
  LoadColumnMaster(scrips, profiles);
  profiles.touchlineColumnCount = 0;
  CountColumnsPerWindow(profiles);
  LoadColumnProfile(scrips, profiles, ColumnProfileFile);
  LoadAlertsProfile(scrips, profiles, "Profile\\default.apr");
  // Row i of the alert store belongs to scrip master index i from here on,
  // also when the profile could not be read (every scrip then gets a fresh row).
  RealignAlertsInfo(scrips, profiles);
  FillClientTypeTable();
}

void WireMasters(FrameParts& parts, SessionHooks& hooks) {
  parts.loadProfiles = [](platform::Hwnd) { LoadStartupProfiles(ScripMaster(), Frame().loading.profiles); };
  hooks.reloadScripMaster = [] { return ReloadScripMaster(ScripMaster(), Frame().loading) == 1; };
}
