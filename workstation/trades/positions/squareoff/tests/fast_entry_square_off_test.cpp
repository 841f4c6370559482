// "Square &Off" into the fast order entry: every step the form sees, in order,
// for the two details windows, a row without a known scrip and a missing form.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "workstation/trades/positions/squareoff/fast_entry_square_off.h"

namespace {

// Plays the preset against stub calls that append one text per call, so comparing the returned
// list checks the arguments and the order together. The stubs hold references to locals of this
// function, and so are usable only until it returns.
std::vector<std::string> Steps(const SquareOffPreset& preset, bool formExists) {
  std::vector<std::string> steps;
  auto log = [&steps](std::string s) { steps.push_back(std::move(s)); };
  FastEntrySquareOffCalls calls;
  calls.markOrderEntryInactive = [&] { log("inactive"); };
  calls.showOnTop = [&] {
    log("show");
    // False stands for a missing fast order entry; the preset then stops, which leaves "show" as
    // the last step.
    return formExists;
  };
  calls.setText = [&](int control, std::string_view text) { log(std::to_string(control) + "=" + std::string(text)); };
  calls.keepClient = [&](std::string_view id, std::string_view type) {
    log("client " + std::string(id) + "/" + std::string(type));
  };
  calls.setSquareOffQuantity = [&](int32_t q) { log("squareoff " + std::to_string(q)); };
  calls.selectScrip = [&](int32_t index) { log("select " + std::to_string(index)); };
  calls.fill = [&](int mode) { log("fill " + std::to_string(mode)); };
  calls.focus = [&](int control) { log("focus " + std::to_string(control)); };
  calls.redraw = [&] { log("redraw"); };
  PresetFastEntrySquareOff(preset, calls);
  return steps;
}

}  // namespace

// The sign of the net position picks the closing side and its size becomes the quantity: 60 gives
// Sell 60, -25 gives Buy 25. With scrip index -1 the side is still set and the form redrawn, but
// quantity, client, scrip and details are left out.
TEST(FastEntrySquareOff, WhatTheFormIsFilledWith) {
  const struct {
    const char* name;
    int64_t net;
    int32_t scripIndex;
    uint16_t clientType;
    int mode;  // 2 CP DETAILS, 1 NP DETAILS
    bool formExists;
    std::vector<std::string> steps;
  } cases[] = {
      {"CP DETAILS, long 60", 60, 3, 30, 2, true,
       {"inactive", "show", "9106=Sell", "squareoff 60", "client 1001/CLIENT", "select 3", "fill 2", "focus 9103",
        "9102=60", "redraw"}},
      {"NP DETAILS, short 25, OWN", -25, 5, 20, 1, true,
       {"inactive", "show", "9106=Buy", "squareoff 25", "client 1001/OWN", "select 5", "fill 1", "focus 9103",
        "9102=25", "redraw"}},
      {"scrip unknown (DMA row)", 10, -1, 30, 1, true, {"inactive", "show", "9106=Sell", "redraw"}},
      {"no fast order entry", 10, 3, 30, 2, false, {"inactive", "show"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::optional<SquareOffPreset> preset = MakeSquareOffPreset(c.net, c.scripIndex, c.clientType, "1001");
    ASSERT_TRUE(preset);
    // MakeSquareOffPreset takes no mode, so it is set here before the steps run.
    preset->fastEntryMode = c.mode;
    EXPECT_EQ(Steps(*preset, c.formExists), c.steps);
  }
}
