// Owner-drawn frames and item texts as the Canvas records them, the padding
// helper, the system menu trim and the edit filter.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/window/canvas.h"
#include "platform/window/gdi.h"
#include "platform/window/input.h"
#include "platform/window/menu.h"
#include "platform/window/message_loop.h"
#include "platform/window/window.h"
#include "workstation/shell/ui/owner_drawn.h"
#include "workstation/shell/ui/tests/ui_fixture.h"

using namespace platform;

namespace {

using uitest::UiTest;

// The parts of a CanvasOp that the frame tests compare; text and format are checked separately on
// the full operations.
struct Drawn {
  CanvasOp::Kind kind;
  ColorRef color;
  Rect rect;
};

class UiOwnerDrawn : public UiTest {
 protected:
  // Every item has id 3 and the rectangle {10, 20, 110, 36}, which the expected frames below are
  // worked out from. hDC points at the fixture's canvas, so whatever a painter draws is recorded
  // there.
  DrawItemStruct Item(uint32_t state, uint32_t action = ODA_DRAWENTIRE, uintptr_t data = 0) {
    DrawItemStruct item;
    item.CtlType = ODT_COMBOBOX;
    item.itemID = 3;
    item.itemAction = action;
    item.itemState = state;
    item.hDC = &canvas_;
    item.rcItem = {10, 20, 110, 36};
    item.itemData = data;
    return item;
  }
  // Taking the operations also empties the canvas, so each call returns just what was drawn since
  // the last one.
  std::vector<Drawn> Ops() {
    std::vector<Drawn> ops;
    for (const CanvasOp& op : canvas_.TakeOps()) ops.push_back({op.kind, op.color, op.rect});
    return ops;
  }
  // Works on operations already taken, so a test can check formats and frame colours of the same
  // drawing afterwards.
  std::vector<std::string> Texts(const std::vector<CanvasOp>& ops) {
    std::vector<std::string> texts;
    for (const CanvasOp& op : ops)
      if (op.kind == CanvasOp::Kind::kText) texts.push_back(op.text);
    return texts;
  }
  // Appends one record. It is zeroed first, so each copied text is followed by nulls; the texts
  // must therefore be shorter than their fields. Items refer to a record by its index in
  // scripMaster, passed as itemData, which is 0 for the single record a test adds.
  void AddScrip(const char* displayName, int32_t code, const char* id, const char* name) {
    ScripMasterRecord record;
    std::memset(&record, 0, sizeof record);
    std::memcpy(record.DisplayName, displayName, std::strlen(displayName));
    std::memcpy(record.ScripId, id, std::strlen(id));
    std::memcpy(record.ScripName, name, std::strlen(name));
    record.ScripCode = code;
    ScripMaster().scripMaster.push_back(record);
  }
  Canvas canvas_{0, Rect{0, 0, 200, 200}};
};

constexpr ColorRef kBlack = RGB(0, 0, 0);
constexpr ColorRef kBlue = RGB(0, 0, 255);
constexpr ColorRef kWhite = RGB(255, 255, 255);
constexpr ColorRef kTeal = RGB(0, 128, 128);

TEST_F(UiOwnerDrawn, FramePaintersDrawTheirColoursByTheItemsState) {
  // The window and grey colours are asked of the platform, so the expected values follow its
  // settings instead of repeating them.
  const ColorRef window = GetSysColor(COLOR_WINDOW);
  ColorRef grey = 0;
  GetObject(GetStockObject(GRAY_BRUSH), sizeof grey, &grey);
  // The item's rectangle with margin -1: a margin is added outwards on all sides, so a negative
  // one shrinks it, 10 to 11 and 110 to 109. Margin 2 gives {8, 18, 112, 38} in the rows below.
  const Rect shrunk{11, 21, 109, 35};
  struct Case {
    const char* what;
    void (*paint)(const DrawItemStruct&, int, ColorRef);
    uint32_t state, action;
    int margin;
    std::vector<Drawn> expected;
  };
  // These two painters take no colour, so the lambdas drop it to fit the table's signature. They
  // capture nothing, which is what lets them convert to a plain function pointer.
  auto selection = [](const DrawItemStruct& i, int m, ColorRef) { DrawItemSelection(i, m); };
  auto focus = [](const DrawItemStruct& i, int m, ColorRef) { DrawItemFocus(i, m); };
  // Expected operations stand in drawing order. Inverting twice restores the pixels, so an item
  // that loses the selection (ODA_SELECT without ODS_SELECTED) is inverted again, while a full
  // redraw of an unselected item only gets its frame.
  const Case cases[] = {
      {"selected", selection, ODS_SELECTED, ODA_DRAWENTIRE, -1,
       {{CanvasOp::Kind::kInvertRect, 0, shrunk}, {CanvasOp::Kind::kFrameRect, kBlack, shrunk}}},
      {"selection moved away", selection, 0, ODA_SELECT, -1,
       {{CanvasOp::Kind::kInvertRect, 0, shrunk}, {CanvasOp::Kind::kFrameRect, window, shrunk}}},
      {"not selected", selection, 0, ODA_DRAWENTIRE, -1, {{CanvasOp::Kind::kFrameRect, window, shrunk}}},
      {"focused", focus, ODS_FOCUS, ODA_FOCUS, -1, {{CanvasOp::Kind::kFrameRect, grey, shrunk}}},
      {"focus gone", focus, 0, ODA_FOCUS, -1, {{CanvasOp::Kind::kFrameRect, window, shrunk}}},
      {"selected on background", DrawSelectionOnBackground, ODS_SELECTED, 0, 0,
       {{CanvasOp::Kind::kFrameRect, kBlack, {10, 20, 110, 36}}}},
      {"not selected on background", DrawSelectionOnBackground, 0, 0, 0,
       {{CanvasOp::Kind::kFrameRect, kTeal, {10, 20, 110, 36}}}},
      {"focused on background", DrawFocusOnBackground, ODS_FOCUS, 0, 0,
       {{CanvasOp::Kind::kFrameRect, grey, {10, 20, 110, 36}}}},
      {"selected in colour", DrawSelectionInColour, ODS_SELECTED, 0, 2,
       {{CanvasOp::Kind::kFrameRect, kTeal, {8, 18, 112, 38}}}},
      {"not selected in colour", DrawSelectionInColour, 0, 0, 2,
       {{CanvasOp::Kind::kFrameRect, kWhite, {8, 18, 112, 38}}}},
      {"focused in colour", DrawFocusInColour, ODS_FOCUS, 0, 0, {{CanvasOp::Kind::kFrameRect, kBlue, {10, 20, 110, 36}}}},
      {"not focused in colour", DrawFocusInColour, 0, 0, 0, {{CanvasOp::Kind::kFrameRect, kTeal, {10, 20, 110, 36}}}},
  };
  for (const Case& c : cases) {
    // Teal is handed to every painter, but it means different things: the "on background"
    // selection frame uses it for the unselected state, the "in colour" one for the selected
    // state.
    c.paint(Item(c.state, c.action), c.margin, kTeal);
    std::vector<Drawn> ops = Ops();
    // An assertion that stops the test, because the loop below indexes the expected list by the
    // number of recorded operations.
    ASSERT_EQ(ops.size(), c.expected.size()) << c.what;
    for (size_t i = 0; i < ops.size(); ++i) {
      EXPECT_EQ(ops[i].kind, c.expected[i].kind) << c.what << " op " << i;
      EXPECT_EQ(ops[i].rect, c.expected[i].rect) << c.what << " op " << i;
      // An inversion has no colour of its own, so the 0 in those rows is only a filler and is not
      // compared.
      if (ops[i].kind == CanvasOp::Kind::kFrameRect) {
        EXPECT_EQ(ops[i].color, c.expected[i].color) << c.what << " op " << i;
      }
    }
  }
}

TEST_F(UiOwnerDrawn, ScripItemsDrawTheirPaddedTextAndTheListOpenHighlight) {
  AddScrip("RELIANCE", 500325, "RELIANCE", "RELIANCE INDUSTRIES LTD.");
  DrawScripNameItem(Item(0, ODA_DRAWENTIRE, 0));
  std::vector<CanvasOp> ops = canvas_.TakeOps();
  // The text is 40 characters wide: a leading blank, the 8 letters of the name and 31 blanks of
  // padding.
  ASSERT_EQ(Texts(ops), (std::vector<std::string>{" RELIANCE" + std::string(31, ' ')}));
  // Without DT_NOPREFIX an "&" in a name would be taken as an underline mark and vanish from the
  // text. The numeric code below is drawn without the flag.
  EXPECT_EQ(ops[0].format & DT_NOPREFIX, DT_NOPREFIX);

  DrawScripCodeItemPlain(Item(0, ODA_DRAWENTIRE, 0));
  ops = canvas_.TakeOps();
  ASSERT_EQ(Texts(ops), (std::vector<std::string>{" 500325 "}));
  EXPECT_EQ(ops[0].format & DT_NOPREFIX, 0u);

  // The item selected when the list opened gets its bare text and the blue and white frames.
  WorkstationUi().listOpen = true;
  // Matches the itemID that Item() gives; the comparison is by item id, not by scrip index.
  WorkstationUi().listOpenSelection = 3;
  DrawScripCodeItem(Item(ODS_SELECTED | ODS_FOCUS, ODA_DRAWENTIRE, 0));
  ops = canvas_.TakeOps();
  EXPECT_EQ(Texts(ops), (std::vector<std::string>{" 500325 ", "500325 "}));
  std::vector<ColorRef> frames;
  for (const CanvasOp& op : ops)
    if (op.kind == CanvasOp::Kind::kFrameRect) frames.push_back(op.color);
  EXPECT_EQ(frames, (std::vector<ColorRef>{kBlue, kBlue}));  // selected in blue; focused: blue brush

  // Another item of the open list is drawn plainly.
  DrawItemStruct other = Item(0, ODA_DRAWENTIRE, 0);
  // Any id other than 3 will do; the list is still marked open, so only the id keeps this item
  // plain.
  other.itemID = 4;
  DrawScripIdItem(other);
  EXPECT_EQ(Texts(canvas_.TakeOps()), (std::vector<std::string>{" RELIANCE" + std::string(31, ' ')}));
}

TEST_F(UiOwnerDrawn, ItemsWithoutAScripDrawNothing) {
  AddScrip("TCS", 532540, "TCS", "TATA CONSULTANCY");
  // Minus one marks an entry with no record behind it, and 7 lies past the only record added. Both
  // must be turned away before the scrip master is indexed.
  DrawScripNameItem(Item(0, ODA_DRAWENTIRE, static_cast<uintptr_t>(-1)));
  DrawScripFullNameItem(Item(0, ODA_DRAWENTIRE, 7));  // no such scrip master index
  DrawShortClientItem(Item(0, ODA_DRAWENTIRE, static_cast<uintptr_t>(-1)), "C001");
  EXPECT_TRUE(canvas_.Ops().empty());
  DrawMemberItem(Item(0, ODA_DRAWENTIRE, 0), 0);
  DrawShortClientItem(Item(0, ODA_DRAWENTIRE, 1), "C001");
  // DrawMemberItem shows its prompt text here, and the client code is padded to 11 characters.
  EXPECT_EQ(Texts(canvas_.TakeOps()), (std::vector<std::string>{"--Select--", "C001       "}));
}

TEST(UiOwnerDrawnPadString, PadsShortTextsAndCutsLongOnesToTheWidth) {
  struct Case {
    std::string text;
    size_t width;
    std::string expected;
  } cases[] = {{"ABC", 6, "ABC   "}, {std::string(45, 'x'), 40, std::string(40, 'x')}, {"", 2, "  "}, {"ABCD", 4, "ABCD"}};
  // The element is taken by plain reference because PadString changes the text in place. The
  // result is 1 whether it padded, cut 45 characters to 40, or had nothing to do.
  for (Case& c : cases) {
    EXPECT_EQ(PadString(c.text, ' ', c.width), 1);
    EXPECT_EQ(c.text, c.expected);
  }
}

TEST_F(UiOwnerDrawn, TheSystemMenuTrimLeavesMoveSizeAndClose) {
  Hwnd main = MakeMainWindow();
  TrimSystemMenu(main);
  std::vector<std::string> items;
  // The false argument asks for the window's current system menu; true would reset it to the
  // default and undo the trim under test.
  for (const MenuItemView& item : MenuItems(GetSystemMenu(main, false))) items.push_back(item.text);
  // Exactly three entries, so separators must be gone along with the other commands.
  ASSERT_EQ(items.size(), 3u);
  EXPECT_NE(items[0].find("Move"), std::string::npos);
  EXPECT_NE(items[1].find("Size"), std::string::npos);
  EXPECT_NE(items[2].find("Close"), std::string::npos);
}

TEST_F(UiOwnerDrawn, AFilteredEditIgnoresBlanksAndPastesAndTakesTheFocusOnARightClick) {
  Hwnd main = MakeMainWindow();
  Hwnd edit = CreateWindowEx(0, "Edit", "", WS_CHILD | WS_VISIBLE, 5, 5, 100, 20, main, static_cast<HMenu>(151), 0, nullptr);
  Hwnd other = CreateWindowEx(0, "Edit", "", WS_CHILD | WS_VISIBLE, 5, 30, 100, 20, main, static_cast<HMenu>(152), 0, nullptr);
  InstallNoSpaceEditFilter(edit);
  // The focus starts on the other edit, since otherwise finding it on the filtered one would prove
  // nothing about the right click.
  SetFocus(other);
  RightClickAt(edit, {10, 10});
  PumpMessages();
  EXPECT_EQ(GetFocus(), edit);
  TypeText("AB CD", edit);
  PumpMessages();
  // Ctrl+V reaches an edit as character 22. The filter has to swallow it as it does the blank in
  // "AB CD", leaving "ABCD".
  SendMessage(edit, WM_CHAR, 22, 0);  // Ctrl+V
  EXPECT_EQ(GetWindowText(edit), "ABCD");
}

}  // namespace
