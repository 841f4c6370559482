// Activation between the model and Qt: the model's choice of active window
// is shown, and its delivery by the platform never comes back as a person's
// choice (that would make the two chase each other for ever), while a person
// activating another window still reaches the model.
#include <gtest/gtest.h>

#include <QApplication>
#include <QWidget>

#include <map>

#include "platform/qt/tests/renderer_fixture.h"
#include "platform/window/messages.h"
#include "platform/window/window_class.h"

namespace platform {
namespace {

using qt_testing::RendererTest;

std::map<Hwnd, int>* g_activations = nullptr;

LResult CountingProc(Hwnd h, uint32_t m, WParam w, LParam l) {
  if (m == WM_ACTIVATE && LOWORD(w) != WA_INACTIVE && g_activations) ++(*g_activations)[h];
  return DefWindowProc(h, m, w, l);
}

class ActivationTest : public RendererTest {
 protected:
  void SetUp() override {
    RendererTest::SetUp();
    g_activations = &activations_;
    WndClass wc;
    wc.lpszClassName = "ActivationTestClass";
    wc.lpfnWndProc = CountingProc;
    ASSERT_NE(RegisterClass(wc), 0);
  }
  void TearDown() override {
    g_activations = nullptr;
    RendererTest::TearDown();
  }

  Hwnd MakeWindow(int x, uint32_t shown = WS_VISIBLE) {
    Hwnd h = CreateWindowEx(0, "ActivationTestClass", "Top", WS_OVERLAPPEDWINDOW | shown, x, 40, 160, 120, 0, 0,
                            0, nullptr);
    EXPECT_NE(h, 0u);
    return h;
  }

  // Runs both sides for a fixed number of passes (enough for any echo to
  // come back many times over) and gives the activations seen meanwhile.
  int PumpPasses(int passes = 200) {
    activations_.clear();
    for (int i = 0; i < passes; ++i) {
      PumpMessages();
      QCoreApplication::processEvents();
      renderer_->Flush();
    }
    int total = 0;
    for (auto& [h, n] : activations_) total += n;
    return total;
  }

  std::map<Hwnd, int> activations_;
};

TEST_F(ActivationTest, ActivationsTheModelMakesSettleAndQtFollows) {
  Hwnd a = MakeWindow(20);
  Hwnd b = MakeWindow(200);
  Hwnd c = MakeWindow(380);
  // Creation shows and activates each in turn; once delivered, nothing more.
  EXPECT_LE(PumpPasses(), 3);
  EXPECT_EQ(PumpPasses(), 0);
  EXPECT_EQ(GetActiveWindow(), c);

  // Changes in quick succession, before Qt has delivered any of them.
  struct Case {
    std::vector<Hwnd> order;
  };
  const Case cases[] = {{{a, b, c}}, {{b}}, {{c, a}}, {{a, c, b, a}}, {{b, b}}};
  for (const Case& k : cases) {
    for (Hwnd h : k.order) SetActiveWindow(h);
    EXPECT_EQ(PumpPasses(), 0) << "the platform's deliveries came back as activations";
    EXPECT_EQ(GetActiveWindow(), k.order.back());
    EXPECT_EQ(QApplication::activeWindow(), renderer_->WidgetOf(k.order.back()));
  }
}

TEST_F(ActivationTest, APersonActivatingAnotherWindowReachesTheModelOnce) {
  Hwnd a = MakeWindow(20);
  Hwnd b = MakeWindow(200);
  Hwnd c = MakeWindow(380);
  PumpPasses();
  SetActiveWindow(a);
  PumpPasses();
  ASSERT_EQ(GetActiveWindow(), a);

  // The platform activates a window on its own, as a click on it does.
  for (Hwnd chosen : {b, c, a}) {
    renderer_->WidgetOf(chosen)->activateWindow();
    EXPECT_EQ(PumpPasses(), 1);
    EXPECT_EQ(activations_[chosen], 1);
    EXPECT_EQ(GetActiveWindow(), chosen);
  }

  // Even while the renderer's own request is still on its way.
  SetActiveWindow(b);
  renderer_->WidgetOf(c)->activateWindow();
  PumpPasses();
  EXPECT_EQ(GetActiveWindow(), c);
  EXPECT_EQ(QApplication::activeWindow(), renderer_->WidgetOf(c));
  EXPECT_EQ(PumpPasses(), 0);
}

TEST_F(ActivationTest, ShowingAndHidingLeaveTheModelsChoice) {
  Hwnd a = MakeWindow(20);
  Hwnd b = MakeWindow(200, 0);
  Hwnd c = MakeWindow(380, 0);
  PumpPasses();
  ASSERT_EQ(GetActiveWindow(), a);
  // The off-screen platform activates what it shows; the model did not.
  ShowWindow(b, SW_SHOWNA);
  ShowWindow(c, SW_SHOWNA);
  EXPECT_EQ(PumpPasses(), 0);
  EXPECT_EQ(GetActiveWindow(), a);
  EXPECT_EQ(QApplication::activeWindow(), renderer_->WidgetOf(a));

  // Hiding the active window makes the model choose the next one.
  ShowWindow(a, SW_HIDE);
  Hwnd next = GetActiveWindow();
  EXPECT_TRUE(next == b || next == c);
  EXPECT_EQ(PumpPasses(), 0);
  EXPECT_EQ(GetActiveWindow(), next);
  EXPECT_EQ(QApplication::activeWindow(), renderer_->WidgetOf(next));
  DestroyWindow(next);
  next = GetActiveWindow();
  EXPECT_EQ(PumpPasses(), 0);
  EXPECT_EQ(GetActiveWindow(), next);
  EXPECT_EQ(QApplication::activeWindow(), renderer_->WidgetOf(next));
}

}  // namespace
}  // namespace platform
