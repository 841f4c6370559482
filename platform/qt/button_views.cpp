// Push buttons, check boxes, radio buttons and group boxes.
#include <QIcon>
#include <QPixmap>

#include "platform/qt/control_colors.h"
#include "platform/qt/image_source.h"
#include "platform/qt/input_relay.h"
#include "platform/qt/native_views.h"
#include "platform/qt/qt_convert.h"
#include "platform/qt/renderer.h"
#include "platform/window/gdi.h"
#include "platform/window/message_loop.h"
#include "platform/window/messages.h"
#include "platform/window/window.h"

namespace platform {

PushButtonView::PushButtonView(Renderer& renderer, Hwnd hwnd, QWidget* parent)
    : NativeView(renderer, hwnd, new QPushButton(parent)) {
  // A click is the button's: BM_CLICK runs its procedure, which tells the parent.
  QObject::connect(widget_, &QPushButton::clicked, widget_, [this] {
    if (!renderer_.Syncing()) renderer_.Input().Post(hwnd_, BM_CLICK, 0, 0);
  });
  widget_->setAutoDefault(false);
}

void PushButtonView::Refresh() {
  uint32_t style = GetWindowStyle(hwnd_);
  // A bitmap button shows its picture alone, as the model draws it; one whose
  // picture cannot be found shows its text.
  const auto image = static_cast<HGdiObj>(SendMessage(hwnd_, BM_GETIMAGE, IMAGE_BITMAP, 0));
  const GdiObjectInfo info = (style & BS_BITMAP) && image ? DescribeGdiObject(image) : GdiObjectInfo{};
  const QImage picture = info.kind == GdiKind::kBitmap ? LoadImageByName(info.image, false) : QImage();
  if (!picture.isNull()) {
    widget_->setText(QString());
    widget_->setIcon(QIcon(QPixmap::fromImage(picture)));
    widget_->setIconSize(picture.size());
  } else {
    widget_->setIcon(QIcon());
    widget_->setText(ToQString(GetWindowText(hwnd_)));
  }
  widget_->setDefault((style & BS_TYPEMASK) == BS_DEFPUSHBUTTON);
  LResult state = SendMessage(hwnd_, BM_GETSTATE, 0, 0);
  widget_->setDown((state & BST_PUSHED) != 0);
  ApplyControlColors(widget_, AskControlColors(hwnd_, WM_CTLCOLORBTN), false);
}

namespace {

QAbstractButton* MakeCheckWidget(Hwnd hwnd, QWidget* parent) {
  uint32_t style = GetWindowStyle(hwnd);
  uint32_t type = style & BS_TYPEMASK;
  if (style & BS_PUSHLIKE) {
    auto* button = new QPushButton(parent);
    button->setCheckable(true);
    return button;
  }
  if (type == BS_RADIOBUTTON || type == BS_AUTORADIOBUTTON) return new QRadioButton(parent);
  return new QCheckBox(parent);
}

}  // namespace

CheckButtonView::CheckButtonView(Renderer& renderer, Hwnd hwnd, QWidget* parent)
    : NativeView(renderer, hwnd, MakeCheckWidget(hwnd, parent)) {
  uint32_t type = GetWindowStyle(hwnd) & BS_TYPEMASK;
  radio_ = type == BS_RADIOBUTTON || type == BS_AUTORADIOBUTTON;
  threeState_ = type == BS_3STATE || type == BS_AUTO3STATE;
  // Which radio button is on is the model's business (and its groups).
  widget_->setAutoExclusive(false);
  if (auto* box = qobject_cast<QCheckBox*>(widget_.data())) box->setTristate(threeState_);
  QObject::connect(widget_, &QAbstractButton::clicked, widget_, [this] {
    if (renderer_.Syncing()) return;
    // Qt toggled the box itself; the model says what it shows (a plain check
    // box stays as it is until the program checks it).
    Refresh();
    renderer_.Input().Post(hwnd_, BM_CLICK, 0, 0);
  });
}

void CheckButtonView::Refresh() {
  Renderer::SyncScope sync(renderer_);
  uint32_t style = GetWindowStyle(hwnd_);
  widget_->setText(ToQString(GetWindowText(hwnd_)));
  widget_->setLayoutDirection((style & BS_LEFTTEXT) ? Qt::RightToLeft : Qt::LeftToRight);
  LResult check = SendMessage(hwnd_, BM_GETCHECK, 0, 0);
  if (auto* box = qobject_cast<QCheckBox*>(widget_.data())) {
    box->setCheckState(check == BST_INDETERMINATE ? Qt::PartiallyChecked
                       : check == BST_CHECKED     ? Qt::Checked
                                                  : Qt::Unchecked);
  } else {
    widget_->setCheckable(true);
    widget_->setChecked(check == BST_CHECKED);
  }
  ApplyControlColors(widget_, AskControlColors(hwnd_, WM_CTLCOLORSTATIC), true);
}

GroupBoxView::GroupBoxView(Renderer& renderer, Hwnd hwnd, QWidget* parent)
    : NativeView(renderer, hwnd, new QGroupBox(parent)) {
  // The controls "inside" are its siblings: the frame lies beneath them and
  // lets their clicks through.
  widget_->setAttribute(Qt::WA_TransparentForMouseEvents);
  widget_->setFocusPolicy(Qt::NoFocus);
}

void GroupBoxView::Refresh() {
  widget_->setTitle(ToQString(GetWindowText(hwnd_)));
  ApplyControlColors(widget_, AskControlColors(hwnd_, WM_CTLCOLORSTATIC), false);
  widget_->lower();
}

void GroupBoxView::Place(const Rect& rect) {
  NativeView::Place(rect);
  widget_->lower();
}

}  // namespace platform
