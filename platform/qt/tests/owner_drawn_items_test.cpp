// Owner-drawn combo boxes and list boxes show what their owner draws for each
// item (WM_DRAWITEM), never their item data taken for text.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QComboBox>
#include <QFontMetrics>
#include <QImage>
#include <QStyleOptionComboBox>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/qt/canvas_painter.h"
#include "platform/qt/screenshots.h"
#include "platform/qt/tests/renderer_fixture.h"
#include "platform/window/canvas.h"
#include "platform/window/controls/common.h"
#include "platform/window/dialog.h"
#include "platform/window/dialog_template.h"
#include "platform/window/gdi.h"
#include "platform/window/messages.h"
#include "testing/support/build_paths.h"

namespace platform {
namespace {

using qt_testing::RendererTest;

// The owner's items: indexes into this table are the item data.
const char* const kNames[] = {"ACC", "RELIANCE INDUSTRIES LTD", "TATA"};
constexpr ColorRef kBack = RGB(255, 255, 0);
constexpr ColorRef kHotBack = RGB(0, 255, 255);
constexpr ColorRef kInk = RGB(0, 128, 0);

constexpr int kBareCombo = 21;     // owner-drawn, no strings
constexpr int kStringCombo = 22;   // owner-drawn with strings
constexpr int kBareList = 23;      // owner-drawn list box, no strings

std::vector<DrawItemStruct>* g_drawn = nullptr;

intptr_t OwnerProc(Hwnd, uint32_t m, WParam, LParam l) {
  if (m == WM_MEASUREITEM) {
    reinterpret_cast<MeasureItemStruct*>(l)->itemHeight = 18;
    return 1;
  }
  if (m != WM_DRAWITEM) return m == WM_INITDIALOG;
  auto* d = reinterpret_cast<DrawItemStruct*>(l);
  if (g_drawn) g_drawn->push_back(*d);
  if (d->itemID == 0xFFFFFFFFu || d->itemData >= std::size(kNames)) return 1;
  Rect r = d->rcItem;
  HBrush back = CreateSolidBrush(d->itemState & ODS_SELECTED ? kHotBack : kBack);
  FillRect(d->hDC, &r, back);
  DeleteObject(back);
  SetBkMode(d->hDC, TRANSPARENT);
  SetTextColor(d->hDC, kInk);
  r.left += 2;
  DrawText(d->hDC, kNames[d->itemData], &r, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
  return 1;
}

// What the owner painted inside `area` of `image`: the columns its ink spans,
// and pixels that are neither its background nor its ink (someone else's text).
struct Drawn {
  int inkLeft = -1, inkRight = -1;
  int inkPixels = 0;
  int foreign = 0;
  bool hotBack = false;
};

Drawn ReadItem(const QImage& image, QRect area) {
  Drawn d;
  area = area.intersected(image.rect());
  for (int y = area.top(); y <= area.bottom(); ++y)
    for (int x = area.left(); x <= area.right(); ++x) {
      QColor c = image.pixelColor(x, y);
      // Blends of green ink on yellow or cyan keep green high; any dark or
      // other-coloured text would not.
      bool ink = c.red() < 160 && c.green() >= 100 && c.green() <= 200 && c.blue() < 60;
      bool back = c.green() > 240 && ((c.red() > 240 && c.blue() < 20) || (c.red() < 20 && c.blue() > 240));
      if (c.green() < 100) ++d.foreign;
      if (back && c.blue() > 240) d.hotBack = true;
      if (!ink) continue;
      ++d.inkPixels;
      if (d.inkLeft < 0 || x < d.inkLeft) d.inkLeft = x;
      if (x > d.inkRight) d.inkRight = x;
    }
  return d;
}

class OwnerDrawnItemsTest : public RendererTest {
 protected:
  void SetUp() override {
    RendererTest::SetUp();
    g_drawn = &drawn_;
    DialogTemplate t{"OWNERDRAWN", "Owner Drawn", WS_POPUP | WS_CAPTION | WS_VISIBLE, DlgRect{0, 0, 260, 140},
                     DialogFont{},
                     {dlg::ComboBox(kBareCombo, {5, 5, 200, 80}, CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED),
                      dlg::ComboBox(kStringCombo, {5, 25, 200, 80},
                                    CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED | CBS_HASSTRINGS),
                      dlg::ListBox(kBareList, {5, 45, 200, 60}, LBS_OWNERDRAWFIXED)}};
    dialog_ = CreateDialog(t, 0, OwnerProc);
    ASSERT_NE(dialog_, 0u);
    for (uintptr_t i = 0; i < std::size(kNames); ++i) {
      SendDlgItemMessage(dialog_, kBareCombo, CB_ADDSTRING, 0, static_cast<LParam>(i));
      // Strings that are not what the owner draws: the owner's drawing shows.
      auto at = SendDlgItemMessage(dialog_, kStringCombo, CB_ADDSTRING, 0, reinterpret_cast<LParam>("x"));
      SendDlgItemMessage(dialog_, kStringCombo, CB_SETITEMDATA, static_cast<WParam>(at), static_cast<LParam>(i));
      SendDlgItemMessage(dialog_, kBareList, LB_ADDSTRING, 0, static_cast<LParam>(i));
    }
    SendDlgItemMessage(dialog_, kBareCombo, CB_SETCURSEL, 1, 0);
    SendDlgItemMessage(dialog_, kStringCombo, CB_SETCURSEL, 1, 0);
    Settle();
  }
  void TearDown() override {
    g_drawn = nullptr;
    RendererTest::TearDown();
  }

  QComboBox* Combo(int id) { return Widget<QComboBox>(GetDlgItem(dialog_, id)); }
  static QRect FieldOf(QComboBox* combo) {
    QStyleOptionComboBox option;
    option.initFrom(combo);
    option.editable = combo->isEditable();
    return combo->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, combo);
  }
  int TextWidth(int id, const char* text) {
    QFont font = FontOfRecord(FontRecordOf(GetWindowFont(GetDlgItem(dialog_, id))));
    return QFontMetrics(font).horizontalAdvance(QString::fromUtf8(text));
  }
  // The owner's text is the one drawn: its ink spans about the text's width.
  void ExpectShows(const Drawn& d, int id, const char* text) {
    EXPECT_EQ(d.foreign, 0);
    ASSERT_GT(d.inkPixels, 10);
    EXPECT_NEAR(d.inkRight - d.inkLeft + 1, TextWidth(id, text), 4);
  }

  std::vector<DrawItemStruct> drawn_;
  Hwnd dialog_ = 0;
};

TEST_F(OwnerDrawnItemsTest, ClosedFieldShowsTheOwnersDrawingOfTheCurrentItem) {
  for (int id : {kBareCombo, kStringCombo}) {
    SCOPED_TRACE(id);
    QComboBox* combo = Combo(id);
    ASSERT_NE(combo, nullptr);
    // Item data is no text: the widget holds none of it.
    ASSERT_EQ(combo->count(), 3);
    if (id == kBareCombo) {
      for (int i = 0; i < combo->count(); ++i) EXPECT_TRUE(combo->itemText(i).isEmpty());
    }
    // The dialog's focus is on the first combo: its field is the selected item.
    bool focused = GetFocus() == GetDlgItem(dialog_, id);
    EXPECT_EQ(focused, id == kBareCombo);
    drawn_.clear();
    QImage image = combo->grab().toImage();
    Drawn field = ReadItem(image, FieldOf(combo).adjusted(1, 1, -1, -1));
    ExpectShows(field, id, kNames[1]);
    EXPECT_EQ(field.hotBack, focused);
    bool askedForField = false;
    for (const DrawItemStruct& d : drawn_) {
      if (d.CtlID != static_cast<uint32_t>(id) || !(d.itemState & ODS_COMBOBOXEDIT)) continue;
      askedForField = true;
      EXPECT_EQ(d.CtlType, ODT_COMBOBOX);
      EXPECT_EQ(d.itemID, 1u);
      EXPECT_EQ(d.itemData, 1u);
      EXPECT_EQ((d.itemState & (ODS_SELECTED | ODS_FOCUS)) != 0, focused);
    }
    EXPECT_TRUE(askedForField);
  }
  // Another choice of the program's shows at once.
  SendDlgItemMessage(dialog_, kBareCombo, CB_SETCURSEL, 2, 0);
  Settle();
  QComboBox* combo = Combo(kBareCombo);
  ExpectShows(ReadItem(combo->grab().toImage(), FieldOf(combo).adjusted(1, 1, -1, -1)), kBareCombo, kNames[2]);
}

TEST_F(OwnerDrawnItemsTest, DroppedRowsAreTheOwnersWithTheHotRowSelected) {
  QComboBox* combo = Combo(kBareCombo);
  ASSERT_NE(combo, nullptr);
  drawn_.clear();
  combo->showPopup();
  Settle();
  QAbstractItemView* list = combo->view();
  ASSERT_TRUE(list->isVisible());
  QImage rows = list->viewport()->grab().toImage();
  for (int row = 0; row < 3; ++row) {
    SCOPED_TRACE(row);
    QRect r = list->visualRect(list->model()->index(row, 0));
    EXPECT_EQ(r.height(), 18);  // as the owner measured
    Drawn d = ReadItem(rows, r.adjusted(0, 0, -1, -1));
    ExpectShows(d, kBareCombo, kNames[row]);
    EXPECT_EQ(d.hotBack, row == 1);  // the current row is the hot one
  }
  bool hotAsked = false;
  for (const DrawItemStruct& d : drawn_)
    if (!(d.itemState & ODS_COMBOBOXEDIT) && d.itemID == 1u)
      hotAsked = (d.itemState & (ODS_SELECTED | ODS_FOCUS)) == (ODS_SELECTED | ODS_FOCUS);
  EXPECT_TRUE(hotAsked);
  combo->hidePopup();
  Settle();
}

TEST_F(OwnerDrawnItemsTest, ScreenshotShowsTheOwnersItems) {
  QComboBox* combo = Combo(kBareCombo);
  QWidget* top = combo->window();
  std::filesystem::path folder = std::filesystem::path(KDP_BUILD_DIR) / "screenshots" / "platform_qt_tests";
  std::filesystem::path file = WriteWidgetScreenshot(top, folder, "platform_qt_tests");
  ASSERT_FALSE(file.empty());
  QImage image(QString::fromStdString(file.string()));
  ASSERT_FALSE(image.isNull());
  QRect field = FieldOf(combo).adjusted(1, 1, -1, -1).translated(combo->mapTo(top, QPoint(0, 0)));
  ExpectShows(ReadItem(image, field), kBareCombo, kNames[1]);
  // The list box without strings: the owner's rows, as the model paints them.
  Hwnd list = GetDlgItem(dialog_, kBareList);
  QWidget* box = renderer_->WidgetOf(list);
  ASSERT_NE(box, nullptr);
  Point client{0, 0};
  ClientToScreen(list, &client);
  Rect outer = WindowRect(list);
  QPoint inBox(client.x - outer.left + 2, client.y - outer.top + 2);
  QRect firstRow(box->mapTo(top, inBox), QSize(ClientRect(list).Width() - 4, 14));
  ExpectShows(ReadItem(image, firstRow), kBareList, kNames[0]);
}

}  // namespace
}  // namespace platform
