// The trader's saved workspace: which windows were open and the order
// windows' "keep" choices, saved from the main window (8090, 9005) and
// restored after every log-on. The windows that open at once are reopened on
// the main thread; those that download are reopened one after another by the
// restore thread, which waits for each to acknowledge (the host link's
// workspace-load acknowledgement) at most the setting
// KDP_WAIT_WORKSPACE_WINDOW_MS, then logs the window and goes on.
//
// The restore thread reaches windows only by messages to them (their check
// boxes too), reads the request path's last slot search atomically, posts
// 3025 at its end and leaves the caption and the toolbar to the main thread.
#pragma once

#include <atomic>
#include <string>
#include <vector>

#include "common/named_hook.h"
#include "platform/kernel/message.h"
#include "platform/kernel/thread.h"
#include "workstation/shell/workspace/workspace_tables.h"

// The main toolbar's Save Workspace button: enabled once the load is done,
// checked while the workspace is saved.
inline constexpr int kSaveWorkspaceButton = 9005;

struct WorkspaceHooks {
  // The market watch's grid lines: whether they are on, and the flag that its
  // system command 8058 toggles.
  NamedHook<bool()> touchlineGridLines{"WorkspaceHooks::touchlineGridLines"};
  NamedHook<void(bool on)> setTouchlineGridFlag{"WorkspaceHooks::setTouchlineGridFlag"};
  // The scrip profiling window, shown again while on screen, opens its moneyness controls.
  NamedHook<void()> openScripProfileMoneyness{"WorkspaceHooks::openScripProfileMoneyness"};
};

struct WorkspaceState {
  WorkspaceHooks hooks;
  WorkspaceTables tables;
  platform::Thread restoreThread;
  std::atomic<bool> stopRestore{false};
  std::atomic<bool> restoreRunning{false};
  // What the restore did and skipped (also in the workstation's log).
  std::vector<std::string> log;
};

WorkspaceState& Workspace();
void ResetWorkspace();

void SaveWorkspace();
// Starts the restore and returns.
void LoadWorkspace();
// The main-thread stage: entries from `first` up to 26.
void ReopenWorkspaceWindows(size_t first);
// The restore thread's procedure, from `first` (27) to 43.
void WorkspaceRestoreThread(size_t first);
// Message 3025 on the main thread: the caption back, 8090 and 9005 enabled.
void FinishWorkspaceRestore();
// At log-off and at the main window's destruction: the thread is asked to
// stop, woken and joined a bounded time; one that does not end is logged and left.
void StopWorkspaceRestore();

// The window of a template name that the workstation holds, 0 when it never
// made one (child windows first, then the process's top-level dialogs).
platform::Hwnd WorkspaceWindow(std::string_view templateName);
