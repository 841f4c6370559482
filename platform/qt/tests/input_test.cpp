// What a person does in the widgets reaches the procedures as the messages
// they expect, and the model's answer shows in the widgets.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabBar>
#include <QTest>
#include <QTreeView>

#include "platform/qt/list_view_view.h"
#include "platform/qt/qt_convert.h"
#include "platform/qt/sample/sample_dialog.h"
#include "platform/qt/tests/renderer_fixture.h"
#include "platform/window/controls/bars.h"
#include "platform/window/controls/listview.h"
#include "platform/window/dialog.h"
#include "platform/window/gdi.h"
#include "platform/window/paint.h"
#include "platform/window/messages.h"

namespace platform {
namespace {

using qt_testing::RendererTest;

// True when the pair occurs anywhere in the log. It tells nothing about how often or in what order
// commands came, so tests that care about that need another check.
bool Saw(const sample::SampleLog& log, int id, int code) {
  for (auto [i, c] : log.commands)
    if (i == id && c == code) return true;
  return false;
}

// Follows one click the whole way round: Qt button, command to the dialog procedure, and the
// procedure's new status text back in a Qt label.
TEST_F(RendererTest, ClickingAButtonSendsItsCommand) {
  Hwnd dialog = ShowSample();
  Settle();
  QTest::mouseClick(Widget<QPushButton>(GetDlgItem(dialog, IDOK)), Qt::LeftButton);
  Settle();
  EXPECT_TRUE(Saw(sampleLog_, IDOK, BN_CLICKED));
  EXPECT_EQ(sampleLog_.endedWith, IDOK);
  // The program's answer is shown.
  EXPECT_EQ(Widget<QLabel>(GetDlgItem(dialog, sample::kStatusText))->text().toStdString(), "Sent");
}

TEST_F(RendererTest, ACheckBoxShowsWhatTheModelSays) {
  Hwnd dialog = ShowSample();
  Hwnd check = GetDlgItem(dialog, sample::kMarketCheck);
  Settle();
  auto* box = Widget<QCheckBox>(check);
  QTest::mouseClick(box, Qt::LeftButton);
  Settle();
  // Model and widget are checked separately, since a QCheckBox could tick itself without the model
  // knowing.
  EXPECT_EQ(SendMessage(check, BM_GETCHECK, 0, 0), static_cast<LResult>(BST_CHECKED));
  EXPECT_TRUE(box->isChecked());
  EXPECT_TRUE(Saw(sampleLog_, sample::kMarketCheck, BN_CLICKED));
  // This time the change starts in the model and no Qt event is involved, so the box can only
  // clear if the renderer carries the state across.
  CheckDlgButton(dialog, sample::kMarketCheck, BST_UNCHECKED);
  Settle();
  EXPECT_FALSE(box->isChecked());
}

TEST_F(RendererTest, TypingIntoAnEditChangesTheModelsText) {
  Hwnd dialog = ShowSample();
  Hwnd symbol = GetDlgItem(dialog, sample::kSymbolEdit);
  Settle();
  auto* edit = Widget<QLineEdit>(symbol);
  QTest::mouseClick(edit, Qt::LeftButton);
  Settle();
  EXPECT_EQ(GetFocus(), symbol);
  // The keys build "infx", Backspace leaves "inf", and Y makes "infy", which the model stores as
  // "INFY". Backspace in the middle shows that editing keys reach the model as well as letters.
  QTest::keyClicks(edit, "infx");
  QTest::keyClick(edit, Qt::Key_Backspace);
  QTest::keyClick(edit, Qt::Key_Y);
  Settle();
  // The edit is the model's: ES_UPPERCASE made the letters capitals.
  EXPECT_EQ(GetWindowText(symbol), "INFY");
  EXPECT_EQ(edit->text().toStdString(), "INFY");
  EXPECT_TRUE(Saw(sampleLog_, sample::kSymbolEdit, EN_CHANGE));
  // Tab goes through the dialog manager to the next field.
  QTest::keyClick(edit, Qt::Key_Tab);
  Settle();
  EXPECT_EQ(GetFocus(), GetDlgItem(dialog, sample::kQuantityEdit));
  // Focus is checked on both sides, because the model's focus could move while Qt's stayed in the
  // old field.
  EXPECT_TRUE(Widget<QLineEdit>(GetDlgItem(dialog, sample::kQuantityEdit))->hasFocus());
}

TEST_F(RendererTest, EnterPressesTheDefaultButton) {
  Hwnd dialog = ShowSample();
  // Focus is put in an edit and not on the button, so ending with IDOK shows that Enter was turned
  // into a press of the default button.
  SetFocus(GetDlgItem(dialog, sample::kQuantityEdit));
  Settle();
  QTest::keyClick(Widget<QLineEdit>(GetDlgItem(dialog, sample::kQuantityEdit)), Qt::Key_Return);
  // Keys of a modeless dialog go through IsDialogMessage in the program's loop.
  for (int i = 0; i < 10; ++i) {
    Message m;
    // A message that IsDialogMessage has handled must not be dispatched again; only the others go
    // on to TranslateMessage and DispatchMessage. Qt's events are processed between the passes so
    // that both queues get their turn.
    while (PeekMessage(&m, 0, 0, 0, PM_REMOVE))
      if (!IsDialogMessage(dialog, &m)) {
        TranslateMessage(&m);
        DispatchMessage(&m);
      }
    QCoreApplication::processEvents();
  }
  EXPECT_EQ(sampleLog_.endedWith, IDOK);
}

TEST_F(RendererTest, ChoosingInAListBoxSelectsAndNotifies) {
  Hwnd dialog = ShowSample();
  Hwnd accounts = GetDlgItem(dialog, sample::kAccountList);
  Settle();
  auto* list = Widget<QListWidget>(accounts);
  ASSERT_EQ(list->count(), 3);
  EXPECT_EQ(list->item(1)->text().toStdString(), "CLIENT-B");
  // Item views take mouse events on their viewport, and visualItemRect gives coordinates in that
  // same viewport.
  QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, list->visualItemRect(list->item(1)).center());
  Settle();
  EXPECT_EQ(SendMessage(accounts, LB_GETCURSEL, 0, 0), 1);
  EXPECT_TRUE(Saw(sampleLog_, sample::kAccountList, LBN_SELCHANGE));
}

TEST_F(RendererTest, ChoosingInAComboBoxSelectsAndNotifies) {
  Hwnd dialog = ShowSample();
  Hwnd types = GetDlgItem(dialog, sample::kOrderType);
  Settle();
  auto* combo = Widget<QComboBox>(types);
  ASSERT_NE(combo, nullptr);
  ASSERT_EQ(combo->count(), 3);
  EXPECT_EQ(combo->currentText().toStdString(), "Limit");
  // The person picks from the drop-down list.
  Q_EMIT combo->activated(2);
  Settle();
  EXPECT_EQ(SendMessage(types, CB_GETCURSEL, 0, 0), 2);
  EXPECT_TRUE(Saw(sampleLog_, sample::kOrderType, CBN_SELCHANGE));
  // Index 2 is the third entry. The signal alone does not change a QComboBox's current item, so
  // the new text shows that the model's selection came back to the widget.
  EXPECT_EQ(combo->currentText().toStdString(), "Market");
  // And the program's own choice shows.
  SendMessage(types, CB_SETCURSEL, 1, 0);
  Settle();
  EXPECT_EQ(combo->currentText().toStdString(), "Stop loss");
}

// ---- Owner-drawn controls ---------------------------------------------------------------

int g_drawn = 0;
// Points at a vector local to the running test and is null otherwise, in which case the procedure
// records nothing. A test that sets it must clear it before its vector goes out of scope.
std::vector<std::pair<int, int>>* g_commands = nullptr;

// Paints the whole item one flat green, so a test can tell the program's drawing from Qt's by a
// single pixel, and counts each request. Commands are kept as pairs of control id (low word) and
// notification code (high word).
intptr_t OwnerDrawProc(Hwnd dialog, uint32_t message, WParam wParam, LParam lParam) {
  if (message == WM_DRAWITEM) {
    auto* item = reinterpret_cast<DrawItemStruct*>(lParam);
    HBrush green = CreateSolidBrush(RGB(0, 160, 0));
    FillRect(item->hDC, &item->rcItem, green);
    DeleteObject(green);
    ++g_drawn;
    return 1;
  }
  if (message == WM_COMMAND && g_commands) g_commands->emplace_back(LOWORD(wParam), HIWORD(wParam));
  (void)dialog;
  return message == WM_INITDIALOG ? 1 : 0;
}

TEST_F(RendererTest, OwnerDrawnButtonIsDrawnByTheProgramAndClicks) {
  DialogTemplate t;
  t.name = "OWNERDRAWN";
  t.caption = "Owner drawn";
  t.style = WS_POPUP | WS_CAPTION | WS_VISIBLE;
  t.rect = {10, 10, 120, 60};
  t.items = {dlg::OwnerDrawButton("Buy", 201, {10, 10, 60, 20})};
  std::vector<std::pair<int, int>> commands;
  g_commands = &commands;
  // The counter is global and would otherwise still hold drawings from an earlier use.
  g_drawn = 0;
  Hwnd dialog = CreateDialogParam(t, 0, OwnerDrawProc, 0);
  ASSERT_NE(dialog, 0u);
  Settle();
  QWidget* button = renderer_->WidgetOf(GetDlgItem(dialog, 201));
  ASSERT_NE(button, nullptr);
  // Grabbing makes the widget paint itself now, so the count and the pixel below do not depend on
  // when Qt would have repainted.
  QImage picture = button->grab().toImage();
  EXPECT_GT(g_drawn, 0);
  EXPECT_EQ(picture.pixelColor(picture.width() / 2, picture.height() / 2), QColor(0, 160, 0));
  QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
  Settle();
  EXPECT_NE(std::find(commands.begin(), commands.end(), std::make_pair(201, static_cast<int>(BN_CLICKED))),
            commands.end());
  DestroyWindow(dialog);
  // Cleared after DestroyWindow, so a command sent while the dialog closes still finds a live
  // vector.
  g_commands = nullptr;
}

// ---- Tabs ------------------------------------------------------------------------

std::vector<uint32_t>* g_tabNotes = nullptr;
// Keeps only the notification codes, in order of arrival; lParam points at the header that every
// WM_NOTIFY carries.
intptr_t TabDialogProc(Hwnd, uint32_t message, WParam, LParam lParam) {
  if (message == WM_NOTIFY && g_tabNotes) g_tabNotes->push_back(reinterpret_cast<NmHdr*>(lParam)->code);
  return message == WM_INITDIALOG ? 1 : 0;
}

TEST_F(RendererTest, ClickingATabChoosesItInTheModel) {
  DialogTemplate t;
  t.name = "TABS";
  t.caption = "Market Info";
  t.style = WS_POPUP | WS_CAPTION | WS_VISIBLE;
  t.rect = {10, 10, 200, 120};
  t.items = {dlg::Control("", 301, WC_TABCONTROL, WS_TABSTOP, {5, 5, 190, 110})};
  std::vector<uint32_t> notes;
  g_tabNotes = &notes;
  Hwnd dialog = CreateDialogParam(t, 0, TabDialogProc, 0);
  Hwnd tab = GetDlgItem(dialog, 301);
  TabControl tabs(tab);
  tabs.InsertItem(0, "&Equity");
  tabs.InsertItem(1, "&Derivatives");
  Settle();
  // The view's widget is a container here, so the tab bar is looked up among its children.
  auto* bar = renderer_->WidgetOf(tab)->findChild<QTabBar*>();
  ASSERT_NE(bar, nullptr);
  ASSERT_EQ(bar->count(), 2);
  // The label was inserted as "&Derivatives"; the ampersand is a prefix mark and must not show.
  EXPECT_EQ(bar->tabText(1).toStdString(), "Derivatives");
  EXPECT_EQ(bar->currentIndex(), 0);
  QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, bar->tabRect(1).center());
  Settle();
  // The selection is read from the model as well as from the bar, since a QTabBar changes its own
  // index on a click.
  EXPECT_EQ(tabs.CurSel(), 1);
  EXPECT_EQ(bar->currentIndex(), 1);
  EXPECT_NE(std::find(notes.begin(), notes.end(), TCN_SELCHANGE), notes.end());
  g_tabNotes = nullptr;
  DestroyWindow(dialog);
}

// ---- The report list view ------------------------------------------------------------

class RenderedListViewTest : public RendererTest {
 protected:
  // Shows the sample dialog and finds the view behind its quote list. The cast gives null for a
  // view of another kind, and the failed assertion then keeps the test body from running with a
  // null view_.
  void SetUp() override {
    RendererTest::SetUp();
    dialog_ = ShowSample();
    list_ = GetDlgItem(dialog_, sample::kQuoteList);
    Settle();
    view_ = dynamic_cast<ListViewView*>(renderer_->ViewOf(list_));
    ASSERT_NE(view_, nullptr);
  }
  // Reads the text through the Qt model, as the tree does when it paints, and not from the control
  // directly.
  QString Cell(int row, int column) {
    return view_->Model()->data(view_->Model()->index(row, column), Qt::DisplayRole).toString();
  }
  Hwnd dialog_ = 0;
  Hwnd list_ = 0;
  ListViewView* view_ = nullptr;
};

TEST_F(RenderedListViewTest, ShowsTheModelsRowsColumnsAndColours) {
  QTreeView* tree = view_->Tree();
  ASSERT_EQ(tree->model()->rowCount(), 5);
  ASSERT_EQ(tree->model()->columnCount(), 3);
  EXPECT_EQ(tree->model()->headerData(1, Qt::Horizontal).toString().toStdString(), "Bid");
  // The header must take its width from the control's column, not from Qt's default section size.
  EXPECT_EQ(tree->header()->sectionSize(0), ListView(list_).ColumnWidth(0));
  EXPECT_EQ(Cell(0, 0).toStdString(), "INFY");
  EXPECT_EQ(Cell(2, 1).toStdString(), "95");
  // Custom draw: quotes under 100 in red.
  auto colour = [&](int row) {
    return view_->Model()->data(view_->Model()->index(row, 0), Qt::ForegroundRole).value<QColor>();
  };
  EXPECT_EQ(colour(2), QColor(200, 0, 0));
  EXPECT_NE(colour(0), QColor(200, 0, 0));
  // The widget draws them: red pixels on the ACC row.
  QImage picture = tree->viewport()->grab().toImage();
  // The rectangle is in viewport coordinates, which match the pixels of the viewport's own
  // picture.
  QRect accRow = tree->visualRect(tree->model()->index(2, 0));
  // Counts clearly red pixels. The text colour (200, 0, 0) passes with red above 150 and green
  // below 80, while white fails on green. Blended glyph edges may miss the limits, so the check
  // asks for more than 5 pixels and not an exact number.
  int red = 0;
  for (int y = accRow.top(); y <= accRow.bottom(); ++y)
    for (int x = accRow.left(); x <= accRow.right(); ++x)
      if (QColor(picture.pixel(x, y)).red() > 150 && QColor(picture.pixel(x, y)).green() < 80) ++red;
  EXPECT_GT(red, 5);
}

TEST_F(RenderedListViewTest, HeaderClickReachesTheSortHandler) {
  QHeaderView* header = view_->Tree()->header();
  // Aims at the middle of the second section, well away from its edges, where a press would start
  // resizing the column.
  QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier,
                    QPoint(header->sectionViewportPosition(1) + header->sectionSize(1) / 2, header->height() / 2));
  Settle();
  // The whole vector is compared, so a click reported twice fails just like one that was lost.
  ASSERT_EQ(sampleLog_.sortedColumns, std::vector<int>{1});
  // Sorted by bid, and the widget shows the new order and the arrow.
  EXPECT_EQ(sample::SampleQuotes(dialog_).front().symbol, "SBIN");
  EXPECT_EQ(Cell(0, 0).toStdString(), "SBIN");
  EXPECT_EQ(Cell(4, 0).toStdString(), "TCS");
  EXPECT_TRUE(header->isSortIndicatorShown());
  EXPECT_EQ(header->sortIndicatorSection(), 1);
}

TEST_F(RenderedListViewTest, ClickingARowSelectsItInTheModel) {
  QTreeView* tree = view_->Tree();
  QRect row = tree->visualRect(tree->model()->index(3, 1));
  // The click lands in column 1 but the background is read from column 0 below, so the highlight
  // has to cover more than the cell that was hit.
  QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, row.center());
  Settle();
  EXPECT_EQ(ListView(list_).SelectedItems(), std::vector<int>{3});
  EXPECT_EQ(GetFocus(), list_);
  // Shown highlighted, in the model's colours.
  QColor back = view_->Model()->data(view_->Model()->index(3, 0), Qt::BackgroundRole).value<QColor>();
  EXPECT_EQ(back, ToQColor(GetSysColor(COLOR_HIGHLIGHT)));
}

TEST_F(RenderedListViewTest, ARepaintAsksOnlyForTheRowsShown) {
  // The program's data changed behind the callback texts of one row.
  int before = view_->Model()->RowsQueried();
  ListView(list_).RedrawItems(1, 1);
  Settle();
  view_->Tree()->viewport()->grab();
  // The grab paints the whole viewport, yet only row 1 was marked as changed. A growth of exactly
  // 1 means the other rows were painted without being asked for again.
  EXPECT_EQ(view_->Model()->RowsQueried() - before, 1);
}

}  // namespace
}  // namespace platform
