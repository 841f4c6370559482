// With a person at the display, message boxes, pop-up menus and common
// dialogs wait for that person in Qt windows, while the program's messages
// keep flowing; a scripted answer still wins.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFileDialog>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>

#include "platform/qt/qt_presenter.h"
#include "platform/qt/screenshots.h"
#include "platform/qt/tests/renderer_fixture.h"
#include "platform/window/common_dialogs.h"
#include "platform/window/dialog.h"
#include "platform/window/menu.h"
#include "platform/window/message_box.h"
#include "platform/window/msgbox_script.h"
#include "platform/window/presenter.h"
#include "testing/support/build_paths.h"

namespace platform {
namespace {

using qt_testing::RendererTest;

// Plays the person: tries `act` on Qt's events until it says it acted; after
// many tries `giveUp` ends the wait so a failing test does not hang.
void ActSoon(std::function<bool()> act, std::function<void()> giveUp) {
  // Every capture is by value because ActSoon returns at once and the callback runs later, inside
  // the event loop of the blocking call that the test makes next. So ActSoon has to come before
  // that call.
  auto* timer = new QTimer;
  auto tries = std::make_shared<int>(0);
  QObject::connect(timer, &QTimer::timeout, timer, [timer, tries, act, giveUp] {
    if (act() || ++*tries > 200) {
      // When `act` succeeds, the `||` skips the increment, so the count stays at 200 or below and
      // `giveUp` is not run. With a tick every 10 ms, failure on the 201st try comes after about
      // two seconds.
      if (*tries > 200) giveUp();
      timer->stop();
      // The timer has no parent and is running its own callback here, so its deletion is left to
      // the event loop.
      timer->deleteLater();
    }
  });
  timer->start(10);
}

// Gives the first visible top-level window whose title matches exactly, or null, which the
// callers' `act` functions treat as "not up yet, try again".
QWidget* TopLevelTitled(const QString& title) {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->isVisible() && w->windowTitle() == title) return w;
  return nullptr;
}

// Swaps the fixture's plain renderer for an interactive one and clears the scripted answers before
// and after each test, so that one test's script cannot answer another's box.
class QtPresenterTest : public RendererTest {
 protected:
  void SetUp() override {
    RendererTest::SetUp();
    // Destroyed before its successor is built: assigning straight away would construct the second
    // renderer while the first still lived.
    renderer_.reset();
    renderer_ = std::make_unique<Renderer>(/*interactive=*/true);
    ASSERT_TRUE(IsInteractive());
    unsetenv("KDP_MSGBOX_SCRIPT");
    ResetMessageBoxScript();
  }
  void TearDown() override {
    RendererTest::TearDown();
    // The base TearDown has just destroyed the renderer, and the interactive state must have ended
    // with it.
    EXPECT_FALSE(IsInteractive());
    unsetenv("KDP_MSGBOX_SCRIPT");
    ResetMessageBoxScript();
  }
};

constexpr uint32_t kPing = WM_APP + 7;
int g_pings = 0;
LResult PingProc(Hwnd h, uint32_t m, WParam w, LParam l) {
  if (m == kPing) ++g_pings;
  return DefWindowProc(h, m, w, l);
}

TEST_F(QtPresenterTest, MessageBoxWaitsForThePersonsClickWhileMessagesFlow) {
  WndClass wc;
  wc.lpszClassName = "PingClass";
  wc.lpfnWndProc = PingProc;
  RegisterClass(wc);
  Hwnd pinged = CreateWindowEx(0, "PingClass", "", WS_POPUP, 0, 0, 10, 10, 0, 0, 0, nullptr);
  g_pings = 0;
  // Posted before the box opens and not pumped here, so only the message box's own loop can
  // deliver it.
  PostMessage(pinged, kPing, 0, 0);
  ActSoon(
      [] {
        QWidget* box = TopLevelTitled(QStringLiteral("Confirm"));
        // The click is held back until the ping has been counted. If the box blocked the queue, no
        // click would come and the answer would not be IDNO.
        if (!box || g_pings == 0) return false;
        // Kept for people to look at: build/screenshots/.
        WriteTopLevelScreenshots(std::filesystem::path(KDP_BUILD_DIR) / "screenshots" / "platform_qt_tests",
                                 "platform_qt_tests");
        for (QPushButton* b : box->findChildren<QPushButton*>()) {
          // Qt button texts keep the `&` that marks the shortcut letter, so the comparison
          // includes it.
          if (b->text() == QStringLiteral("&No")) {
            QTest::mouseClick(b, Qt::LeftButton);
            return true;
          }
        }
        return false;
      },
      [] { EndDialog(FindWindow("#32770", "Confirm"), IDCANCEL); });
  int answer = MessageBox(0, "Cancel the order?", "Confirm", MB_YESNO | MB_ICONQUESTION);
  EXPECT_EQ(answer, IDNO);
  EXPECT_EQ(g_pings, 1);  // dispatched while the box was up
}

// No ActSoon here: nobody would click a box that appeared, so the answer has to come from the
// script.
TEST_F(QtPresenterTest, ScriptedAnswerWinsOverThePerson) {
  std::filesystem::path script =
      std::filesystem::temp_directory_path() / ("kdp_qt_script_" + std::to_string(getpid()) + ".txt");
  // The stream is a temporary, closed at the end of this statement, so the line is on disk before
  // MessageBox is called.
  std::ofstream(script) << "box \"Confirm\" -> YES\n";
  setenv("KDP_MSGBOX_SCRIPT", script.c_str(), 1);
  ResetMessageBoxScript();
  EXPECT_EQ(MessageBox(0, "Cancel the order?", "Confirm", MB_YESNO), IDYES);
  std::filesystem::remove(script);
}

TEST_F(QtPresenterTest, PopupMenuChoiceComesBack) {
  WndClass wc;
  wc.lpszClassName = "MenuOwner";
  wc.lpfnWndProc = DefWindowProc;
  RegisterClass(wc);
  Hwnd owner = CreateWindowEx(0, "MenuOwner", "Orders", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 10, 300, 200, 0, 0, 0,
                              nullptr);
  Settle();
  HMenu menu = CreatePopupMenu();
  AppendMenu(menu, MF_STRING, 301, "&Modify");
  AppendMenu(menu, MF_STRING | MF_GRAYED, 302, "&Cancel order");
  AppendMenu(menu, MF_STRING, 303, "&Details");
  bool closed = false;
  ActSoon(
      [&closed] {
        auto* popup = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!popup) return false;
        // The actions come in the order they were appended, so the greyed item is checked before
        // "&Details" ends the loop.
        for (QAction* a : popup->actions()) {
          if (a->text() == QStringLiteral("&Cancel order")) {
            EXPECT_FALSE(a->isEnabled());
          }
          if (a->text() == QStringLiteral("&Details")) {
            a->trigger();
            popup->close();
            closed = true;
            return true;
          }
        }
        return false;
      },
      [] { if (QWidget* p = QApplication::activePopupWidget()) p->close(); });
  // TPM_RETURNCMD makes the chosen item's identifier the return value, here 303, and the call
  // blocks until the popup closes. `closed` therefore outlives the callback that sets it by
  // reference.
  int command = TrackPopupMenu(menu, TPM_RETURNCMD, 50, 50, 0, owner, nullptr);
  EXPECT_TRUE(closed);
  EXPECT_EQ(command, 303);
  DestroyMenu(menu);
}

TEST_F(QtPresenterTest, FileDialogFillsTheSystemsRecord) {
  std::filesystem::path folder = std::filesystem::temp_directory_path() / ("kdp_qt_files_" + std::to_string(getpid()));
  std::filesystem::create_directories(folder);
  std::ofstream(folder / "trades.csv") << "x\n";
  char file[260] = "";
  char title[64] = "";
  OpenFileName ofn;
  // Pairs of description and pattern, each ended by a null, with an empty string closing the list.
  // The index counts pairs from 1, so 2 selects "CSV Files", which the dialog shows with its
  // pattern added: "CSV Files (*.csv)".
  ofn.lpstrFilter = "Text Files (*.txt)\0*.txt\0CSV Files\0*.csv\0\0";
  ofn.nFilterIndex = 2;
  ofn.lpstrFile = file;
  ofn.nMaxFile = sizeof(file);
  ofn.lpstrFileTitle = title;
  ofn.nMaxFileTitle = sizeof(title);
  // Kept in a named variable because the record holds only the pointer from c_str().
  std::string initialDir = folder.string();
  ofn.lpstrInitialDir = initialDir.c_str();
  ofn.lpstrTitle = "Import Trades";
  ActSoon(
      [&] {
        QWidget* w = TopLevelTitled(QStringLiteral("Import Trades"));
        auto* dialog = qobject_cast<QFileDialog*>(w);
        if (!dialog) return false;
        EXPECT_EQ(dialog->selectedNameFilter().toStdString(), "CSV Files (*.csv)");
        dialog->selectFile(QString::fromStdString((folder / "trades.csv").string()));
        // Called by name through the meta-object, since QFileDialog declares accept() protected.
        QMetaObject::invokeMethod(dialog, "accept");
        return true;
      },
      [] { if (QWidget* w = TopLevelTitled(QStringLiteral("Import Trades"))) w->close(); });
  ASSERT_TRUE(GetOpenFileName(&ofn));
  std::string chosen = (folder / "trades.csv").string();
  EXPECT_EQ(std::string(file), chosen);
  EXPECT_EQ(std::string(title), "trades.csv");
  // The offset is where the file name starts in the full path: the path's length less the 10
  // characters of "trades.csv". The extension's offset points just past the dot.
  EXPECT_EQ(ofn.nFileOffset, chosen.size() - std::string("trades.csv").size());
  EXPECT_EQ(std::string(file + ofn.nFileExtension), "csv");
  EXPECT_EQ(ofn.nFilterIndex, 2u);
  std::filesystem::remove_all(folder);
}

TEST(QtPresenter, ChosenPathThatDoesNotFitIsRefused) {
  char small[8] = "";
  OpenFileName ofn;
  ofn.lpstrFile = small;
  ofn.nMaxFile = sizeof(small);
  // The path has 20 characters and the buffer holds 8 with the terminating null. The call must
  // fail and leave the buffer empty, not cut the path short.
  EXPECT_FALSE(FillOpenFileName(ofn, "/tmp/a-long-name.txt", 1));
  EXPECT_EQ(small[0], '\0');
  // Six characters and a null fit into 8. In "/t/a.b" the name starts at index 3 and the
  // extension, after the dot, at index 5.
  EXPECT_TRUE(FillOpenFileName(ofn, "/t/a.b", 1));
  EXPECT_EQ(std::string(small), "/t/a.b");
  EXPECT_EQ(ofn.nFileOffset, 3);
  EXPECT_EQ(ofn.nFileExtension, 5);
}

}  // namespace
}  // namespace platform
