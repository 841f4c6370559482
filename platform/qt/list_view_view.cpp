/*
 * Shows the model's list view in a Qt tree and sends what a person does there back to the model.
 * Reload copies the counts, column order, titles and formats; row contents are fetched in blocks
 * when Qt asks for them and stay cached until a change drops them. Mouse and scroll actions are
 * posted as messages, and the rows are then drawn from the model's answer. Changes made on the
 * model's behalf run under a SyncScope, so the signal handlers do not echo them. Columns have two
 * numberings, the place on screen and the model's index, and ColumnAt translates between them.
 */
#include "platform/qt/list_view_view.h"

#include <QApplication>
#include <QHeaderView>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>

#include "platform/qt/canvas_painter.h"
#include "platform/qt/input_relay.h"
#include "platform/qt/painted_view.h"
#include "platform/qt/qt_convert.h"
#include "platform/qt/renderer.h"
#include "platform/window/input.h"
#include "platform/window/message_loop.h"
#include "platform/window/messages.h"
#include "platform/window/window.h"

namespace platform {
namespace {

// Rows asked of the owner at once when Qt needs one that is not at hand:
// about a screenful, so a repaint asks once.
constexpr int kFetchAhead = 64;
// Rows kept; past this the cache starts again (a repaint refills it).
constexpr size_t kCacheLimit = 4096;

// Gives 0 when the list has no such column, which the alignment code treats as left aligned.
int ColumnFormat(Hwnd list, int column) {
  LvColumn col;
  col.mask = LVCF_FMT;
  if (!SendMessage(list, LVM_GETCOLUMN, static_cast<WParam>(column), reinterpret_cast<LParam>(&col))) return 0;
  return col.fmt;
}

// Gives rows the height that the model's list view uses. It reads the height through a pointer to
// the view's own field, so a new value takes effect at the next layout; the view must therefore
// outlive the delegate.
class RowDelegate final : public QStyledItemDelegate {
 public:
  explicit RowDelegate(int* rowHeight, QObject* parent) : QStyledItemDelegate(parent), rowHeight_(rowHeight) {}
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    return QSize(size.width(), *rowHeight_);
  }

 private:
  int* rowHeight_;
};

// The mouse handlers do not call their base versions, so a click leaves Qt's selection and current
// item alone and only reaches the model.
class ModelTree final : public QTreeView {
 public:
  ModelTree(ListViewView& view, QWidget* parent) : QTreeView(parent), view_(view) {}

 protected:
  // The person's mouse goes to the model's list view; Qt's own selection
  // and drag handling stay out of it.
  void mousePressEvent(QMouseEvent* e) override {
    view_.PostMouse(e->button() == Qt::RightButton ? WM_RBUTTONDOWN : WM_LBUTTONDOWN, e->position().toPoint(),
                    e->modifiers(), e->buttons());
  }
  void mouseReleaseEvent(QMouseEvent* e) override {
    view_.PostMouse(e->button() == Qt::RightButton ? WM_RBUTTONUP : WM_LBUTTONUP, e->position().toPoint(),
                    e->modifiers(), e->buttons());
  }
  void mouseDoubleClickEvent(QMouseEvent* e) override {
    if (e->button() != Qt::LeftButton) return;
    view_.PostMouse(WM_LBUTTONDBLCLK, e->position().toPoint(), e->modifiers(), e->buttons());
  }
  void mouseMoveEvent(QMouseEvent* e) override {
    // Movement is of interest only as a drag; hovering posts nothing.
    if (e->buttons() & Qt::LeftButton)
      view_.PostMouse(WM_MOUSEMOVE, e->position().toPoint(), e->modifiers(), e->buttons());
  }

 private:
  ListViewView& view_;
};

}  // namespace

// ---- The rows ---------------------------------------------------------------------

int ListViewModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : count_; }

// The list is flat: a valid parent is itself a row and has no children or columns.
int ListViewModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(order_.size());
}

// With order_ {2, 0, 1}, position 0 shows the model's column 2. A position outside the order gives
// -1, which callers must check before indexing.
int ListViewModel::ColumnAt(int position) const {
  return position >= 0 && position < static_cast<int>(order_.size()) ? order_[position] : -1;
}

// Returns the cached row, fetching it with the rows after it when needed. The pointer lasts only
// until the cache is next cleared or the row erased, so it must not be kept across another call.
// Null means the row is out of range or the list did not supply it.
const ListRow* ListViewModel::Row(int row) const {
  if (row < 0 || row >= count_) return nullptr;
  auto it = cache_.find(row);
  if (it != cache_.end()) return &it->second;
  // The test runs before the fetch, so the cache may pass the limit by one block before it is
  // emptied.
  if (cache_.size() > kCacheLimit) cache_.clear();
  int last = std::min(count_ - 1, row + kFetchAhead - 1);
  // Rows already at hand are not asked again.
  while (last > row && cache_.count(last)) --last;
  for (ListRow& r : QueryListViewCells(list_, row, last)) {
    // Counts rows received, not requests made.
    ++rowsQueried_;
    int index = r.index;
    cache_[index] = std::move(r);
  }
  it = cache_.find(row);
  return it == cache_.end() ? nullptr : &it->second;
}

// Answers Qt from the cached row. Cells are taken by screen position, while formats and info tips
// go by the model's column through ColumnAt.
QVariant ListViewModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid()) return {};
  const ListRow* row = Row(index.row());
  if (!row || index.column() >= static_cast<int>(row->cells.size())) return {};
  const ListCell& cell = row->cells[static_cast<size_t>(index.column())];
  // The model shows a selection while the list has the focus, or always with
  // LVS_SHOWSELALWAYS; full rows with LVS_EX_FULLROWSELECT, else the first cell.
  bool highlight = false;
  if (row->selected) {
    bool fullRow = SendMessage(list_, LVM_GETEXTENDEDLISTVIEWSTYLE, 0, 0) & LVS_EX_FULLROWSELECT;
    bool focused = GetFocus() == list_;
    bool shown = focused || (GetWindowStyle(list_) & LVS_SHOWSELALWAYS);
    if (shown && (fullRow || index.column() == 0)) highlight = true;
    // A selection shown without the focus is drawn in the button face colour. Only the two colour
    // roles return here; the others continue to the switch below.
    if (highlight && !focused) {
      if (role == Qt::BackgroundRole) return ToQColor(GetSysColor(COLOR_BTNFACE));
      if (role == Qt::ForegroundRole) return ToQColor(GetSysColor(COLOR_WINDOWTEXT));
    }
  }
  switch (role) {
    case Qt::DisplayRole:
      return ToQString(cell.text);
    case Qt::ToolTipRole: {
      // The item's info tip, asked of the owner when the pointer rests on it.
      const std::string tip = ListViewInfoTip(list_, index.row(), ColumnAt(index.column()));
      return tip.empty() ? QVariant() : QVariant(ToQString(tip));
    }
    case Qt::ForegroundRole:
      return highlight ? ToQColor(GetSysColor(COLOR_HIGHLIGHTTEXT)) : ToQColor(cell.textColor);
    case Qt::BackgroundRole:
      return highlight ? ToQColor(GetSysColor(COLOR_HIGHLIGHT)) : ToQColor(cell.backColor);
    case Qt::FontRole:
      return FontOfRecord(cell.font);
    case Qt::TextAlignmentRole: {
      // The format holds other flags beside the alignment, hence the mask. An unknown column
      // counts as left aligned.
      int column = ColumnAt(index.column());
      int fmt = column >= 0 && column < static_cast<int>(formats_.size()) ? formats_[column] : 0;
      int h = (fmt & LVCFMT_JUSTIFYMASK) == LVCFMT_RIGHT ? Qt::AlignRight
              : (fmt & LVCFMT_JUSTIFYMASK) == LVCFMT_CENTER ? Qt::AlignHCenter : Qt::AlignLeft;
      return static_cast<int>(h | Qt::AlignVCenter);
    }
    default:
      return {};
  }
}

// A section is a screen position, so it is translated before titles_ and formats_, which follow
// the model's numbering, are read.
QVariant ListViewModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal) return {};
  int column = ColumnAt(section);
  if (role == Qt::TextAlignmentRole) {
    int fmt = column >= 0 && column < static_cast<int>(formats_.size()) ? formats_[column] : 0;
    int h = (fmt & LVCFMT_JUSTIFYMASK) == LVCFMT_RIGHT ? Qt::AlignRight
            : (fmt & LVCFMT_JUSTIFYMASK) == LVCFMT_CENTER ? Qt::AlignHCenter : Qt::AlignLeft;
    return static_cast<int>(h | Qt::AlignVCenter);
  }
  if (role != Qt::DisplayRole) return {};
  return column >= 0 && column < static_cast<int>(titles_.size()) ? QVariant(titles_[column]) : QVariant();
}

// Takes a new snapshot of the list's shape between the reset calls, so Qt drops its old indexes
// before it asks again. No row is fetched here; that waits for data().
void ListViewModel::Reload() {
  beginResetModel();
  ListView list(list_);
  count_ = std::max(0, list.ItemCount());
  int columns = std::max(0, list.ColumnCount());
  order_ = list.ColumnOrder();
  // An order that does not fit the column count is replaced by 0, 1, 2 and so on, so each position
  // names an existing column.
  if (static_cast<int>(order_.size()) != columns) {
    order_.resize(static_cast<size_t>(columns));
    for (int i = 0; i < columns; ++i) order_[static_cast<size_t>(i)] = i;
  }
  titles_.clear();
  formats_.clear();
  for (int i = 0; i < columns; ++i) {
    titles_.push_back(ToQString(list.ColumnText(i)));
    formats_.push_back(ColumnFormat(list_, i));
  }
  // Cached rows may belong to other items after a reload, so none is kept.
  cache_.clear();
  endResetModel();
}

// Drops the rows from the cache and tells Qt to ask for them again. The range is clamped first:
// with 10 rows, -1 to 20 becomes 0 to 9, and 12 to 15 becomes empty and does nothing.
void ListViewModel::RowsChanged(int first, int last) {
  first = std::max(first, 0);
  last = std::min(last, count_ - 1);
  if (last < first) return;
  // For a range larger than the cache limit, emptying the cache costs less than looking up each
  // row.
  if (last - first > static_cast<int>(kCacheLimit)) {
    cache_.clear();
  } else {
    for (int i = first; i <= last; ++i) cache_.erase(i);
  }
  Q_EMIT dataChanged(index(first, 0), index(last, std::max(0, columnCount() - 1)));
}

// ---- The view ---------------------------------------------------------------------

ListViewView::ListViewView(Renderer& renderer, Hwnd hwnd, QWidget* parent) : View(renderer, hwnd) {
  tree_ = new ModelTree(*this, parent);
  Adopt(tree_);
  Adopt(tree_->viewport());
  model_ = new ListViewModel(hwnd);
  tree_->setModel(model_);
  // setModel does not take ownership, so the model is made a child of the tree and goes with it.
  model_->setParent(tree_);
  tree_->setItemDelegate(new RowDelegate(&rowHeight_, tree_));
  tree_->setRootIsDecorated(false);
  // Qt may measure one row and use its height for all, which holds because the delegate gives each
  // row the same height.
  tree_->setUniformRowHeights(true);
  tree_->setItemsExpandable(false);
  tree_->setAllColumnsShowFocus(true);
  // Qt keeps no selection of its own; data() paints the model's selection through the colour
  // roles.
  tree_->setSelectionMode(QAbstractItemView::NoSelection);
  tree_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  tree_->setFocusPolicy(Qt::ClickFocus);
  // Scrolling by item makes the vertical bar's value a row number, which SyncScroll compares with
  // TopIndex and ScrolledByPerson sends as a thumb position. The horizontal bar counts pixels.
  tree_->setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
  tree_->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
  tree_->setContextMenuPolicy(Qt::NoContextMenu);
  QHeaderView* header = tree_->header();
  header->setStretchLastSection(false);
  // Sections stay where they are, so a section's number is also its place on screen and can be
  // given to ColumnAt.
  header->setSectionsMovable(false);
  header->setSectionsClickable(true);
  header->setSortIndicatorShown(true);
  Adopt(header);
  QObject::connect(header, &QHeaderView::sectionClicked, tree_, [this](int position) {
    if (!renderer_.Syncing()) HeaderClicked(position);
  });
  QObject::connect(header, &QHeaderView::sectionResized, tree_, [this](int position, int, int width) {
    if (renderer_.Syncing()) return;
    int column = model_->ColumnAt(position);
    Hwnd list = hwnd_;
    // The new width is set by a call, not a message, so it goes through the relay. The work
    // captures the window handle and not the view, and tests the handle again, because either may
    // be gone by the time it runs.
    renderer_.Input().Later([list, column, width] {
      if (IsWindow(list) && column >= 0) ListView(list).SetColumnWidth(column, width);
    });
  });
  QObject::connect(tree_->verticalScrollBar(), &QScrollBar::valueChanged, tree_, [this](int top) {
    if (!renderer_.Syncing()) ScrolledByPerson(top);
  });
  QObject::connect(tree_->horizontalScrollBar(), &QScrollBar::valueChanged, tree_, [this](int x) {
    if (renderer_.Syncing()) return;
    renderer_.Input().Post(hwnd_, WM_HSCROLL, MAKEWPARAM(SB_THUMBPOSITION, static_cast<uint16_t>(x)), 0);
  });
  // The handlers are connected by now, so the first fill needs the scope to keep its column
  // resizing from being reported as the person's.
  Renderer::SyncScope sync(renderer_);
  model_->Reload();
  SyncColumns();
}

// The tree takes its children with it, the model and the delegate among them. This happens before
// the fields are destroyed, so the delegate's pointer to rowHeight_ stays valid to the end.
ListViewView::~ListViewView() { delete tree_.data(); }

// Copies the header's style, widths, sort arrow, row height and background from the model. It
// expects the column order to be current, so Reload comes first.
void ListViewView::SyncColumns() {
  Renderer::SyncScope sync(renderer_);
  ListView list(hwnd_);
  QHeaderView* header = tree_->header();
  header->setVisible(!(GetWindowStyle(hwnd_) & LVS_NOCOLUMNHEADER));
  header->setSectionsClickable(!(GetWindowStyle(hwnd_) & LVS_NOSORTHEADER));
  Hwnd modelHeader = list.Header();
  // Using the model header's height keeps the first row at the same distance from the top in both.
  if (modelHeader && IsWindowVisible(modelHeader)) header->setFixedHeight(WindowRect(modelHeader).Height());
  bool arrowShown = false;
  for (int position = 0; position < model_->columnCount(); ++position) {
    int column = model_->ColumnAt(position);
    header->resizeSection(position, std::max(0, list.ColumnWidth(column)));
    int arrow = list.SortArrow(column);
    // Qt's header has a single sort indicator, so the first column on screen with an arrow gets
    // it.
    if (arrow != 0 && !arrowShown) {
      header->setSortIndicator(position, arrow > 0 ? Qt::AscendingOrder : Qt::DescendingOrder);
      arrowShown = true;
    }
  }
  header->setSortIndicatorShown(arrowShown);
  uint32_t ex = list.ExtendedStyle();
  // Qt draws no grid in a tree view; the lines come with alternating
  // backgrounds off, which is how the system's report view looks without them.
  tree_->setAlternatingRowColors(false);
  (void)ex;
  // The height is measured on a real item, so an empty list keeps the previous one. The layout is
  // redone only when the height changes, as that affects the whole tree.
  if (model_->Count() > 0) {
    int height = list.ItemRect(list.TopIndex()).Height();
    if (height > 0 && height != rowHeight_) {
      rowHeight_ = height;
      tree_->doItemsLayout();
    }
  }
  QPalette palette = tree_->palette();
  palette.setColor(QPalette::Base, ToQColor(static_cast<ColorRef>(SendMessage(hwnd_, LVM_GETBKCOLOR, 0, 0))));
  tree_->setPalette(palette);
}

void ListViewView::SyncScroll() {
  Renderer::SyncScope sync(renderer_);
  int top = ListView(hwnd_).TopIndex();
  // The bar counts rows, so the model's top index is its value.
  if (tree_->verticalScrollBar()->value() != top) tree_->verticalScrollBar()->setValue(top);
}

// Renews one row above the page and two past its count, to cover rows that are partly visible: top
// 20 with 10 per page gives 19 to 31.
void ListViewView::VisibleRowsChanged() {
  int top = ListView(hwnd_).TopIndex();
  int page = std::max(1, ListView(hwnd_).CountPerPage()) + 1;
  model_->RowsChanged(std::max(0, top - 1), top + page);
}

// The order matters: columns are laid out from the reloaded order, and the scroll range depends on
// the row count and height set before it.
void ListViewView::Refresh() {
  Renderer::SyncScope sync(renderer_);
  model_->Reload();
  SyncColumns();
  SyncScroll();
}

// Selection and scrolling are frequent and have cheap updates of their own; other changes mark the
// window dirty in the renderer.
void ListViewView::ControlChanged(ControlChange change) {
  switch (change) {
    case ControlChange::kSelection:
      // Selection shows in the rows' colours: the rows on screen are asked again.
      VisibleRowsChanged();
      break;
    case ControlChange::kScroll:
      SyncScroll();
      break;
    default:
      renderer_.MarkDirty(hwnd_);
      break;
  }
}

void ListViewView::RowsChanged(int first, int last, int count) {
  // A different count means the snapshot no longer fits the list, and a reversed range names no
  // rows, so both leave the work to a full refresh.
  if (count != model_->Count() || last < first) {
    renderer_.MarkDirty(hwnd_);
    return;
  }
  model_->RowsChanged(first, last);
}

void ListViewView::Invalidated(const Rect* rect) {
  // A repaint the program asked for (LVM_REDRAWITEMS, InvalidateRect, new
  // data behind callback texts): the rows under the rectangle are asked again.
  ListView list(hwnd_);
  int top = list.TopIndex();
  if (!rect || model_->Count() == 0) {
    VisibleRowsChanged();
    tree_->header()->viewport()->update();
    return;
  }
  Rect first = list.ItemRect(top);
  // At least 1, because the height is a divisor below.
  int height = std::max(1, first.Height());
  // With top row 20 at y 24 and rows 16 high, a rectangle from 56 to 88 gives 20 + 32 / 16 = 22
  // and 20 + 63 / 16 = 23. The bottom edge is exclusive, hence the - 1.
  int from = top + (rect->top - first.top) / height;
  int to = top + (rect->bottom - 1 - first.top) / height;
  // A rectangle that starts above the first row would give a row before the top one. The far end
  // is clamped in the model's RowsChanged.
  model_->RowsChanged(std::max(top, from), to);
  if (rect->top < first.top) tree_->header()->viewport()->update();
}

void ListViewView::PostMouse(uint32_t message, QPoint viewportPos, Qt::KeyboardModifiers modifiers,
                             Qt::MouseButtons buttons) {
  if (renderer_.Syncing()) return;
  // The point in the model's list view: the same place inside the same cell,
  // so the model's own hit test finds what the person pointed at.
  ListView list(hwnd_);
  QModelIndex index = tree_->indexAt(viewportPos);
  Point p;
  if (index.isValid()) {
    QRect cell = tree_->visualRect(index);
    Rect modelCell = list.SubItemRect(index.row(), model_->ColumnAt(index.column()));
    // The offset inside the cell is kept and held within the model's cell: a click 12 pixels into
    // a cell whose model counterpart starts at 90 goes to 102.
    int dx = std::clamp(viewportPos.x() - cell.x(), 0, std::max(0, modelCell.Width() - 1));
    int dy = std::clamp(viewportPos.y() - cell.y(), 0, std::max(0, modelCell.Height() - 1));
    p = {modelCell.left + dx, modelCell.top + dy};
  } else {
    // Below the rows: a point past the last row of the model.
    Rect client = ClientRect(hwnd_);
    p = {std::clamp(viewportPos.x(), 0, std::max(0, client.Width() - 1)), std::max(0, client.Height() - 1)};
  }
  // Mouse messages carry each coordinate in 16 signed bits, so y is kept within the positive half.
  p.y = std::clamp(p.y, 0, 32767);
  renderer_.Input().Post(hwnd_, message, MouseKeyFlags(buttons, modifiers), PointToLParam(p));
}

// Takes a place on screen; the list view knows its columns by index, so the place is translated
// first.
void ListViewView::HeaderClicked(int position) {
  int column = model_->ColumnAt(position);
  if (column < 0) return;
  // A click on the model's header item: the header tells the list view,
  // which tells its parent (LVN_COLUMNCLICK).
  ClickColumnHeader(hwnd_, column);
  // Qt moved its sort arrow itself; the model's arrow is the one shown.
  renderer_.MarkDirty(hwnd_);
}

void ListViewView::ScrolledByPerson(int top) {
  // The position travels in the high word, which holds 16 bits. Without the clamp row 70000 would
  // wrap to 4464; with it the request stops at 65535.
  renderer_.Input().Post(hwnd_, WM_VSCROLL, MAKEWPARAM(SB_THUMBPOSITION, static_cast<uint16_t>(std::clamp(top, 0, 65535))), 0);
}

}  // namespace platform
