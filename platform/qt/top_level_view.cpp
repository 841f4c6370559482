#include "platform/qt/top_level_view.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QMenu>
#include <QMoveEvent>
#include <QResizeEvent>

#include "platform/qt/canvas_painter.h"
#include "platform/qt/input_relay.h"
#include "platform/qt/qt_convert.h"
#include "platform/qt/renderer.h"
#include "platform/qt/screenshots.h"
#include "platform/window/gdi.h"
#include "platform/window/input.h"
#include "platform/window/menu.h"
#include "platform/window/message_loop.h"
#include "platform/window/messages.h"
#include "platform/window/window.h"
#include "platform/window/window_class.h"

namespace platform {

class FrameWidget : public QWidget {
 public:
  FrameWidget(TopLevelView& view, Renderer& renderer, QWidget* owner)
      : QWidget(owner, Qt::Window), view_(view), renderer_(renderer) {}

  std::function<void()> layOut;

 protected:
  void closeEvent(QCloseEvent* event) override {
    // Closing is the program's decision: the request goes to the window.
    event->ignore();
    view_.UserClosed();
  }
  void moveEvent(QMoveEvent* event) override {
    if (event->spontaneous() && !renderer_.Syncing()) view_.UserMovedOrResized();
  }
  void resizeEvent(QResizeEvent* event) override {
    if (layOut) layOut();
    if (event->spontaneous() && !renderer_.Syncing()) view_.UserMovedOrResized();
  }
  void changeEvent(QEvent* event) override {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange && !renderer_.Syncing())
      view_.UserChangedState(windowState());
    // An activation the renderer caused comes back like a person's: only a
    // person's goes to the model (else the two would chase each other).
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && !renderer_.TakeOwnActivation(this) &&
        !renderer_.Syncing())
      view_.UserActivated();
  }

 private:
  TopLevelView& view_;
  Renderer& renderer_;
};

namespace {

// A class background brush is a brush handle or a system colour index plus one.
QColor BackgroundOf(Hwnd hwnd) {
  uintptr_t brush = GetClassLongPtr(hwnd, GCLP_HBRBACKGROUND);
  if (brush != 0 && brush <= 31) return ToQColor(GetSysColor(static_cast<int>(brush - 1)));
  if (brush != 0) {
    GdiObjectInfo info = DescribeGdiObject(brush);
    if (info.kind == GdiKind::kBrush && info.style != 1) return ToQColor(info.color);
  }
  return ToQColor(GetSysColor(COLOR_BTNFACE));
}

void FillMenu(QMenu* menu, Hwnd owner, HMenu model, Renderer& renderer);

void AddItem(QWidget* container, const MenuItemView& item, Hwnd owner, Renderer& renderer) {
  QString text = ToQString(item.text);
  if (item.flags & MF_SEPARATOR) {
    if (auto* menu = qobject_cast<QMenu*>(container)) menu->addSeparator();
    return;
  }
  bool disabled = item.flags & (MF_GRAYED | MF_DISABLED);
  if (item.popup) {
    auto* sub = new QMenu(text, container);
    sub->setEnabled(!disabled);
    HMenu popup = item.popup;
    // The program greys and checks its items when a pop-up opens.
    QObject::connect(sub, &QMenu::aboutToShow, sub, [sub, owner, popup, &renderer] {
      SendMessage(owner, WM_INITMENUPOPUP, static_cast<WParam>(popup), 0);
      FillMenu(sub, owner, popup, renderer);
    });
    FillMenu(sub, owner, popup, renderer);
    if (auto* bar = qobject_cast<QMenuBar*>(container)) bar->addMenu(sub);
    else qobject_cast<QMenu*>(container)->addMenu(sub);
    return;
  }
  auto* action = new QAction(text, container);
  action->setEnabled(!disabled);
  if (item.flags & MF_CHECKED) {
    action->setCheckable(true);
    action->setChecked(true);
  }
  uint32_t id = item.id;
  QObject::connect(action, &QAction::triggered, action, [owner, id] { ChooseMenuItem(owner, id); });
  container->addAction(action);
}

void FillMenu(QMenu* menu, Hwnd owner, HMenu model, Renderer& renderer) {
  // Sub-menus being shown are kept; their actions are rebuilt on their own show.
  for (QAction* a : menu->actions()) {
    menu->removeAction(a);
    if (!a->menu()) a->deleteLater();
    else a->menu()->deleteLater();
  }
  for (const MenuItemView& item : MenuItems(model)) AddItem(menu, item, owner, renderer);
}

}  // namespace

TopLevelView::TopLevelView(Renderer& renderer, Hwnd hwnd, QWidget* owner) : View(renderer, hwnd) {
  frame_ = new FrameWidget(*this, renderer, owner);
  Adopt(frame_);
  client_ = new PaintedWidget(renderer, hwnd, frame_);
  frame_->layOut = [this] { LayOut(); };
  frame_->setProperty(kWindowClassProperty, ToQString(GetClassName(hwnd)));
  ApplyFlags();
  TextChanged();
  RebuildMenu();
}

TopLevelView::~TopLevelView() { delete frame_.data(); }

QWidget* TopLevelView::Outer() const { return frame_; }
QWidget* TopLevelView::Client() const { return client_; }

void TopLevelView::ApplyFlags() {
  uint32_t style = GetWindowStyle(hwnd_);
  uint32_t exStyle = GetWindowExStyle(hwnd_);
  bool toolTip = GetClassName(hwnd_) == TOOLTIPS_CLASS;
  Qt::WindowFlags flags = toolTip ? Qt::ToolTip : (exStyle & WS_EX_TOOLWINDOW) ? Qt::Tool : Qt::Window;
  // A tip never takes the keyboard from the window it explains.
  frame_->setAttribute(Qt::WA_ShowWithoutActivating, toolTip);
  if ((style & WS_CAPTION) != WS_CAPTION) {
    flags |= Qt::FramelessWindowHint;
  } else {
    flags |= Qt::CustomizeWindowHint | Qt::WindowTitleHint;
    if (style & WS_SYSMENU) flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    if (style & WS_MINIMIZEBOX) flags |= Qt::WindowMinimizeButtonHint;
    if (style & WS_MAXIMIZEBOX) flags |= Qt::WindowMaximizeButtonHint;
  }
  if (exStyle & WS_EX_TOPMOST) flags |= Qt::WindowStaysOnTopHint;
  if (frame_->windowFlags() == flags) return;
  Renderer::SyncScope sync(renderer_);
  bool visible = frame_->isVisible();
  frame_->setWindowFlags(flags);  // hides the window
  if (visible) ShowFrame(false);
}

void TopLevelView::Refresh() {
  if (!client_) return;
  QPalette palette = client_->palette();
  palette.setColor(QPalette::Window, BackgroundOf(hwnd_));
  client_->setPalette(palette);
  client_->update();
}

void TopLevelView::TextChanged() {
  if (frame_) frame_->setWindowTitle(ToQString(GetWindowText(hwnd_)));
}

void TopLevelView::StyleChanged() {
  ApplyFlags();
  Place(WindowRect(hwnd_));
}

void TopLevelView::Invalidated(const Rect* rect) {
  if (client_) client_->Invalidate(rect);
}

void TopLevelView::SurfaceChanged() {
  if (client_) client_->TakeSurfaceChanges();
}

void TopLevelView::MenuChanged() { RebuildMenu(); }

// The frame keeps Qt's font for its menu bar; the client area takes the window's.
void TopLevelView::ApplyFont() {
  if (!client_) return;
  QFont font = FontOfRecord(FontRecordOf(GetWindowFont(hwnd_)));
  if (client_->font() != font) client_->setFont(font);
}

void TopLevelView::RebuildMenu() {
  HMenu menu = GetMenu(hwnd_);
  bool wanted = menu != 0 && !(GetWindowStyle(hwnd_) & WS_CHILD);
  if (!wanted) {
    delete menuBar_.data();
    hasMenu_ = false;
    Place(WindowRect(hwnd_));
    return;
  }
  if (!menuBar_) menuBar_ = new QMenuBar(frame_);
  menuBar_->clear();
  for (const MenuItemView& item : MenuItems(menu)) AddItem(menuBar_, item, hwnd_, renderer_);
  menuBar_->show();
  hasMenu_ = true;
  Place(WindowRect(hwnd_));
}

// The model keeps a menu bar's height in the frame; Qt's bar may want a few
// pixels more, which go above the client so the client stays where the model has it.
int TopLevelView::MenuHeight() const {
  if (!hasMenu_ || !menuBar_) return 0;
  return std::max(GetSystemMetrics(SM_CYMENU), menuBar_->sizeHint().height());
}

void TopLevelView::LayOut() {
  if (!frame_ || !client_) return;
  int menuHeight = MenuHeight();
  if (menuBar_) menuBar_->setGeometry(0, 0, frame_->width(), menuHeight);
  client_->setGeometry(0, menuHeight, frame_->width(), std::max(0, frame_->height() - menuHeight));
}

void TopLevelView::Place(const Rect&) {
  if (!frame_) return;
  Renderer::SyncScope sync(renderer_);
  Point origin{0, 0};
  ClientToScreen(hwnd_, &origin);
  Rect client = ClientRect(hwnd_);
  int menuHeight = MenuHeight();
  QRect geometry(origin.x, origin.y - menuHeight, client.Width(), client.Height() + menuHeight);
  if (GetWindowStyle(hwnd_) & WS_THICKFRAME) {
    frame_->setMinimumSize(0, 0);
    frame_->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
  } else {
    frame_->setFixedSize(geometry.size());
  }
  frame_->setGeometry(geometry);
  LayOut();
}

void TopLevelView::SetShown(bool visible) {
  if (!frame_) return;
  Renderer::SyncScope sync(renderer_);
  if (!visible) {
    frame_->hide();
    return;
  }
  ShowFrame(IsIconic(hwnd_));
}

void TopLevelView::ShowFrame(bool minimized) {
  bool wasVisible = frame_->isVisible();
  if (minimized) frame_->showMinimized();
  else frame_->show();
  // The platform activates a window it shows (a tip excepted); that
  // activation is the renderer's doing, not a person's.
  if (!wasVisible && frame_->isVisible() && frame_->windowType() != Qt::ToolTip &&
      !frame_->testAttribute(Qt::WA_ShowWithoutActivating))
    renderer_.ExpectActivation(frame_);
}

void TopLevelView::Activate() {
  if (!frame_ || !frame_->isVisible()) return;
  Renderer::SyncScope sync(renderer_);
  // The off-screen platform stacks nothing (and says so for each raise).
  if (QGuiApplication::platformName() != QStringLiteral("offscreen")) frame_->raise();
  renderer_.RequestActivation(frame_);
}

void TopLevelView::UserClosed() {
  ClickCloseBox(hwnd_);
}

void TopLevelView::UserMovedOrResized() {
  if (!frame_) return;
  // The window manager moved the client; the model's frame goes around it.
  Rect window = WindowRect(hwnd_);
  Point origin{0, 0};
  ClientToScreen(hwnd_, &origin);
  Rect client = ClientRect(hwnd_);
  int insetLeft = origin.x - window.left;
  int insetTop = origin.y - window.top;
  int insetRight = window.Width() - client.Width() - insetLeft;
  int insetBottom = window.Height() - client.Height() - insetTop;
  int menuHeight = MenuHeight();
  QRect g = frame_->geometry();
  int clientX = g.x();
  int clientY = g.y() + menuHeight;
  int x = clientX - insetLeft;
  int y = clientY - insetTop;
  int w = g.width() + insetLeft + insetRight;
  int h = g.height() - menuHeight + insetTop + insetBottom;
  if (x == window.left && y == window.top && w == window.Width() && h == window.Height()) return;
  Hwnd hwnd = hwnd_;
  renderer_.Input().Later([hwnd, x, y, w, h] {
    if (IsWindow(hwnd)) SetWindowPos(hwnd, 0, x, y, w, h, SWP_NOZORDER | SWP_NOACTIVATE);
  });
}

void TopLevelView::UserActivated() {
  // The window manager made this window the active one: the model follows,
  // unless a modal window of the program holds it (the owner is disabled).
  Hwnd hwnd = hwnd_;
  renderer_.Input().Later([hwnd] {
    if (IsWindow(hwnd) && IsWindowEnabled(hwnd) && GetActiveWindow() != hwnd) SetActiveWindow(hwnd);
  });
}

void TopLevelView::UserChangedState(Qt::WindowStates states) {
  WParam command = SC_RESTORE;
  if (states & Qt::WindowMinimized) command = SC_MINIMIZE;
  else if (states & Qt::WindowMaximized) command = SC_MAXIMIZE;
  bool iconic = IsIconic(hwnd_);
  bool zoomed = IsZoomed(hwnd_);
  if (command == SC_MINIMIZE && iconic) return;
  if (command == SC_MAXIMIZE && zoomed) return;
  if (command == SC_RESTORE && !iconic && !zoomed) return;
  renderer_.Input().Post(hwnd_, WM_SYSCOMMAND, command, 0);
}

}  // namespace platform
