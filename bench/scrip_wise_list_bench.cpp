// The scrip-wise limits window's list (SCRIPWISELIMIT) holding 500 and
// 50,000 rows (the argument): what scrolling it a page and repainting costs,
// against drawing one screen of rows straight through the window's item
// painter in the same run. The ratio stays near 1 at both sizes: the list
// draws only the rows it shows.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>

#include "platform/window/controls/common.h"
#include "platform/window/gdi.h"
#include "platform/window/message_loop.h"
#include "platform/window/messages.h"
#include "platform/window/paint.h"
#include "platform/window/window.h"
#include "workstation/limits/windows/scrip_wise_limits_window.h"
#include "workstation/market/scrip_master_state.h"

namespace {

using namespace platform;

// Holds the window system as its first member, so it exists before the window is created and
// outlives the DestroyWindow call in the destructor.
struct Fixture {
  ScopedWindowSystem system;
  Hwnd window = 0, list = 0;
  int visible = 0;

  explicit Fixture(int rows) {
    ResetScripMaster();
    ScripMasterRecord r{};
    r.ScripCode = 500010;
    std::strcpy(r.ScripId, "ACC");
    std::strcpy(r.DisplayName, "ACC");
    ScripMaster().scripMaster.push_back(r);
    // Pairs the code with index 0, the position of the single master record pushed above.
    ScripMaster().scripCodeMap.push_back({500010, 0});
    ResetScripWiseLimits();
    ScripWiseLimitsServices& v = ScripWiseLimits().services;
    // The services are set after the reset and before the window is created, so they are in place
    // for any call made during creation.
    v.traderId = [] { return 200; };
    v.registerReceiver = [](std::string_view, Hwnd) {};
    v.forgetWindow = [] {};
    window = CreateScripLimitsWindow(0);
    ShowWindow(window, SW_SHOW);
    list = GetDlgItem(window, kScripLimitsList);
    for (int i = 0; i < rows; ++i) {
      ScripWiseLimitRecord row{};
      row.scripCode = 500010 + i;
      row.buyLimitQty = i;
      row.sellLimitQty = -1;
      // All rows share the one master record although their codes differ: row 3 has code 500013
      // and still points at index 0.
      row.masterIndex = 0;
      SendMessage(list, LB_ADDSTRING, 0, LParam(ScripWiseLimits().table.Append(row)));
    }
    Rect client{};
    GetClientRect(list, &client);
    // Rows are 20 pixels high, and one more is added for a partly shown row: a client height of
    // 400 gives 21.
    visible = client.Height() / 20 + 1;
    // Handles the messages queued during set-up now, so they don't fall into the first timed
    // scroll.
    PumpMessages();
  }
  ~Fixture() { DestroyWindow(window); }

  void ScrollAndPaint(int& top, int rows) {
    // Moves on a page and wraps before the end. With 500 rows and 21 visible the modulus is 479,
    // so 462 is followed by 483 % 479 = 4. The top row plus a full screen thus stays within the
    // list; `rows` must be greater than `visible`.
    top = (top + visible) % (rows - visible);
    SendMessage(list, LB_SETTOPINDEX, WParam(top), 0);
    InvalidateRect(list, nullptr, false);
    // Paints immediately instead of leaving WM_PAINT for a later message loop, which would put the
    // drawing outside the timed span.
    UpdateWindow(list);
  }
  // Sends the owner window the same WM_DRAWITEM message a list box sends for its items, bypassing
  // the list's scrolling and invalidation.
  void DrawOneScreen(int top) {
    const Hdc dc = GetDC(list);
    for (int i = 0; i < visible; ++i) {
      DrawItemStruct item;
      item.CtlType = ODT_LISTBOX;
      item.CtlID = kScripLimitsList;
      item.itemID = uint32_t(top + i);
      item.itemAction = ODA_DRAWENTIRE;
      item.hwndItem = list;
      item.hDC = dc;
      // Rows are stacked from the top of the list whatever `top` is: the fourth one covers y 60 to
      // 80.
      item.rcItem = Rect{0, i * 20, 600, i * 20 + 20};
      item.itemData = uintptr_t(top + i);
      SendMessage(window, WM_DRAWITEM, WParam(kScripLimitsList), LParam(&item));
    }
    ReleaseDC(list, dc);
  }
};

void ScrollAgainstOneScreen(benchmark::State& state) {
  const int rows = int(state.range(0));
  Fixture f(rows);
  double scrollNs = 0, screenNs = 0;
  int top = 0;
  for (auto _ : state) {
    const auto a = std::chrono::steady_clock::now();
    // Advances `top` by reference, so the direct drawing that follows covers the same rows the
    // list has just shown.
    f.ScrollAndPaint(top, rows);
    const auto b = std::chrono::steady_clock::now();
    f.DrawOneScreen(top);
    const auto c = std::chrono::steady_clock::now();
    scrollNs += std::chrono::duration<double, std::nano>(b - a).count();
    screenNs += std::chrono::duration<double, std::nano>(c - b).count();
  }
  // The benchmark's own time includes both halves, so the separate sums are needed to tell them
  // apart. Dividing by the iterations and 1e3 gives microseconds: 3,000,000 ns over 1,000
  // iterations is 3.
  const double n = double(state.iterations());
  state.counters["scroll_us"] = scrollNs / n / 1e3;
  state.counters["one_screen_us"] = screenNs / n / 1e3;
  state.counters["ratio"] = screenNs > 0 ? scrollNs / screenNs : 0;
  state.counters["visible_rows"] = f.visible;
}
BENCHMARK(ScrollAgainstOneScreen)->ArgName("rows")->Arg(500)->Arg(50000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
