// Which display a program shows its windows on, chosen by the environment so
// every program a program starts shows them the same way:
//   KDP_DISPLAY=x11        real windows on the X display named by DISPLAY
//   KDP_DISPLAY=offscreen  windows rendered in memory only (screenshots, tests)
//   KDP_DISPLAY=headless   no renderer at all: the window model runs alone
// Unset, the default is x11 when DISPLAY is set, else headless.
//
// No Qt here: a program decides before any Qt object exists.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace platform {

enum class DisplayMode { kHeadless, kX11, kOffscreen };

// "x11", "offscreen", "headless" (any case); nullopt for anything else.
std::optional<DisplayMode> ParseDisplayMode(std::string_view text);
std::string_view DisplayModeName(DisplayMode mode);

struct DisplayChoice {
  DisplayMode mode = DisplayMode::kHeadless;
  // Why the choice differs from what was asked (an unknown value, x11 without
  // a DISPLAY); empty when it does not.
  std::string complaint;
};

// The choice for these values of KDP_DISPLAY and DISPLAY (null: unset).
DisplayChoice ChooseDisplayMode(const char* kdpDisplay, const char* display);
// The choice for this process's environment.
DisplayChoice DisplayChoiceFromEnvironment();

}  // namespace platform
