/*
 * Hooks workspace saving, loading and restoring, and the lending program's commands, into the
 * frame, session and logon callbacks. Nothing is saved or loaded here; the work happens when those
 * callbacks fire.
 */
#include "workstation/shell/program/wire_workspace.h"

#include "workstation/market/watch/watch_replies.h"
#include "workstation/market/watch/watch_state.h"
#include "workstation/marketinfo/profiling/scrip_profile_window.h"
#include "workstation/shell/frame/frame_state.h"
#include "workstation/shell/lending/slb_handoff.h"
#include "workstation/shell/logon/logon_state.h"
#include "workstation/shell/session/logon_reply.h"
#include "workstation/shell/session/session_state.h"
#include "workstation/shell/workspace/workspace.h"

void WireWorkspace(FrameParts& parts, SessionHooks& session) {
  parts.saveWorkspace = [](platform::Hwnd) { SaveWorkspace(); };
  session.loadWorkspace = LoadWorkspace;
  parts.workspaceRestoreEnded = FinishWorkspaceRestore;
  parts.stopWorkspaceRestore = StopWorkspaceRestore;
  // The handler already present is captured before this one replaces it, and runs first; an empty
  // one is skipped. A handler to be kept must therefore be set before this call, and a later plain
  // assignment would drop both steps.
  parts.loggedOff = [earlier = parts.loggedOff.function()] {
    if (earlier) earlier();
    StopWorkspaceRestore();
  };
  WorkspaceHooks& hooks = Workspace().hooks;
  hooks.touchlineGridLines = [] { return Watch().gridLines; };
  hooks.setTouchlineGridFlag = [](bool on) { Watch().gridLines = on; };
  hooks.openScripProfileMoneyness = OpenMoneynessForWorkspaceShow;
  WatchReplies().rebuildMainCaption = UpdateMarketStatusCaption;

  parts.lendingProgramCommand = OpenLendingProgram;
  parts.closeSlbProgram = [](platform::Hwnd) { CloseSlbProgram(); };
  parts.releaseLendingProgram = ReleaseLendingProgram;
  Logon().hooks.notifySlbOfPasswordChange = NotifySlbOfPasswordChange;
}
