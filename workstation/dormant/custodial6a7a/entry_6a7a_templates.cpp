// The dialog templates of the single-entry window and its non-updatable view.
#include "platform/window/styles.h"
#include "workstation/dormant/custodial6a7a/entry_6a7a_window.h"

using namespace platform;

namespace {

// None of the lists here carries LBS_HASSTRINGS, so the number passed with LB_ADDSTRING is kept as
// the item's data, and the dialog procedure must measure, draw and, for the sorted lists, compare
// the rows. LBS_NOINTEGRALHEIGHT keeps a list at its template height instead of shrinking it to
// whole rows.
constexpr uint32_t kOwnerList = LBS_OWNERDRAWFIXED | LBS_NOINTEGRALHEIGHT;
// Typed letters become capitals as they are entered. The buy/sell and delivery checks compare
// against capital letters, so a typed "b" reaches them as "B".
constexpr uint32_t kField = ES_UPPERCASE;

}  // namespace

// There is no WS_VISIBLE, so the dialog is created hidden and appears when it is sent
// AM_SHOW_HIDE. Controls wrapped in dlg::Hidden start hidden to match tab 0. The batch file button
// covers the "Fast" label and part of the fast line, so the two sets have to be shown in turn, as
// SwitchTab does. Weekly and F Group have the same rectangle, so showing both would put one over
// the other. Labels and group boxes that code never addresses take the id -1.
const DialogTemplate ENTRY6A7A{
    "ENTRY6A7A",
    "6A / 7A Entry",
    WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | DS_SETFONT,
    DlgRect{0, 0, 354, 191},
    DialogFont{"System", 10},
    {
        dlg::Control("", kEntryTabs, "SysTabControl32", dlg::kChild | WS_TABSTOP, {2, 2, 351, 88}),
        dlg::ListBox(kEntryHeader, {2, 14, 349, 18}, kOwnerList | LBS_NOSEL),
        dlg::ListBox(kEntryList, {2, 31, 349, 60}, kOwnerList | LBS_SORT | LBS_EXTENDEDSEL | WS_HSCROLL),
        dlg::LText("Fast", kEntryFastLabel, {4, 96, 16, 8}),
        dlg::LText("Entry", kEntryEntryLabel, {4, 104, 20, 8}),
        dlg::EditText(kEntryFastLine, {26, 97, 190, 12}, kField),
        dlg::Hidden(dlg::PushButton("Load 6A7A &Batch File", kEntryLoadBatch, {4, 96, 90, 14})),
        dlg::Hidden(dlg::PushButton("Select &All", kEntrySelectAll, {220, 96, 42, 14})),
        dlg::Hidden(dlg::PushButton("R&emove", kEntryRemove, {264, 96, 40, 14})),
        dlg::DefPushButton("Sub&mit", kEntrySubmit, {306, 96, 44, 14}),
        dlg::Hidden(dlg::PushButton("&Weekly", kEntryWeekly, {306, 80, 44, 12})),
        dlg::Hidden(dlg::PushButton("&F Group", kEntryFGroup, {306, 80, 44, 12})),
        dlg::LText("Custd", -1, {4, 123, 24, 8}),
        dlg::EditText(kEntryCustodian, {4, 132, 28, 12}),
        dlg::LText("B/S", -1, {34, 123, 14, 8}),
        dlg::EditText(kEntryBuySell, {34, 132, 14, 12}, kField),
        dlg::LText("Quantity", -1, {50, 123, 40, 8}),
        dlg::EditText(kEntryQuantity, {50, 132, 44, 12}),
        dlg::LText("Scrip ID", -1, {96, 123, 40, 8}),
        dlg::EditText(kEntryScripId, {96, 132, 48, 12}, ES_READONLY),
        dlg::LText("Cont Value", -1, {146, 123, 50, 8}),
        dlg::EditText(kEntryValue, {146, 132, 62, 12}),
        dlg::LText("Date", -1, {210, 123, 40, 8}),
        dlg::EditText(kEntryDate, {210, 132, 48, 12}),
        dlg::LText("Delv", -1, {260, 123, 18, 8}),
        dlg::EditText(kEntryDelivery, {260, 132, 16, 12}, kField),
        dlg::LText("Sett No", -1, {278, 123, 28, 8}),
        dlg::EditText(kEntrySettNo, {278, 132, 24, 12}, kField),
        dlg::LText("Sett Date", -1, {304, 123, 46, 8}),
        dlg::EditText(kEntrySettDate, {304, 132, 46, 12}, ES_READONLY),
        dlg::LText("Client", -1, {4, 146, 40, 8}),
        dlg::EditText(kEntryClient, {4, 155, 56, 12}, kField),
        dlg::LText("Contract No", -1, {62, 146, 50, 8}),
        dlg::EditText(kEntryContractNo, {62, 155, 80, 12}, kField),
        dlg::CheckBox("Block Deal", kEntryBlockDeal, {146, 155, 48, 12}),
        dlg::LText("Comment", -1, {196, 146, 40, 8}),
        dlg::EditText(kEntryComment, {196, 155, 60, 12}, ES_READONLY),
        dlg::GroupBox("Sort by", -1, {258, 144, 94, 28}),
        dlg::PushButton("Cus&td", kEntrySortCustodian, {261, 154, 28, 14}),
        dlg::PushButton("C&lient", kEntrySortClient, {291, 154, 28, 14}),
        dlg::PushButton("&Scrip", kEntrySortScrip, {321, 154, 28, 14}),
        dlg::LText("Reply", -1, {4, 178, 22, 8}),
        dlg::EditText(kEntryReply, {28, 176, 150, 12}, ES_READONLY),
        dlg::PushButton("Dis&play Non Updatable data...", kEntryShowView, {180, 176, 92, 14}),
        dlg::PushButton("&Change", kEntryChange, {274, 176, 38, 14}),
        dlg::PushButton("Sa&ve", kEntrySave, {314, 176, 36, 14}),
    }};

// The record list lacks LBS_EXTENDEDSEL, unlike the entry window's list, so it holds a single
// selection. Its LBS_SORT order comes from the view's own sort mode, through WM_COMPAREITEM.
// Closing this window hides it, and its rows remain until the entry window closes.
const DialogTemplate DLG6A7AVIEW{
    "DLG6A7AVIEW",
    "6A/7A NON UPDATABLE RECORDS",
    WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | DS_SETFONT,
    DlgRect{0, 0, 341, 167},
    DialogFont{"System", 10},
    {
        dlg::ListBox(kViewHeader, {3, 4, 335, 19}, kOwnerList | LBS_NOSEL),
        dlg::ListBox(kViewList, {3, 25, 335, 105}, kOwnerList | LBS_SORT | WS_HSCROLL),
        dlg::GroupBox("Sort by", -1, {3, 134, 150, 28}),
        dlg::PushButton("&Bank", kViewSortBank, {8, 144, 44, 14}),
        dlg::PushButton("C&lient", kViewSortClient, {56, 144, 44, 14}),
        dlg::PushButton("&Scrip", kViewSortScrip, {104, 144, 44, 14}),
        dlg::PushButton("Sa&ve", kViewSave, {240, 144, 44, 14}),
        dlg::PushButton("&Close", kViewClose, {290, 144, 44, 14}),
    }};
