// A companion that dies during the session.
//
// Every half second (timer kCompanionWatchTimer) the ended companions are
// reaped and logged; one that ended while the workstation was not closing is
// told to the trader (the main window's title and a box) and dealt with:
// - the broadcast receiver is started again at once: the rings it held are
//   given back and emptied, the new one answers the version check and, in a
//   session with market data, is asked to start, so prices move again;
// - the communication handler's death ends the session (the link to the host
//   is gone with it): after the box this run ends and a fresh workstation
//   starts in the same folder, where the trader logs on again;
// - the gateway's end is the lost link's business ("Connection Broken to
//   Main Host"), not this watch's.
#pragma once

#include <cstdint>

#include <string>
#include <string_view>

// Looks for companions that died (half a second), on the main window.
inline constexpr uintptr_t kCompanionWatchTimer = 48048;

inline constexpr std::string_view kBroadcastHandlerRestartedStatus = "Broadcast Handler Restarted";
inline constexpr std::string_view kBroadcastHandlerStoppedText =
    "Broadcast Handler Stopped Unexpectedly\n\nIt Has Been Started Again";
inline constexpr std::string_view kCommunicationHandlerStoppedStatus = "Communication Handler Stopped";
inline constexpr std::string_view kCommunicationHandlerStoppedText =
    "Communication Handler Stopped Unexpectedly\n\nThe Session Is Closed.\nLog On Again";
inline constexpr std::string_view kCompanionStoppedCaption = "NARV Error";

// Whether this run ends for a fresh workstation (the communication handler died).
bool RestartAfterEndRequested();
// After this run has ended for a companion's death: the workstation again,
// from the same program file, with the same argument, in the same folder.
void StartFreshWorkstation(const std::string& argument);

// The timer's work.
void WatchCompanions();
// The main window's title with `status` after it (empty: the plain title).
void ShowFrameStatus(std::string_view status);
// Starts the broadcast receiver again and re-attaches it; false when it
// could not be started (its box has been shown).
bool RestartBroadcastReceiver();
