// Transaction codes: the signed 32-bit number at the start of every host
// message body (request, reply, unsolicited message). A request and its
// answer share the code; inside the workstation an answer reaches its window
// under that window's own message number, never under the code itself.
//
// Several codes serve both a request and the unsolicited pages that follow
// its answer (1092 asks for the orders and also carries the order pages);
// such a code has one constant here, named after the messages it carries.
#pragma once

#include <cstdint>

namespace protocol {

using TransactionCode = int32_t;

namespace code {

// ---- Log-on, log-off and the session --------------------------------------
inline constexpr TransactionCode kTraderLogon = 1131;        // TraderLogonRequest / TraderLogonReply
inline constexpr TransactionCode kTraderLogoff = 1132;       // TraderLogoffRequest; unsolicited: TraderLogoffNotice (forced log-off)
inline constexpr TransactionCode kLogonDownloadEnd = 1184;   // LogonDownloadEndReply, the end-of-log-on answer
inline constexpr TransactionCode kErrorCodesDownload = 1192; // ErrorCodesDownloadRequest and its answer
inline constexpr TransactionCode kLocationId = 1198;         // location id answer
inline constexpr TransactionCode kExpiredPasswordChange = 1133;        // ExpiredPasswordChangeRequest (log-on password)
inline constexpr TransactionCode kPasswordChange = 1134;               // PasswordChangeRequest (log-on password)
inline constexpr TransactionCode kLimitsPasswordChange = 22010;        // PasswordChangeRequest (trade-limit password)
inline constexpr TransactionCode kLimitsExpiredPasswordChange = 22011; // ExpiredPasswordChangeRequest (trade-limit password)
inline constexpr TransactionCode kPasswordReset = 1135;                // PasswordResetRequest

// ---- Start-of-day downloads ------------------------------------------------
// The download request of a kind and the unsolicited pages of that kind.
inline constexpr TransactionCode kOrderDownloadPage = 1092;
inline constexpr TransactionCode kBlockDealDownloadPage = 1094;
inline constexpr TransactionCode kTradeDownloadRecord = 1095;  // pages have the TradeConfirmMessage layout
inline constexpr TransactionCode kBrokerQueryPage = 1096;
inline constexpr TransactionCode kSlOrderDownloadRecord = 1097;
inline constexpr TransactionCode kCircuitFilterPage = 1098;
inline constexpr TransactionCode kReturnedOrderDownloadRecord1169 = 1169;
inline constexpr TransactionCode kReturnedOrderDownloadRecord = 1170;
inline constexpr TransactionCode kReturnedOrderDownloadRecord2 = 1172;
inline constexpr TransactionCode kReturnedSlOrderDownloadRecord = 1173;
inline constexpr TransactionCode kAdminTradeQueryDownloadRecord = 1195;  // also the personal download's answer
inline constexpr TransactionCode kAdminTradeEnd = 1197;                  // also the personal download's end notice
inline constexpr TransactionCode kDownloadOverNotice = 1520;             // end of a download step
inline constexpr TransactionCode kHftUms = 9051;                         // HFT status of a segment

// ---- Trades ------------------------------------------------------------------
inline constexpr TransactionCode kTradeConfirmation = 1521;  // TradeConfirmMessage: goes to the trade queue
inline constexpr TransactionCode kTradeFileDownload = 1181;
inline constexpr TransactionCode kBrokerQueryFileDownloadRecord = 1182;
inline constexpr TransactionCode kBrokerQueryFileEnd = 1183;
inline constexpr TransactionCode kAdminTradeRectificationNotice = 1194;
inline constexpr TransactionCode kTradeRectification = 1847;  // TradeRectificationRequest
inline constexpr TransactionCode kWhTradeDownloadRecord = 26001;
inline constexpr TransactionCode kWhTradeEnd = 26002;
inline constexpr TransactionCode kWhTradeQuery26004 = 26004;
inline constexpr TransactionCode kAdminTradeDownloadRecord = 50004;  // AdminTradeDownloadRequest and its pages
inline constexpr TransactionCode kAdminTradeNotice = 50005;
inline constexpr TransactionCode kAdminTradeNotice2 = 50010;

// ---- Orders ------------------------------------------------------------------
inline constexpr TransactionCode kOrderRequest = 1025;  // the 128-byte OrderRequest (add, modify, delete)
// OrderRequest64 additions, buy / sell.
inline constexpr TransactionCode kOrderAddBuy = 1011;
inline constexpr TransactionCode kOrderAddSell = 1031;
inline constexpr TransactionCode kOrderAdd82Buy = 1024;
inline constexpr TransactionCode kOrderAdd82Sell = 1044;
inline constexpr TransactionCode kBlockDealAddBuy = 1071;
inline constexpr TransactionCode kBlockDealAddSell = 1072;
inline constexpr TransactionCode kOddLotAddBuy = 20001;
inline constexpr TransactionCode kOddLotAddSell = 20002;
// OrderRequest64 modifications, buy / sell.
inline constexpr TransactionCode kOrderModifyBuy = 1012;
inline constexpr TransactionCode kOrderModifySell = 1032;
inline constexpr TransactionCode kMarketOrderModifyBuy = 1022;
inline constexpr TransactionCode kMarketOrderModifySell = 1042;
inline constexpr TransactionCode kBlockDealModifyBuy = 1073;
inline constexpr TransactionCode kBlockDealModifySell = 1074;
inline constexpr TransactionCode kTriggeredOrderModifyBuy = 2508;
inline constexpr TransactionCode kTriggeredOrderModifySell = 2510;
inline constexpr TransactionCode kOddLotModifyBuy = 20003;
inline constexpr TransactionCode kOddLotModifySell = 20004;
// OrderCancelRequest20, buy / sell, by the order's kind letter.
inline constexpr TransactionCode kOrderCancelBuy = 1013;
inline constexpr TransactionCode kOrderCancelSell = 1033;
inline constexpr TransactionCode kBlockDealCancelBuy = 1075;  // kind 'K'
inline constexpr TransactionCode kBlockDealCancelSell = 1076;
inline constexpr TransactionCode kTriggeredOrderCancelBuy = 2509;  // kind 'P'
inline constexpr TransactionCode kTriggeredOrderCancelSell = 2511;
inline constexpr TransactionCode kOddLotCancelBuy = 20005;  // kind 'O'
inline constexpr TransactionCode kOddLotCancelSell = 20006;
inline constexpr TransactionCode kStopLossCancelBuy = 2503;  // stop-loss table rows
inline constexpr TransactionCode kStopLossCancelSell = 2506;
inline constexpr TransactionCode kOrder1051 = 1051;
inline constexpr TransactionCode kOrder1061 = 1061;
inline constexpr TransactionCode kMarketToLimitNotice = 1530;
inline constexpr TransactionCode kIocCancelNotice = 1531;
inline constexpr TransactionCode kReturnedOrderNotice = 1853;
inline constexpr TransactionCode kReturnedOrderNotice1856 = 1856;
inline constexpr TransactionCode kEodReturnedOrdersNotice = 1854;
inline constexpr TransactionCode kEodReturnedSlOrdersNotice = 1855;
inline constexpr TransactionCode kOrderMassCancellationNotice = 1927;
inline constexpr TransactionCode kOrder3233Notice = 3233;
inline constexpr TransactionCode kOddLotBookDownloadRecord = 20010;
inline constexpr TransactionCode kOddLotBookEnd = 20500;
inline constexpr TransactionCode kOddLotBuyGrab = 20015;
inline constexpr TransactionCode kOddLotSellGrab = 20016;

// ---- Stop-loss and basket orders ---------------------------------------------
inline constexpr TransactionCode kStopLossAddBuy = 2501;
inline constexpr TransactionCode kStopLossAddSell = 2504;
inline constexpr TransactionCode kStopLossModifyBuy = 2502;
inline constexpr TransactionCode kStopLossModifySell = 2505;
inline constexpr TransactionCode kStopLossTriggerNotice = 2507;
inline constexpr TransactionCode kBasketOrderDownloadRecord = 1174;
inline constexpr TransactionCode kBasketOrderNotice = 1175;  // BasketExecutionNotice
inline constexpr TransactionCode kBasketExecutionNotice1176 = 1176;
inline constexpr TransactionCode kBasketExecutionNotice1177 = 1177;
inline constexpr TransactionCode kBasket1178 = 1178;
inline constexpr TransactionCode kBasketDelete = 1179;  // BasketDeleteRequest / BasketDeleteNotice
inline constexpr TransactionCode kBasket1180 = 1180;

// ---- Limits and risk -------------------------------------------------------
inline constexpr TransactionCode kTraderLimitsNotice = 22001;         // TraderLimitsSetRequest; unsolicited: trader limits of a segment
inline constexpr TransactionCode kTraderLimitsDownload = 22002;       // 8-byte request; TraderLimitsDownloadReply
inline constexpr TransactionCode kLimitsDownloadRecord = 22003;       // LimitsDownloadRequest and its pages
inline constexpr TransactionCode kLimitsEnd = 22004;
inline constexpr TransactionCode kScripLimitsDownloadRecord = 22005;
inline constexpr TransactionCode kScripLimitsPage = 22006;            // ScripLimitsSetRequest; unsolicited: scrip-wise limits page
inline constexpr TransactionCode kCapitalExposure = 22007;            // CapitalExposureRequest
inline constexpr TransactionCode kFastOrderConfig22008 = 22008;
inline constexpr TransactionCode kLimitsPassword = 22009;             // LimitsPasswordRequest
inline constexpr TransactionCode kGroupLimitsDownload = 22012;        // group-wise limits request and answer
inline constexpr TransactionCode kScripWiseLimit22013 = 22013;
inline constexpr TransactionCode kScripWiseLimit22014 = 22014;
inline constexpr TransactionCode kScripLimitsEnd = 22015;
inline constexpr TransactionCode kGroupLimitsNotice = 22016;
inline constexpr TransactionCode kScripLimitChangeNotice = 22017;
inline constexpr TransactionCode kTraderSuspension = 22018;           // TraderSuspensionRequest
inline constexpr TransactionCode kCapitalInfoNotice = 1922;           // CapitalInfoRequest / CapitalInfoNotice
inline constexpr TransactionCode kCapitalInfoEnd = 1923;
inline constexpr TransactionCode kRrmNotice = 1920;
inline constexpr TransactionCode kPositionLimitNotice = 1921;
inline constexpr TransactionCode kRrmSegmentNotice = 1524;
inline constexpr TransactionCode kBrokerSuspensionNotice = 24004;
inline constexpr TransactionCode kCmLimitNotice = 25001;              // CmLimitSetRequest / CmLimitNotice
inline constexpr TransactionCode kClientExposureDownloadRecord = 25005;
inline constexpr TransactionCode kClientExposureEnd = 25006;
inline constexpr TransactionCode kCollateralAdd = 1099;               // CollateralAddRequest
inline constexpr TransactionCode kCollateralDownloadRecord = 1100;    // CollateralRequest and its pages
inline constexpr TransactionCode kCollateralEnd = 1399;
inline constexpr TransactionCode kMemberMasterDownloadRecord = 1397;  // MemberMasterRequest and its pages
inline constexpr TransactionCode kMemberMasterEnd = 1398;

// ---- Exchange notices --------------------------------------------------------
inline constexpr TransactionCode kScripSuspensionNotice = 1522;
inline constexpr TransactionCode kMemberAdmissionNotice = 1525;
inline constexpr TransactionCode kScripReactivationNotice = 1526;
inline constexpr TransactionCode kMemberReactivationNotice = 1528;
inline constexpr TransactionCode kMemberReactivationEnd = 1529;
inline constexpr TransactionCode kDropped1204 = 1204;  // received and dropped
inline constexpr TransactionCode kDropped1210 = 1210;  // received and dropped

// ---- Market information -------------------------------------------------------
inline constexpr TransactionCode kTouchlineQuery1101 = 1101;
inline constexpr TransactionCode kDeeperMarket = 1110;            // DeeperMarketRequest / DeeperMarketReply
inline constexpr TransactionCode kScripDetail = 1111;             // ScripDetailReply
inline constexpr TransactionCode kIndexQuery1112 = 1112;
inline constexpr TransactionCode kIndexDownloadRecord = 1113;
inline constexpr TransactionCode kIndexEnd = 1114;
inline constexpr TransactionCode kNewsHeadlines = 1121;           // NewsHeadlinesRequest / NewsHeadlinesReply
inline constexpr TransactionCode kNewsDetail = 1122;              // NewsDetailRequest / NewsDetailReply
inline constexpr TransactionCode kNewsCategory = 1123;            // NewsCategoryReply
inline constexpr TransactionCode kNewsHeadlineDownloadRecord = 1124;  // NewsHeadlineDownloadRequest and its pages
inline constexpr TransactionCode kNewsHeadlineDownloadEnd = 1125;
inline constexpr TransactionCode kHawalaRateDownloadRecord = 1126;    // the hawala rate query and its pages
inline constexpr TransactionCode kHawalaRateEnd = 1127;
inline constexpr TransactionCode kOpenInterestDownloadRecord = 1149;
inline constexpr TransactionCode kOpenInterestEnd = 1150;
inline constexpr TransactionCode kIndexFutureTickerPage = 1226;
inline constexpr TransactionCode kMiniIndexFutureTickerPage = 1227;
inline constexpr TransactionCode kScripHelpDownloadRecord = 1285;  // ScripHelpRequest and its pages
inline constexpr TransactionCode kScripHelpEnd = 1286;
inline constexpr TransactionCode kMarketPicture = 2111;            // MarketPictureRequest / MarketPictureReply
inline constexpr TransactionCode kMarketWatchQuery = 2201;         // MarketWatchQueryRequest
inline constexpr TransactionCode kScripStatsDownloadRecord = 2202;
inline constexpr TransactionCode kScripStatsEnd = 2203;
inline constexpr TransactionCode kBuyBackOrderDownloadRecord = 2204;  // BuyBackOrdersRequest and its pages
inline constexpr TransactionCode kBuyBackOrdersEnd = 2205;
inline constexpr TransactionCode kAuctionMarketPicture = 2222;     // AuctionMarketPictureRequest

// ---- Auctions ----------------------------------------------------------------
inline constexpr TransactionCode kAuctionOfferAdd = 10001;
inline constexpr TransactionCode kAuctionOfferModify = 10002;
inline constexpr TransactionCode kAuctionOfferCancel = 10003;
inline constexpr TransactionCode kAuctionReport10005 = 10005;
inline constexpr TransactionCode kAuctionReport10006 = 10006;
inline constexpr TransactionCode kAuctionReport10007 = 10007;
inline constexpr TransactionCode kPendingOfferDownloadRecord = 10008;
inline constexpr TransactionCode kAuctionReport10009 = 10009;
inline constexpr TransactionCode kAuctionReport10010 = 10010;
inline constexpr TransactionCode kAuctionScripDownloadRecord = 10011;  // the auction scrip master query and its pages
inline constexpr TransactionCode kAuctionScripEnd = 10012;
inline constexpr TransactionCode kBackupAuctionNumbers = 10013;
inline constexpr TransactionCode kAuctionConnection = 10018;
inline constexpr TransactionCode kAuctionDisconnectNotice = 10019;
inline constexpr TransactionCode kAuctionTradeDownloadRecord = 10020;
inline constexpr TransactionCode kAuctionSessionNotice = 10500;
inline constexpr TransactionCode kAuctionReportEnd = 10501;
inline constexpr TransactionCode kAuctionTradeEnd = 10505;
inline constexpr TransactionCode kAuctionTradeNotice = 10521;
inline constexpr TransactionCode kAuctionTradeNotice10522 = 10522;

// ---- Institutional confirmations and clearing-house entries --------------------
inline constexpr TransactionCode kClearingHouseTradeEntry = 5001;
inline constexpr TransactionCode kOptionExercise = 5002;
inline constexpr TransactionCode kDematBreakupPage = 1301;
inline constexpr TransactionCode kDematBreakupPage1302 = 1302;
inline constexpr TransactionCode kDematBreakupEnd = 1305;
inline constexpr TransactionCode kDematBreakupEnd1306 = 1306;
inline constexpr TransactionCode kDematBreakupChange = 1307;
inline constexpr TransactionCode kCustodialAdminDownloadRecord = 21501;
inline constexpr TransactionCode kCustodialAdminEnd = 21502;
inline constexpr TransactionCode kCustodialAdminDownloadRecord2 = 21503;
inline constexpr TransactionCode kCustodialConfirmAdd = 21504;
inline constexpr TransactionCode kCustodialConfirmModify = 21505;
inline constexpr TransactionCode kCustodialDownloadRecord = 21601;  // CustodialDownloadRequest and its pages
inline constexpr TransactionCode kCustodialEnd = 21602;
inline constexpr TransactionCode kCustodialDownloadRecord2 = 21603;
inline constexpr TransactionCode kCustodialConfirm = 21605;
inline constexpr TransactionCode kClearingHouseViewDownloadRecord = 50001;  // ClearingHouseViewRequest and its pages
inline constexpr TransactionCode kClearingHouseViewEnd = 50002;

// ---- Windows present but never opened in this version ---------------------------
inline constexpr TransactionCode kUserRegistration = 1161;
inline constexpr TransactionCode kUserRegistrationChange = 1162;
inline constexpr TransactionCode kUserRegistrationDownloadRecord = 1163;
inline constexpr TransactionCode kUserRegistrationEnd = 1164;
inline constexpr TransactionCode kUserRegistration1189 = 1189;
inline constexpr TransactionCode kBreakupDownload = 1201;  // BreakupDownloadReply; unsolicited: broker query notice
inline constexpr TransactionCode kBreakupChange = 1202;
inline constexpr TransactionCode kBreakupDetail = 1203;
inline constexpr TransactionCode kBreakupNotice = 1601;
inline constexpr TransactionCode kAdminPendingOrderDownloadRecord = 1311;
inline constexpr TransactionCode kAdminPendingOrder1312 = 1312;
inline constexpr TransactionCode kAdminPendingOrder1313 = 1313;
inline constexpr TransactionCode kAdminPendingOrder1314 = 1314;
inline constexpr TransactionCode kOptionPositionDownloadRecord = 51501;
inline constexpr TransactionCode kOptionPositionEnd = 51502;

}  // namespace code
}  // namespace protocol
