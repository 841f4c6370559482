// The report list view as a Qt tree view over the model's rows. The rows are
// never copied wholesale: Qt asks for the cells it shows and the view asks
// the model for those rows (QueryListViewCells: texts from the owner,
// custom-draw colours and fonts per cell), so a repaint of N visible rows
// costs N rows' queries, whatever the list holds.
//
// Selection, focus, scrolling and sorting stay the model's: clicks, the
// header and the scroll bars become the mouse and scroll messages the model's
// list view and header handle (selection changes, NM_CLICK, LVN_COLUMNCLICK
// reach the parent from there), and the widget shows what the model then says.
#pragma once

#include <QAbstractTableModel>
#include <QStyledItemDelegate>
#include <QTreeView>

#include <unordered_map>
#include <vector>

#include "platform/qt/view.h"
#include "platform/window/controls/listview.h"

namespace platform {

class ListViewModel final : public QAbstractTableModel {
 public:
  explicit ListViewModel(Hwnd list) : list_(list) {}

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

  // Everything again (columns, count): a reset.
  void Reload();
  // Rows first..last changed in place.
  void RowsChanged(int first, int last);
  // The model column shown at display position `position`.
  int ColumnAt(int position) const;
  int Count() const { return count_; }
  // Rows asked of the owner so far (tests: the cost of a repaint).
  int RowsQueried() const { return rowsQueried_; }

 private:
  const ListRow* Row(int row) const;

  Hwnd list_;
  int count_ = 0;
  std::vector<int> order_;   // display position -> column
  std::vector<int> formats_; // per column: LVCFMT_
  std::vector<QString> titles_;
  mutable std::unordered_map<int, ListRow> cache_;
  mutable int rowsQueried_ = 0;
};

class ListViewView : public View {
 public:
  ListViewView(Renderer& renderer, Hwnd hwnd, QWidget* parent);
  ~ListViewView() override;

  QWidget* Outer() const override { return tree_; }
  QTreeView* Tree() const { return tree_; }
  ListViewModel* Model() const { return model_; }

  void Refresh() override;
  void ControlChanged(ControlChange change) override;
  void RowsChanged(int first, int last, int count) override;
  void Invalidated(const Rect* rect) override;

  // From the widget: what the person did, in the model's coordinates.
  void PostMouse(uint32_t message, QPoint viewportPos, Qt::KeyboardModifiers modifiers, Qt::MouseButtons buttons);
  void HeaderClicked(int position);
  void ScrolledByPerson(int top);

 private:
  void SyncColumns();
  void SyncScroll();
  void VisibleRowsChanged();

  QPointer<QTreeView> tree_;
  ListViewModel* model_ = nullptr;
  int rowHeight_ = 17;
};

}  // namespace platform
