/*
 * Holds the fixed tables that pair a picture's resource name with its pixel size, colour family,
 * glyph, label and meaning. Four functions hand the tables out as read-only spans, and a fifth
 * searches the toolbar table by bitmap number. File names are kept as text because some pictures
 * are loaded by number and others by name, so the search has to read the digits of a name to
 * compare it. The tables are constexpr with static storage, so spans and pointers into them stay
 * valid for the whole run.
 */
#include "workstation/pictures/picture_book.h"

#include <array>

namespace pictures {
namespace {

// The toolbar rows follow the header's button size, but the painter's button shapes use fixed
// coordinates laid out for 26 x 25, so a new size here needs those shapes changed as well.
constexpr int kW = kButtonWidth;
constexpr int kH = kButtonHeight;
using F = Family;
using G = Glyph;

// In toolbar order. Buttons 1404 to 1406 change pictures in fast order mode
// (buy and sell show the order-entry picture, the third button the
// touchline's), so 259 and 269 carry the meaning that works in both modes.
// 278 belongs to a hidden button; the administrator's 1418 borrows it.
constexpr std::array kToolbar = {
    Picture{"251", kW, kH, F::kSession, G::kKey, "", "Logon"},
    Picture{"269", kW, kH, F::kMarket, G::kLabel, "TL", "TouchLine"},
    Picture{"259", kW, kH, F::kOrders, G::kLabel, "OE", "Order Entry"},
    Picture{"261", kW, kH, F::kOrders, G::kLabel, "PO", "Pending Orders"},
    Picture{"262", kW, kH, F::kOrders, G::kLabel, "RO", "Returned Orders"},
    Picture{"248", kW, kH, F::kOrders, G::kLabel, "EO", "Fully Executed Orders"},
    Picture{"268", kW, kH, F::kStopLoss, G::kLabel, "SL", "StopLoss Entry"},
    Picture{"263", kW, kH, F::kStopLoss, G::kLabel, "RSL", "Returned StopLoss Orders"},
    Picture{"265", kW, kH, F::kTrades, G::kLabel, "TRD", "Saudas (trades)"},
    Picture{"243", kW, kH, F::kOrders, G::kLabel, "BO", "Batch Orders"},
    Picture{"255", kW, kH, F::kMarket, G::kLabel, "NWS", "News"},
    Picture{"250", kW, kH, F::kMarket, G::kLineChart, "", "Index"},
    Picture{"254", kW, kH, F::kPositions, G::kLabel, "NPS", "NetPosition(Scripwise)"},
    Picture{"253", kW, kH, F::kPositions, G::kLabel, "NPC", "NetPosition(Clientwise)"},
    Picture{"242", kW, kH, F::kAdmin, G::kLabel, "BQ", "Broker Query"},
    Picture{"257", kW, kH, F::kTools, G::kPrinter, "", "Online Printing"},
    Picture{"266", kW, kH, F::kMarket, G::kLabel, "SP", "Scrip Profile"},
    Picture{"264", kW, kH, F::kMarket, G::kLabel, "S?", "Scrip Help"},
    Picture{"256", kW, kH, F::kAuction, G::kLabel, "OF", "Offer Entry"},
    Picture{"260", kW, kH, F::kAuction, G::kLabel, "POF", "Pending Offers"},
    Picture{"241", kW, kH, F::kAuction, G::kLabel, "BOF", "Batch Offers"},
    Picture{"9028", kW, kH, F::kAuction, G::kLabel, "AUC", "Auction Trade"},
    Picture{"240", kW, kH, F::kAuction, G::kLabel, "ACK", "Offer acknowledgement"},
    Picture{"249", kW, kH, F::kAuction, G::kLabel, "ODD", "Grab OddLots"},
    Picture{"239", kW, kH, F::kAdmin, G::kLabel, "6A", "6A7A authorisation"},
    Picture{"270", kW, kH, F::kPositions, G::kLabel, "LMT", "Trade Limits / Change Password"},
    Picture{"267", kW, kH, F::kTrades, G::kLabel, "SDT", "SD Trades"},
    Picture{"244", kW, kH, F::kOrders, G::kLabel, "BKE", "Basket Entry"},
    Picture{"245", kW, kH, F::kOrders, G::kLabel, "BKP", "Basket Profiling"},
    Picture{"271", kW, kH, F::kTrades, G::kDownArrow, "TD", "Trade download"},
    Picture{"247", kW, kH, F::kAdmin, G::kPerson, "", "Client Registration"},
    Picture{"279", kW, kH, F::kStopLoss, G::kLabel, "SLP", "SLPOrder Entry"},
    Picture{"278", kW, kH, F::kAdmin, G::kLabel, "ADM", "Admin"},
    Picture{"300", kW, kH, F::kPositions, G::kLabel, "COL", "Collateral Addition"},
    Picture{"308", kW, kH, F::kMarket, G::kLabel, "OI", "Open Interest"},
    Picture{"314", kW, kH, F::kMarket, G::kLabel, "DC", "Derv Chain"},
    Picture{"258", kW, kH, F::kSession, G::kQuestion, "", "OnLine Help"},
    Picture{"330", kW, kH, F::kTools, G::kLabel, "SLB", "NARV <-> SLB"},
    Picture{"312", kW, kH, F::kTools, G::kLabel, "MR", "Market Reports"},
    Picture{"8084", kW, kH, F::kMarket, G::kClock, "", "Time And Sale"},
    Picture{"9027", kW, kH, F::kSession, G::kDisk, "", "Save Workspace"},
    Picture{"2034", kW, kH, F::kTools, G::kCalculator, "", "Option Calculator"},
    Picture{"9130", kW, kH, F::kPositions, G::kLabel, "CM", "CM Limits"},
    Picture{"9291", kW, kH, F::kTools, G::kGlobe, "", "Web Apps"},
    Picture{"9308", kW, kH, F::kAdmin, G::kGauge, "", "Risk monitor"},
};

// "BullBear" is the name the log-on box and the main window class ask for;
// the other four are the names the message boxes ask for.
constexpr std::array kIcons = {
    Picture{"BullBear", kIconSize, kIconSize, F::kSession, G::kBullBear, "", "The program's icon"},
    Picture{"error", kIconSize, kIconSize, F::kSession, G::kStop, "", "Message box: stop"},
    Picture{"question", kIconSize, kIconSize, F::kSession, G::kAsk, "", "Message box: question"},
    Picture{"warning", kIconSize, kIconSize, F::kSession, G::kWarn, "", "Message box: exclamation"},
    Picture{"information", kIconSize, kIconSize, F::kSession, G::kInform, "", "Message box: information"},
};

// The risk monitor's header arrows and row flags.
constexpr int kL = kListImageSize;
// For a flag the family only selects the colour of the pennant: the painter draws kPositions green
// and any other family red. Flag_HIGH is therefore red although kOrders gives a green tile on the
// toolbar.
constexpr std::array kListImages = {
    Picture{"UP_COL_ARROW", kL, kL, F::kSession, G::kColumnUp, "", "Sorted ascending"},
    Picture{"DOWN_COL_ARROW", kL, kL, F::kSession, G::kColumnDown, "", "Sorted descending"},
    Picture{"Flag_LOW", kL, kL, F::kPositions, G::kFlag, "", "Flag - Low"},
    Picture{"Flag_HIGH", kL, kL, F::kOrders, G::kFlag, "", "Flag - High"},
};

// Bitmaps the windows' controls show.
constexpr int kP = kWindowPictureSize;
// The two MORVAL arrows reuse the sorted-column glyphs at 10 x 16; this works because that shape
// is measured from the picture's edges. "2037" gets a tile in its family's colour, while the other
// glyphs here are drawn without one.
constexpr std::array kWindowPictures = {
    Picture{"2037", kP, kP, F::kSession, G::kQuestion, "", "Batch orders: click for help"},
    Picture{"REFRESH1", kP, kP, F::kMarket, G::kRefresh, "", "Scrip details: ask the market picture again"},
    Picture{"VRXLINK1", kP, kP, F::kTools, G::kLink, "", "Scrip details: the scrip's research page"},
    Picture{"MORVALUP", 10, 16, F::kSession, G::kColumnUp, "", "Index strips: the index rose"},
    Picture{"MORVALDOWN", 10, 16, F::kSession, G::kColumnDown, "", "Index strips: the index fell"},
};

// Tells whether a file name, read as a decimal number, equals the bitmap number. A name with any
// other character matches nothing, so a negative number never matches either.
constexpr bool SameNumber(std::string_view file, int bitmap) {
  int value = 0;
  // Without this test an empty name would leave the value at 0 and match bitmap 0.
  if (file.empty()) return false;
  for (char c : file) {
    if (c < '0' || c > '9') return false;
    // Builds the number digit by digit: "251" gives 2, then 25, then 251. The sum has no range
    // check, so names must stay short enough for an int; the longest in the toolbar table have
    // four digits.
    value = value * 10 + (c - '0');
  }
  return value == bitmap;
}

}  // namespace

// The pictures test expects as many entries here as the toolbar has buttons, so a row and its
// button are added or removed together.
std::span<const Picture> ToolbarPictures() { return kToolbar; }

std::span<const Picture> IconPictures() { return kIcons; }

std::span<const Picture> ListPictures() { return kListImages; }

// "2037" is a numbered bitmap too, but FindToolbarPicture does not find it, because that search
// covers the toolbar table alone.
std::span<const Picture> WindowPictures() { return kWindowPictures; }

// Walks the table from the start and returns the first match, so a repeated number would hide the
// later row. The pointer refers to the static table itself; the caller must not free it.
const Picture* FindToolbarPicture(int bitmap) {
  for (const Picture& p : kToolbar)
    if (SameNumber(p.file, bitmap)) return &p;
  return nullptr;
}

}  // namespace pictures
