// The standard controls as Qt's own widgets. Each view shows the control's
// state as the model holds it, and turns what a person does into what the
// control's procedure and its parent expect (BM_CLICK, LB_SETCURSEL followed
// by LBN_SELCHANGE, ...). Keys never reach these widgets: they go to the
// model (renderer.cpp), which edits and answers, and the widget shows the
// result.
#pragma once

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTabBar>

#include <vector>

#include "platform/qt/view.h"

namespace platform {

template <class W>
class NativeView : public View {
 public:
  NativeView(Renderer& renderer, Hwnd hwnd, W* widget) : View(renderer, hwnd), widget_(widget) {
    Adopt(widget);
    // Focus moves as the model says; Qt's own Tab chain would disagree.
    widget->setFocusPolicy(Qt::ClickFocus);
  }
  ~NativeView() override { delete widget_.data(); }
  QWidget* Outer() const override { return widget_; }

 protected:
  QPointer<W> widget_;
};

class PushButtonView : public NativeView<QPushButton> {
 public:
  PushButtonView(Renderer& renderer, Hwnd hwnd, QWidget* parent);
  void Refresh() override;
};

// Check boxes and radio buttons (and push-like ones).
class CheckButtonView : public NativeView<QAbstractButton> {
 public:
  CheckButtonView(Renderer& renderer, Hwnd hwnd, QWidget* parent);
  void Refresh() override;

 private:
  bool radio_;
  bool threeState_;
};

class GroupBoxView : public NativeView<QGroupBox> {
 public:
  GroupBoxView(Renderer& renderer, Hwnd hwnd, QWidget* parent);
  void Refresh() override;
  void Place(const Rect& rect) override;
};

class StaticTextView : public NativeView<QLabel> {
 public:
  StaticTextView(Renderer& renderer, Hwnd hwnd, QWidget* parent);
  void Refresh() override;
};

class EditView : public NativeView<QLineEdit> {
 public:
  EditView(Renderer& renderer, Hwnd hwnd, QWidget* parent);
  void Refresh() override;
  void TextChanged() override { Refresh(); }
  void StyleChanged() override { Refresh(); }
};

class MultiLineEditView : public NativeView<QPlainTextEdit> {
 public:
  MultiLineEditView(Renderer& renderer, Hwnd hwnd, QWidget* parent);
  void Refresh() override;
};

class ListBoxView : public NativeView<QListWidget> {
 public:
  ListBoxView(Renderer& renderer, Hwnd hwnd, QWidget* parent);
  void Refresh() override;

 private:
  bool multiple_;
};

// An owner-drawn combo box (CBS_OWNERDRAWFIXED / CBS_OWNERDRAWVARIABLE, with
// or without CBS_HASSTRINGS) shows no texts of its own: its closed field and
// the rows of its list are drawn by the owner, asked with WM_DRAWITEM as the
// control asks, on a canvas replayed in the widget.
class ComboView : public NativeView<QComboBox> {
 public:
  ComboView(Renderer& renderer, Hwnd hwnd, QWidget* parent);
  void Refresh() override;
  void Place(const Rect& rect) override;
  void Invalidated(const Rect* rect) override;

  // From the widget.
  void BeforePopup();
  void AfterPopup();
  // The closed field of an owner-drawn combo, in `field` of the widget.
  void PaintOwnerField(QPainter& painter, const QRect& field);

 private:
  void PersonChose(int index);
  bool ownerDrawn_ = false;
  bool popupOpen_ = false;
};

class ProgressView : public NativeView<QProgressBar> {
 public:
  ProgressView(Renderer& renderer, Hwnd hwnd, QWidget* parent);
  void Refresh() override;
};

class ScrollBarView : public NativeView<QScrollBar> {
 public:
  ScrollBarView(Renderer& renderer, Hwnd hwnd, QWidget* parent);
  void Refresh() override;

 private:
  void PersonScrolled(int action);
};

// The tab strip of a tab control; the pages are the program's own windows.
class TabView : public NativeView<QWidget> {
 public:
  TabView(Renderer& renderer, Hwnd hwnd, QWidget* parent);
  void Refresh() override;
  void Place(const Rect& rect) override;

 private:
  void LayOut();
  QTabBar* bar_;
  QFrame* page_;
};

// A status bar's parts, each a sunken label at the model's part edges.
class StatusBarView : public NativeView<QFrame> {
 public:
  StatusBarView(Renderer& renderer, Hwnd hwnd, QWidget* parent);
  void Refresh() override;
  void Place(const Rect& rect) override;

 private:
  std::vector<QLabel*> parts_;
};

// Text of a list box or combo box item (LB_GETTEXT / CB_GETLBTEXT).
QString ItemText(Hwnd hwnd, uint32_t getLength, uint32_t getText, int index);

// Asks the owner of `control` to draw item `index` (-1: none) with WM_DRAWITEM
// on a recording canvas of the item's size and replays it into `where` of
// `painter`. `ctlType` is ODT_COMBOBOX or ODT_LISTBOX, `state` the ODS_ bits,
// `ctlColorMessage` the WM_CTLCOLOR... message that gives the item's colours
// and background.
void PaintOwnerDrawnItem(QPainter& painter, Hwnd control, uint32_t ctlType, int index, const QRect& where,
                         uint32_t state, uint32_t ctlColorMessage);

}  // namespace platform
