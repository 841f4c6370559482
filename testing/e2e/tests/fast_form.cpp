/*
 * Finds the fast order entry in the driver's flat window listing and reads its texts. Each read
 * takes a new listing and lets FastForm pick the form's range, so nothing is remembered between
 * calls; "?" means not found, which OpenFastOrderEntry polls until it goes away.
 */
#include "testing/e2e/tests/fast_form.h"

#include <algorithm>
#include <vector>

#include "testing/e2e/tests/order_road.h"
#include "testing/e2e/tests/road_run.h"

namespace orderroad {

namespace {

// The shown top-level window that holds the side button: its range in the listing.
bool FastForm(const std::vector<testdriver::Window>& windows, size_t& top, size_t& end) {
  for (top = 0; top < windows.size(); ++top) {
    if (windows[top].depth != 0 || !windows[top].visible) continue;
    // Children follow their top-level window with a depth above 0: depths 0, 1, 2, 0 give the
    // first window the range 0 to 3, `end` excluded.
    end = top + 1;
    while (end < windows.size() && windows[end].depth > 0) ++end;
    const auto begin = windows.begin() + long(top) + 1, last = windows.begin() + long(end);
    if (std::any_of(begin, last, [](const testdriver::Window& w) { return w.id == kFastSide; })) return true;
  }
  return false;
}

}  // namespace

testdriver::Target Fast(int control) { return {"", "", control}; }

std::string FastText(testdriver::Driver& driver, int control) {
  const std::vector<testdriver::Window> windows = driver.Windows();
  size_t top = 0, end = 0;
  if (!FastForm(windows, top, end)) return "?";
  const auto begin = windows.begin() + long(top) + 1, last = windows.begin() + long(end);
  const auto found = std::find_if(begin, last, [&](const testdriver::Window& w) { return w.id == control; });
  // A shown form without this control also gives "?", while an empty control gives "".
  return found != last ? found->text : "?";
}

std::string FastCaption(testdriver::Driver& driver) {
  const std::vector<testdriver::Window> windows = driver.Windows();
  size_t top = 0, end = 0;
  return FastForm(windows, top, end) ? windows[top].text : "?";
}

bool OpenFastOrderEntry(testdriver::Driver& driver) {
  return OpenOrderEntry(driver) && driver.Command({kOrderEntry}, kFastEntryItem) &&
         e2e::WaitUntil([&] { return FastText(driver, kFastSide) != "?"; }, e2e::RoadWait());
}

}  // namespace orderroad
