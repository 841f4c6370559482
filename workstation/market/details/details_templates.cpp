// The dialog templates of the three scrip details windows: the classic view
// (Details) in three blocks, and the advanced view (Details1, Details2) with
// its scrip boxes on top, the always-shown left block and the three panes
// that fold away to the right of it (details_panes.h).
#include <string_view>
#include <utility>
#include <vector>

#include "platform/window/controls/basic.h"
#include "platform/window/styles.h"
#include "workstation/market/buyback/buy_back_window.h"
#include "workstation/market/details/details_panes.h"
#include "workstation/market/details/details_window.h"

using namespace platform;

namespace {

// The values are for reading only; ES_AUTOHSCROLL lets text wider than the box be scrolled into
// view.
constexpr uint32_t kReadOnly = ES_READONLY | ES_AUTOHSCROLL;

// A label (its id the field's label id) and its field, on one row.
void LabelledField(std::vector<DialogItem>& items, std::string_view label, int id, int x, int y, int labelWidth,
                   int fieldWidth) {
  // A line break in the label makes it two lines, 16 units high instead of 8, as for
  // "Indicative\nPrice".
  const int lines = label.find('\n') == std::string_view::npos ? 1 : 2;
  // The label's own id (339 gives 20339) is what lets ShowPaneControls hide it together with its
  // field. It sits one unit lower than the field so that its text lines up with the text inside
  // the edit box.
  items.push_back(dlg::LText(label, DetailsLabelId(id), {x, y + 1, labelWidth, 8 * lines}));
  items.push_back(dlg::EditText(id, {x + labelWidth, y, fieldWidth, 11}, kReadOnly));
}

// Four columns 42 units apart, each 36 wide. The headers share the id -1 because nothing here has
// to find them again: the best-five block does not fold.
void BestFiveHeaders(std::vector<DialogItem>& items, int top) {
  items.push_back(dlg::LText("BQty", -1, {6, top, 36, 8}));
  items.push_back(dlg::LText("BRate", -1, {48, top, 36, 8}));
  items.push_back(dlg::LText("ORate", -1, {90, top, 36, 8}));
  items.push_back(dlg::LText("OQty", -1, {132, top, 36, 8}));
}

// Owner-drawn without LBS_HASSTRINGS, so the list keeps item values rather than text and the
// dialog has to paint the rows. LBS_NOINTEGRALHEIGHT keeps the height given here instead of
// shrinking it to whole rows.
constexpr uint32_t kBestFiveStyle = LBS_OWNERDRAWFIXED | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT | WS_TABSTOP;

// The classic view has no folding panes, and ResizeDetailsPanes returns early for it, so its group
// boxes need no ids. Its fields carry the same ids as in the advanced view (339, 342 and so on),
// so a field must keep its id in both lists.
std::vector<DialogItem> ClassicItems() {
  std::vector<DialogItem> items;
  items.push_back(dlg::GroupBox("Best Five Rate", -1, {2, 0, 173, 81}));
  BestFiveHeaders(items, 11);
  items.push_back(dlg::ListBox(kDetailsBestFiveList, {2, 22, 172, 61}, kBestFiveStyle));
  items.push_back(dlg::Disabled(dlg::RadioButton("&Wt.Avg.", kDetailsWtAvgRadio, {70, 0, 40, 9})));
  items.push_back(dlg::Disabled(dlg::RadioButton("&Deeper ", kDetailsDeeperRadio, {114, 0, 40, 9})));
  LabelledField(items, "Indicative\nPrice", 9351, 2, 83, 36, 48);
  LabelledField(items, "Indicative\nQty", 9352, 90, 83, 34, 50);
  items.push_back(dlg::GroupBox("Last Trade", -1, {175, 0, 142, 28}));
  LabelledField(items, "Rt", 339, 179, 7, 16, 48);
  LabelledField(items, "Qty", 340, 179, 17, 16, 48);
  LabelledField(items, "Change", 2606, 246, 7, 26, 44);
  items.push_back(dlg::GroupBox("Total Depth", -1, {177, 30, 138, 23}));
  LabelledField(items, "Buy", 322, 181, 39, 16, 48);
  LabelledField(items, "Sell", 323, 248, 39, 16, 48);
  LabelledField(items, "Trades", 348, 177, 55, 26, 40);
  LabelledField(items, "OI", 9033, 248, 55, 16, 50);
  LabelledField(items, "Volume", 346, 177, 67, 26, 40);
  LabelledField(items, "Value", 349, 248, 67, 16, 50);
  items.push_back(dlg::PushButton("&R", kDetailsRefreshButton, {177, 82, 20, 12}));
  items.push_back(dlg::PushButton("&i", kDetailsInfoButton, {199, 82, 20, 12}));
  items.push_back(dlg::PushButton("&Statistics", kDetailsStatisticsButton, {221, 82, 46, 12}));
  items.push_back(dlg::PushButton("&BuyBack", kDetailsBuyBackButton, {269, 82, 46, 12}));
  items.push_back(dlg::GroupBox("", -1, {318, 0, 78, 101}));
  constexpr std::pair<std::string_view, int> kRight[] = {{"Open", 342},   {"High", 344},   {"Low", 345},
                                                         {"Close", 343},  {"Yield", 9124}, {"LCktLm", 1541},
                                                         {"UCktLm", 1542}, {"WtAvg ", 1509}};
  // Rows follow each other every 11 units, exactly a field's height. The eighth starts at 85 and
  // ends at 96, inside the group box that ends at 101; a ninth would run past it.
  int y = 8;
  for (const auto& [label, id] : kRight) {
    LabelledField(items, label, id, 321, y, 28, 44);
    y += 11;
  }
  // Hidden, but still the dialog's default button, so it takes no room while Enter can reach it.
  items.push_back(dlg::Hidden(dlg::DefPushButton("&Close", kDetailsCloseButton, {0, 0, 10, 10})));
  items.push_back(dlg::Hidden(dlg::PushButton("Mkt View", 9310, {0, 0, 10, 10})));
  return items;
}

std::vector<DialogItem> AdvancedItems() {
  std::vector<DialogItem> items;
  // Without CBS_HASSTRINGS an owner-drawn box stores the value passed to CB_ADDSTRING as item
  // data, which is how FillDetailsScripBoxes hands over scrip master indexes. CBS_SORT must stay
  // out: SelectDetailsScripBoxes uses the master index as the list position.
  const uint32_t box = CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED | CBS_UPPERCASE | WS_VSCROLL | WS_TABSTOP;
  items.push_back(dlg::GroupBox("", kScripBoxesGroup, {2, 0, 173, 21}));
  // The height of 120 includes the dropped-down list, not just the closed box.
  items.push_back(dlg::ComboBox(kDetailsNameBox, {5, 6, 95, 120}, box));
  items.push_back(dlg::ComboBox(kDetailsCodeBox, {102, 6, 44, 120}, box & ~uint32_t(CBS_UPPERCASE)));
  items.push_back(dlg::CheckBox("5&L", kDetailsFiveLakhBox, {148, 7, 26, 10}));
  const DetailsPaneGeometry& g = kDetailsPaneGeometry;
  // The group spans panes 3 and 2: from 177, 2 * 70 + 2 = 142 wide, it ends at 319, the right edge
  // of pane 2. ShowDetailsPane narrows it to pane 3 once pane 2 is hidden.
  items.push_back(dlg::GroupBox("", kDetailsButtonsGroup, {g.left[2], 0, 2 * g.width + g.gap, 21}));
  items.push_back(dlg::PushButton("&R", kDetailsRefreshButton, {g.left[2] + 3, 6, 20, 12}));
  items.push_back(dlg::PushButton("&i", kDetailsInfoButton, {g.left[2] + 25, 6, 20, 12}));
  // These two lie above pane 2, placed from its left edge: 251 to 287 and 288 to 318, just inside
  // the group's right edge.
  items.push_back(dlg::PushButton("&Statistics", kDetailsStatisticsButton, {g.left[1] + 2, 6, 36, 12}));
  items.push_back(dlg::PushButton("&BuyBack", kDetailsBuyBackButton, {g.left[1] + 39, 6, 30, 12}));
  // The left block.
  items.push_back(dlg::GroupBox("", kBestFiveGroup, {2, g.top, 173, 84}));
  BestFiveHeaders(items, g.top + 9);
  items.push_back(dlg::ListBox(kDetailsBestFiveList, {4, g.top + 19, 170, 62}, kBestFiveStyle));
  items.push_back(dlg::Disabled(dlg::RadioButton("&Wt.Avg.", kDetailsWtAvgRadio, {70, g.top, 40, 9})));
  items.push_back(dlg::Disabled(dlg::RadioButton("&Deeper ", kDetailsDeeperRadio, {114, g.top, 40, 9})));
  LabelledField(items, "TBQ", 322, 2, g.top + 86, 16, 34);
  LabelledField(items, "TSQ", 323, 54, g.top + 86, 16, 34);
  LabelledField(items, "NetPos", 9623, 106, g.top + 86, 24, 45);
  // The panes, right to left by number (3 is the leftmost).
  for (const DetailsPane& pane : DetailsPanes()) {
    // The left edges are stored by pane number, not in the order of this loop: pane 3 comes first
    // and takes left[2] = 177, pane 1 comes last and takes left[0] = 321.
    const int x = g.left[static_cast<size_t>(pane.number - 1)];
    items.push_back(dlg::GroupBox("", pane.group, {x, g.top, pane.number == 1 ? g.lastWidth : g.width, g.height}));
    int y = g.top + 8;
    for (const DetailsPaneField& f : pane.fields) {
      // The 29 is 3 units of left margin, 24 of label and 2 of right margin, which leaves the
      // field 41 units in a 70-unit pane and 35 in pane 1.
      LabelledField(items, f.label, f.id, x + 3, y, 24, (pane.number == 1 ? g.lastWidth : g.width) - 29);
      y += 12;
    }
  }
  // Both arrows start in the same place, 321 + 64 + 2 = 387, with only "<" visible. That matches
  // DetailsPaneLayout(0), where nothing is hidden yet; PlaceDetailsPaneStrip moves them after
  // that.
  const int strip = g.left[0] + g.lastWidth + 2;
  items.push_back(dlg::PushButton("<", kFoldButton, {strip, g.top + 2, 9, g.height - 5}));
  items.push_back(dlg::Hidden(dlg::PushButton(">", kUnfoldButton, {strip, g.top + 2, 9, g.height - 5})));
  items.push_back(dlg::Hidden(dlg::DefPushButton("&Close", kDetailsCloseButton, {0, 0, 10, 10})));
  items.push_back(dlg::Hidden(dlg::PushButton("Font", 9608, {0, 0, 10, 10})));
  items.push_back(dlg::Hidden(dlg::PushButton("Deeper", 9310, {0, 0, 10, 10})));
  items.push_back(dlg::Hidden(dlg::PushButton("Net P/L", 9624, {0, 0, 10, 10})));
  return items;
}

// Dialog units scale with the font that DS_SETFONT makes the template carry, so the same item list
// comes out at a different pixel size in each font.
DialogTemplate MakeTemplate(std::string_view name, DlgRect size, DialogFont font, std::vector<DialogItem> items) {
  return DialogTemplate{name, "Details", WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_SETFONT, size, font, std::move(items)};
}

}  // namespace

const DialogTemplate Details =
    MakeTemplate(kClassicDetailsName, {0, 0, 396, 98}, DialogFont{"System", 10}, ClassicItems());
// Built during start-up initialisation; the pane table it reads is constexpr and therefore ready
// before this runs, whatever the order of the source files.
const DialogTemplate Details1 =
    MakeTemplate(kSmallFontDetailsName, {0, 0, 408, 122}, DialogFont{"MS Sans Serif", 8}, AdvancedItems());
// The same items as Details1 in a tighter frame: the arrow strip ends at 396 of 398 and the totals
// row at 119 of 120, so widening a pane or adding a row means enlarging this size too.
const DialogTemplate Details2 =
    MakeTemplate(kLargeFontDetailsName, {0, 0, 398, 120}, DialogFont{"System", 10}, AdvancedItems());
