// "Auction Trade View" (AUCTIONTRADE): the trader's auction trades, their
// download (10020), the trade notices (10521, 10522), sorting and the CSV.
#pragma once

#include <filesystem>

#include "platform/window/window.h"

inline constexpr int kAuctionTradeList = 9032, kAuctionTradeStatus = 9031, kAuctionTradeSave = 9026;
inline constexpr int kAuctionTradeButton = 9033;

platform::Hwnd CreateAuctionTradeWindow(platform::Hwnd mainWindow);
// The folder the CSV goes under ("<Export>"), set by kdp.
void SetAuctionTradeExportFolder(const std::filesystem::path& folder);
// The CSV of the listed trades; the box's text (the path, or why not).
std::string SaveAuctionTradesCsv();
