// A top-level window of the model (dialog, main window, message box) as a Qt
// window: its caption in the title bar, its menu bar, and its client area
// painted by the model with the children inside. The Qt window's client
// covers the model's client rectangle on the screen, so the frame the
// window manager draws sits where the model's non-client area is.
//
// The close box, moves and resizes by the window manager and minimising come
// back as the system's messages (WM_SYSCOMMAND, SetWindowPos).
#pragma once

#include <QMenuBar>
#include <QWidget>

#include "platform/qt/painted_view.h"
#include "platform/qt/view.h"

namespace platform {

class FrameWidget;

class TopLevelView : public View {
 public:
  TopLevelView(Renderer& renderer, Hwnd hwnd, QWidget* owner);
  ~TopLevelView() override;

  QWidget* Outer() const override;
  QWidget* Client() const override;
  bool IsTopLevel() const override { return true; }

  void Refresh() override;
  void TextChanged() override;
  void StyleChanged() override;
  void Invalidated(const Rect* rect) override;
  void SurfaceChanged() override;
  void MenuChanged() override;
  void Place(const Rect& rect) override;
  void SetShown(bool visible) override;
  void Activate();
  void ApplyFont() override;

  // From the frame: what the window manager or the person did.
  void UserClosed();
  void UserMovedOrResized();
  void UserChangedState(Qt::WindowStates states);
  void UserActivated();

 private:
  void ApplyFlags();
  void ShowFrame(bool minimized);
  void RebuildMenu();
  void LayOut();
  int MenuHeight() const;

  QPointer<FrameWidget> frame_;
  QPointer<PaintedWidget> client_;
  QPointer<QMenuBar> menuBar_;
  bool hasMenu_ = false;
};

}  // namespace platform
