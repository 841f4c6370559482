// What a renderer is told: every change as it happens, nothing to poll.
#include "platform/window/observer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/window/controls/basic.h"
#include "platform/window/controls/listview.h"
#include "platform/window/dialog.h"
#include "platform/window/input.h"
#include "platform/window/message_loop.h"
#include "platform/window/paint.h"
#include "platform/window/window.h"

namespace platform {
namespace {

// Turns each notification into a line of text holding the class name or the window text, so that a
// test can look for it without keeping handles.
struct Recorder : WindowObserver {
  std::vector<std::string> events;
  void Add(std::string e) { events.push_back(std::move(e)); }
  void WindowCreated(Hwnd h) override { Add("created " + GetClassName(h)); }
  void WindowDestroyed(Hwnd h) override { Add("destroyed " + GetClassName(h)); }
  void WindowShown(Hwnd h, bool v) override { Add(std::string(v ? "shown " : "hidden ") + GetClassName(h)); }
  void WindowEnabled(Hwnd h, bool e) override { Add(std::string(e ? "enabled " : "disabled ") + GetClassName(h)); }
  void WindowMoved(Hwnd h, const Rect&) override { Add("moved " + GetClassName(h)); }
  void WindowTextChanged(Hwnd h) override { Add("text " + GetWindowText(h)); }
  void ControlChanged(Hwnd h, ControlChange what) override {
    Add("control " + GetClassName(h) + " " + std::to_string(static_cast<int>(what)));
  }
  // first and last are row indexes counted from 0, both included, while count is the total after
  // the change.
  void ListRowsChanged(Hwnd, int first, int last, int count) override {
    Add("rows " + std::to_string(first) + ".." + std::to_string(last) + " of " + std::to_string(count));
  }
  void Invalidated(Hwnd h, const Rect*) override { Add("invalidated " + GetClassName(h)); }
  void FocusChanged(Hwnd, Hwnd gained) override { Add("focus " + (gained ? GetClassName(gained) : std::string("none"))); }
  // Searches everything recorded since the last clear. It shows that an event came, not when or
  // how often.
  bool Has(const std::string& e) const { return std::find(events.begin(), events.end(), e) != events.end(); }
};

TEST(Observer, TellsOfEveryChangeToTheModel) {
  ScopedWindowSystem system;
  Recorder r;
  // Registered before the dialog is made, since the creation events checked below are sent while
  // CreateDialog runs.
  AddWindowObserver(&r);
  DialogTemplate t{"OBS", "Observed", WS_POPUP | WS_CAPTION,
                   {dlg::EditText(1), dlg::CheckBox("Check", 2), dlg::ListView(3)}};
  Hwnd d = CreateDialog(t, 0, [](Hwnd, uint32_t m, WParam, LParam) -> intptr_t { return m == WM_INITDIALOG; });
  EXPECT_TRUE(r.Has("created #32770"));
  EXPECT_TRUE(r.Has("created Edit"));
  // The template names no header control. This one comes into being with the list view, and the
  // observer hears of it too.
  EXPECT_TRUE(r.Has("created SysHeader32"));
  ShowWindow(d, SW_SHOW);
  EXPECT_TRUE(r.Has("shown #32770"));
  EXPECT_TRUE(r.Has("invalidated #32770"));
  MoveWindow(d, 10, 10, 300, 200, true);
  EXPECT_TRUE(r.Has("moved #32770"));
  SetWindowText(d, "Renamed");
  EXPECT_TRUE(r.Has("text Renamed"));
  CheckDlgButton(d, 2, BST_CHECKED);
  EXPECT_TRUE(r.Has("control Button " + std::to_string(static_cast<int>(ControlChange::kCheck))));
  EnableWindow(GetDlgItem(d, 2), false);
  EXPECT_TRUE(r.Has("disabled Button"));
  ListView lv(GetDlgItem(d, 3));
  lv.InsertColumn(0, "A", 50);
  lv.InsertItem(0, "x");
  lv.InsertItem(1, "y");
  // The second insert adds row 1 to a list that then holds two, hence first 1, last 1, count 2.
  EXPECT_TRUE(r.Has("rows 1..1 of 2"));
  SetFocus(GetDlgItem(d, 1));
  EXPECT_TRUE(r.Has("focus Edit"));
  TypeText("a");
  // Typed keys go through the queue, so the edit's text changes only once the messages are pumped.
  PumpMessages();
  EXPECT_TRUE(r.Has("text a"));
  // Once removed, the recorder must hear nothing. The list is emptied first, so a single event
  // from DestroyWindow would fail the test.
  RemoveWindowObserver(&r);
  r.events.clear();
  DestroyWindow(d);
  EXPECT_TRUE(r.events.empty());
}

}  // namespace
}  // namespace platform
