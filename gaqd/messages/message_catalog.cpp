/*
 * Turns a hand-kept list of workstation and relay messages into one MessageCatalog, and computes
 * the integrity values from the definition texts written out of it. BuildMessageCatalog copies the
 * rows in order and then passes the catalog to the attach functions, so the messages are in place
 * before field lists are added. Both public functions keep their result in a function-local
 * static, built on first use. BuiltInIntegrity asks for the catalog itself, so callers need no
 * order between the two; the catalog in turn must not ask for the integrity values, or its
 * initialiser would re-enter itself.
 */
#include "gaqd/messages/message_catalog.h"

#include <cstdlib>

#include "gaqd/messages/narvplus_definitions.h"
#include "gaqd/messages/relay_records.h"
#include "gaqd/messages/zub_definitions.h"
#include "platform/kernel/diagnostics.h"

namespace {

// One message of the list: code and length (as the built-in table has them,
// position by position), sub-type letter, host message id, the record's name
// and its class (10 order, 20 query, 0 other).
struct CatalogRow {
  // Signed, because -901, -902 and -1111 are codes too. A code is not a unique key: 1025 has three
  // rows that differ in letter and host id, and 2025 has three that differ in length.
  int32_t code;
  // Has to equal the length at the same position of BuiltInMessageTable. The 2025 rows show why
  // position counts: 88, 108 and 128 stand in that order in both lists, and swapping two of them
  // in one list alone would make the lists disagree.
  int16_t length;
  // 'Z' on every row except the three for 1025. LookupHostMessageId compares the letter exactly,
  // so a row given another letter is no longer found by a caller that asks with 'Z'.
  char subType;
  // 0 means no host mapping. AttachNarvPlusLists compares this number with the code to recognise
  // relay records: 30100 is 10100 + 20000 and 29100 is 10100 + 19000. A relay row whose id doesn't
  // fit its code by one of these sums is passed over there without an error and gets no NARVPlus
  // lists.
  int16_t hostMessageId;
  // Not unique, so it can't identify a message: "PasswordChange" stands on 1134 and 30044,
  // "MarketPicture" on 2111 and 30046, and "OrderRequest" on all three rows of 1025.
  const char* name;
  // Set by hand for each row and not derived from the host id: 1111 has class 20 with host id 0,
  // while 30044 has class 0 with host id 10044.
  int32_t kind;
};

// 1025 maps by the order's action letter: 'A' add 10100, 'U' modify 10106,
// 'D' cancel 10109 (the sender chooses the spread ids 10113, 10114, 10123
// itself); the block deals 1071 to 1076 use the same host messages. The
// NARVPlus relay codes (host id + 20000, + 19000 for the block deals' answers)
// name their own host message.
const CatalogRow kRows[] = {
    {0, 16, 'Z', 0, "TerminalRegistration", 0},
    {7, 16, 'Z', 0, "TerminalRegistrationExtended", 0},
    {13, 4, 'Z', 0, "KeepAlive", 0},
    {800, 4, 'Z', 0, "ConnectionRefused", 0},
    {801, 4, 'Z', 0, "Control801", 0},
    {802, 4, 'Z', 0, "PathwayError", 0},
    {803, 4, 'Z', 0, "Control803", 0},
    {804, 4, 'Z', 0, "SlotNotFree", 0},
    {805, 4, 'Z', 0, "InvalidSlot", 0},
    {100, 4, 'Z', 0, "InvalidMessage", 0},
    {200, 4, 'Z', 0, "GatewayError", 0},
    {1131, 20, 'Z', 0, "TraderLogon", 0},
    {1132, 20, 'Z', 10002, "TraderLogoff", 0},
    {20001, 64, 'Z', 0, "OddLotAddBuy", 10},
    {20002, 64, 'Z', 0, "OddLotAddSell", 10},
    {20003, 64, 'Z', 0, "OddLotModifyBuy", 10},
    {20004, 64, 'Z', 0, "OddLotModifySell", 10},
    {1071, 64, 'Z', 10100, "BlockDealAddBuy", 10},
    {1072, 64, 'Z', 10100, "BlockDealAddSell", 10},
    {1073, 64, 'Z', 10106, "BlockDealModifyBuy", 10},
    {1074, 64, 'Z', 10106, "BlockDealModifySell", 10},
    {20005, 20, 'Z', 0, "OddLotCancelBuy", 10},
    {20006, 20, 'Z', 0, "OddLotCancelSell", 10},
    {1075, 20, 'Z', 10109, "BlockDealCancelBuy", 10},
    {1076, 20, 'Z', 10109, "BlockDealCancelSell", 10},
    {1133, 30, 'Z', 10044, "ExpiredPasswordChange", 0},
    {1134, 30, 'Z', 10044, "PasswordChange", 0},
    {20015, 56, 'Z', 0, "OddLotBuyGrab", 0},
    {20016, 56, 'Z', 0, "OddLotSellGrab", 0},
    {21504, 162, 'Z', 0, "CustodialConfirmAdd", 0},
    {21505, 162, 'Z', 0, "Custodial21505", 0},
    {10001, 49, 'Z', 0, "AuctionOfferAdd", 0},
    {10002, 49, 'Z', 0, "AuctionOfferModify", 0},
    {10003, 27, 'Z', 0, "AuctionOfferCancel", 0},
    {10011, 8, 'Z', 0, "AuctionScripDownloadRecord", 0},
    {10013, 8, 'Z', 0, "BackupAuctionNumbers", 0},
    {1178, 56, 'Z', 0, "Basket1178", 0},
    {1180, 32, 'Z', 0, "Basket1180", 0},
    {1179, 24, 'Z', 0, "BasketDelete", 0},
    {1176, 8, 'Z', 0, "BasketExecutionNotice1176", 0},
    {22002, 8, 'Z', 10008, "TraderLimitsDownload", 20},
    {22005, 12, 'Z', 10008, "ScripLimitsDownloadRecord", 20},
    {22012, 12, 'Z', 10008, "GroupLimitsDownload", 20},
    {2202, 12, 'Z', 0, "ScripStatsDownloadRecord", 0},
    {2204, 12, 'Z', 0, "BuyBackOrderDownloadRecord", 0},
    {1124, 8, 'Z', 0, "NewsHeadlineDownloadRecord", 0},
    {1092, 12, 'Z', 10999, "OrderDownloadPage", 20},
    {1095, 12, 'Z', 10008, "TradeDownloadRecord", 20},
    {1097, 12, 'Z', 10999, "SlOrderDownloadRecord", 20},
    {1170, 12, 'Z', 10008, "ReturnedOrderDownloadRecord", 20},
    {1173, 12, 'Z', 10008, "ReturnedSlOrderDownloadRecord", 20},
    {1174, 12, 'Z', 0, "BasketOrderDownloadRecord", 0},
    {1094, 12, 'Z', 10999, "BlockDealDownloadPage", 20},
    {1172, 12, 'Z', 0, "ReturnedOrderDownloadRecord2", 0},
    {10004, 8, 'Z', 0, "Auction10004", 0},
    {21501, 8, 'Z', 0, "CustodialAdminDownloadRecord", 0},
    {20010, 16, 'Z', 0, "OddLotBookDownloadRecord", 0},
    {10005, 21, 'Z', 0, "AuctionReport10005", 0},
    {10006, 21, 'Z', 0, "AuctionReport10006", 0},
    {10007, 21, 'Z', 0, "AuctionReport10007", 0},
    {10008, 21, 'Z', 0, "PendingOfferDownloadRecord", 0},
    {10009, 21, 'Z', 0, "AuctionReport10009", 0},
    {10010, 21, 'Z', 0, "AuctionReport10010", 0},
    {1121, 16, 'Z', 0, "NewsHeadlines", 0},
    {1122, 14, 'Z', 0, "NewsDetail", 0},
    {1123, 15, 'Z', 0, "NewsCategory", 0},
    {2111, 16, 'Z', 10046, "MarketPicture", 20},
    {1111, 14, 'Z', 0, "ScripDetail", 20},
    {1110, 12, 'Z', 0, "DeeperMarket", 20},
    {1101, 54, 'Z', 0, "TouchlineQuery1101", 20},
    {1185, 8, 'Z', 0, "Code1185", 0},
    {1285, 8, 'Z', 0, "ScripHelpDownloadRecord", 0},
    {1226, 12, 'Z', 0, "IndexFutureTickerPage", 0},
    {50004, 11, 'Z', 0, "AdminTradeDownloadRecord", 20},
    {1311, 16, 'Z', 0, "AdminPendingOrderDownloadRecord", 20},
    {1312, 25, 'Z', 0, "AdminPendingOrder1312", 0},
    {1313, 25, 'Z', 0, "AdminPendingOrder1313", 0},
    {1314, 25, 'Z', 0, "AdminPendingOrder1314", 0},
    {22018, 18, 'Z', 0, "TraderSuspension", 0},
    {1135, 23, 'Z', 0, "PasswordReset", 0},
    {22001, 60, 'Z', 0, "TraderLimitsNotice", 0},
    {22006, 25, 'Z', 0, "ScripLimitsPage", 0},
    {22013, 32, 'Z', 0, "ScripWiseLimit22013", 0},
    {22014, 16, 'Z', 0, "ScripWiseLimit22014", 0},
    {22007, 8, 'Z', 0, "CapitalExposure", 0},
    {22003, 8, 'Z', 0, "LimitsDownloadRecord", 0},
    {50001, 16, 'Z', 0, "ClearingHouseViewDownloadRecord", 0},
    {1161, 418, 'Z', 0, "UserRegistration", 0},
    {1162, 418, 'Z', 0, "UserRegistrationChange", 0},
    {1163, 12, 'Z', 0, "UserRegistrationDownloadRecord", 0},
    {51501, 10, 'Z', 0, "OptionPositionDownloadRecord", 0},
    {5002, 32, 'Z', 0, "OptionExercise", 0},
    {1025, 128, 'A', 10100, "OrderRequest", 10},
    {1025, 128, 'U', 10106, "OrderRequest", 10},
    {1025, 128, 'D', 10109, "OrderRequest", 10},
    {2025, 88, 'Z', 0, "Code2025", 10},
    {2025, 108, 'Z', 0, "Code2025", 10},
    {2025, 128, 'Z', 0, "Code2025", 10},
    {1847, 68, 'Z', 0, "TradeRectification", 0},
    {10020, 8, 'Z', 0, "AuctionTradeDownloadRecord", 0},
    {2201, 58, 'Z', 0, "MarketWatchQuery", 20},
    {2222, 16, 'Z', 0, "AuctionMarketPicture", 0},
    {99999, 8, 'Z', 0, "LatencyTest", 0},
    {1149, 12, 'Z', 0, "OpenInterestDownloadRecord", 0},
    {1227, 20, 'Z', 0, "MiniIndexFutureTickerPage", 0},
    {-901, 4, 'Z', 0, "SocketErrorRecord", 0},
    {-902, 4, 'Z', 0, "ConfigParamRecord", 0},
    {1922, 16, 'Z', 0, "CapitalInfoNotice", 0},
    {300, 4, 'Z', 0, "ConnectionRefused300", 0},
    {400, 4, 'Z', 0, "OrderRate400", 0},
    {500, 4, 'Z', 0, "OrderRateLimit", 0},
    {1195, 8, 'Z', 0, "AdminTradeQueryDownloadRecord", 0},
    {1198, 8, 'Z', 0, "LocationId", 0},
    {1184, 8, 'Z', 0, "LogonDownloadEnd", 0},
    {1112, 16, 'Z', 0, "IndexQuery1112", 0},
    {1113, 8, 'Z', 0, "IndexDownloadRecord", 0},
    {22008, 20, 'Z', 0, "FastOrderConfig22008", 0},
    {5001, 32, 'Z', 0, "ClearingHouseTradeEntry", 0},
    {22009, 24, 'Z', 0, "LimitsPassword", 0},
    {1192, 8, 'Z', 0, "ErrorCodesDownload", 0},
    {21601, 8, 'Z', 0, "CustodialDownloadRecord", 0},
    {21605, 162, 'Z', 0, "CustodialConfirm", 0},
    {1100, 8, 'Z', 0, "CollateralDownloadRecord", 0},
    {1397, 8, 'Z', 0, "MemberMasterDownloadRecord", 0},
    {1099, 80, 'Z', 0, "CollateralAdd", 0},
    {-1111, 2000, 'Z', 0, "OrderErrorReply", 0},
    {1000, 4, 'Z', 0, "OrderRateLimit1000", 0},
    {50, 4, 'Z', 0, "Control50", 0},
    {51, 4, 'Z', 0, "Control51", 0},
    {600, 4, 'Z', 0, "Control600", 0},
    {700, 4, 'Z', 0, "Control700", 0},
    {701, 4, 'Z', 0, "Control701", 0},
    {30020, 56, 'Z', 10020, "ConnectionGatewayRequest", 0},
    {30000, 272, 'Z', 10000, "SessionLogon", 0},
    {30018, 56, 'Z', 10018, "Relay30018", 0},
    {30100, 144, 'Z', 10100, "OrderAdd", 10},
    {30113, 152, 'Z', 10113, "SpreadOrderAdd", 10},
    {30101, 120, 'Z', 10101, "Relay30101", 10},
    {30102, 88, 'Z', 10102, "Relay30102", 10},
    {30010, 2000, 'Z', 10010, "ErrorReply", 0},
    {30103, 176, 'Z', 10103, "Relay30103", 10},
    {30106, 160, 'Z', 10106, "OrderModify", 10},
    {30109, 56, 'Z', 10109, "OrderCancel", 10},
    {30114, 160, 'Z', 10114, "SpreadOrderModify", 10},
    {30123, 56, 'Z', 10123, "SpreadOrderCancel", 10},
    {30110, 120, 'Z', 10110, "Relay30110", 10},
    {30111, 104, 'Z', 10111, "Relay30111", 10},
    {30107, 136, 'Z', 10107, "Relay30107", 10},
    {30108, 112, 'Z', 10108, "Relay30108", 10},
    {30500, 264, 'Z', 10500, "Relay30500", 0},
    {30025, 24, 'Z', 10025, "Relay30025", 0},
    {30029, 24, 'Z', 10029, "Relay30029", 0},
    {30002, 16, 'Z', 10002, "SessionLogoff", 0},
    {30104, 180, 'Z', 10104, "Relay30104", 10},
    {30033, 80, 'Z', 10033, "Relay30033", 0},
    {30048, 72, 'Z', 10048, "Relay30048", 20},
    {30049, 48, 'Z', 10049, "Relay30049", 20},
    {30117, 480, 'Z', 10117, "Relay30117", 10},
    {30116, 216, 'Z', 10116, "Relay30116", 10},
    {30012, 2000, 'Z', 10012, "HostText", 0},
    {30008, 48, 'Z', 10008, "Download", 20},
    {30999, 40, 'Z', 10999, "Download10999", 20},
    {30998, 56, 'Z', 10998, "Relay30998", 20},
    {30044, 96, 'Z', 10044, "PasswordChange", 0},
    {30045, 32, 'Z', 10045, "Relay30045", 0},
    {30046, 40, 'Z', 10046, "MarketPicture", 20},
    {30047, 332, 'Z', 10047, "Relay30047", 20},
    {30122, 102, 'Z', 10122, "Relay30122", 10},
    {1096, 12, 'Z', 0, "BrokerQueryPage", 0},
    {30028, 32, 'Z', 10028, "Relay30028", 0},
    {30308, 80, 'Z', 10308, "Relay30308", 0},
    {29100, 144, 'Z', 10100, "BlockDealOrderAdd", 10},
    {29101, 144, 'Z', 10101, "BlockDealRelay30101", 10},
    {29106, 160, 'Z', 10106, "BlockDealOrderModify", 10},
    {29107, 160, 'Z', 10107, "BlockDealRelay30107", 10},
    {29109, 56, 'Z', 10109, "BlockDealOrderCancel", 10},
    {29102, 88, 'Z', 10102, "BlockDealRelay30102", 10},
    {29103, 176, 'Z', 10103, "BlockDealRelay30103", 10},
    {29010, 2000, 'Z', 10010, "BlockDealErrorReply", 0},
    {29108, 112, 'Z', 10108, "BlockDealRelay30108", 10},
    {29110, 120, 'Z', 10110, "BlockDealRelay30110", 10},
    {29111, 104, 'Z', 10111, "BlockDealRelay30111", 10},
    {30035, 48, 'Z', 10035, "SessionListInquiry", 20},
    {21085, 28, 'Z', 0, "Code21085", 0},
    {1085, 28, 'Z', 0, "Code1085", 0},
    {1087, 16, 'Z', 0, "Code1087", 0},
    {30026, 64, 'Z', 10026, "Relay30026", 0},
    {30112, 120, 'Z', 10112, "Relay30112", 10},
    {10018, 8, 'Z', 0, "AuctionConnection", 0},
    {30011, 16, 'Z', 10011, "Relay30011", 0},
    {1181, 8, 'Z', 0, "TradeFileDates", 0},
    {1182, 16, 'Z', 0, "TradeFileRequest", 0},
    {26001, 8, 'Z', 0, "WhTradeDownload", 0},
    {26004, 36, 'Z', 0, "WhFiSubmit", 0},
    {25001, 20, 'Z', 0, "CmLimitSet", 0},
    {1301, 8, 'Z', 0, "DematNetPositionQuery", 0},
    {1302, 8, 'Z', 0, "DematDetailQuery", 0},
    {1307, 496, 'Z', 0, "DematBreakupChange", 0},
    {1201, 8, 'Z', 0, "BreakupDownload", 0},
    {1202, 136, 'Z', 0, "BreakupChange", 0},
    {1203, 24, 'Z', 0, "BreakupDetail", 0},
    {25005, 10, 'Z', 0, "ClientExposure", 0},
    {1011, 64, 'Z', 0, "ShortOrderAddBuy", 0},
    {1031, 64, 'Z', 0, "ShortOrderAddSell", 0},
    {1024, 64, 'Z', 0, "ShortMarketOrderAddBuy", 0},
    {1044, 64, 'Z', 0, "ShortMarketOrderAddSell", 0},
};
// Compares only the number of rows. A row added, removed or moved here needs the same change at
// the same position of BuiltInMessageTable, and a new count also needs kMessageTableSize changed;
// two lists of equal length with different contents still compile.
static_assert(sizeof(kRows) / sizeof(kRows[0]) == kMessageTableSize);

// Works in two stages: first every row becomes a message, then the attach functions fill in lists.
// AttachNarvPlusLists walks catalog.messages and decides by code and host id, so a message pushed
// after that call would be left without its lists.
MessageCatalog BuildMessageCatalog() {
  MessageCatalog catalog;
  // Row order becomes message order. Sorting or grouping the messages here would break the match
  // by position with the built-in table.
  for (const CatalogRow& row : kRows) {
    CatalogMessage m;
    m.code = row.code;
    m.length = row.length;
    m.subType = row.subType;
    // The same letter for every message, so it isn't a column of the rows. It still belongs to
    // each table entry, which has a place for it after the sub-type letter.
    m.secondLetter = 'N';
    m.hostMessageId = row.hostMessageId;
    m.name = row.name;
    m.kind = row.kind;
    // m is declared anew in each pass, so moving it out leaves nothing behind for the next row:
    // its lists start empty every time.
    catalog.messages.push_back(std::move(m));
  }
  // Ends the program when a request list doesn't fit its host layout, so a wrong edit of the
  // descriptions shows at the first use of the catalog and not at the first message sent.
  AttachNarvPlusLists(catalog);
  AttachZubLists(catalog);
  AttachRelayFormats(catalog);
  return catalog;
}

}  // namespace

const MessageCatalog& BuiltInMessageCatalog() {
  // The language runs this initialiser once even when several threads arrive together; the others
  // wait for it. The returned reference stays valid until the statics are destroyed at program
  // exit, and the object is const, so readers need no lock.
  static const MessageCatalog catalog = BuildMessageCatalog();
  return catalog;
}

const IntegrityValues& BuiltInIntegrity() {
  // The lambda is called on the spot, which lets a value that needs several steps and a failure
  // path initialise a const static. Later calls skip all of it and return the stored values.
  static const IntegrityValues values = [] {
    DefinitionFileTexts texts;
    std::string error;
    // The texts are produced in memory by the writer and summed from there, so no installed file
    // is read to obtain the expected values.
    if (!WriteDefinitionTexts(BuiltInMessageCatalog(), texts, error)) {
      // The catalog is part of the program; it cannot be written only when
      // it was edited wrongly, and no file could then match it.
      platform::Diagnostic("the built-in message catalog cannot be written: %s", error.c_str());
      // There is no value to return that a caller could tell from real sums, so the program stops.
      // The diagnostic has to come first, because abort runs no destructors or exit handlers.
      std::abort();
    }
    // The sums depend on the exact texts, so a catalog edit that alters them also calls for
    // definition files written anew; files written from the earlier catalog then no longer agree
    // with these values.
    return IntegrityOf(texts);
  }();
  return values;
}
