// Tab controls and status bars.
#include <QMouseEvent>

#include "platform/qt/control_colors.h"
#include "platform/qt/input_relay.h"
#include "platform/qt/native_views.h"
#include "platform/qt/qt_convert.h"
#include "platform/qt/renderer.h"
#include "platform/window/controls/bars.h"
#include "platform/window/input.h"
#include "platform/window/message_loop.h"
#include "platform/window/messages.h"
#include "platform/window/window.h"

namespace platform {
namespace {

// A click picks the tab in the model (which asks the parent with
// TCN_SELCHANGING and tells it TCN_SELCHANGE); the strip shows the model's choice.
class ModelTabBar : public QTabBar {
 public:
  ModelTabBar(Hwnd hwnd, Renderer& renderer, QWidget* parent) : QTabBar(parent), hwnd_(hwnd), renderer_(renderer) {}

 protected:
  // The base class is not called, so a click does not switch the strip by itself; the strip
  // follows when Refresh copies CurSel. tabAt gives -1 for a point on no tab, and such a click is
  // dropped.
  void mousePressEvent(QMouseEvent* e) override {
    if (e->button() != Qt::LeftButton || renderer_.Syncing()) return;
    int index = tabAt(e->position().toPoint());
    if (index >= 0) ChooseTab(hwnd_, index);
  }
  // The empty handlers keep QTabBar's own release, drag and wheel handling from changing tabs
  // without the model.
  void mouseReleaseEvent(QMouseEvent*) override {}
  void mouseMoveEvent(QMouseEvent*) override {}
  void wheelEvent(QWheelEvent*) override {}

 private:
  Hwnd hwnd_;
  Renderer& renderer_;
};

}  // namespace

TabView::TabView(Renderer& renderer, Hwnd hwnd, QWidget* parent) : NativeView(renderer, hwnd, new QWidget(parent)) {
  // Created before the strip, the page frame lies beneath it as its sibling.
  page_ = new QFrame(widget_);
  page_->setFrameStyle(QFrame::StyledPanel | QFrame::Raised);
  bar_ = new ModelTabBar(hwnd, renderer, widget_);
  bar_->setDrawBase(false);
  bar_->setExpanding(false);
  bar_->setFocusPolicy(Qt::ClickFocus);
  // The pages, created after the control, lie above it.
  widget_->lower();
}

void TabView::Refresh() {
  Renderer::SyncScope sync(renderer_);
  TabControl tabs(hwnd_);
  int count = std::max(0, tabs.Count());
  while (bar_->count() > count) bar_->removeTab(bar_->count() - 1);
  for (int i = 0; i < count; ++i) {
    QString text = WithoutPrefixes(ToQString(tabs.ItemText(i)));
    // Existing tabs are kept and relabelled only where the text differs; only missing ones are
    // added.
    if (i < bar_->count()) {
      if (bar_->tabText(i) != text) bar_->setTabText(i, text);
    } else {
      bar_->addTab(text);
    }
  }
  // With no selection, or one beyond the tabs, the strip keeps its current tab.
  int current = tabs.CurSel();
  if (current >= 0 && current < bar_->count()) bar_->setCurrentIndex(current);
  LayOut();
}

void TabView::LayOut() {
  // The model's rectangle for the first tab sets the strip height; Qt's size hint serves when
  // there are no tabs or the message fails. A first tab ending at 22 in a control 100 high gives a
  // strip of 22 and a page of 78.
  Rect first;
  int stripHeight = bar_->sizeHint().height();
  if (bar_->count() > 0 && SendMessage(hwnd_, TCM_GETITEMRECT, 0, reinterpret_cast<LParam>(&first)))
    stripHeight = std::max(1, first.bottom);
  bar_->setGeometry(0, 0, widget_->width(), stripHeight);
  page_->setGeometry(0, stripHeight, widget_->width(), std::max(0, widget_->height() - stripHeight));
}

void TabView::Place(const Rect& rect) {
  NativeView::Place(rect);
  LayOut();
  widget_->lower();
}

StatusBarView::StatusBarView(Renderer& renderer, Hwnd hwnd, QWidget* parent)
    : NativeView(renderer, hwnd, new QFrame(parent)) {
  widget_->setFocusPolicy(Qt::NoFocus);
}

void StatusBarView::Refresh() {
  StatusBar bar(hwnd_);
  bool simple = SendMessage(hwnd_, SB_ISSIMPLE, 0, 0) != 0;
  // An edge of -1 runs to the right end of the bar. Simple mode and a bar without parts are both
  // shown as one such part.
  std::vector<int> edges = simple ? std::vector<int>{-1} : bar.Parts();
  if (edges.empty()) edges.push_back(-1);
  while (parts_.size() > edges.size()) {
    delete parts_.back();
    parts_.pop_back();
  }
  while (parts_.size() < edges.size()) {
    auto* label = new QLabel(widget_);
    label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    label->setTextFormat(Qt::PlainText);
    // A child added to a parent already on screen stays hidden until it is shown.
    label->show();
    parts_.push_back(label);
  }
  int width = widget_->width();
  int left = 0;
  for (size_t i = 0; i < edges.size(); ++i) {
    // Edges are right-hand positions, cut to the bar's width. In a bar 300 wide, edges {100, -1}
    // give labels at 0 and 100, 98 and 198 wide, each leaving a gap of 2.
    int right = edges[i] < 0 ? width : std::min(edges[i], width);
    int part = simple ? static_cast<int>(SB_SIMPLEID) : static_cast<int>(i);
    // A tab in a part's text centres what follows, a second one right-aligns it.
    QString text = ToQString(bar.Text(part));
    Qt::Alignment align = Qt::AlignLeft;
    // Two tabs are tested first, since such text also starts with one.
    if (text.startsWith(QStringLiteral("\t\t"))) {
      align = Qt::AlignRight;
      text = text.mid(2);
    } else if (text.startsWith(u'\t')) {
      align = Qt::AlignHCenter;
      text = text.mid(1);
    }
    parts_[i]->setText(text);
    parts_[i]->setAlignment(align | Qt::AlignVCenter);
    parts_[i]->setGeometry(left, 2, std::max(0, right - left - 2), std::max(0, widget_->height() - 2));
    left = right;
  }
}

// The label positions depend on the bar's width, so they are worked out again after each
// placement.
void StatusBarView::Place(const Rect& rect) {
  NativeView::Place(rect);
  Refresh();
}

}  // namespace platform
