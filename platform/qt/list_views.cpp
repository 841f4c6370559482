// List boxes, combo boxes, progress bars and scroll bars.
#include <QAbstractItemView>
#include <QMouseEvent>
#include <QStyleOptionComboBox>
#include <QStyledItemDelegate>
#include <QStylePainter>

#include <vector>

#include "platform/qt/canvas_painter.h"
#include "platform/qt/control_colors.h"
#include "platform/qt/input_relay.h"
#include "platform/qt/native_views.h"
#include "platform/qt/qt_convert.h"
#include "platform/qt/renderer.h"
#include "platform/window/canvas.h"
#include "platform/window/controls/common.h"
#include "platform/window/controls/owner_draw.h"
#include "platform/window/gdi.h"
#include "platform/window/input.h"
#include "platform/window/message_loop.h"
#include "platform/window/messages.h"
#include "platform/window/window.h"

namespace platform {
namespace {

// Queues a WM_COMMAND for the control's parent: the control's id in the low word, the notification
// code in the high word, the control's handle as lParam. With id 5 and code 2, wParam is
// 0x00020005. A control without a parent notifies nobody.
void PostCommandToParent(Renderer& renderer, Hwnd control, uint32_t code) {
  Hwnd parent = GetParent(control);
  if (!parent) return;
  renderer.Input().Post(parent, WM_COMMAND,
                        MAKEWPARAM(static_cast<uint16_t>(GetDlgCtrlID(control)), static_cast<uint16_t>(code)),
                        static_cast<LParam>(control));
}

// `withTexts` false: an owner-drawn list without strings, whose items are
// item data only; their "texts" would be that data's bytes.
QStringList Items(Hwnd hwnd, uint32_t getCount, uint32_t getLength, uint32_t getText, bool withTexts = true) {
  QStringList items;
  // A negative count, as LB_ERR and CB_ERR are, never enters the loop and gives an empty list.
  LResult count = SendMessage(hwnd, getCount, 0, 0);
  // Without texts there is still one empty string per item, so a widget row and the model's index
  // of it stay the same number.
  for (LResult i = 0; i < count; ++i)
    items << (withTexts ? ItemText(hwnd, getLength, getText, static_cast<int>(i)) : QString());
  return items;
}

}  // namespace

// Asks twice: first for the length, to size the buffer, then for the text itself. An empty item
// and an error reply both end as an empty string, so callers can't tell them apart.
QString ItemText(Hwnd hwnd, uint32_t getLength, uint32_t getText, int index) {
  LResult length = SendMessage(hwnd, getLength, static_cast<WParam>(index), 0);
  if (length <= 0) return {};
  // The extra byte is room for the terminating zero that the text message writes after the text.
  std::vector<char> buffer(static_cast<size_t>(length) + 1, '\0');
  LResult got = SendMessage(hwnd, getText, static_cast<WParam>(index), reinterpret_cast<LParam>(buffer.data()));
  if (got <= 0) return {};
  // The second reply is capped at the measured length, so decoding never reads beyond the buffer
  // even if that reply is larger. The bytes are taken as UTF-8.
  return QString::fromUtf8(buffer.data(), static_cast<qsizetype>(std::min<LResult>(got, length)));
}

// Runs to the end before it returns: the colour message and WM_DRAWITEM are sent, not posted, and
// only then are the recorded operations replayed. The canvas and the draw record live on this
// stack frame, so the owner may use their addresses only while it handles the message.
void PaintOwnerDrawnItem(QPainter& painter, Hwnd control, uint32_t ctlType, int index, const QRect& where,
                         uint32_t state, uint32_t ctlColorMessage) {
  Hwnd parent = GetParent(control);
  if (!parent || where.isEmpty()) return;
  // The item's own coordinates: the owner draws in rcItem, wherever Qt puts it.
  Rect item{0, 0, where.width(), where.height()};
  Canvas canvas(control, item);
  // Font and default colours go in before the colour message, so that what the parent sets on the
  // canvas in its handler replaces them and not the other way round.
  if (HFont font = GetWindowFont(control)) canvas.SelectObject(font);
  canvas.SetTextColor(GetSysColor(COLOR_WINDOWTEXT));
  canvas.SetBkColor(GetSysColor(COLOR_WINDOW));
  // The background the parent chooses, else the system's for the control.
  auto dc = reinterpret_cast<WParam>(&canvas);
  LResult brush = SendMessage(parent, ctlColorMessage, dc, static_cast<LParam>(control));
  if (!brush) brush = DefWindowProc(control, ctlColorMessage, dc, static_cast<LParam>(control));
  if (brush) canvas.FillRect(item, static_cast<HBrush>(brush));
  else canvas.FillSolid(item, GetSysColor(COLOR_WINDOW));
  bool list = ctlType == ODT_LISTBOX;
  uintptr_t data = 0;
  // Index -1 is a combo field with nothing selected: no item data is asked for and the owner gets
  // 0.
  if (index >= 0) {
    data = static_cast<uintptr_t>(
        SendMessage(control, list ? LB_GETITEMDATA : CB_GETITEMDATA, static_cast<WParam>(index), 0));
  }
  DrawItemStruct dis = DrawItemRecord(control, ctlType, index, data, &canvas, item, state, ODA_DRAWENTIRE);
  canvas.SetClip(item);
  SendMessage(parent, WM_DRAWITEM, dis.CtlID, reinterpret_cast<LParam>(&dis));
  painter.save();
  // The clip is set before the translation because `where` is in the painter's coordinates, while
  // the recorded operations count from the item's corner. For an item at (0, 34), an operation at
  // (2, 1) lands at (2, 35). Intersecting keeps whatever clip the caller had already set.
  painter.setClipRect(where, Qt::IntersectClip);
  painter.translate(where.topLeft());
  for (const CanvasOp& op : canvas.Ops()) ReplayCanvasOp(painter, op);
  painter.restore();
}

// ---- List box ---------------------------------------------------------------------

namespace {

// Clicks choose in the model's list box (as a person's click there does);
// Qt's own selection follows what the model then says.
class ModelListWidget : public QListWidget {
 public:
  ModelListWidget(Hwnd hwnd, Renderer& renderer, QWidget* parent)
      : QListWidget(parent), hwnd_(hwnd), renderer_(renderer) {}

 protected:
  // The base class is not called, so Qt changes no selection by itself. Other buttons, and presses
  // below the last row, do nothing.
  void mousePressEvent(QMouseEvent* e) override {
    if (e->button() != Qt::LeftButton || renderer_.Syncing()) return;
    QListWidgetItem* item = itemAt(e->position().toPoint());
    if (!item) return;
    uint32_t modifiers = (e->modifiers() & Qt::ShiftModifier ? kShift : 0) |
                         (e->modifiers() & Qt::ControlModifier ? kControl : 0);
    // The choice runs later, from the relay. It captures the handle and the row number, not the
    // item pointer, because a Refresh in between may delete the items; the window may be gone by
    // then too, hence the IsWindow test.
    renderer_.Input().Later([h = hwnd_, row = row(item), modifiers] {
      if (IsWindow(h)) {
        // Focus moves before the choice, so the parent hears of the focus change ahead of the
        // selection.
        if (GetFocus() != h) SetFocus(h);
        ChooseListBoxItem(h, row, modifiers);
      }
    });
  }
  // Moves and releases are swallowed, as QListWidget would otherwise select by dragging on its
  // own.
  void mouseMoveEvent(QMouseEvent*) override {}
  void mouseReleaseEvent(QMouseEvent*) override {}
  // Qt delivers the second press of a double click here instead of to mousePressEvent. The first
  // press has already chosen the row, so only the notification is left to post, and only a list
  // with LBS_NOTIFY sends it.
  void mouseDoubleClickEvent(QMouseEvent* e) override {
    if (e->button() != Qt::LeftButton || renderer_.Syncing() || !itemAt(e->position().toPoint())) return;
    if (GetWindowStyle(hwnd_) & LBS_NOTIFY) PostCommandToParent(renderer_, hwnd_, LBN_DBLCLK);
  }

 private:
  Hwnd hwnd_;
  Renderer& renderer_;
};

}  // namespace

ListBoxView::ListBoxView(Renderer& renderer, Hwnd hwnd, QWidget* parent)
    : NativeView(renderer, hwnd, new ModelListWidget(hwnd, renderer, parent)) {
  uint32_t style = GetWindowStyle(hwnd);
  // Remembered for Refresh, which reads the selection item by item for these styles and as one
  // current index for the others.
  multiple_ = (style & (LBS_MULTIPLESEL | LBS_EXTENDEDSEL)) != 0;
  // The order of the tests matters when styles are combined: LBS_NOSEL wins over both others, and
  // LBS_EXTENDEDSEL over LBS_MULTIPLESEL.
  widget_->setSelectionMode((style & LBS_NOSEL)          ? QAbstractItemView::NoSelection
                            : (style & LBS_EXTENDEDSEL)  ? QAbstractItemView::ExtendedSelection
                            : (style & LBS_MULTIPLESEL)  ? QAbstractItemView::MultiSelection
                                                         : QAbstractItemView::SingleSelection);
  widget_->setUniformItemSizes(true);
  widget_->setVerticalScrollBarPolicy((style & WS_VSCROLL) ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
}

// Brings items, selection and colours over from the model. The scope makes renderer_.Syncing()
// true meanwhile, which the widget's handlers test so as not to treat these changes as a person's.
void ListBoxView::Refresh() {
  Renderer::SyncScope sync(renderer_);
  QStringList items = Items(hwnd_, LB_GETCOUNT, LB_GETTEXTLEN, LB_GETTEXT);
  bool same = widget_->count() == items.size();
  // The rows are rebuilt only when a text or the count differs, since clearing the widget also
  // loses its scroll position. The loop stops at the first difference.
  for (int i = 0; same && i < items.size(); ++i) same = widget_->item(i)->text() == items[i];
  if (!same) {
    widget_->clear();
    widget_->addItems(items);
  }
  if (multiple_) {
    // LB_GETSEL answers above zero for a selected item; zero and the negative error value both
    // count as not selected.
    for (int i = 0; i < widget_->count(); ++i)
      widget_->item(i)->setSelected(SendMessage(hwnd_, LB_GETSEL, static_cast<WParam>(i), 0) > 0);
  } else {
    // A negative index means that no item is selected; the upper bound covers an index beyond the
    // rows just loaded.
    LResult current = SendMessage(hwnd_, LB_GETCURSEL, 0, 0);
    if (current >= 0 && current < widget_->count()) widget_->setCurrentRow(static_cast<int>(current));
    else widget_->clearSelection();
  }
  ApplyControlColors(widget_, AskControlColors(hwnd_, WM_CTLCOLORLISTBOX), false);
}

// ---- Combo box --------------------------------------------------------------------

namespace {

bool IsOwnerDrawnCombo(Hwnd hwnd) { return (GetWindowStyle(hwnd) & (CBS_OWNERDRAWFIXED | CBS_OWNERDRAWVARIABLE)) != 0; }

// Hands the popup and paint events of the combo box to its ComboView. `view` is set only after
// construction, so every hook tests it first.
class ModelCombo : public QComboBox {
 public:
  ModelCombo(QWidget* parent) : QComboBox(parent) {}
  ComboView* view = nullptr;
  bool ownerDrawn = false;

  void showPopup() override {
    // The view refills the items before Qt opens the list, so Qt sizes and shows the new rows.
    if (view) view->BeforePopup();
    QComboBox::showPopup();
  }
  void hidePopup() override {
    QComboBox::hidePopup();
    if (view) view->AfterPopup();
  }

 protected:
  // An ordinary combo box is left entirely to Qt. For an owner-drawn one the control is drawn with
  // text and icon removed, then the owner paints over the style's edit-field rectangle, which
  // leaves the arrow alone.
  void paintEvent(QPaintEvent* event) override {
    if (!view || !ownerDrawn) {
      QComboBox::paintEvent(event);
      return;
    }
    // The frame and the arrow are Qt's; what the field shows is the owner's.
    QStylePainter painter(this);
    QStyleOptionComboBox option;
    initStyleOption(&option);
    option.currentText.clear();
    option.currentIcon = QIcon();
    painter.drawComplexControl(QStyle::CC_ComboBox, option);
    if (isEditable()) return;  // the edit field shows the text
    QRect field = style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this);
    view->PaintOwnerField(painter, field);
  }
};

// The rows of an owner-drawn combo's list: each drawn by the owner, as tall as
// the model measured it.
class OwnerDrawnRows final : public QStyledItemDelegate {
 public:
  OwnerDrawnRows(Hwnd combo, QObject* parent) : QStyledItemDelegate(parent), combo_(combo) {}

  // The row number serves directly as the model's item index, because Refresh adds the items in
  // the model's order. The row Qt highlights is reported to the owner as selected and focused.
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    if (!IsWindow(combo_)) return;
    bool hot = (option.state & QStyle::State_Selected) != 0;
    PaintOwnerDrawnItem(*painter, combo_, ODT_COMBOBOX, index.row(), option.rect, hot ? ODS_SELECTED | ODS_FOCUS : 0,
                        WM_CTLCOLORLISTBOX);
  }
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    if (!IsWindow(combo_)) return size;
    LResult height = SendMessage(combo_, CB_GETITEMHEIGHT, static_cast<WParam>(index.row()), 0);
    // Only the height is replaced; the width stays Qt's. A zero or error reply keeps Qt's height
    // as well.
    if (height > 0) size.setHeight(static_cast<int>(height));
    return size;
  }

 private:
  Hwnd combo_;
};

}  // namespace

ComboView::ComboView(Renderer& renderer, Hwnd hwnd, QWidget* parent)
    : NativeView(renderer, hwnd, new ModelCombo(parent)) {
  // The cast holds because the initializer above created the widget as a ModelCombo.
  auto* combo = static_cast<ModelCombo*>(widget_.data());
  combo->view = this;
  ownerDrawn_ = IsOwnerDrawnCombo(hwnd);
  combo->ownerDrawn = ownerDrawn_;
  // The widget is the delegate's parent and deletes it; setItemDelegate itself takes no ownership.
  if (ownerDrawn_) widget_->setItemDelegate(new OwnerDrawnRows(hwnd, widget_));
  // The two low style bits are the combo's kind, a number and not separate flags: 1 is CBS_SIMPLE,
  // 2 CBS_DROPDOWN, 3 CBS_DROPDOWNLIST. Testing CBS_DROPDOWN as a bit would also match 3.
  uint32_t kind = GetWindowStyle(hwnd) & 0x3;
  bool editable = kind == CBS_DROPDOWN || kind == CBS_SIMPLE;
  widget_->setEditable(editable);
  // Otherwise Qt would add typed text as a new item on Enter, one the model's list doesn't have.
  widget_->setInsertPolicy(QComboBox::NoInsert);
  if (QLineEdit* edit = widget_->lineEdit()) {
    edit->setContextMenuPolicy(Qt::NoContextMenu);
    edit->setAttribute(Qt::WA_InputMethodEnabled, false);
  }
  // `activated` comes from a person's pick, not from the setCurrentIndex in Refresh. With the
  // widget as context object the connection ends when the widget does.
  QObject::connect(widget_, QOverload<int>::of(&QComboBox::activated), widget_, [this](int index) {
    if (!renderer_.Syncing()) PersonChose(index);
  });
}

void ComboView::Refresh() {
  Renderer::SyncScope sync(renderer_);
  // Without CBS_HASSTRINGS all rows are blank, so the comparison below notices only a changed
  // count; the repaint at the end covers the rest.
  bool withTexts = !ownerDrawn_ || (GetWindowStyle(hwnd_) & CBS_HASSTRINGS);
  QStringList items = Items(hwnd_, CB_GETCOUNT, CB_GETLBTEXTLEN, CB_GETLBTEXT, withTexts);
  bool same = widget_->count() == items.size();
  for (int i = 0; same && i < items.size(); ++i) same = widget_->itemText(i) == items[i];
  if (!same) {
    widget_->clear();
    widget_->addItems(items);
  }
  LResult current = SendMessage(hwnd_, CB_GETCURSEL, 0, 0);
  widget_->setCurrentIndex(current >= 0 && current < widget_->count() ? static_cast<int>(current) : -1);
  // This must follow setCurrentIndex, which puts the item's text into the edit field; the
  // control's own text then has the last word. Equal text is not set again, as that would move the
  // cursor.
  if (widget_->isEditable()) {
    QString text = ToQString(GetWindowText(hwnd_));
    if (widget_->currentText() != text) widget_->setEditText(text);
  }
  ApplyControlColors(widget_, AskControlColors(hwnd_, WM_CTLCOLOREDIT), false);
  // What the owner draws may change with the same items (their data, its state).
  if (ownerDrawn_) {
    widget_->update();
    if (QAbstractItemView* list = widget_->view()) list->viewport()->update();
  }
}

void ComboView::Invalidated(const Rect* rect) {
  NativeView::Invalidated(rect);
  // The drop-down list is a widget of its own, so its rows need their own repaint.
  if (ownerDrawn_ && widget_)
    if (QAbstractItemView* list = widget_->view()) list->viewport()->update();
}

void ComboView::PaintOwnerField(QPainter& painter, const QRect& field) {
  if (!IsWindow(hwnd_)) return;
  // As the control draws its field: the edit-field item, selected while it
  // has the focus and its list is closed.
  bool list = (GetWindowStyle(hwnd_) & 0x3) == CBS_DROPDOWNLIST;
  uint32_t state = ODS_COMBOBOXEDIT | (GetFocus() == hwnd_ && !popupOpen_ ? ODS_SELECTED | ODS_FOCUS : 0) |
                   (IsWindowEnabled(hwnd_) ? 0 : ODS_DISABLED);
  auto current = static_cast<int>(SendMessage(hwnd_, CB_GETCURSEL, 0, 0));
  PaintOwnerDrawnItem(painter, hwnd_, ODT_COMBOBOX, current < 0 ? -1 : current, field, state,
                      list ? WM_CTLCOLORSTATIC : WM_CTLCOLOREDIT);
}

// With a rectangle 200 high and a size hint of 24, the field becomes 24 high at the same top. A
// rectangle lower than the hint is kept as it is.
void ComboView::Place(const Rect& rect) {
  // A drop-down combo's rectangle may include its list; the field is the top.
  Rect field = rect;
  int wanted = widget_->sizeHint().height();
  if (field.Height() > wanted) field.bottom = field.top + wanted;
  NativeView::Place(field);
}

// The notification is sent, not posted: the parent's changes to the list must be finished before
// Refresh reads the items.
void ComboView::BeforePopup() {
  // The program may fill the list when it drops down: it is told first, as
  // the system tells it, and the list shows what it made.
  Hwnd parent = GetParent(hwnd_);
  if (parent)
    SendMessage(parent, WM_COMMAND, MAKEWPARAM(static_cast<uint16_t>(GetDlgCtrlID(hwnd_)), CBN_DROPDOWN),
                static_cast<LParam>(hwnd_));
  popupOpen_ = true;
  Refresh();
}

// The flag is cleared before the repaint is asked for, since the field is drawn as selected only
// while the list is closed.
void ComboView::AfterPopup() {
  popupOpen_ = false;
  if (ownerDrawn_ && widget_) widget_->update();
  PostCommandToParent(renderer_, hwnd_, CBN_CLOSEUP);
}

void ComboView::PersonChose(int index) {
  // The model's combo box selects and tells its parent, as for a person's pick.
  renderer_.Input().Later([h = hwnd_, index] {
    if (IsWindow(h)) ChooseComboItem(h, index);
  });
}

// ---- Progress bar ---------------------------------------------------------------

ProgressView::ProgressView(Renderer& renderer, Hwnd hwnd, QWidget* parent)
    : NativeView(renderer, hwnd, new QProgressBar(parent)) {
  widget_->setTextVisible(false);
  // Replaces the click focus that NativeView gave the widget.
  widget_->setFocusPolicy(Qt::NoFocus);
  if (GetWindowStyle(hwnd) & PBS_VERTICAL) widget_->setOrientation(Qt::Vertical);
}

// PBM_GETRANGE returns the low limit for a nonzero wParam and the high one for zero. Reversed
// limits are swapped, and the range goes in before the position because QProgressBar ignores a
// value outside its range.
void ProgressView::Refresh() {
  auto low = static_cast<int>(SendMessage(hwnd_, PBM_GETRANGE, 1, 0));
  auto high = static_cast<int>(SendMessage(hwnd_, PBM_GETRANGE, 0, 0));
  if (high < low) std::swap(low, high);
  widget_->setRange(low, high);
  widget_->setValue(static_cast<int>(SendMessage(hwnd_, PBM_GETPOS, 0, 0)));
}

// ---- Scroll bar -----------------------------------------------------------------

ScrollBarView::ScrollBarView(Renderer& renderer, Hwnd hwnd, QWidget* parent)
    : NativeView(renderer, hwnd, new QScrollBar(parent)) {
  widget_->setOrientation((GetWindowStyle(hwnd) & SBS_VERT) ? Qt::Vertical : Qt::Horizontal);
  // Qt emits actionTriggered when the slider position has moved but value() has not, which is why
  // the handlers read sliderPosition().
  QObject::connect(widget_, &QAbstractSlider::actionTriggered, widget_, [this](int action) {
    if (!renderer_.Syncing()) PersonScrolled(action);
  });
  // The end of a drag: the final position is posted first, then SB_ENDSCROLL.
  QObject::connect(widget_, &QAbstractSlider::sliderReleased, widget_, [this] {
    if (renderer_.Syncing()) return;
    Hwnd parent = GetParent(hwnd_);
    uint32_t message = widget_->orientation() == Qt::Vertical ? WM_VSCROLL : WM_HSCROLL;
    auto pos = static_cast<uint16_t>(widget_->sliderPosition());
    renderer_.Input().Post(parent, message, MAKEWPARAM(SB_THUMBPOSITION, pos), static_cast<LParam>(hwnd_));
    renderer_.Input().Post(parent, message, MAKEWPARAM(SB_ENDSCROLL, 0), static_cast<LParam>(hwnd_));
  });
}

void ScrollBarView::Refresh() {
  Renderer::SyncScope sync(renderer_);
  int low = 0, high = 0;
  // The control writes both limits through the pointers. The zeros set above remain if it writes
  // nothing.
  SendMessage(hwnd_, SBM_GETRANGE, reinterpret_cast<WParam>(&low), reinterpret_cast<LParam>(&high));
  // A high limit below the low one collapses the range: 10 and 3 become 10 to 10. The value comes
  // after the range, as Qt clamps it to the range in force.
  widget_->setRange(low, std::max(low, high));
  widget_->setValue(static_cast<int>(SendMessage(hwnd_, SBM_GETPOS, 0, 0)));
}

// Translates Qt's slider action into the scroll code the parent expects. The message carries the
// code in the low word of wParam, the position in the high word and the control as lParam.
void ScrollBarView::PersonScrolled(int action) {
  uint32_t code;
  switch (action) {
    case QAbstractSlider::SliderSingleStepAdd: code = SB_LINEDOWN; break;
    case QAbstractSlider::SliderSingleStepSub: code = SB_LINEUP; break;
    case QAbstractSlider::SliderPageStepAdd: code = SB_PAGEDOWN; break;
    case QAbstractSlider::SliderPageStepSub: code = SB_PAGEUP; break;
    case QAbstractSlider::SliderToMinimum: code = SB_TOP; break;
    case QAbstractSlider::SliderToMaximum: code = SB_BOTTOM; break;
    case QAbstractSlider::SliderMove: code = SB_THUMBTRACK; break;
    default: return;
  }
  Hwnd parent = GetParent(hwnd_);
  uint32_t message = widget_->orientation() == Qt::Vertical ? WM_VSCROLL : WM_HSCROLL;
  auto pos = static_cast<uint16_t>(widget_->sliderPosition());
  renderer_.Input().Post(parent, message, MAKEWPARAM(static_cast<uint16_t>(code), pos), static_cast<LParam>(hwnd_));
  // A single step or page is complete at once and gets its SB_ENDSCROLL here; a drag gets it from
  // the sliderReleased handler.
  if (code != SB_THUMBTRACK)
    renderer_.Input().Post(parent, message, MAKEWPARAM(SB_ENDSCROLL, 0), static_cast<LParam>(hwnd_));
}

}  // namespace platform
