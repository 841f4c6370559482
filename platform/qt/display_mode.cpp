/*
 * Turns the KDP_DISPLAY and DISPLAY values into one display mode and, when the request cannot be
 * met, a sentence saying why. The environment is read in one place and handed on as plain
 * pointers, so the decision depends on nothing but its arguments. A missing or unknown request
 * falls back to a mode derived from DISPLAY.
 */
#include "platform/qt/display_mode.h"

#include <cctype>
#include <cstdlib>

namespace platform {
namespace {

// The length test comes first so that b[i] stays in range; the casts keep bytes above 127 from
// reaching tolower as negative values, which is undefined.
bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

bool HasDisplay(const char* display) { return display != nullptr && *display != '\0'; }

}  // namespace

std::optional<DisplayMode> ParseDisplayMode(std::string_view text) {
  if (EqualsIgnoringCase(text, "x11")) return DisplayMode::kX11;
  if (EqualsIgnoringCase(text, "offscreen")) return DisplayMode::kOffscreen;
  if (EqualsIgnoringCase(text, "headless")) return DisplayMode::kHeadless;
  return std::nullopt;
}

std::string_view DisplayModeName(DisplayMode mode) {
  switch (mode) {
    case DisplayMode::kX11: return "x11";
    case DisplayMode::kOffscreen: return "offscreen";
    case DisplayMode::kHeadless: return "headless";
  }
  return "headless";
}

// With KDP_DISPLAY "foo" and DISPLAY ":0", parsing fails, the fallback is kX11 and the complaint
// ends in "using x11".
DisplayChoice ChooseDisplayMode(const char* kdpDisplay, const char* display) {
  DisplayChoice choice;
  DisplayMode fallback = HasDisplay(display) ? DisplayMode::kX11 : DisplayMode::kHeadless;
  // An empty value counts as unset, so it takes the fallback without a complaint.
  if (kdpDisplay == nullptr || *kdpDisplay == '\0') {
    choice.mode = fallback;
    return choice;
  }
  std::optional<DisplayMode> asked = ParseDisplayMode(kdpDisplay);
  if (!asked) {
    choice.mode = fallback;
    choice.complaint = "KDP_DISPLAY=\"" + std::string(kdpDisplay) +
                       "\" is not x11, offscreen or headless; using " +
                       std::string(DisplayModeName(fallback));
    return choice;
  }
  // Without DISPLAY the X platform would end the program at once; run headless
  // instead, so the program still works and says why no window appears.
  if (*asked == DisplayMode::kX11 && !HasDisplay(display)) {
    choice.mode = DisplayMode::kHeadless;
    choice.complaint = "KDP_DISPLAY=x11 but DISPLAY is not set; running headless";
    return choice;
  }
  choice.mode = *asked;
  return choice;
}

DisplayChoice DisplayChoiceFromEnvironment() {
  return ChooseDisplayMode(std::getenv("KDP_DISPLAY"), std::getenv("DISPLAY"));
}

}  // namespace platform
