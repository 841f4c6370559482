/*
 * Connects the scrip profiling window with the frame, the market watch and the host link. The
 * window gets a pointer to the frame's list of dynamic profiles, not a copy, so both work on the
 * same entries. The log-on pass over them can be started by the host link's hook or when the
 * session becomes ready.
 */
#include "workstation/shell/program/wire_scrip_profiling.h"

#include "workstation/market/watch/watch_profiles.h"
#include "workstation/marketinfo/profiling/profiling_state.h"
#include "workstation/marketinfo/profiling/scrip_profile_window.h"
#include "workstation/shell/frame/child_windows.h"
#include "workstation/shell/frame/frame_state.h"
#include "workstation/shell/hostlink/host_link_state.h"

void WireScripProfiling() {
  ScripProfiling().dynamic = &Frame().loading.segmentLists.dynamicProfiles;
  SetChildWindowCreator("NEWSCRIPPROFILE", CreateScripProfileWindow);
  HostLink().hooks.loadDynamicProfiles = LoadDynamicProfilesAtLogon;
  ProfilingWindow().removeProfiledScrip = RemoveProfiledScripOfWatch;
  ScripProfileSeams().loggedOn = [] { return Frame().logonAccepted != 0; };
}

void ReadDynamicProfilesAtSessionReady() { LoadDynamicProfilesAtLogon(); }
