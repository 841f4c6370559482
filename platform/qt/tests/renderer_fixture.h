// A fresh window system with a renderer over it, on the test process's
// off-screen display.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QWidget>

#include <memory>

#include "platform/qt/renderer.h"
#include "platform/qt/sample/sample_dialog.h"
#include "platform/qt/tests/test_display.h"
#include "platform/qt/view.h"
#include "platform/window/message_loop.h"
#include "platform/window/window.h"

namespace platform::qt_testing {

class RendererTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(TestDisplay().Active());
    renderer_ = std::make_unique<Renderer>();
  }
  void TearDown() override { renderer_.reset(); }

  // Runs what is ready on both sides until nothing is left (bounded).
  void Settle() {
    for (int round = 0; round < 20; ++round) {
      int handled = PumpMessages();
      QCoreApplication::processEvents();
      renderer_->Flush();
      QCoreApplication::processEvents();
      if (handled == 0 && PumpMessages() == 0) return;
    }
  }

  template <class W = QWidget>
  W* Widget(Hwnd hwnd) {
    return qobject_cast<W*>(renderer_->WidgetOf(hwnd));
  }

  // The sample dialog, shown; its log lives as long as the window system.
  Hwnd ShowSample() { return sample::ShowSampleDialog(sampleLog_); }

  sample::SampleLog sampleLog_;  // outlives the windows, which the window system destroys
  ScopedWindowSystem system_;
  std::unique_ptr<Renderer> renderer_;
};

}  // namespace platform::qt_testing
