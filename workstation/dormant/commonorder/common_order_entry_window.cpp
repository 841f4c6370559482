#include "workstation/dormant/commonorder/common_order_entry_window.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "ipc/market_tables.h"
#include "ipc/private_messages.h"
#include "platform/window/beep.h"
#include "platform/window/canvas.h"
#include "platform/window/controls/basic.h"
#include "platform/window/dialog.h"
#include "platform/window/gdi.h"
#include "platform/window/message_box.h"
#include "platform/window/message_loop.h"
#include "platform/window/cross_process.h"
#include "platform/window/message_sender.h"
#include "platform/window/messages.h"
#include "platform/window/paint.h"
#include "platform/window/styles.h"
#include "platform/window/timer.h"
#include "platform/window/window.h"
#include "workstation/dormant/commonorder/qorn_order_file.h"
#include "workstation/market/series_product_masters.h"
#include "workstation/dormant/shared/scrip_list_rows.h"
#include "workstation/market/scrip_lookups.h"
#include "workstation/orders/book/order_requests.h"
#include "workstation/orders/book/order_table.h"
#include "workstation/orders/fields/common_order_helpers.h"
#include "workstation/orders/fields/order_entry_fields_state.h"
#include "workstation/shell/ui/field_checks.h"
#include "workstation/shell/ui/owner_drawn.h"
#include "workstation/shell/ui/toolbar.h"
#include "workstation/shell/ui/window_positions.h"

using namespace platform;

namespace {

constexpr std::string_view kPositionName = "ComOrdEntry";
constexpr ColorRef kBuyColour = RGB(209, 233, 250);
constexpr ColorRef kSellColour = RGB(255, 217, 217);
constexpr ColorRef kGreyColour = RGB(192, 192, 192);
constexpr ColorRef kBest5Colour = RGB(200, 0, 0);
constexpr uint32_t kListStyle = CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED | WS_VSCROLL | WS_TABSTOP;
constexpr uint32_t kBest5Style = LBS_OWNERDRAWFIXED | LBS_NOINTEGRALHEIGHT | WS_BORDER | WS_VSCROLL;
constexpr const char* kSeriesProductMissing = "Series / Product master not present in Narv";

std::unique_ptr<CommonOrderEntryState>& StatePointer() {
  static auto state = std::make_unique<CommonOrderEntryState>();
  return state;
}

CommonOrderEntryState& S() { return *StatePointer(); }
Hwnd W() { return S().window; }

const ScripMasterRecord* Scrip(int32_t index) { return dormant::ScripOf(index); }
const TouchlineRecord* Touchline(int32_t index) { return dormant::TouchlineOf(index); }
const ScripDetailRecord* Detail(int32_t index) { return dormant::ScripDetailOf(index); }

std::string Text(int id, size_t max = 64) { return ControlText(W(), id, max); }
void Set(int id, std::string_view text) { SetControlText(W(), id, text); }
void Enable(int id, bool on) { EnableControl(W(), id, on); }
bool Checked(int id) { return IsDlgButtonChecked(W(), id) != 0; }
void Check(int id, bool on) { CheckDlgButton(W(), id, on ? 1 : 0); }
ComboBox Combo(int id) { return ComboBox(GetDlgItem(W(), id)); }
void Beep() { MessageBeep(MB_OK); }

std::string Rate(int32_t hundredths) {
  if (hundredths <= 0) return {};
  char text[32];
  std::snprintf(text, sizeof text, "%8.2f", hundredths / 100.0);
  return text;
}

std::string IdText(const ScripMasterRecord& r) {
  return std::string(TrimBlanks(std::string_view(r.ScripId, strnlen(r.ScripId, sizeof r.ScripId))));
}

int32_t Selected(int list) { return dormant::SelectedScrip(W(), list); }
int RowOf(int list, int32_t index) { return dormant::ScripListRow(W(), list, index); }

bool SelectInBoth(int32_t index) {
  const int row = RowOf(kCoeCodeList, index);
  if (row < 0) return false;
  Combo(kCoeCodeList).SetCurSel(row);
  Combo(kCoeIdList).SetCurSel(row);
  return true;
}

std::string Maturity() {
  const ComboBox c = Combo(kCoeMaturityList);
  const int row = c.CurSel();
  return row < 0 ? std::string() : std::string(TrimBlanks(c.Text(row)));
}

const FutureMaturityRecord* MaturityRowOf(int32_t index) {
  const ScripMasterRecord* r = Scrip(index);
  return r ? FindFutureMaturity(DerivativeSeries(), LinkedCode(*r)) : nullptr;
}

// A contract of a maturity row: its scrip id's first eight characters, as
// the master holds it (blank-padded), -1 none.
int32_t ContractOfId(const std::string& id) { return FindScripByIdPrefix(OrderEntryFields().Master(), id); }

// The contract the chosen maturity picks in the scrip's row, -1 none.
int32_t ChosenContract(int32_t index) {
  const FutureMaturityRecord* row = MaturityRowOf(index);
  if (!row) return -1;
  const int which = FutureOfMaturity(*row, Maturity());
  if (which < 0) return -1;
  return ContractOfId(row->contractIds[size_t(which)]);
}

// ---- Lists and fields ----

// Emptied first: a second fill would list every cash scrip twice.
void AddCashScrips() { dormant::FillScripLists(W(), S().typeAhead, IsCashScrip); }

void FillCombo(int id, std::initializer_list<const char*> rows) {
  const ComboBox c = Combo(id);
  c.Reset();
  for (const char* r : rows) c.AddString(r);
  c.SetCurSel(0);
}

void SetQuantities(int32_t qty) {
  const std::string text = qty > 0 ? std::to_string(qty) : std::string();
  Set(kCoeCashQtyEdit, text);
  Set(kCoeRevealedEdit, text);
  Set(kCoeDerivQtyEdit, text);
  S().lastContractQty = qty;
}

void BlankContractFields() {
  for (int id : {kCoeCashQtyEdit, kCoeRevealedEdit, kCoeDerivQtyEdit, kCoeContractSizeEdit}) Set(id, "");
}

int32_t Contracts() { return int32_t(std::strtol(Text(kCoeContractsEdit, 4).c_str(), nullptr, 10)); }

void ApplyContractSize() {
  BlankContractFields();
  const int32_t index = Selected(kCoeCodeList);
  const ScripMasterRecord* r = Scrip(index);
  if (!r) {
    Set(kCoeContractsEdit, "1");
    return;
  }
  const ProductMasterRecord* product = FindEquityFuturesProduct(DerivativeSeries(), LinkedCode(*r));
  if (!product) return;
  const auto series = SeriesOfProduct(DerivativeSeries(), product->productId);
  if (series.empty()) return;
  const int32_t size = series.front()->contractSize;
  if (size == 0) return;
  SetQuantities(Contracts() * size);
  Set(kCoeContractSizeEdit, std::to_string(size));
}

void EnableCashFields(bool on) {
  for (int id : {kCoeCashQtyEdit, kCoeCashPriceEdit, kCoeCashRetention, kCoeCashClientType, kCoeCashClientEdit,
                 kCoeRevealedBox, kCoeKeepCashTypeBox, kCoeKeepCashClientBox})
    Enable(id, on);
  Enable(kCoeRevealedEdit, on && Checked(kCoeRevealedBox));
}

void EnableDerivativeFields(bool on) {
  for (int id : {kCoeMaturityList, kCoeDerivQtyEdit, kCoeDerivPriceEdit, kCoeDerivClientType, kCoeDerivRetention,
                 kCoeKeepDerivTypeBox, kCoeKeepDerivClientBox})
    Enable(id, on);
  Enable(kCoeDerivClientEdit, on && Combo(kCoeDerivClientType).CurSel() > 0);
  Enable(kCoeDaysEdit, on && Combo(kCoeDerivRetention).CurSel() == 2);
}

void ClearDerivativeRateQty() {
  Set(kCoeDerivPriceEdit, "");
  Set(kCoeDerivQtyEdit, "");
}

void ClearCommonOrderSides() {
  for (int id : {kCoeCashBuy, kCoeCashSell, kCoeDerivBuy, kCoeDerivSell}) Check(id, false);
  S().cashSide = S().derivSide = 0;
  InvalidateRect(W(), nullptr, true);
}

void ResetDerivativeClientType() {
  if (Checked(kCoeKeepDerivTypeBox)) return;
  Combo(kCoeDerivClientType).SetCurSel(0);
  Set(kCoeDerivClientEdit, "");
  Enable(kCoeDerivClientEdit, false);
}

void ResetCashClientType() {
  if (!Checked(kCoeKeepCashTypeBox)) Combo(kCoeCashClientType).SetCurSel(0);
}

// ---- Captions, touchlines, prefill ----

std::string TouchlineLine(const TouchlineRecord& t) {
  return dormant::BestRatesLine(t.BestBuyQty, t.BestBuyRate, t.BestSellQty, t.BestSellRate) +
         (t.FeedFlagB == 'Y' ? "# " : "");
}

void ShowLine(int32_t index, int lineId, int qtyId, int rateId) {
  const TouchlineRecord* t = Touchline(index);
  if (!t) {
    Set(lineId, "");
    Set(qtyId, "");
    Set(rateId, "");
    return;
  }
  Set(lineId, TouchlineLine(*t));
  Set(qtyId, t->LastTradedQty >= 1 ? std::to_string(t->LastTradedQty) : std::string());
  Set(rateId, t->LastTradedPrice >= 1 ? Rate(t->LastTradedPrice) : std::string());
}

void ShowCommonOrderTouchlines() {
  const int32_t index = Selected(kCoeCodeList);
  const ScripMasterRecord* r = Scrip(index);
  if (!r) return;
  if (IsCashScrip(*r)) {
    ShowLine(index, kCoeCashTouchline, kCoeCashLastQty, kCoeCashLastRate);
    if (!S().maturityChosen) {
      Set(kCoeFutureTouchline, "");
      return;
    }
    const int32_t contract = ChosenContract(index);
    if (contract >= 0) ShowLine(contract, kCoeFutureTouchline, kCoeFutureLastQty, kCoeFutureLastRate);
  } else {
    ShowLine(index, kCoeFutureTouchline, kCoeFutureLastQty, kCoeFutureLastRate);
  }
}

void ShowCashCaption() {
  const ScripMasterRecord* r = Scrip(Selected(kCoeCodeList));
  Set(kCoeCashGroup, r ? "NARV-" + IdText(*r) + " : " + std::to_string(r->ScripCode) : std::string("NARV"));
}

void ShowFutureCaption() {
  const int32_t contract = ChosenContract(Selected(kCoeCodeList));
  const ScripMasterRecord* c = Scrip(contract);
  if (!c || Maturity().empty()) {
    Set(kCoeFutureGroup, "Qorn");
    return;
  }
  const TouchlineRecord* t = Touchline(contract);
  std::string caption = "Qorn-" + IdText(*c);
  const char side = S().cashSide;
  if (t && side != 0) {
    const float carry = side == 'B' ? t->BuyCostOfCarry : t->SellCostOfCarry;
    if (carry != 99999.0f) {
      char value[32];
      std::snprintf(value, sizeof value, "%8.2f", double(carry));
      caption += std::string(side == 'B' ? " BCoC " : " SCoC ") + " : " + value;
    }
  }
  Set(kCoeFutureGroup, caption);
}

void PrefillFuturePrice(int32_t contract) {
  const TouchlineRecord* t = Touchline(contract);
  const char side = S().derivSide;
  const int32_t rate = !t ? 0 : side == 'B' ? t->BestSellRate : side == 'S' ? t->BestBuyRate : 0;
  Set(kCoeDerivPriceEdit, Rate(rate));
  if (side == 'B' && S().lastContractQty > 0) Set(kCoeDerivQtyEdit, std::to_string(S().lastContractQty));
}

void PrefillCashPrice(int32_t index) {
  const TouchlineRecord* t = Touchline(index);
  const char side = S().cashSide;
  if (!t) return;
  int32_t rate = 0;
  if (S().hooks.marketSession() == 5 && side != 0) rate = t->Close;
  else if (side == 'B') rate = t->BestSellRate;
  else if (side == 'S') rate = t->BestBuyRate;
  Set(kCoeCashPriceEdit, Rate(rate));
}

void FillMaturities(const FutureMaturityRecord* row, const std::string& choose) {
  const ComboBox c = Combo(kCoeMaturityList);
  c.Reset();
  if (!row) return;
  int chosen = 0;
  for (const std::string& label : row->maturities) {
    if (label.empty()) continue;
    const int at = c.AddString(label);
    if (label == choose) chosen = at;
  }
  c.SetCurSel(chosen);
  S().maturityChosen = !Maturity().empty();
}

// The future step after a scrip was applied.
void FutureStep(int32_t index, bool prefill) {
  if (S().maturityChosen && MaturityRowOf(index)) {
    const int32_t contract = ChosenContract(index);
    if (contract >= 0) {
      FillCommonOrderEntryBest5(contract);
      if (prefill) PrefillFuturePrice(contract);
      return;
    }
    ListBox(GetDlgItem(W(), kCoeFutureBest5)).Reset();
    for (int id : {kCoeFutureLastQty, kCoeFutureLastRate, kCoeDerivPriceEdit}) Set(id, "");
    return;
  }
  ListBox(GetDlgItem(W(), kCoeFutureBest5)).Reset();
  Set(kCoeFutureLastQty, "");
  Set(kCoeFutureLastRate, "");
}

void ApplyScrip(int32_t index) {
  CommonOrderEntryState& s = S();
  if (!SelectInBoth(index)) return;
  if (!s.warningBoxUp) {
    Set(kCoeRevealedEdit, "");
    Set(kCoeDerivPriceEdit, "");
    ApplyContractSize();
  }
  s.currentScrip = index;
  if (!s.warningBoxUp) LoadCommonOrderScrip(index, 1);
  FillCommonOrderEntryBest5(index);
  FutureStep(index, true);
}

// ---- Best five ----

// One row of a best-five list: the depth level its item data names.
void DrawBest5Row(const DrawItemStruct& item) {
  if (item.itemID == 0xFFFFFFFFu) return;
  const int32_t index = int32_t(item.itemData >> 16);
  const int level = int(item.itemData & 0xFFFF);
  const ScripDetailRecord* d = Detail(index);
  HBrush white = GetSysColorBrush(COLOR_WINDOW);
  FillRect(item.hDC, &item.rcItem, white);
  if (!d || level < 0 || level > 4) return;
  const DepthLevel& l = d->Depth[level];
  SetTextColor(item.hDC, kBest5Colour);
  const int width = (item.rcItem.right - item.rcItem.left) / 4;
  auto cell = [&](int column, std::string text, uint32_t format) {
    Rect r = item.rcItem;
    r.left = item.rcItem.left + column * width;
    r.right = r.left + width;
    DrawText(item.hDC, text, &r, format | DT_SINGLELINE | DT_VCENTER);
  };
  auto qty = [](int64_t q, int32_t rate) { return q > 0 && rate > 0 ? std::to_string(q) : std::string(); };
  auto rate = [](int64_t q, int32_t r) { return q > 0 && r > 0 ? Rate(r) : std::string(); };
  cell(0, qty(l.BuyQty, l.BuyRate), DT_LEFT);
  cell(1, rate(l.BuyQty, l.BuyRate), DT_RIGHT);
  cell(2, rate(l.SellQty, l.SellRate), DT_RIGHT);
  cell(3, qty(l.SellQty, l.SellRate), DT_RIGHT);
}

void DrawCashBest5Row(const DrawItemStruct& item) { DrawBest5Row(item); }
void DrawFutureBest5Row(const DrawItemStruct& item) { DrawBest5Row(item); }

void DrawItem(const DrawItemStruct& item) {
  if (dormant::DrawScripListItem(item, S().typeAhead)) return;
  if (item.CtlID == kCoeCashBest5) DrawCashBest5Row(item);
  if (item.CtlID == kCoeFutureBest5) DrawFutureBest5Row(item);
}

LResult Colour(uint32_t message, WParam wParam, LParam lParam) {
  static const int kOwnColours[] = {kCoeIdList, kCoeCodeList, kCoeCashQtyEdit, kCoeCashPriceEdit, kCoeCashRetention,
                                    kCoeCashClientType, kCoeCashClientEdit, kCoeMaturityList, kCoeDerivClientType,
                                    kCoeContractsEdit, kCoeRevealedEdit, kCoeDerivQtyEdit, kCoeDerivPriceEdit,
                                    kCoeDerivClientEdit, kCoeDaysEdit, kCoeDerivRetention};
  const CommonOrderEntryState& s = S();
  ColorRef colour = kGreyColour;
  HBrush brush = s.greyBrush;
  if (s.cashEnabled && s.cashSide == 'B') {
    colour = kBuyColour;
    brush = s.buyBrush;
  } else if (s.cashEnabled && s.cashSide == 'S') {
    colour = kSellColour;
    brush = s.sellBrush;
  }
  return dormant::SideColour(message, wParam, lParam, kOwnColours, colour, brush);
}

// ---- Type-ahead ----

void TypeAheadApplied(int32_t index) {
  CommonOrderEntryState& s = S();
  s.currentScrip = index;
  Set(kCoeRevealedEdit, "");
  Set(kCoeDerivPriceEdit, "");
  ApplyContractSize();
  LoadCommonOrderScrip(index, 1);
  FillCommonOrderEntryBest5(index);
  FutureStep(index, true);
  SelectInBoth(index);
}

void ScripKey(Hwnd list, char key, bool codeList) {
  dormant::ScripTypeAhead& t = S().typeAhead;
  if (codeList) {
    const int32_t index = dormant::TypeCodeKey(W(), t, key, Checked(kCoeFiveLakhBox), 500000);
    if (index < 0) return;
    ComboBox(list).SetCurSel(RowOf(kCoeCodeList, index));
    TypeAheadApplied(index);
    return;
  }
  const int row = dormant::TypeIdKey(W(), t, key, 11, true);
  if (row < 0) return;
  Combo(kCoeIdList).SetCurSel(row);
  TypeAheadApplied(int32_t(Combo(kCoeIdList).ItemData(row)));
}

LResult ScripComboTypeAheadProc(Hwnd list, uint32_t message, WParam wParam, LParam lParam) {
  return dormant::ScripListMessage(S().typeAhead, list, message, wParam, lParam, ScripKey);
}

// ---- Creation, show and open ----

void KeepCommonOrderControls(Hwnd w) {
  CommonOrderEntryState& s = S();
  s.window = w;
  dormant::SubclassScripLists(w, s.typeAhead, kCoeIdList, kCoeCodeList, ScripComboTypeAheadProc);
}

void FillCommonOrderLists() {
  AddCashScrips();
  ShowCommonOrderTouchlines();
  ShowFutureCaption();
  FillCombo(kCoeCashRetention, {"EOTODY", "EOSESS"});
  FillCombo(kCoeCashClientType, {"CLIENT", "FI", "OWN", "WH"});
  FillCombo(kCoeDerivRetention, {"GFD", "GTC", "GTD"});
  FillCombo(kCoeDerivClientType, {"O", "N", "I"});
  Enable(kCoeRevealedEdit, false);
  Enable(kCoeDaysEdit, false);
  Enable(kCoeDerivClientEdit, false);
  ApplyContractSize();
  Set(kCoeContractsEdit, "1");
}

void InitDialog(Hwnd w) {
  CommonOrderEntryState& s = S();
  KeepCommonOrderControls(w);
  FillCommonOrderLists();
  s.buyBrush = CreateSolidBrush(kBuyColour);
  s.sellBrush = CreateSolidBrush(kSellColour);
  s.greyBrush = CreateSolidBrush(kGreyColour);
  s.cashSide = s.derivSide = 0;
  Check(kCoeCashSegmentBox, true);
  Check(kCoeDerivSegmentBox, true);
  s.cashEnabled = s.derivEnabled = true;
  Set(kCoeCashStatus, "");
  Set(kCoeDerivStatus, "");
  Set(kCoeRevealedEdit, "");
  s.orderInProcess = s.cashInProcess = s.derivInProcess = false;
  s.clearSidesPending = s.warningBoxUp = false;
  s.droppedList = 0;
  s.listsToRefill = true;
  RestoreWindowPosition(kPositionName, w);
}

void ShowOrHide() {
  const Hwnd w = W();
  if (IsWindowVisible(w)) {
    ShowWindow(w, SW_HIDE);
    CheckToolbarButton(kCoeOpenerCommand, false);
    return;
  }
  ShowWindow(w, SW_SHOW);
  BringWindowToTop(w);
  CheckToolbarButton(kCoeOpenerCommand, true);
  Set(kCoeCashStatus, "");
  Set(kCoeDerivStatus, "");
  const int32_t watched = S().hooks.marketWatchScrip.Available() ? S().hooks.marketWatchScrip() : -1;
  if (watched >= 0) {
    if (SelectInBoth(watched)) {
      S().currentScrip = watched;
      LoadCommonOrderScrip(watched, 1);
      FillCommonOrderEntryBest5(watched);
    }
  } else {
    SetFocus(GetDlgItem(w, kCoeCodeList));
    ShowFutureCaption();
    ShowCashCaption();
    ShowCommonOrderTouchlines();
  }
  ResetDerivativeClientType();
  ResetCashClientType();
}

void OpenForSides(LParam lParam) {
  CommonOrderEntryState& s = S();
  const Hwnd w = W();
  const DerivativeSeriesTables& t = DerivativeSeries();
  if (!t.seriesMasterLoaded || !t.productMasterLoaded) {
    MessageBox(w, kSeriesProductMissing, "Information!", MB_OK | MB_ICONINFORMATION);
    return;
  }
  ShowWindow(w, SW_SHOW);
  BringWindowToTop(w);
  CheckToolbarButton(kCoeOpenerCommand, true);
  s.cashEnabled = s.derivEnabled = true;
  EnableCashFields(true);
  EnableDerivativeFields(true);
  ClearDerivativeRateQty();
  ResetCommonOrderEntryFields(w);
  Enable(kCoeDerivClientEdit, Combo(kCoeDerivClientType).CurSel() > 0);
  const bool cashBuy = lParam == 0;
  Check(kCoeCashBuy, cashBuy);
  Check(kCoeCashSell, !cashBuy);
  Check(kCoeDerivBuy, !cashBuy);
  Check(kCoeDerivSell, cashBuy);
  s.cashSide = cashBuy ? 'B' : 'S';
  s.derivSide = cashBuy ? 'S' : 'B';
  Check(kCoeDerivSegmentBox, true);
  Check(kCoeCashSegmentBox, true);
  Set(kCoeCashStatus, "");
  Set(kCoeDerivStatus, "");
  SetFocus(GetDlgItem(w, kCoeIdList));
  ApplyContractSize();
  InvalidateRect(w, nullptr, true);
  if (s.listsToRefill) {
    AddCashScrips();
    s.listsToRefill = false;
  }
  if (s.currentScrip >= 0) LoadCommonOrderScrip(s.currentScrip, 1);
  s.maturityChosen = !Maturity().empty();
  if (!s.maturityChosen) {
    Set(kCoeFutureLastQty, "");
    Set(kCoeFutureLastRate, "");
  }
  const int32_t cash = Selected(kCoeCodeList);
  if (cash < 0) return;
  s.hooks.requestMarketPicture(cash);
  if (s.maturityChosen) {
    const int32_t contract = ChosenContract(cash);
    if (contract >= 0) s.hooks.requestMarketPicture(contract);
  }
}

// Message 1152: the scrip of an id text, with its contract size.
void SelectScripById(const char* id) {
  CommonOrderEntryState& s = S();
  Combo(kCoeMaturityList).Reset();
  Set(kCoeContractsEdit, "1");
  if (!id) return;
  const int32_t index = FindScripById(OrderEntryFields().Master(), id);
  const ScripMasterRecord* r = Scrip(index);
  if (!r) return;
  s.currentScrip = index;
  const int row = RowOf(kCoeIdList, IsCashScrip(*r) ? index : FindScripByCode(OrderEntryFields().Master(), LinkedCode(*r)));
  if (row >= 0) Combo(kCoeIdList).SetCurSel(row);
  const ProductMasterRecord* product = FindEquityFuturesProduct(DerivativeSeries(), LinkedCode(*r));
  if (!product) BlankContractFields();
  else {
    for (const SeriesMasterRecord* series : SeriesOfProduct(DerivativeSeries(), product->productId)) {
      if (series->contractSize == 0) {
        BlankContractFields();
        break;
      }
      SetQuantities(Contracts() * series->contractSize);
      Set(kCoeContractSizeEdit, std::to_string(series->contractSize));
    }
  }
  LoadCommonOrderScrip(index, 1);
  const int32_t cash = IsCashScrip(*r) ? index : FindScripByCode(OrderEntryFields().Master(), LinkedCode(*r));
  FillCommonOrderEntryBest5(cash);
  FutureStep(cash, true);
}

// ---- Field commands ----

void ContractsChanged() {
  const std::string text = Text(kCoeContractsEdit, 11);
  const int32_t n = Contracts();
  if (text.empty() || FindIllegalChar(text, "0123456789") != std::string_view::npos || n < 1 || n > 50) {
    Beep();
    Set(kCoeDerivStatus, "Invalid No. of Contract");
    SetFocus(GetDlgItem(W(), kCoeContractsEdit));
    return;
  }
  const int32_t size = int32_t(std::strtol(Text(kCoeContractSizeEdit).c_str(), nullptr, 10));
  if (size != 0) {
    SetQuantities(n * size);
    Set(kCoeDerivStatus, "");
  }
}

void SideChosen(int id) {
  CommonOrderEntryState& s = S();
  if (id == kCoeCashBuy || id == kCoeCashSell) s.cashSide = id == kCoeCashBuy ? 'B' : 'S';
  else s.derivSide = id == kCoeDerivBuy ? 'B' : 'S';
  Set(kCoeCashStatus, "");
  Set(kCoeDerivStatus, "");
  if (id == kCoeCashBuy || id == kCoeCashSell) InvalidateRect(W(), nullptr, true);
  if (s.currentScrip >= 0) LoadCommonOrderScrip(s.currentScrip, 1);
}

void CashSegmentToggled() {
  CommonOrderEntryState& s = S();
  if (Checked(kCoeCashSegmentBox)) {
    s.cashEnabled = true;
    EnableCashFields(true);
    if (!Checked(kCoeRevealedBox)) Set(kCoeRevealedEdit, Text(kCoeCashQtyEdit));
  } else {
    ResetCommonOrderEntryFields(W());
    Set(kCoeRevealedEdit, "");
    if (!Checked(kCoeKeepCashClientBox)) Set(kCoeCashClientEdit, "");
    ResetCashClientType();
    Combo(kCoeCashRetention).SetCurSel(0);
    s.cashEnabled = false;
    EnableCashFields(false);
  }
  InvalidateRect(W(), nullptr, true);
}

void DerivSegmentToggled() {
  CommonOrderEntryState& s = S();
  if (Checked(kCoeDerivSegmentBox)) {
    s.derivEnabled = true;
    EnableDerivativeFields(true);
  } else {
    ClearDerivativeRateQty();
    Set(kCoeDaysEdit, "");
    ResetDerivativeClientType();
    Combo(kCoeDerivRetention).SetCurSel(0);
    s.derivEnabled = false;
    EnableDerivativeFields(false);
  }
}

void MaturityChosen() {
  const int32_t index = S().currentScrip;
  S().maturityChosen = !Maturity().empty();
  if (!S().maturityChosen) {
    ListBox(GetDlgItem(W(), kCoeFutureBest5)).Reset();
    Set(kCoeFutureLastQty, "");
    Set(kCoeFutureLastRate, "");
    return;
  }
  const int32_t contract = ChosenContract(index);
  if (contract < 0) return;
  PrefillFuturePrice(contract);
  ShowCommonOrderTouchlines();
  ShowFutureCaption();
  FillCommonOrderEntryBest5(contract);
}

// ---- Submit ----

void StopBoth() {
  CommonOrderEntryState& s = S();
  s.orderInProcess = s.cashInProcess = s.derivInProcess = false;
  Enable(kCoeCashSegmentBox, true);
  Enable(kCoeDerivSegmentBox, true);
}

void SubmitDerivative() {
  CommonOrderEntryState& s = S();
  s.derivInProcess = true;
  // ReadQornOrderFields.
  QornOrderFields f;
  f.priceText = Text(kCoeDerivPriceEdit, 9);
  f.quantityText = Text(kCoeDerivQtyEdit, 9);
  f.clientId = Text(kCoeDerivClientEdit, 10);
  f.daysText = Text(kCoeDaysEdit, 4);
  f.contractsText = Text(kCoeContractsEdit, 4);
  f.clientTypeRow = std::max(0, Combo(kCoeDerivClientType).CurSel());
  f.retentionRow = std::max(0, Combo(kCoeDerivRetention).CurSel());
  if (Checked(kCoeDerivBuy)) f.sideText = "BUY";
  if (Checked(kCoeDerivSell)) f.sideText = "SELL";
  const ScripMasterRecord* r = Scrip(Selected(kCoeCodeList));
  if (!r) {
    s.derivInProcess = s.orderInProcess = false;
    return;
  }
  if (const ProductMasterRecord* p = FindEquityFuturesProduct(DerivativeSeries(), LinkedCode(*r)))
    if (const SeriesMasterRecord* series = FindSeriesByMaturity(DerivativeSeries(), p->productId, Maturity().substr(0, 6)))
      f.seriesId = series->seriesId;

  // ValidateQornOrder.
  QornOrder order;
  QornCheck check = ValidateQornOrder(f, order);
  if (check.text.empty() && check.needsClientId) {
    std::string id;
    if (!ReadClientId(W(), kCoeDerivClientEdit, kCoeDerivStatus, id)) check.text = "\x01";
    else if (const std::string_view fault = QornClientIdFault(id); !fault.empty()) check.text = std::string(fault);
    else std::memcpy(order.clientId, id.data(), std::min(id.size(), sizeof order.clientId - 1));
  }
  if (!check.text.empty()) {
    if (check.text != "\x01") {
      MessageBeep(check.infoSound ? MB_ICONASTERISK : MB_OK);
      Set(kCoeDerivStatus, check.text);
      if (check.focus) SetFocus(GetDlgItem(W(), check.focus));
    }
    s.derivInProcess = false;
    s.orderInProcess = s.cashInProcess;
    Enable(kCoeCashSegmentBox, true);
    Enable(kCoeDerivSegmentBox, true);
    return;
  }
  if (!s.hooks.outsideProgramReady()) {
    Beep();
    s.derivInProcess = false;
    s.orderInProcess = s.cashInProcess;
    Enable(kCoeCashSegmentBox, true);
    Enable(kCoeDerivSegmentBox, true);
    Set(kCoeDerivStatus, "Qorn Application not Running");
    return;
  }
  s.orderInProcess = s.derivInProcess = true;
  Enable(kCoeCashSegmentBox, false);
  Enable(kCoeDerivSegmentBox, false);
  // SendQornOrder and AppendQornOrderLine.
  if (!AppendQornOrderLine(s.hooks.qornOrderFile(), order))
    MessageBox(W(), "QornOrd file cannot created or opened", "QornOrd Error", MB_OK | MB_ICONSTOP);
  s.derivInProcess = true;
  Set(kCoeDerivStatus, "Please Wait....");
}

void SubmitCash() {
  CommonOrderEntryState& s = S();
  const Hwnd w = W();
  ReadCommonOrderFields(w);
  const int32_t index = Selected(kCoeIdList);
  if (index < 0) return;
  const ScripMasterRecord* r = Scrip(index);
  if (r && r->ScripCode >= 600000 && r->ScripCode < 700000) {
    s.warningBoxUp = true;
    const int answer = MessageBox(w,
                                  "In this scrip code, only FIIs, FIs, Banks, INS, MFs and NPS can be buyers \n"
                                  "and only FIIs can be sellers. \nDo you wish to continue?",
                                  "WARNING", MB_YESNO | MB_DEFBUTTON2 | MB_ICONEXCLAMATION);
    s.warningBoxUp = false;
    if (answer != IDYES) {
      StopBoth();
      ResetCommonOrderEntryFields(w);
      return;
    }
  }
  if (!ValidateCommonOrder(w, index, kCoeIdList)) {
    StopBoth();
    return;
  }
  const CommonOrderValues& v = OrderEntryFields().common;
  const NewOrderResult created = dormant::NewWindowOrder(
      index, kOriginLimit21,
      {v.sideText, v.rateText, v.totalQtyText, v.revealedQtyText, v.clientId, {}, v.retentionRow, v.clientTypeRow});
  if (created.index < 0) {
    Beep();
    Set(kCoeCashStatus, created.refusal);
    StopBoth();
    return;
  }
  s.orderInProcess = s.cashInProcess = true;
  s.cashOrderIndex = created.index;
  Set(kCoeCashStatus, " Please Wait...");
  Enable(kCoeCashSegmentBox, false);
  Enable(kCoeDerivSegmentBox, false);
  const int slot = SendShortOrderRequest(kConvertShortAdd, index, created.index, w);
  if (slot < 0) {
    // Nothing went: the order record is given back and the half re-armed.
    FreeOrderRecord(created.index);
    s.cashInProcess = false;
    s.orderInProcess = s.derivInProcess;
    s.cashOrderIndex = -1;
    Enable(kCoeCashSegmentBox, true);
    Enable(kCoeDerivSegmentBox, true);
  }
}

void Submit() {
  CommonOrderEntryState& s = S();
  if (s.droppedList != 0) {
    const int other = s.droppedList == kCoeIdList ? kCoeCodeList : kCoeIdList;
    Combo(other).SetCurSel(Combo(s.droppedList).CurSel());
    const int32_t index = Selected(s.droppedList);
    if (index >= 0) LoadCommonOrderScrip(index, 0);
    s.droppedList = 0;
  }
  Set(kCoeCashStatus, "");
  Set(kCoeDerivStatus, "");
  const bool cash = Checked(kCoeCashSegmentBox), deriv = Checked(kCoeDerivSegmentBox);
  if (!cash && !deriv) {
    Set(kCoeCashStatus, " No Cash or Derivatives segment selected");
    return;
  }
  if (cash) SubmitCash();
  if (deriv) SubmitDerivative();
}

void Command(WParam wParam) {
  CommonOrderEntryState& s = S();
  const int id = LOWORD(wParam), code = HIWORD(wParam);
  switch (id) {
    case kCoeIdList:
    case kCoeCodeList: {
      if (code == CBN_DROPDOWN) s.droppedList = id;
      if (code == CBN_SELCHANGE && s.droppedList == id) s.pendingPosition = Combo(id).CurSel();
      if (code == CBN_SELENDOK || (code == CBN_SELCHANGE && s.droppedList != id) || code == CBN_CLOSEUP) {
        if (code == CBN_CLOSEUP) s.droppedList = 0;
        const int32_t index = Selected(id);
        if (index >= 0) ApplyScrip(index);
      }
      return;
    }
    case kCoeContractsEdit:
      if (code == EN_CHANGE) ContractsChanged();
      return;
    case kCoeCashQtyEdit:
      if (code == EN_KILLFOCUS) {
        const std::string qty = Text(kCoeCashQtyEdit);
        if (FindIllegalChar(qty, "0123456789 ") != std::string_view::npos) {
          Beep();
          Set(kCoeCashStatus, "Invalid Order Total Qty");
        } else if (!Checked(kCoeRevealedBox)) {
          Set(kCoeRevealedEdit, qty);
        }
      }
      return;
    case kCoeRevealedEdit:
      if (code == EN_KILLFOCUS) {
        const std::string qty = Text(kCoeRevealedEdit);
        if (FindIllegalChar(qty, "0123456789 ") != std::string_view::npos) Set(kCoeCashStatus, "Invalid Revealed Quantity");
        else if (TrimBlanks(qty).empty()) Set(kCoeRevealedEdit, Text(kCoeCashQtyEdit));
      }
      return;
    case kCoeRevealedBox:
      Enable(kCoeRevealedEdit, Checked(kCoeRevealedBox));
      if (!Checked(kCoeRevealedBox)) Set(kCoeRevealedEdit, Text(kCoeCashQtyEdit));
      return;
    case kCoeCashBuy:
    case kCoeCashSell:
    case kCoeDerivBuy:
    case kCoeDerivSell: SideChosen(id); return;
    case kCoeCashSegmentBox: CashSegmentToggled(); return;
    case kCoeDerivSegmentBox: DerivSegmentToggled(); return;
    case kCoeKeepCashTypeBox: ResetCashClientType(); return;
    case kCoeKeepCashClientBox:
      if (!Checked(kCoeKeepCashClientBox)) Set(kCoeCashClientEdit, "");
      return;
    case kCoeKeepDerivTypeBox: ResetDerivativeClientType(); return;
    case kCoeKeepDerivClientBox:
      if (!Checked(kCoeKeepDerivClientBox)) Set(kCoeDerivClientEdit, "");
      return;
    case kCoeDerivRetention:
      if (code == CBN_SELCHANGE) {
        const bool gtd = Combo(kCoeDerivRetention).CurSel() == 2;
        Enable(kCoeDaysEdit, gtd);
        if (!gtd) Set(kCoeDaysEdit, "");
      }
      return;
    case kCoeDerivClientType:
      if (code == CBN_SELCHANGE) {
        const bool own = Combo(kCoeDerivClientType).CurSel() <= 0;
        Enable(kCoeDerivClientEdit, !own);
        if (own) Set(kCoeDerivClientEdit, "");
      }
      return;
    case kCoeMaturityList:
      if (code == CBN_SELCHANGE) MaturityChosen();
      return;
    case kCoeSubmitButton: Submit(); return;
    case kCoeCashStatus:
    case kCoeDerivStatus:
      if (code == EN_SETFOCUS) Set(id, "");
      return;
    case IDCANCEL: SendMessage(W(), ipc::AM_SHOW_HIDE, 0, 0); return;
    default: return;
  }
}

// AM_COE_TICKER_LINE: the next line of the `TradesTicker` store.
void TickerLine(LParam lParam) {
  const auto* record = reinterpret_cast<const char*>(lParam);
  if (!record) return;
  const std::string_view text(record + 8, strnlen(record + 8, 56));
  S().hooks.addTickerLine(text, record[64]);
}

DlgRect Box(int x, int y, int w, int h) { return DlgRect{x, y, w, h}; }

}  // namespace

const DialogTemplate COMMONORDERENTRY{
    "COMMONORDERENTRY",
    "Common Order Entry",
    WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | DS_SETFONT,
    DlgRect{0, 0, 430, 300},
    DialogFont{"MS Sans Serif", 8},
    std::vector<DialogItem>{
        dlg::LText("Scrip Id", -1, Box(4, 4, 40, 9)),
        dlg::Control("", kCoeIdList, WC_COMBOBOX, kListStyle, Box(4, 14, 120, 120)),
        dlg::LText("Scrip Code", -1, Box(130, 4, 40, 9)),
        dlg::Control("", kCoeCodeList, WC_COMBOBOX, kListStyle, Box(130, 14, 60, 120)),
        dlg::CheckBox("5L", kCoeFiveLakhBox, Box(194, 14, 24, 12)),
        dlg::LText("No of Contracts", -1, Box(222, 4, 60, 9)),
        dlg::EditText(kCoeContractsEdit, Box(222, 14, 30, 12), ES_NUMBER | WS_BORDER | WS_TABSTOP),
        dlg::LText(" Qorn Contract Size", -1, Box(258, 4, 70, 9)),
        dlg::EditText(kCoeContractSizeEdit, Box(258, 14, 50, 12), ES_READONLY | WS_BORDER),
        dlg::GroupBox("NARV", -1, Box(4, 30, 422, 74)),
        dlg::CheckBox("", kCoeCashSegmentBox, Box(8, 42, 10, 10)),
        dlg::GroupBox("Order Type", -1, Box(20, 38, 80, 24)),
        dlg::RadioButton("&Buy", kCoeCashBuy, Box(24, 48, 34, 10), WS_GROUP),
        dlg::RadioButton("&Sell", kCoeCashSell, Box(60, 48, 34, 10)),
        dlg::LText("Touch Line :", -1, Box(104, 40, 44, 9)),
        dlg::EditText(kCoeCashTouchline, Box(150, 38, 270, 12), ES_READONLY | WS_BORDER),
        dlg::LText("Qty", -1, Box(8, 66, 30, 9)),
        dlg::EditText(kCoeCashQtyEdit, Box(8, 76, 46, 12), ES_NUMBER | WS_BORDER | WS_TABSTOP),
        dlg::CheckBox("EnblRevQty", kCoeRevealedBox, Box(58, 64, 50, 10)),
        dlg::LText("Rev qty", -1, Box(58, 74, 30, 9)),
        dlg::EditText(kCoeRevealedEdit, Box(58, 84, 46, 12), WS_BORDER | WS_TABSTOP),
        dlg::LText("Price", -1, Box(108, 66, 30, 9)),
        dlg::EditText(kCoeCashPriceEdit, Box(108, 76, 50, 12), WS_BORDER | WS_TABSTOP),
        dlg::ComboBox(kCoeCashRetention, Box(162, 76, 50, 60), CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP),
        dlg::CheckBox("", kCoeKeepCashTypeBox, Box(216, 66, 10, 10)),
        dlg::LText("Inst. Id", -1, Box(228, 66, 30, 9)),
        dlg::ComboBox(kCoeCashClientType, Box(216, 76, 50, 60), CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP),
        dlg::CheckBox("", kCoeKeepCashClientBox, Box(270, 66, 10, 10)),
        dlg::LText("Client Id", -1, Box(282, 66, 40, 9)),
        dlg::EditText(kCoeCashClientEdit, Box(270, 76, 60, 12), ES_UPPERCASE | WS_BORDER | WS_TABSTOP),
        dlg::LText("NARV Reply :", -1, Box(8, 92, 44, 9)),
        dlg::EditText(kCoeCashStatus, Box(108, 90, 312, 12), ES_READONLY | WS_BORDER),
        dlg::GroupBox("Qorn", -1, Box(4, 106, 422, 74)),
        dlg::CheckBox("", kCoeDerivSegmentBox, Box(8, 118, 10, 10)),
        dlg::GroupBox("Order Type", -1, Box(20, 114, 80, 24)),
        dlg::RadioButton("&Buy", kCoeDerivBuy, Box(24, 124, 34, 10), WS_GROUP),
        dlg::RadioButton("&Sell", kCoeDerivSell, Box(60, 124, 34, 10)),
        dlg::LText("Touch Line:", -1, Box(104, 116, 44, 9)),
        dlg::EditText(kCoeFutureTouchline, Box(150, 114, 270, 12), ES_READONLY | WS_BORDER),
        dlg::LText("Maturity", -1, Box(8, 142, 36, 9)),
        dlg::ComboBox(kCoeMaturityList, Box(8, 152, 50, 60), CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP),
        dlg::LText("Qty", -1, Box(62, 142, 30, 9)),
        dlg::EditText(kCoeDerivQtyEdit, Box(62, 152, 46, 12), ES_NUMBER | WS_BORDER | WS_TABSTOP),
        dlg::LText("Price", -1, Box(112, 142, 30, 9)),
        dlg::EditText(kCoeDerivPriceEdit, Box(112, 152, 50, 12), WS_BORDER | WS_TABSTOP),
        dlg::ComboBox(kCoeDerivRetention, Box(166, 152, 40, 60), CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP),
        dlg::LText("Days", -1, Box(210, 142, 24, 9)),
        dlg::EditText(kCoeDaysEdit, Box(210, 152, 24, 12), ES_NUMBER | WS_BORDER | WS_TABSTOP),
        dlg::CheckBox("", kCoeKeepDerivTypeBox, Box(238, 142, 10, 10)),
        dlg::LText("Cl Type", -1, Box(250, 142, 30, 9)),
        dlg::ComboBox(kCoeDerivClientType, Box(238, 152, 36, 60), CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP),
        dlg::CheckBox("", kCoeKeepDerivClientBox, Box(278, 142, 10, 10)),
        dlg::EditText(kCoeDerivClientEdit, Box(278, 152, 60, 12), ES_UPPERCASE | WS_BORDER | WS_TABSTOP),
        dlg::DefPushButton("&Limit", kCoeSubmitButton, Box(346, 150, 50, 14)),
        dlg::LText("Qorn Reply :", -1, Box(8, 168, 44, 9)),
        dlg::EditText(kCoeDerivStatus, Box(108, 166, 312, 12), ES_READONLY | WS_BORDER),
        dlg::GroupBox("NARV", kCoeCashGroup, Box(4, 182, 210, 100)),
        dlg::LText("BQty      BRate      ORate      OQty", -1, Box(8, 190, 202, 9)),
        dlg::ListBox(kCoeCashBest5, Box(8, 200, 202, 56), kBest5Style),
        dlg::LText("Last Rate :", -1, Box(8, 258, 40, 9)),
        dlg::LText("", kCoeCashLastRate, Box(50, 258, 50, 9)),
        dlg::LText("Last Qty :", -1, Box(108, 258, 40, 9)),
        dlg::LText("", kCoeCashLastQty, Box(150, 258, 50, 9)),
        dlg::GroupBox("Qorn", kCoeFutureGroup, Box(216, 182, 210, 100)),
        dlg::LText("BQty      BRate      ORate      OQty", -1, Box(220, 190, 202, 9)),
        dlg::ListBox(kCoeFutureBest5, Box(220, 200, 202, 56), kBest5Style),
        dlg::LText("Last Rate :", -1, Box(220, 258, 40, 9)),
        dlg::LText("", kCoeFutureLastRate, Box(262, 258, 50, 9)),
        dlg::LText("Last Qty :", -1, Box(320, 258, 40, 9)),
        dlg::LText("", kCoeFutureLastQty, Box(362, 258, 50, 9)),
    }};

CommonOrderEntryState& CommonOrderEntry() { return S(); }
void ResetCommonOrderEntry() { StatePointer() = std::make_unique<CommonOrderEntryState>(); }

Hwnd CreateCommonOrderEntry(Hwnd mainWindow) {
  return CreateDialog(COMMONORDERENTRY, mainWindow, CommonOrderEntryDlgProc);
}

void FillCommonOrderEntryBest5(int32_t index) {
  const ScripMasterRecord* r = Scrip(index);
  if (!W() || !r) return;
  const ListBox list(GetDlgItem(W(), r->ScripCode != LinkedCode(*r) ? kCoeFutureBest5 : kCoeCashBest5));
  list.Reset();
  for (uintptr_t row = 0; row < 5; ++row) list.AddData((uintptr_t(uint32_t(index)) << 16) | row);
}

void ResetCommonOrderEntryFields(Hwnd window) {
  SetControlText(window, kCoeCashPriceEdit, "");
  SetControlText(window, kCoeCashQtyEdit, "");
  EnableControl(window, kCoeRevealedEdit, IsDlgButtonChecked(window, kCoeRevealedBox) != 0);
}

void EnableCommonOrderEntry(int enable) {
  CommonOrderEntryState& s = S();
  if (!W()) return;
  Enable(kCoeSubmitButton, enable != 0);
  if (!s.orderInProcess) return;
  Enable(kCoeSubmitButton, false);
  if (!s.cashInProcess && !s.derivInProcess) {
    if (s.clearSidesPending) ClearCommonOrderSides();
    s.clearSidesPending = false;
    Enable(kCoeSubmitButton, true);
    Enable(kCoeCashSegmentBox, true);
    Enable(kCoeDerivSegmentBox, true);
    BringWindowToTop(W());
    s.orderInProcess = false;
  } else {
    BringWindowToTop(W());
  }
}

int LoadCommonOrderScrip(int32_t index, int prefill) {
  CommonOrderEntryState& s = S();
  const ScripMasterRecord* r = Scrip(index);
  if (!W() || !r) return 0;
  std::string maturity = Maturity();
  if (IsCashScrip(*r)) {
    if (!SelectInBoth(index)) return 0;
    s.currentScrip = index;
    if (prefill) PrefillCashPrice(index);
    if (const FutureMaturityRecord* row = MaturityRowOf(index)) {
      const int which = FutureOfMaturity(*row, maturity);
      if (which >= 0 && prefill) {
        const int32_t contract = ContractOfId(row->contractIds[size_t(which)]);
        if (contract < 0) return 0;
        PrefillFuturePrice(contract);
      }
    }
  } else {
    const int32_t underlying = FindScripByCode(OrderEntryFields().Master(), LinkedCode(*r));
    if (underlying < 0 || !SelectInBoth(underlying)) return 0;
    PrefillCashPrice(underlying);
    if (const FutureMaturityRecord* row = MaturityRowOf(index)) {
      const std::string id = IdText(*r);
      for (size_t i = 0; i < 3; ++i)
        if (!row->contractIds[i].empty() && row->contractIds[i].substr(0, 8) == id.substr(0, 8)) maturity = row->maturities[i];
    }
    PrefillFuturePrice(index);
    const ProductMasterRecord* p = FindEquityFuturesProduct(DerivativeSeries(), LinkedCode(*r));
    if (!p || !FindSeriesByMaturity(DerivativeSeries(), p->productId, maturity)) return 0;
  }
  const FutureMaturityRecord* row = MaturityRowOf(index);
  if (!row) Combo(kCoeMaturityList).Reset();
  else FillMaturities(row, maturity);
  ShowCommonOrderTouchlines();
  ShowFutureCaption();
  ShowCashCaption();
  return 1;
}

void CommonOrderCashReply(int32_t orderIndex, bool failed, int16_t errorCode, std::string_view text) {
  CommonOrderEntryState& s = S();
  if (!W() || orderIndex != s.cashOrderIndex) return;
  s.cashInProcess = false;
  s.cashOrderIndex = -1;
  if (failed) {
    Set(kCoeCashStatus, "Operation Failed");
  } else {
    if (errorCode <= 0) {
      Set(kCoeRevealedEdit, "");
      if (!Checked(kCoeKeepCashClientBox)) Set(kCoeCashClientEdit, "");
      ResetCashClientType();
      Combo(kCoeCashRetention).SetCurSel(0);
      s.clearSidesPending = true;
    }
    Set(kCoeCashStatus, text);
  }
  SetFocus(GetDlgItem(W(), kCoeIdList));
  BringWindowToTop(W());
  EnableCommonOrderEntry(1);
}

void CommonOrderDerivativeResult(bool failed, std::string_view text) {
  CommonOrderEntryState& s = S();
  if (!W()) return;
  s.derivInProcess = false;
  Set(kCoeDerivStatus, "");
  Set(kCoeContractsEdit, "1");
  Set(kCoeDerivStatus, failed ? std::string_view("Operation Failed") : text);
  ClearDerivativeRateQty();
  Set(kCoeDaysEdit, "");
  if (!Checked(kCoeKeepDerivTypeBox)) {
    Combo(kCoeDerivClientType).SetCurSel(0);
    Set(kCoeDerivClientEdit, "");
    Enable(kCoeDerivClientEdit, false);
  }
  if (!Checked(kCoeKeepDerivClientBox)) Set(kCoeDerivClientEdit, "");
  Combo(kCoeDerivRetention).SetCurSel(0);
  Enable(kCoeDaysEdit, false);
  BringWindowToTop(W());
  // Both halves answered: the window is armed again.
  if (!s.cashInProcess) s.clearSidesPending = true;
  EnableCommonOrderEntry(1);
}

bool CommonOrderCopyData(LParam lParam) {
  const auto* copy = reinterpret_cast<const CopyDataStruct*>(lParam);
  if (!copy || copy->dwData != ipc::AM_COE_DERIV_RESULT || !copy->lpData || copy->cbData < 9) return false;
  const auto* bytes = static_cast<const uint8_t*>(copy->lpData);
  int32_t result = 0;
  std::memcpy(&result, bytes + 4, 4);
  const char* text = reinterpret_cast<const char*>(bytes + 8);
  CommonOrderDerivativeResult(result == int32_t(ipc::AM_REQUEST_FAILED), std::string_view(text, strnlen(text, copy->cbData - 8)));
  return true;
}

intptr_t CommonOrderEntryDlgProc(Hwnd w, uint32_t message, WParam wParam, LParam lParam) {
  CommonOrderEntryState& s = S();
  if (intptr_t answer = 0; dormant::ScripEntryMessage(w, s.typeAhead, s.currentScrip, message, wParam, lParam, answer))
    return answer;
  switch (message) {
    case WM_INITDIALOG: InitDialog(w); return 1;
    case WM_COMMAND: Command(wParam); return 1;
    case WM_DRAWITEM:
      if (const auto* item = reinterpret_cast<const DrawItemStruct*>(lParam)) DrawItem(*item);
      return 1;
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORDLG: return static_cast<intptr_t>(Colour(message, wParam, lParam));
    case WM_CLOSE:
    case ipc::AM_SHOW_HIDE: ShowOrHide(); return 1;
    case 1152:
      // The id is read through an address: only this process's asks.
      if (CurrentMessageSender().FromThisProcess()) SelectScripById(reinterpret_cast<const char*>(lParam));
      return 1;
    case 1153:
      KillTimer(w, wParam);
      Beep();
      return 1;
    case ipc::AM_COE_OPEN: OpenForSides(lParam); return 1;
    case ipc::AM_COE_TICKER_LINE:
      if (CurrentMessageSender().FromThisProcess()) TickerLine(lParam);
      return 1;
    case ipc::AM_COE_DERIV_RESULT:
      // The record's address means something only inside this process;
      // another process sends it as WM_COPYDATA.
      if (!CurrentMessageSender().FromThisProcess()) return 0;
      CommonOrderDerivativeResult(wParam == ipc::AM_REQUEST_FAILED,
                                  lParam ? std::string_view(reinterpret_cast<const char*>(lParam) + 8) : std::string_view());
      return 1;
    case WM_COPYDATA: return CommonOrderCopyData(lParam) ? 1 : 0;
    case WM_DESTROY:
      dormant::DeleteBrushes({&s.buyBrush, &s.sellBrush, &s.greyBrush});
      SaveWindowPosition(kPositionName, w);
      s.window = 0;
      s.hooks.destroyed();
      return 0;
    default: return 0;
  }
}
