// The workstation's own pictures: what each toolbar bitmap, the program icon
// and the message-box icons show. The drawing tool turns this table into the
// PNG files of the installation's resource folder; the table itself holds no
// drawing code, so a test can walk it without a display.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace pictures {

// The folder, below the installation folder, that holds the pictures; kdp
// points its resource lookup there.
inline constexpr std::string_view kResourceFolderName = "Resources";

// Toolbar pictures are drawn at the larger of the two image sizes the toolbar
// uses (26 x 25 on screens wider than 800 pixels, 25 x 25 otherwise); the
// renderer scales them into the smaller cell.
inline constexpr int kButtonWidth = 26;
inline constexpr int kButtonHeight = 25;
inline constexpr int kIconSize = 32;

// A simple shape drawn on the tile; kLabel draws only the label.
enum class Glyph : uint8_t {
  kLabel,
  kKey,         // log-on
  kPrinter,     // on-line printing
  kQuestion,    // help
  kClock,       // time and sale
  kDisk,        // save workspace
  kCalculator,  // option calculator
  kGlobe,       // web apps
  kLineChart,   // index
  kDownArrow,   // trade download (with its label)
  kPerson,      // client registration (with its label)
  kGauge,       // risk monitor
  kBullBear,    // the program's icon
  kStop,        // message box: error
  kAsk,         // message box: question
  kWarn,        // message box: warning
  kInform,      // message box: information
  kColumnUp,    // list header: ascending sort
  kColumnDown,  // list header: descending sort
  kFlag,        // list row: a mark (colour from the family)
  kRefresh,     // button: a circling arrow (ask again)
  kLink,        // button: two chain links (a web page)
};

// The colour families of the tiles, by what the button opens.
enum class Family : uint8_t {
  kSession,    // log-on, lock, help, workspace
  kMarket,     // touchline, index, news, open interest, derivatives chain
  kOrders,     // order entry and order books
  kStopLoss,   // stop-loss and special orders
  kTrades,     // trades and downloads
  kPositions,  // net positions, limits, collateral
  kAuction,    // offers, auctions, odd lots
  kAdmin,      // administrator and broker tools
  kTools,      // printing, reports, calculators, web
};

struct Picture {
  std::string_view file;   // file name in the resource folder, without ".png"
  int width;
  int height;
  Family family;
  Glyph glyph;
  std::string_view label;  // up to 3 letters; may go with a glyph
  std::string_view meaning;
};

// Every toolbar bitmap, by bitmap resource number ("251" ...).
std::span<const Picture> ToolbarPictures();
// "BullBear" and the icons message boxes show ("error", "question", ...).
std::span<const Picture> IconPictures();
// The 10 x 10 images of the lists ("UP_COL_ARROW", "DOWN_COL_ARROW",
// "Flag_LOW", "Flag_HIGH"), loaded as icons.
inline constexpr int kListImageSize = 10;
std::span<const Picture> ListPictures();
// The 16 x 16 pictures the windows' own controls load: "2037" by number
// (the batch order window's help mark), "REFRESH1" and "VRXLINK1" by name
// ("&R" and "&i" of the scrip details).
inline constexpr int kWindowPictureSize = 16;
std::span<const Picture> WindowPictures();
// The toolbar picture for a bitmap number; nullptr when there is none.
const Picture* FindToolbarPicture(int bitmap);

}  // namespace pictures
