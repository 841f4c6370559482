// Window classes and titles by which the programs find each other's windows.
// A class registered as public is findable by name from another process.
#pragma once

#include <string_view>

namespace ipc {

inline constexpr std::string_view kWorkstationClass = "NARVWndClass";  // the workstation's main window
inline constexpr std::string_view kZelmClass = "ZelmSockClass";
inline constexpr std::string_view kZelmTitle = "Zelm32";
inline constexpr std::string_view kKolvinClass = "GenWinUdpClass";
inline constexpr std::string_view kKolvinTitle = "Kolvin32";
inline constexpr std::string_view kLendingProgramClass = "SLBWndClass";
inline constexpr std::string_view kOutsideOrderProgramClass = "QornKdpClass";

}  // namespace ipc
