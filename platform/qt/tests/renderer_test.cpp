// The renderer shows the model's windows as Qt widgets where the model puts
// them, and what a person does comes back as the messages procedures expect.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QImage>
#include <unistd.h>

#include <filesystem>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include "platform/qt/qt_convert.h"
#include "platform/qt/sample/sample_dialog.h"
#include "platform/qt/tests/renderer_fixture.h"
#include "platform/window/dialog.h"
#include "platform/window/gdi.h"
#include "platform/window/styles.h"
#include "platform/window/messages.h"
#include "platform/window/menu.h"
#include "platform/window/paint.h"

namespace platform {
namespace {

using qt_testing::RendererTest;

// WindowRect answers in screen coordinates, while a child widget's geometry is relative to its
// parent. Taking away the screen position of the parent's client origin converts one to the other:
// a child at (110, 95) in a parent whose client starts at (100, 80) lands at (10, 15), its size
// unchanged.
QRect ChildRectInParent(Hwnd child) {
  Rect r = WindowRect(child);
  Point origin{0, 0};
  ClientToScreen(GetParent(child), &origin);
  return ToQRect(r.Offset(-origin.x, -origin.y));
}

TEST_F(RendererTest, DialogBecomesAWindowWithItsControlsWhereTheModelPutsThem) {
  Hwnd dialog = ShowSample();
  ASSERT_NE(dialog, 0u);
  Settle();
  QWidget* frame = renderer_->WidgetOf(dialog);
  ASSERT_NE(frame, nullptr);
  EXPECT_TRUE(frame->isWindow());
  EXPECT_TRUE(frame->isVisible());
  EXPECT_EQ(frame->windowTitle().toStdString(), "Sample Order");
  // The Qt window's client is the model's client area, on the screen.
  Point origin{0, 0};
  ClientToScreen(dialog, &origin);
  // QWidget::geometry() leaves out the window frame, so it is compared with the client area and
  // not with the model's whole window rectangle.
  EXPECT_EQ(frame->geometry(), QRect(origin.x, origin.y, ClientRect(dialog).Width(), ClientRect(dialog).Height()));

  for (Hwnd child : GetChildWindows(dialog)) {
    // Adds the child's class and text to a failure message, which would otherwise not say which
    // control of the loop was wrong.
    SCOPED_TRACE(GetClassName(child) + " " + GetWindowText(child));
    QWidget* widget = renderer_->WidgetOf(child);
    ASSERT_NE(widget, nullptr);
    EXPECT_EQ(widget->geometry(), ChildRectInParent(child));
    EXPECT_TRUE(widget->isVisible());
  }
  // Widget<W> gives null for a widget of another class as well as for a missing one, so these
  // checks also prove which Qt class each control became.
  auto* symbol = Widget<QLineEdit>(GetDlgItem(dialog, sample::kSymbolEdit));
  ASSERT_NE(symbol, nullptr);
  auto* ok = Widget<QPushButton>(GetDlgItem(dialog, IDOK));
  ASSERT_NE(ok, nullptr);
  EXPECT_EQ(ok->text().toStdString(), "OK");
  EXPECT_NE(Widget<QCheckBox>(GetDlgItem(dialog, sample::kMarketCheck)), nullptr);
  EXPECT_NE(Widget<QListWidget>(GetDlgItem(dialog, sample::kAccountList)), nullptr);
  auto* status = Widget<QLabel>(GetDlgItem(dialog, sample::kStatusText));
  ASSERT_NE(status, nullptr);
  EXPECT_EQ(status->text().toStdString(), "Ready");
}

TEST_F(RendererTest, ModelChangesReachTheWidgets) {
  Hwnd dialog = ShowSample();
  Hwnd status = GetDlgItem(dialog, sample::kStatusText);
  // The widgets must exist before the changes are made. Without this Settle the test could pass by
  // building them from the final state, with no update ever reaching a live widget.
  Settle();
  SetWindowText(status, "Order 17 sent");
  SetWindowText(dialog, "Order Entry");
  EnableWindow(GetDlgItem(dialog, IDOK), false);
  ShowWindow(GetDlgItem(dialog, IDCANCEL), SW_HIDE);
  MoveWindow(status, 3, 4, 120, 16, true);
  Settle();
  EXPECT_EQ(Widget<QLabel>(status)->text().toStdString(), "Order 17 sent");
  EXPECT_EQ(renderer_->WidgetOf(dialog)->windowTitle().toStdString(), "Order Entry");
  EXPECT_FALSE(renderer_->WidgetOf(GetDlgItem(dialog, IDOK))->isEnabled());
  EXPECT_FALSE(renderer_->WidgetOf(GetDlgItem(dialog, IDCANCEL))->isVisible());
  EXPECT_EQ(renderer_->WidgetOf(status)->geometry(), QRect(3, 4, 120, 16));
  DestroyWindow(dialog);
  Settle();
  // Only the dialog was destroyed by name; its child's widget must be gone too.
  EXPECT_EQ(renderer_->WidgetOf(dialog), nullptr);
  EXPECT_EQ(renderer_->WidgetOf(status), nullptr);
}

// A bitmap push button shows its picture and no text; a picture that cannot
// be found leaves the text.
TEST_F(RendererTest, ABitmapButtonShowsItsPictureInsteadOfItsText) {
  const std::filesystem::path file = std::filesystem::temp_directory_path() / ("kdp_button_" + std::to_string(::getpid()) + ".png");
  QImage picture(16, 16, QImage::Format_RGB32);
  picture.fill(Qt::darkGreen);
  ASSERT_TRUE(picture.save(QString::fromStdString(file.string())));
  Hwnd dialog = ShowSample();
  const Hwnd ok = GetDlgItem(dialog, IDOK), cancel = GetDlgItem(dialog, IDCANCEL);
  // The bit is added to the current style so that the button's other style bits stay as they were.
  for (const Hwnd button : {ok, cancel}) SetWindowLongPtr(button, GWL_STYLE, LongPtr(GetWindowStyle(button) | BS_BITMAP));
  SendMessage(ok, BM_SETIMAGE, IMAGE_BITMAP, static_cast<LParam>(MakeBitmapHandle(file.string(), {16, 16})));
  // Same style and message as for the OK button, but with a file that does not exist, so the text
  // must remain and no icon may be set.
  SendMessage(cancel, BM_SETIMAGE, IMAGE_BITMAP, static_cast<LParam>(MakeBitmapHandle("no such picture.bmp", {16, 16})));
  Settle();
  auto* shown = Widget<QPushButton>(ok);
  ASSERT_NE(shown, nullptr);
  EXPECT_TRUE(shown->text().isEmpty());
  EXPECT_FALSE(shown->icon().isNull());
  EXPECT_EQ(shown->iconSize(), QSize(16, 16));
  EXPECT_EQ(Widget<QPushButton>(cancel)->text().toStdString(), GetWindowText(cancel));
  EXPECT_TRUE(Widget<QPushButton>(cancel)->icon().isNull());
  std::filesystem::remove(file);
}

TEST_F(RendererTest, CloseBoxAsksTheWindowToClose) {
  Hwnd dialog = ShowSample();
  Settle();
  // Stands for the person's click on the close box. The request has to travel through the model to
  // the dialog, which notes it in sampleLog_.
  renderer_->WidgetOf(dialog)->close();
  Settle();
  EXPECT_TRUE(sampleLog_.closed);
  // Closing is the program's decision: the sample keeps its window.
  EXPECT_TRUE(IsWindow(dialog));
  EXPECT_TRUE(renderer_->WidgetOf(dialog)->isVisible());
}

// ---- Menus -------------------------------------------------------------------------

std::vector<WParam>* g_menuCommands = nullptr;
// Records the raw wParam of each WM_COMMAND while a test has a vector attached, then lets the
// default procedure handle the message as usual.
LResult MenuWindowProc(Hwnd h, uint32_t m, WParam w, LParam l) {
  if (m == WM_COMMAND && g_menuCommands) g_menuCommands->push_back(w);
  return DefWindowProc(h, m, w, l);
}

TEST_F(RendererTest, MenuBarPicksArriveAsCommands) {
  WndClass wc;
  wc.lpszClassName = "MenuWindow";
  wc.lpfnWndProc = MenuWindowProc;
  RegisterClass(wc);
  HMenu bar = CreateMenu();
  HMenu file = CreatePopupMenu();
  AppendMenu(file, MF_STRING, 141, "&Open");
  AppendMenu(file, MF_STRING | MF_GRAYED, 142, "&Save");
  AppendMenu(file, MF_SEPARATOR, 0, "");
  AppendMenu(file, MF_STRING | MF_CHECKED, 143, "E&xit");
  AppendMenu(bar, MF_POPUP, file, "&File");
  std::vector<WParam> commands;
  g_menuCommands = &commands;
  Hwnd window = CreateWindowEx(0, "MenuWindow", "Main", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 20, 20, 300, 200, 0, bar,
                               0, nullptr);
  Settle();
  auto* menuBar = renderer_->WidgetOf(window)->findChild<QMenuBar*>();
  ASSERT_NE(menuBar, nullptr);
  ASSERT_EQ(menuBar->actions().size(), 1);
  QMenu* popup = menuBar->actions()[0]->menu();
  ASSERT_NE(popup, nullptr);
  EXPECT_EQ(menuBar->actions()[0]->text().toStdString(), "&File");
  QList<QAction*> items = popup->actions();
  // The separator counts as an action, so the indexes below follow the AppendMenu calls: 0 Open, 1
  // Save, 2 separator, 3 Exit.
  ASSERT_EQ(items.size(), 4);
  EXPECT_FALSE(items[1]->isEnabled());
  EXPECT_TRUE(items[2]->isSeparator());
  EXPECT_TRUE(items[3]->isChecked());
  // The client area stays where the model has it, below the bar.
  Point origin{0, 0};
  ClientToScreen(window, &origin);
  EXPECT_EQ(renderer_->ClientOf(window)->mapToGlobal(QPoint(0, 0)), QPoint(origin.x, origin.y));
  items[0]->trigger();
  Settle();
  ASSERT_EQ(commands.size(), 1u);
  // The low word carries the item's identifier. A zero high word marks a command from a menu.
  EXPECT_EQ(LOWORD(commands[0]), 141);
  EXPECT_EQ(HIWORD(commands[0]), 0);
  // A change of the model's menu shows.
  EnableMenuItem(file, 142, MF_BYCOMMAND | MF_ENABLED);
  // The menu was altered after the bar was shown; this call announces the change for the window.
  DrawMenuBar(window);
  Settle();
  // Fetched again because the update may replace the popup; the earlier pointer is not relied on.
  popup = menuBar->actions()[0]->menu();
  EXPECT_TRUE(popup->actions()[1]->isEnabled());
  // Detached before DestroyWindow, so messages sent during destruction are not recorded.
  g_menuCommands = nullptr;
  DestroyWindow(window);
}

// ---- Painted windows -----------------------------------------------------------

struct PaintLog {
  std::vector<Message> input;
  int paints = 0;
};
// Window procedures are plain functions without access to the fixture, so the log reaches
// PaintedProc through this pointer. While it is null the window still paints but records nothing.
PaintLog* g_paint = nullptr;

LResult PaintedProc(Hwnd h, uint32_t m, WParam w, LParam l) {
  switch (m) {
    case WM_PAINT: {
      PaintStruct ps;
      Hdc hdc = BeginPaint(h, &ps);
      Rect all = ClientRect(h);
      // The red background goes first and the blue box over it; the other way round, the box would
      // be covered.
      FillRect(hdc, &all, CreateSolidBrush(RGB(200, 0, 0)));
      Rect box{10, 10, 50, 40};
      FillRect(hdc, &box, CreateSolidBrush(RGB(0, 0, 255)));
      EndPaint(h, &ps);
      if (g_paint) g_paint->paints++;
      return 0;
    }
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_KEYDOWN:
    case WM_CHAR:
      // The listed input messages are recorded and end here, without the default procedure. Other
      // messages go to DefWindowProc and do not appear in the log, so tests can index into it.
      if (g_paint) g_paint->input.push_back(Message{h, m, w, l, 0});
      return 0;
    default:
      return DefWindowProc(h, m, w, l);
  }
}

// Gives each test a visible window served by PaintedProc, already settled, with a log of its
// paints and input.
class RenderedWindowTest : public RendererTest {
 protected:
  void SetUp() override {
    RendererTest::SetUp();
    // Set before the window is created, so that its very first paint is counted.
    g_paint = &log_;
    WndClass wc;
    wc.lpszClassName = "PaintedTestClass";
    wc.lpfnWndProc = PaintedProc;
    ASSERT_NE(RegisterClass(wc), 0);
    window_ = CreateWindowEx(0, "PaintedTestClass", "Painted", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 30, 40, 200,
                             150, 0, 0, 0, nullptr);
    ASSERT_NE(window_, 0u);
    Settle();
  }
  void TearDown() override {
    // log_ belongs to this class and is destroyed before the base's window system. Clearing the
    // pointer first keeps messages sent during the teardown from writing to a log that is gone.
    g_paint = nullptr;
    RendererTest::TearDown();
  }
  QWidget* Client() { return renderer_->ClientOf(window_); }

  PaintLog log_;
  Hwnd window_ = 0;
};

TEST_F(RenderedWindowTest, PaintHandlerDrawsOnTheWidget) {
  // grab() makes Qt render the widget into a picture, so the window's paint handler has to supply
  // the pixels read below.
  QImage picture = renderer_->WidgetOf(window_)->grab().toImage();
  ASSERT_FALSE(picture.isNull());
  EXPECT_GT(log_.paints, 0);
  EXPECT_EQ(picture.pixelColor(100, 100), QColor(200, 0, 0));
  EXPECT_EQ(picture.pixelColor(20, 20), QColor(0, 0, 255));
  // Right and bottom edges are outside, as the system's rectangles are.
  EXPECT_EQ(picture.pixelColor(49, 39), QColor(0, 0, 255));
  // The box {10, 10, 50, 40} covers columns 10 to 49 and rows 10 to 39, so (49, 39) is its last
  // blue pixel and (50, 40) is background again.
  EXPECT_EQ(picture.pixelColor(50, 40), QColor(200, 0, 0));
}

TEST_F(RenderedWindowTest, MouseArrivesInClientCoordinates) {
  QTest::mouseClick(Client(), Qt::LeftButton, Qt::NoModifier, QPoint(17, 23));
  Settle();
  // At least two, because entries 0 and 1 are read below; a smaller log must stop the test here.
  ASSERT_GE(log_.input.size(), 2u);
  EXPECT_EQ(log_.input[0].message, WM_LBUTTONDOWN);
  EXPECT_EQ(GET_X_LPARAM(log_.input[0].lParam), 17);
  EXPECT_EQ(GET_Y_LPARAM(log_.input[0].lParam), 23);
  EXPECT_EQ(log_.input[0].wParam & MK_LBUTTON, MK_LBUTTON);
  EXPECT_EQ(log_.input[1].message, WM_LBUTTONUP);
}

TEST_F(RenderedWindowTest, KeysArriveAsKeyMessagesAndCharacters) {
  // Key messages go to the window with the focus, so the model's focus is set and settled before
  // any key is pressed.
  SetFocus(window_);
  Settle();
  QTest::keyClick(Client(), Qt::Key_B, Qt::ShiftModifier);
  QTest::keyClick(Client(), Qt::Key_7);
  Settle();
  std::string typed;
  std::vector<WParam> keys;
  for (const Message& m : log_.input) {
    if (m.message == WM_CHAR) typed += static_cast<char>(m.wParam);
    if (m.message == WM_KEYDOWN) keys.push_back(m.wParam);
  }
  // The characters must match exactly, whereas the key codes are only searched for: pressing Shift
  // may add a key message of its own. Shift with B gives the character 'B', and the key code for
  // that letter is also 'B'.
  EXPECT_EQ(typed, "B7");
  EXPECT_NE(std::find(keys.begin(), keys.end(), WParam{'B'}), keys.end());
  EXPECT_NE(std::find(keys.begin(), keys.end(), WParam{'7'}), keys.end());
}

TEST_F(RenderedWindowTest, InvalidatingRepaints) {
  // Compared with a count taken beforehand, since the window has already painted during SetUp and
  // Qt decides how often it paints.
  int before = log_.paints;
  InvalidateRect(window_, nullptr, true);
  Settle();
  QCoreApplication::processEvents();
  // The repaint happens when Qt paints the widget.
  renderer_->WidgetOf(window_)->grab();
  EXPECT_GT(log_.paints, before);
}

}  // namespace
}  // namespace platform
