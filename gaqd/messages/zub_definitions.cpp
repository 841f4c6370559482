#include "gaqd/messages/zub_definitions.h"

#include <map>

namespace {

using Layout = std::vector<ZubLayoutField>;

// The workstation's layouts of what goes to and comes from the older host.
const Layout kRegistration = {{'L', 0, 4, "code"}, {'L', 8, 4, "memberid"}};
const Layout kLogonRequest = {
    {'L', 0, 4, "code"}, {'C', 4, 11, "password"}, {'F', 15, 1, "segment"}, {'L', 16, 4, "traderid"}};
const Layout kLogonReply = {
    {'L', 0, 4, "code"},          {'S', 4, 2, "status"},         {'S', 6, 2, "spare6"},
    {'L', 8, 4, "marketstatus"},  {'L', 12, 4, "rights"},        {'C', 16, 40, "logonmessage"},
    {'C', 56, 400, "welcome"},    {'F', 456, 17, "datesversion"}, {'C', 473, 7, "indexname"},
    {'L', 480, 4, "indexvalue"},  {'S', 484, 2, "cmlimits"},     {'S', 486, 2, "usercategory"},
    {'C', 488, 16, "primaryhost"}, {'C', 504, 16, "secondaryhost"}, {'C', 520, 16, "multicast"},
    {'S', 536, 2, "port1"},       {'S', 538, 2, "port2"},        {'S', 540, 2, "oddlotstatus"},
    {'S', 542, 2, "indextrend"},  {'F', 544, 8, "orderrate"}};
const Layout kLogoffReply = {{'L', 0, 4, "code"},  {'S', 4, 2, "status"},       {'S', 6, 2, "spare6"},
                             {'L', 8, 4, "spare8"}, {'C', 12, 40, "logofftext"}, {'L', 52, 4, "msgtag"}};
const Layout kPasswordChange = {
    {'L', 0, 4, "code"}, {'C', 4, 11, "oldpassword"}, {'C', 15, 11, "newpassword"}, {'L', 26, 4, "subtrader"}};
const Layout kPasswordChangeReply = {
    {'L', 0, 4, "code"}, {'S', 4, 2, "status"}, {'C', 6, 40, "text"}, {'L', 46, 4, "orderword"}};
const Layout kPasswordReset = {
    {'L', 0, 4, "code"}, {'L', 4, 4, "target"}, {'C', 8, 11, "newpassword"}, {'L', 19, 4, "value"}};
const Layout kPasswordResetReply = {
    {'L', 0, 4, "code"}, {'L', 4, 4, "status"}, {'C', 8, 40, "text"}, {'L', 48, 4, "value"}};
const Layout kLatency = {{'L', 0, 4, "code"}, {'L', 4, 4, "stamp"}};
const Layout kDownloadRequest = {
    {'L', 0, 4, "code"}, {'F', 4, 3, "starttime"}, {'F', 7, 1, "letter"}, {'L', 8, 4, "segment"}};
const Layout kDownloadReply = {{'L', 0, 4, "code"}, {'S', 4, 2, "status"}, {'L', 6, 4, "segment"}};
const Layout kDownloadOver = {{'L', 0, 4, "code"}, {'L', 4, 4, "count"}, {'L', 8, 4, "segment"}};
const Layout kOddLotCancel = {
    {'L', 0, 4, "code"}, {'L', 4, 4, "scripcode"}, {'L', 8, 4, "rowsubtrader"}, {'I', 12, 8, "orderid"}};
// The odd-lot add (20001 buy, 20002 sell): the 64-byte order request and its answer.
const Layout kOddLotAdd = {{'L', 0, 4, "code"},         {'L', 4, 4, "scripcode"},  {'L', 8, 4, "subtraderindex"},
                           {'L', 12, 4, "quantity"},    {'L', 16, 4, "revealedqty"}, {'L', 20, 4, "rate"},
                           {'I', 24, 8, "orderid"},     {'C', 32, 12, "clientid"}, {'S', 44, 2, "retention"},
                           {'L', 46, 4, "kindtag"},     {'L', 50, 4, "hosttag"},   {'S', 54, 2, "clienttype"},
                           {'I', 56, 8, "locationid"}};
const Layout kOddLotAddReply = {{'L', 0, 4, "code"},   {'S', 4, 2, "orderindex"}, {'S', 6, 2, "highword"},
                                {'S', 8, 2, "error"},  {'S', 10, 2, "rateadjust"}, {'I', 12, 8, "orderid"},
                                {'F', 20, 3, "orderdate"}, {'F', 23, 3, "ordertime"}, {'C', 26, 40, "text"}};
const Layout kDeeperMarket = {{'L', 0, 4, "code"}, {'L', 4, 4, "reserved"}, {'L', 8, 4, "scripcode"}};

// ---- What later work needs from the older host ----

// `count` entries of `size` bytes from `at`, each with `fields` at their
// offsets within the entry.
Layout Entries(int16_t at, int16_t size, int count, const Layout& fields) {
  Layout out;
  for (int i = 0; i < count; ++i) {
    for (const ZubLayoutField& f : fields) out.push_back({f.type, int16_t(at + i * size + f.offset), f.width, f.name});
  }
  return out;
}
Layout Join(Layout a, const Layout& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// The odd-lot grab: the book refresh, its pages and end, the two grabs.
const Layout kOddLotRefresh = {
    {'L', 0, 4, "code"}, {'L', 4, 4, "scripcode"}, {'L', 8, 4, "subtrader"}, {'L', 12, 4, "upperquantity"}};
const Layout kOddLotRefreshReply = {
    {'L', 0, 4, "code"}, {'S', 4, 2, "status"}, {'F', 6, 4, "spare6"}, {'C', 10, 40, "text"}};
const Layout kOddLotBook = Join({{'L', 0, 4, "code"}, {'L', 4, 4, "scripcode"}, {'F', 8, 4, "side"},
                                 {'L', 12, 4, "count"}, {'F', 16, 4, "spare16"}},
                                Entries(20, 16, 50, {{'I', 0, 8, "orderid"}, {'L', 8, 4, "quantity"}, {'L', 12, 4, "rate"}}));
const Layout kOddLotBookEnd = {{'L', 0, 4, "code"}, {'L', 4, 4, "total"}, {'F', 8, 4, "spare8"}};
const Layout kOddLotGrab = Join({{'L', 0, 4, "code"}, {'L', 4, 4, "scripcode"}, {'L', 8, 4, "subtrader"},
                                 {'S', 12, 2, "count"}, {'C', 14, 12, "clientid"}, {'L', 26, 4, "spare26"},
                                 {'S', 30, 2, "clienttype"}, {'I', 32, 8, "location"}},
                                Entries(40, 16, 25, {{'I', 0, 8, "orderid"}, {'L', 8, 4, "quantity"}, {'L', 12, 4, "rate"}}));
const Layout kOddLotGrabReply = {
    {'L', 0, 4, "code"}, {'F', 4, 4, "spare4"}, {'S', 8, 2, "status"}, {'C', 10, 40, "text"}};

// Buy-back orders: the query, its reply, the download records and their end.
const Layout kBuyBackQuery = {{'L', 0, 4, "code"}, {'L', 4, 4, "scripcode"}, {'L', 8, 4, "spare8"}};
const Layout kBuyBackReply = {
    {'L', 0, 4, "code"}, {'F', 4, 4, "spare4"}, {'S', 8, 2, "error"}, {'F', 10, 2, "spare10"}, {'C', 12, 40, "text"}};
const Layout kBuyBackRecord = Join({{'L', 0, 4, "code"}, {'L', 4, 4, "word"}, {'L', 8, 4, "count"}},
                                   Entries(12, 8, 10, {{'L', 0, 4, "quantity"}, {'L', 4, 4, "rate"}}));
const Layout kBuyBackEnd = {{'L', 0, 4, "code"}, {'L', 4, 4, "total"}, {'F', 8, 4, "spare8"}};

// Trade files: the rectification, the back-dated files, the WH-FI trades.
const Layout kRectification = {
    {'L', 0, 4, "code"},       {'L', 4, 4, "subtrader"},     {'L', 8, 4, "traderid"},     {'L', 12, 4, "scripcode"},
    {'L', 16, 4, "tradeno"},   {'L', 20, 4, "rate"},         {'L', 24, 4, "quantity"},    {'S', 28, 2, "oldclienttype"},
    {'S', 30, 2, "newclienttype"}, {'I', 32, 8, "orderno"}, {'C', 40, 12, "oldclientid"}, {'C', 52, 12, "newclientid"},
    {'F', 64, 4, "side"}};
const Layout kRectificationReply = {
    {'L', 0, 4, "code"}, {'F', 4, 4, "spare4"}, {'S', 8, 2, "status"}, {'F', 10, 9, "timeshort"}, {'C', 19, 41, "text"}};
// The host's notice of accepted rectifications (unsolicited 1194): up to
// twenty entries of 40 bytes; the new client id, side and status travel as
// they lie.
const Layout kRectificationNotice =
    Join({{'L', 0, 4, "code"}, {'L', 4, 4, "count"}},
         Entries(8, 40, 20,
                 {{'L', 0, 4, "spare0"}, {'L', 4, 4, "scripcode"}, {'L', 8, 4, "tradeno"},
                  {'F', 12, 24, "clientsidestatus"}, {'S', 36, 2, "clienttype"}, {'F', 38, 2, "spare38"}}));
const Layout kTradeFileDates = {{'L', 0, 4, "code"}, {'L', 4, 4, "subtrader"}};
const Layout kTradeFileDatesReply = {{'L', 0, 4, "code"}, {'F', 4, 4, "spare4"}, {'S', 8, 2, "status"},
                                     {'S', 10, 2, "count"}, {'C', 12, 40, "text"}, {'F', 52, 80, "dates"}};
const Layout kTradeFile = {{'L', 0, 4, "code"}, {'L', 4, 4, "subtrader"}, {'F', 8, 4, "date"}, {'F', 12, 4, "kind"}};
const Layout kTradeFileReply = {{'L', 0, 4, "code"}, {'F', 4, 4, "spare4"}, {'S', 8, 2, "status"},
                                {'S', 10, 2, "settlement"}, {'L', 12, 4, "financialyear"}, {'C', 16, 40, "text"}};
const Layout kTradeFileEnd = {{'L', 0, 4, "code"}, {'L', 4, 4, "total"}, {'F', 8, 4, "spare8"}};
// A page of an earlier date's file: its entries are trades (88 bytes), broker
// query (96) or order log (108) records by the file asked for, so only the
// head is converted and the entries pass as they come.
const Layout kTradeFilePage = {{'L', 0, 4, "code"}, {'L', 4, 4, "count"}, {'F', 8, 960, "entries"}};
const Layout kWhTrades = {{'L', 0, 4, "code"}, {'L', 4, 4, "subtrader"}};
const Layout kWhTradesReply = {{'L', 0, 4, "code"}, {'S', 4, 2, "status"}, {'F', 6, 6, "spare6"}, {'C', 12, 40, "text"}};
const Layout kWhTradePage = Join({{'L', 0, 4, "code"}, {'L', 4, 4, "count"}, {'F', 8, 4, "spare8"}},
                                 Entries(12, 44, 19,
                                         {{'L', 0, 4, "scripcode"}, {'I', 4, 8, "orderno"}, {'L', 12, 4, "quantity"},
                                          {'L', 16, 4, "rate"}, {'L', 20, 4, "tradeno"}, {'S', 24, 2, "year"},
                                          {'F', 26, 18, "dateflagclient"}}));
const Layout kWhTradeEnd = {{'L', 0, 4, "code"}, {'L', 4, 4, "total"}, {'F', 8, 4, "spare8"}};
const Layout kWhFiSubmit = {{'L', 0, 4, "code"},    {'L', 4, 4, "scripcode"}, {'F', 8, 12, "spare8"},
                            {'L', 20, 4, "subtrader"}, {'L', 24, 4, "tradeno"}, {'S', 28, 2, "year"},
                            {'F', 30, 6, "dateside"}};
const Layout kWhFiSubmitReply = {{'L', 0, 4, "code"}, {'F', 4, 4, "spare4"}, {'S', 8, 2, "status"},
                                 {'F', 10, 2, "spare10"}, {'C', 12, 40, "text"}};

// Trader limits: the download, its end, the administrators' password check,
// the suspension; the administrators' password changes share the log-on
// password change's layouts.
const Layout kSubTraderRequest = {{'L', 0, 4, "code"}, {'L', 4, 4, "subtrader"}};
const Layout kStatusTextReply = {{'L', 0, 4, "code"}, {'S', 4, 2, "status"}, {'F', 6, 6, "spare6"}, {'C', 12, 40, "text"}};
const Layout kCountEnd = {{'L', 0, 4, "code"}, {'L', 4, 4, "total"}, {'F', 8, 4, "spare8"}};
// A page of the limits download: up to 18 traders of 52 bytes. The two
// rights words travel as they lie (copied, not turned), which keeps the page
// within a list's fields.
const Layout kLimitsDownloadPage = Join({{'L', 0, 4, "code"}, {'L', 4, 4, "count"}, {'F', 8, 4, "spare8"}},
                                       Entries(12, 52, 18,
                                               {{'L', 0, 4, "traderid"}, {'C', 4, 12, "alias"},
                                                {'F', 16, 8, "rightswords"}, {'L', 24, 4, "grossbuy"},
                                                {'L', 28, 4, "grosssell"}, {'L', 32, 4, "netvalue"},
                                                {'L', 36, 4, "defaultbuy"}, {'L', 40, 4, "defaultsell"},
                                                {'L', 44, 4, "maxquantity"}, {'L', 48, 4, "maxvalue"}}));
const Layout kLimitsPassword = {{'L', 0, 4, "code"}, {'C', 4, 16, "password"}, {'L', 20, 4, "subtrader"}};
const Layout kTraderSuspension = {{'L', 0, 4, "code"},      {'L', 4, 4, "targettrader"}, {'L', 8, 4, "rights"},
                                  {'L', 12, 4, "subtrader"}, {'S', 16, 2, "spare16"}};

// Member limits: capital information, the clearing member's limit, the
// member master, collateral.
const Layout kCapitalInfo = {{'L', 0, 4, "code"}, {'L', 4, 4, "subtrader"}, {'F', 8, 8, "spare8"}};
const Layout kStatusAt8Reply = {
    {'L', 0, 4, "code"}, {'F', 4, 4, "spare4"}, {'S', 8, 2, "status"}, {'F', 10, 2, "spare10"}, {'C', 12, 40, "text"}};
const Layout kCmLimitSet = {{'L', 0, 4, "code"}, {'L', 4, 4, "subtrader"}, {'L', 8, 4, "membercode"}, {'I', 12, 8, "limit"}};
const Layout kCmLimitNotice = {
    {'L', 0, 4, "code"}, {'F', 4, 12, "spare4"}, {'I', 16, 8, "limit"}, {'S', 24, 2, "status"}, {'F', 26, 42, "spare26"}};
// A page of capital information: as many entries as one of the workstation's
// queue entries holds (16 + 7 x 144 = 1024 bytes).
const Layout kCapitalInfoPage =
    Join({{'L', 0, 4, "code"}, {'F', 4, 4, "spare4"}, {'S', 8, 2, "count"}, {'S', 10, 2, "kind"}, {'F', 12, 4, "spare12"}},
         Entries(16, 144, 7,
                 {{'L', 0, 4, "membercode"}, {'F', 4, 8, "spare4"}, {'L', 12, 4, "utilisation"}, {'I', 16, 8, "allocated"},
                  {'I', 24, 8, "utilised"}, {'I', 32, 8, "available"}, {'F', 40, 10, "spare40"},
                  {'S', 50, 2, "direction"}, {'S', 52, 2, "riskmode"}, {'F', 54, 90, "spare54"}}));
const Layout kMemberMasterPage = Join({{'L', 0, 4, "code"}, {'F', 4, 52, "bankname"}, {'S', 56, 2, "count"}, {'F', 58, 2, "spare58"}},
                                      Entries(60, 64, 12, {{'L', 0, 4, "memberid"}, {'F', 4, 60, "nameaccount"}}));
const Layout kCollateralPage = Join({{'L', 0, 4, "code"}, {'F', 4, 8, "spare4"}, {'S', 12, 2, "count"}, {'F', 14, 2, "spare14"}},
                                    Entries(16, 76, 10,
                                            {{'L', 0, 4, "memberid"}, {'F', 4, 58, "nameaccount"},
                                             {'F', 62, 6, "datetime"}, {'I', 68, 8, "amount"}}));
const Layout kCollateralAdd = {{'L', 0, 4, "code"},       {'F', 4, 4, "spare4"},     {'L', 8, 4, "memberid"},
                               {'I', 12, 8, "amount"},    {'C', 20, 17, "account"}, {'C', 37, 43, "membername"}};
const Layout kCollateralAddReply = {{'L', 0, 4, "code"}, {'F', 4, 4, "spare4"}, {'S', 8, 2, "status"},
                                    {'F', 10, 10, "spare10time"}, {'C', 20, 40, "text"}};

// Limits batches: a trader's limits, a scrip's, a group's, the copy.
const Layout kTraderLimitsSet = {
    {'L', 0, 4, "code"},         {'C', 4, 12, "alias"},       {'L', 16, 4, "subtrader"},  {'L', 20, 4, "targettrader"},
    {'L', 24, 4, "rights"},      {'L', 28, 4, "secondword"},  {'L', 32, 4, "grossbuy"},   {'L', 36, 4, "grosssell"},
    {'L', 40, 4, "netvalue"},    {'L', 44, 4, "netbuyqty"},   {'L', 48, 4, "netsellqty"}, {'L', 52, 4, "maxquantity"},
    {'L', 56, 4, "maxvalue"}};
const Layout kScripLimitsSet = {{'L', 0, 4, "code"},      {'L', 4, 4, "subtrader"}, {'L', 8, 4, "trader"},
                                {'L', 12, 4, "scripcode"}, {'L', 16, 4, "buylimit"}, {'L', 20, 4, "selllimit"},
                                {'F', 24, 1, "action"}};
const Layout kGroupLimitsSet = {{'L', 0, 4, "code"},     {'L', 4, 4, "subtrader"}, {'L', 8, 4, "trader"},
                                {'C', 12, 4, "group"},   {'I', 16, 8, "buyvalue"}, {'I', 24, 8, "sellvalue"}};
const Layout kLimitsCopy = {{'L', 0, 4, "code"}, {'L', 4, 4, "subtrader"}, {'L', 8, 4, "source"}, {'L', 12, 4, "target"}};
// The copy's status stays in network order: the workstation reads it so.
const Layout kLimitsCopyReply = {{'L', 0, 4, "code"}, {'F', 4, 8, "statusbe"}, {'C', 12, 40, "text"}};

// The host's trade confirmation (unsolicited 1521): up to ten entries of 82
// bytes, the workstation's layout; the date, time, client, kind and side
// bytes travel as they lie.
const Layout kTradeConfirmPage =
    Join({{'L', 0, 4, "code"}, {'L', 4, 4, "count"}},
         Entries(8, 82, 10,
                 {{'L', 0, 4, "scripcode"}, {'L', 4, 4, "tradeno"}, {'L', 8, 4, "rate"}, {'L', 12, 4, "quantity"},
                  {'L', 16, 4, "confirmword"}, {'L', 20, 4, "dealcode"}, {'F', 24, 40, "stampclient"},
                  {'I', 64, 8, "orderid"}, {'F', 72, 4, "spare72"}, {'L', 76, 4, "flags"}, {'S', 80, 2, "clienttype"}}));

// Basket orders: the day's basket order download (1174) with its pages,
// the notice of each scrip order (1175), the basket master query and its
// download (1176, 1177), the deletion of a basket order with its reply and
// the notice of each deleted scrip order (1179).
const Layout kBasketOrderPage = Join({{'L', 0, 4, "code"}, {'L', 4, 4, "count"}},
                                     Entries(8, 20, 4, {{'I', 0, 8, "basketorderid"}, {'I', 8, 8, "orderid"},
                                                        {'L', 16, 4, "scripcode"}}));
const Layout kBasketScripNotice = {{'L', 0, 4, "code"},       {'F', 4, 4, "spare4"},    {'I', 8, 8, "basketorderid"},
                                   {'I', 16, 8, "orderid"},   {'L', 24, 4, "scripcode"}, {'S', 28, 2, "error"},
                                   {'S', 30, 2, "adjustment"}, {'C', 32, 40, "text"},    {'F', 72, 6, "datetime"}};
const Layout kBasketMasterQuery = {{'L', 0, 4, "code"}, {'L', 4, 4, "subtrader"}};
const Layout kBasketMasterQueryReply = {{'L', 0, 4, "code"}, {'S', 4, 2, "error"}, {'F', 6, 4, "spare6"}};
const Layout kBasketMasterPage = Join({{'L', 0, 4, "code"},
                                       {'L', 4, 4, "basketid"},
                                       {'C', 8, 16, "name"},
                                       {'S', 24, 2, "multiplier"},
                                       {'S', 26, 2, "count"}},
                                      Entries(28, 12, 4, {{'L', 0, 4, "scripcode"}, {'I', 4, 8, "value"}}));
const Layout kBasketMasterEnd = {{'L', 0, 4, "code"}, {'L', 4, 4, "total"}, {'F', 8, 4, "spare8"}};
const Layout kBasketDelete = {{'L', 0, 4, "code"},       {'L', 4, 4, "subtrader"}, {'I', 8, 8, "basketorderid"},
                              {'L', 16, 4, "basebasket"}, {'L', 20, 4, "basket"}};
const Layout kBasketDeleteReply = {{'L', 0, 4, "code"},  {'F', 4, 4, "spare4"}, {'I', 8, 8, "basketorderid"},
                                   {'S', 16, 2, "error"}, {'C', 18, 40, "text"}};

// The open interest download: the query, its reply, the pages of 25 entries
// and the end with its total.
const Layout kOpenInterestQuery = {{'L', 0, 4, "code"}, {'L', 4, 4, "subtrader"}, {'L', 8, 4, "spare8"}};
const Layout kOpenInterestReply = {{'L', 0, 4, "code"}, {'S', 4, 2, "status"}, {'F', 6, 4, "spare6"},
                                   {'C', 10, 40, "text"}};
const Layout kOpenInterestPage =
    Join({{'L', 0, 4, "code"}, {'L', 4, 4, "count"}, {'F', 8, 4, "spare8"}},
         Entries(12, 32, 25,
                 {{'L', 0, 4, "scripcode"}, {'L', 4, 4, "openinterest"}, {'I', 8, 8, "value"},
                  {'L', 16, 4, "change"}, {'F', 20, 12, "spare20"}}));

// 6A7A confirmations: the 154-byte entry, the download (21601) with its
// reply, pages of five (21601, and 21603 for the custodian's updates) and
// end (21602), the confirmation (21605) and the add request (21504) with
// their replies, and the error codes of a custodian's log-on (1192).
const Layout kCustodialEntryFields = {
    {'L', 0, 4, "scripcode"},    {'L', 4, 4, "ctid"},          {'L', 8, 4, "counterparty"}, {'L', 12, 4, "quantity"},
    {'I', 16, 8, "value"},       {'L', 24, 4, "tradeid"},      {'C', 28, 11, "contdate"},   {'F', 39, 1, "buysell"},
    {'C', 40, 13, "client"},     {'F', 53, 1, "flag"},         {'F', 54, 1, "state"},       {'F', 55, 1, "delivery"},
    {'F', 56, 1, "tran"},        {'C', 57, 21, "comment"},     {'C', 78, 26, "contractno"}, {'C', 104, 11, "settdate"},
    {'C', 115, 3, "setttype"},   {'C', 118, 4, "extra"},       {'S', 122, 2, "settno"},     {'C', 124, 14, "isin"},
    {'L', 138, 4, "physical"},   {'L', 142, 4, "depra"},       {'L', 146, 4, "cds"},        {'S', 150, 2, "blockdeal"},
    {'F', 152, 2, "spare152"}};
const Layout kCustodialDownloadReply = {
    {'L', 0, 4, "code"}, {'S', 4, 2, "status"}, {'F', 6, 4, "spare6"}, {'C', 10, 40, "text"}};
const Layout kCustodialPage = Join({{'L', 0, 4, "code"}, {'L', 4, 4, "count"}, {'F', 8, 4, "spare8"}},
                                   Entries(12, 154, 5, kCustodialEntryFields));
const Layout kCustodialConfirmRequest = Join({{'L', 0, 4, "code"}, {'L', 4, 4, "requestid"}},
                                             Entries(8, 154, 1, kCustodialEntryFields));
const Layout kCustodialConfirmReply = {{'L', 0, 4, "code"},        {'S', 4, 2, "status"}, {'F', 6, 4, "spare6"},
                                       {'S', 10, 2, "recordindex"}, {'F', 12, 2, "spare12"}, {'C', 14, 40, "text"}};
// The broker's side: the add (21504) and change (21505) are answered with
// 86 bytes, the first 54 laid out as the confirmation's reply with the 6A7A
// number at +6; the download (21501) asks and pages as 21601, ends as 21602
// (21502); the custodians' updates come as 21503 pages.
const Layout kCustodialAddReply = {{'L', 0, 4, "code"},         {'S', 4, 2, "status"},     {'L', 6, 4, "ctid"},
                                   {'S', 10, 2, "recordindex"}, {'F', 12, 2, "spare12"},  {'C', 14, 40, "text"},
                                   {'S', 54, 2, "settno"},      {'C', 56, 11, "settdate"}, {'C', 67, 3, "hostcode1"},
                                   {'C', 70, 3, "hostcode2"},   {'C', 73, 13, "isin"}};
const Layout kErrorCodesReply = Join({{'L', 0, 4, "code"}, {'S', 4, 2, "status"}, {'S', 6, 2, "count"}, {'F', 8, 4, "spare8"}},
                                     Entries(12, 28, 35, {{'S', 0, 2, "errorcode"}, {'F', 2, 2, "spare2"}, {'C', 4, 24, "text"}}));

// The user register: the 410-byte registration body in the add and change
// requests (418 bytes), their 60-byte answers with the change's stamp, the
// download by a range of branch ids and its pages of two records.
const Layout kRegistrationBodyFields = {
    {'S', 0, 2, "usertype"},     {'I', 2, 8, "userid"},       {'C', 10, 11, "natoffice"},  {'C', 21, 71, "locaddress"},
    {'C', 92, 21, "loccity"},    {'C', 113, 21, "locstate"},  {'L', 134, 4, "locpin"},     {'C', 138, 13, "phone"},
    {'C', 151, 21, "firstname"}, {'C', 172, 21, "midname"},   {'C', 193, 21, "lastname"},  {'C', 214, 11, "relation"},
    {'C', 225, 13, "mersano"},   {'C', 238, 11, "mapinid"},   {'C', 249, 11, "birthdate"}, {'C', 260, 71, "resaddress"},
    {'C', 331, 21, "rescity"},   {'C', 352, 22, "resstate"},  {'L', 374, 4, "respin"},     {'F', 378, 1, "active"},
    {'C', 379, 11, "actdate"},   {'C', 390, 11, "deactdate"}, {'C', 401, 9, "connmode"}};
const Layout kRegistrationRequest =
    Join({{'L', 0, 4, "code"}, {'L', 4, 4, "requesttag"}}, Entries(8, 410, 1, kRegistrationBodyFields));
const Layout kRegistrationReply = {{'L', 0, 4, "code"},    {'L', 4, 4, "requesttag"}, {'S', 8, 2, "status"},
                                   {'F', 10, 2, "spare10"}, {'C', 12, 40, "text"},      {'F', 52, 6, "stamp"},
                                   {'F', 58, 2, "spare58"}};
const Layout kRegistrationDownload = {
    {'L', 0, 4, "code"}, {'L', 4, 4, "requesttag"}, {'S', 8, 2, "firstbranch"}, {'S', 10, 2, "lastbranch"}};
const Layout kRegistrationPage =
    Join({{'L', 0, 4, "code"}, {'L', 4, 4, "count"}, {'F', 8, 4, "spare8"}},
         Entries(12, 418, 2, Join(kRegistrationBodyFields, {{'F', 410, 6, "stamp"}, {'F', 416, 2, "spare416"}})));

// The index-future ticker lists: the index-future list (1226) and the mini
// list (1227), up to 50 contract codes each.
const Layout kIndexFutureTickerList = Join({{'L', 0, 4, "code"}, {'S', 4, 2, "count"}, {'F', 6, 2, "spare6"}},
                                           Entries(8, 4, 50, {{'L', 0, 4, "scripcode"}}));
const Layout kMiniIndexFutureTickerList = Join({{'L', 0, 4, "code"}, {'S', 4, 2, "count"}, {'F', 6, 6, "spare6"}},
                                               Entries(12, 4, 50, {{'L', 0, 4, "scripcode"}}));

// The VaR rate download: pages of at most 60 rates (1285) and the end with
// the total (1286), both unasked; the 50-byte reply to a request for it.
const Layout kScripHelpReply = {{'L', 0, 4, "code"}, {'F', 4, 4, "spare4"}, {'S', 8, 2, "status"}, {'F', 10, 40, "spare10"}};
// Sixty rates of four fields would pass the 200 a list may hold: the host
// sends each rate as two 64-bit words (code and VaR, extreme loss margin and
// segment), turned whole both ways.
const Layout kScripHelpPage = Join({{'L', 0, 4, "code"}, {'L', 4, 4, "count"}, {'F', 8, 4, "spare8"}},
                                   Entries(12, 16, 60, {{'I', 0, 8, "codevar"}, {'I', 8, 8, "elmsegment"}}));
const Layout kScripHelpEnd = {{'L', 0, 4, "code"}, {'L', 4, 4, "total"}, {'F', 8, 4, "spare8"}};

// The flagship index's intraday history, unasked: pages of at most 190
// points (1113) and the end with the total (1114). 190 points of two fields
// would pass the 200 a list may hold: the host sends two points as one 64-bit
// word, turned whole both ways.
const Layout kIndexDownloadPage = Join({{'L', 0, 4, "code"}, {'L', 4, 4, "count"}, {'F', 8, 4, "spare8"}},
                                       Entries(12, 8, 95, {{'I', 0, 8, "pointpair"}}));
const Layout kIndexEnd = {{'L', 0, 4, "code"}, {'L', 4, 4, "total"}, {'F', 8, 4, "spare8"}};

// The news headlines of the day, asked for at log-on (1124): the 10-byte
// answer, pages of at most fourteen headlines of 48 bytes (unsolicited 1124)
// and the end with the total (1125).
const Layout kNewsHeadlineReply = {{'L', 0, 4, "code"}, {'S', 4, 2, "status"}, {'F', 6, 4, "spare6"}};
const Layout kNewsHeadlinePage =
    Join(Join({{'L', 0, 4, "code"}, {'S', 4, 2, "count"}, {'F', 6, 10, "spare6"}},
              Entries(16, 48, 14, {{'F', 0, 8, "spare0"}, {'S', 8, 2, "type"}, {'F', 10, 6, "spare10"}, {'C', 16, 32, "text"}})),
         {{'F', 688, 40, "spare688"}});

// The deeper market reply of a scrip: five entries of price points and levels.
const Layout kDeeperMarketReply =
    Join({{'L', 0, 4, "code"}, {'L', 4, 4, "error"}, {'C', 8, 44, "text"}, {'L', 52, 4, "scripcode"},
          {'F', 56, 40, "spare56"}, {'L', 96, 4, "totalbuy"}, {'L', 100, 4, "totalsell"}, {'F', 104, 32, "time"}},
         Entries(136, 60, 5,
                 {{'L', 0, 4, "buypointrate"}, {'I', 4, 8, "buypointqty"}, {'F', 12, 8, "spare12"},
                  {'L', 20, 4, "sellpointrate"}, {'I', 24, 8, "sellpointqty"}, {'F', 32, 8, "spare32"},
                  {'L', 40, 4, "buyrate"}, {'L', 44, 4, "buyqty"}, {'L', 48, 4, "sellrate"}, {'L', 52, 4, "sellqty"},
                  {'F', 56, 4, "spare56"}}));
// The administrator's trade download of the odd-lot market (50004 kind 604):
// the request, its answer, the pages of eight trades and the end (50005).
const Layout kAdminTradeRequest = {{'L', 0, 4, "code"}, {'L', 4, 4, "kind"}, {'F', 8, 3, "spare8"}};
const Layout kAdminTradeReply = {
    {'L', 0, 4, "code"}, {'S', 4, 2, "status"}, {'F', 6, 2, "spare6"}, {'L', 8, 4, "kind"}, {'C', 12, 40, "text"}};
const Layout kAdminTradePage =
    Join({{'L', 0, 4, "code"}, {'L', 4, 4, "count"}, {'L', 8, 4, "kind"}},
         Entries(12, 120, 8,
                 {{'L', 0, 4, "reserved"},   {'L', 4, 4, "traderid"},   {'L', 8, 4, "scripcode"},
                  {'L', 12, 4, "tradeid"},   {'L', 16, 4, "rate"},      {'L', 20, 4, "cumqty"},
                  {'L', 24, 4, "leavesqty"}, {'L', 28, 4, "quantity"},  {'C', 32, 20, "tradetime"},
                  {'F', 52, 20, "spare52"},  {'C', 72, 12, "clientid"}, {'F', 84, 8, "kindside"},
                  {'I', 92, 8, "orderid"},   {'L', 100, 4, "confirm"},  {'L', 104, 4, "flags"},
                  {'S', 108, 2, "timeinforce"}, {'S', 110, 2, "spare110"}, {'L', 112, 4, "orderword1"},
                  {'L', 116, 4, "orderword2"}}));
const Layout kAdminTradeEnd = {{'L', 0, 4, "code"}, {'L', 4, 4, "count"}, {'L', 8, 4, "kind"}, {'F', 12, 4, "spare12"}};

// The member's delivery records (50001): the query, its answer, the pages of
// fourteen records and the end (50002).
const Layout kDeliveriesRequest = {{'L', 0, 4, "code"},       {'S', 4, 2, "zero"},     {'S', 6, 2, "subtrader"},
                                   {'L', 8, 4, "scripcode"},  {'S', 12, 2, "settlement"}, {'F', 14, 2, "spare14"}};
const Layout kDeliveriesReply = {{'L', 0, 4, "code"}, {'S', 4, 2, "status"}, {'F', 6, 6, "spare6"}, {'C', 12, 40, "text"}};
const Layout kDeliveriesPage =
    Join({{'L', 0, 4, "code"}, {'L', 4, 4, "count"}, {'F', 8, 4, "spare8"}},
         Entries(12, 56, 14,
                 {{'L', 0, 4, "scripcode"}, {'L', 4, 4, "extra1"}, {'L', 8, 4, "memberid"}, {'L', 12, 4, "quantity"},
                  {'L', 16, 4, "extra2"}, {'S', 20, 2, "settlement"}, {'F', 22, 2, "spare22"}, {'C', 24, 20, "time"},
                  {'C', 44, 12, "clientid"}}));
const Layout kDeliveriesEnd = {{'L', 0, 4, "code"}, {'L', 4, 4, "count"}, {'L', 8, 4, "spare8"}};

// The administrator's pending orders of a trader (1311): the query, its
// answer, the pages of twelve orders (host words the workstation never
// reads go as they are); the download's end is the 1520.
const Layout kPendingOrdersRequest = {{'L', 0, 4, "code"},      {'L', 4, 4, "traderid"}, {'L', 8, 4, "scripcode"},
                                      {'S', 12, 2, "zero"},     {'S', 14, 2, "subtrader"}};
const Layout kPendingOrdersReply = {{'L', 0, 4, "code"}, {'S', 4, 2, "status"}, {'F', 6, 2, "spare6"},
                                    {'S', 8, 2, "word8"}, {'F', 10, 2, "spare10"}};
const Layout kPendingOrdersPage =
    Join({{'L', 0, 4, "code"}, {'L', 4, 4, "count"}, {'F', 8, 4, "spare8"}},
         Entries(12, 84, 12,
                 {{'L', 0, 4, "scripcode"}, {'I', 4, 8, "orderid"},    {'L', 12, 4, "rate"},     {'L', 16, 4, "trigger"},
                  {'L', 20, 4, "revealed"}, {'L', 24, 4, "quantity"},  {'L', 28, 4, "retention"}, {'L', 32, 4, "ordertag"},
                  {'L', 36, 4, "ltid"},     {'F', 40, 8, "kindtime"},  {'C', 48, 12, "clientid"}, {'L', 60, 4, "word60"},
                  {'S', 64, 2, "clienttype"}, {'F', 66, 6, "words66"}, {'I', 72, 8, "location"},
                  {'L', 80, 4, "traderid"}}));

// The clearing house's SD/EP trade entry (5001): the request and its answer.
const Layout kClearingTradeEntry = {{'L', 0, 4, "code"},     {'L', 4, 4, "scripcode"}, {'S', 8, 2, "settlement"},
                                    {'F', 10, 2, "spare10"}, {'L', 12, 4, "memberid"}, {'L', 16, 4, "quantity"},
                                    {'C', 20, 12, "clientid"}};
const Layout kClearingTradeEntryReply = {{'L', 0, 4, "code"},    {'S', 4, 2, "status"}, {'F', 6, 2, "spare6"},
                                         {'L', 8, 4, "transid"}, {'C', 12, 40, "text"}};
// The demat break-up (1301 net positions, 1302 details): the query, its
// answer, the pages of 39 scrips and of 14 ISIN details, their ends (1305,
// 1306), and the change of one scrip (1307).
const Layout kDematQuery = {{'L', 0, 4, "code"}, {'S', 4, 2, "zero"}, {'S', 6, 2, "subtrader"}};
const Layout kDematReply = {{'L', 0, 4, "code"}, {'S', 4, 2, "status"}, {'F', 6, 6, "spare6"}, {'C', 12, 80, "text"}};
const Layout kDematNineQuantities = {{'L', 0, 4, "delvphy"},  {'L', 4, 4, "delvdepra"},  {'L', 8, 4, "delvcds"},
                                     {'L', 12, 4, "badlaphy"}, {'L', 16, 4, "badladepra"}, {'L', 20, 4, "badlacds"},
                                     {'L', 24, 4, "recvphy"},  {'L', 28, 4, "recvdepra"},  {'L', 32, 4, "recvcds"}};
Layout Shifted(int16_t by, const Layout& fields) {
  Layout out = fields;
  for (auto& f : out) f.offset = int16_t(f.offset + by);
  return out;
}
// Thirty-nine entries of five fields keep the page within a list's fields:
// the host keeps an entry's detail count in a 32-bit word, whose low half
// the workstation reads.
const Layout kDematScripPage =
    Join({{'L', 0, 4, "code"}, {'L', 4, 4, "count"}, {'F', 8, 4, "spare8"}},
         Entries(12, 20, 39,
                 {{'L', 0, 4, "scripcode"}, {'L', 4, 4, "netdelv"}, {'L', 8, 4, "netrecv"}, {'L', 12, 4, "netbadla"},
                  {'L', 16, 4, "details"}}));
const Layout kDematDetailPage =
    Join({{'L', 0, 4, "code"}, {'L', 4, 4, "count"}, {'F', 8, 4, "spare8"}},
         Entries(12, 56, 14, Join({{'L', 0, 4, "scripcode"}, {'C', 4, 16, "isin"}}, Shifted(20, kDematNineQuantities))));
const Layout kDematChange =
    Join({{'L', 0, 4, "code"}, {'L', 4, 4, "scripcode"}, {'F', 8, 12, "reserved"}, {'S', 20, 2, "zero"},
          {'S', 22, 2, "subtrader"}, {'S', 24, 2, "count"}, {'F', 26, 2, "spare26"}},
         Entries(28, 52, 9, Join({{'C', 0, 16, "isin"}}, Shifted(16, kDematNineQuantities))));
// The back-office reports. The auction reports: the query of each kind
// (21 bytes), its answer (status at 8, text at 12), the pages of the five
// kinds (texts and words pass as they are behind the converted head) and the
// end (10501); the backup auction numbers (10013 asked, 800-byte answer).
const Layout kAuctionReportQuery = {{'L', 0, 4, "code"}, {'L', 4, 4, "subtrader"}, {'S', 8, 2, "auctionnumber"},
                                    {'C', 10, 11, "noticenumber"}};
const Layout kAuctionReportPageHead = {{'L', 0, 4, "code"}, {'L', 4, 4, "count"}};
Layout AuctionReportPage(int16_t length) { return Join(kAuctionReportPageHead, {{'F', 8, int16_t(length - 8), "entries"}}); }
const Layout kMoneyStatementPage = AuctionReportPage(846);
const Layout kDeliveryStatementPage = AuctionReportPage(734);
const Layout kOfferStatusPage = AuctionReportPage(854);
const Layout kCloseOutPage = AuctionReportPage(852);
const Layout kRejectedEntitlementPage = AuctionReportPage(814);
const Layout kAuctionReportEnd = {{'L', 0, 4, "code"}, {'L', 4, 4, "count"}, {'F', 8, 4, "spare8"}};
const Layout kAuctionNumbersReply =
    Join({{'L', 0, 4, "code"}, {'S', 4, 2, "status"}, {'F', 6, 6, "spare6"}, {'C', 12, 40, "text"},
          {'L', 52, 4, "count"}, {'C', 56, 44, "text56"}},
         Entries(100, 28, 25, {{'S', 0, 2, "auctionnumber"}, {'S', 2, 2, "settlement"}, {'F', 4, 24, "noticedate"}}));
// The client break-up: the download (1201), its pages (1201 unsolicited, four
// scrips of 164 bytes) and end notice (1601), the change (1202) and the
// default break-up (1203).
const Layout kBreakupClientFields = {{'S', 0, 2, "clientcode"}, {'F', 2, 2, "spare2"}, {'L', 4, 4, "pd"}, {'L', 8, 4, "sd"},
                                     {'L', 12, 4, "pc"},        {'L', 16, 4, "sc"},    {'L', 20, 4, "vb"}, {'L', 24, 4, "sb"}};
const Layout kBreakupDownload = {{'L', 0, 4, "code"}, {'L', 4, 4, "subtrader"}};
const Layout kBreakupPage =
    Join({{'L', 0, 4, "code"}, {'L', 4, 4, "count"}, {'F', 8, 4, "spare8"}},
         Entries(12, 164, 4,
                 Join(Join({{'L', 0, 4, "scripcode"}, {'L', 4, 4, "rate"}}, Entries(8, 28, 4, kBreakupClientFields)),
                      Entries(120, 4, 11, {{'L', 0, 4, "cumulative"}}))));
const Layout kBreakupNotice = {{'L', 0, 4, "code"}, {'L', 4, 4, "count"}, {'F', 8, 4, "spare8"}};
const Layout kBreakupChange = Join({{'L', 0, 4, "code"}, {'L', 4, 4, "scripcode"}, {'F', 8, 12, "zero8"},
                                    {'L', 20, 4, "subtrader"}},
                                   Entries(24, 28, 4, kBreakupClientFields));
const Layout kBreakupDetail = {{'L', 0, 4, "code"}, {'L', 4, 4, "scripcode"}, {'F', 8, 12, "zero8"},
                               {'L', 20, 4, "subtrader"}};
const Layout kBreakupChangeReply = {{'L', 0, 4, "code"}, {'F', 4, 4, "spare4"}, {'S', 8, 2, "status"},
                                    {'F', 10, 2, "spare10"}, {'C', 12, 80, "text"}};
const Layout kBreakupDetailReply = Join({{'L', 0, 4, "code"}, {'F', 4, 8, "spare4"}, {'S', 12, 2, "status"},
                                         {'C', 14, 42, "text"}},
                                        Entries(56, 28, 4, kBreakupClientFields));
// The day's broker query (1096): the request, its answer and the pages of
// ten trades of 92 bytes.
const Layout kBrokerQueryRequest = {{'L', 0, 4, "code"}, {'L', 4, 4, "subtrader"}, {'L', 8, 4, "count"}};
const Layout kBrokerQueryReply = {{'L', 0, 4, "code"}, {'S', 4, 2, "status"}, {'F', 6, 6, "spare6"}, {'C', 12, 40, "text"}};
const Layout kBrokerQueryPage =
    Join({{'L', 0, 4, "code"}, {'L', 4, 4, "count"}},
         Entries(8, 92, 10,
                 {{'L', 0, 4, "word0"},  {'L', 4, 4, "traderid"}, {'L', 8, 4, "scripcode"}, {'L', 12, 4, "word12"},
                  {'L', 16, 4, "rate"},  {'L', 20, 4, "quantity"}, {'L', 24, 4, "word24"},  {'L', 28, 4, "word28"},
                  {'F', 32, 40, "timeclient"}, {'I', 72, 8, "ordernumber"}, {'F', 80, 8, "spare80"},
                  {'S', 88, 2, "clienttype"}, {'F', 90, 2, "spare90"}}));
// The news of a category: headlines (1121, pages of fifteen by direction)
// and a headline's text (1122).
const Layout kNewsHeadlinesRequest = {{'L', 0, 4, "code"}, {'L', 4, 4, "subtrader"}, {'S', 8, 2, "category"},
                                      {'F', 10, 2, "direction"}, {'L', 12, 4, "newsid"}};
const Layout kNewsHeadlinesReply =
    Join({{'L', 0, 4, "code"}, {'S', 4, 2, "status"}, {'S', 6, 2, "word6"}, {'S', 8, 2, "count"}, {'L', 10, 4, "word10"}},
         Entries(14, 50, 15, {{'L', 0, 4, "newsid"}, {'F', 4, 6, "spare4"}, {'C', 10, 40, "text"}}));
const Layout kNewsDetailRequest = {{'L', 0, 4, "code"}, {'L', 4, 4, "subtrader"}, {'S', 8, 2, "category"},
                                   {'L', 10, 4, "newsid"}};
const Layout kNewsDetailReply = {{'L', 0, 4, "code"}, {'S', 4, 2, "status"}, {'S', 6, 2, "word6"},
                                 {'L', 8, 4, "word8"}, {'L', 12, 4, "word12"}, {'C', 16, 400, "text"}};
// The trader's option positions (51501): the request, its answer (the
// exercise's too), the pages of five positions and the end (51502); the
// exercise or withdrawal of one position (5002).
const Layout kOptionPositionRequest = {
    {'L', 0, 4, "code"}, {'S', 4, 2, "kind"}, {'S', 6, 2, "zero"}, {'S', 8, 2, "subtrader"}};
const Layout kOptionReply = {{'L', 0, 4, "code"}, {'S', 4, 2, "status"}, {'F', 6, 6, "spare6"}, {'C', 12, 40, "text"}};
const Layout kOptionPositionPage =
    Join({{'L', 0, 4, "code"}, {'L', 4, 4, "count"}, {'F', 8, 4, "spare8"}},
         Entries(12, 40, 5,
                 {{'C', 0, 12, "clientid"}, {'L', 12, 4, "clienttype"}, {'L', 16, 4, "scripcode"},
                  {'L', 20, 4, "price"}, {'L', 24, 4, "buyqty"}, {'L', 28, 4, "sellqty"}, {'L', 32, 4, "exercised"},
                  {'F', 36, 4, "spare36"}}));
const Layout kOptionExercise = {{'L', 0, 4, "code"},       {'L', 4, 4, "position"}, {'C', 8, 12, "clientid"},
                                {'L', 20, 4, "clienttype"}, {'L', 24, 4, "scripcode"}, {'L', 28, 4, "quantity"}};
// The administrator's deletion of a pending order (1312, 1313 'O', 1314 'P').
const Layout kOrderDelete = {{'L', 0, 4, "code"},     {'L', 4, 4, "scripcode"}, {'L', 8, 4, "subtrader"},
                             {'L', 12, 4, "traderid"}, {'I', 16, 8, "orderid"},  {'F', 24, 1, "side"}};
const Layout kOrderDeleteReply = {{'L', 0, 4, "code"},  {'F', 4, 4, "spare4"},   {'S', 8, 2, "status"},
                                  {'F', 10, 10, "spare10"}, {'F', 20, 6, "datetime"}, {'F', 26, 2, "spare26"},
                                  {'C', 28, 40, "text"}};
// The exposures of the member's clients (25005): the request, its answer,
// the pages of twelve and the end (25006).
const Layout kClientExposure = {{'L', 0, 4, "code"}, {'S', 4, 2, "zero"}, {'L', 6, 4, "subtrader"}};
const Layout kClientExposurePage =
    Join({{'L', 0, 4, "code"}, {'F', 4, 16, "spare4"}, {'L', 20, 4, "count"}},
         Entries(24, 32, 12,
                 {{'L', 0, 4, "membercode"}, {'F', 4, 4, "spare4"}, {'I', 8, 8, "exposure"}, {'C', 16, 12, "clientid"},
                  {'F', 28, 4, "type"}}));
const Layout kClientExposureEnd = {{'L', 0, 4, "code"}, {'F', 4, 4, "spare4"}, {'L', 8, 4, "count"}};

const Layout kNone;

struct Entry {
  const Layout* request;
  const Layout* reply;
  const Layout* notice = nullptr;  // the host's unsolicited message of the same code
};

const std::map<int32_t, Entry>& Table() {
  static const std::map<int32_t, Entry> table = {
      {0, {&kRegistration, nullptr}},
      {7, {&kRegistration, nullptr}},
      {1131, {&kLogonRequest, &kLogonReply}},
      {1132, {&kLogonRequest, &kLogoffReply}},
      {1133, {&kPasswordChange, &kPasswordChangeReply}},
      {1134, {&kPasswordChange, &kPasswordChangeReply}},
      {1135, {&kPasswordReset, &kPasswordResetReply}},
      {99999, {&kLatency, &kLatency}},
      {1092, {&kDownloadRequest, &kDownloadReply}},
      {1095, {&kDownloadRequest, &kDownloadReply}},
      {1170, {&kDownloadRequest, &kDownloadReply}},
      {1520, {nullptr, &kDownloadOver}},
      {1521, {nullptr, &kTradeConfirmPage}},
      {20001, {&kOddLotAdd, &kOddLotAddReply}},
      // The 64-byte adds of the Common Order Entry (1011, 1031) and the lending
      // and borrowing window (also 1024, 1044): the odd-lot add's layout.
      {1011, {&kOddLotAdd, &kOddLotAddReply}},
      {1031, {&kOddLotAdd, &kOddLotAddReply}},
      {1024, {&kOddLotAdd, &kOddLotAddReply}},
      {1044, {&kOddLotAdd, &kOddLotAddReply}},
      {20002, {&kOddLotAdd, &kOddLotAddReply}},
      {20005, {&kOddLotCancel, nullptr}},
      {20006, {&kOddLotCancel, nullptr}},
      {1110, {&kDeeperMarket, &kDeeperMarketReply}},
      {20010, {&kOddLotRefresh, &kOddLotRefreshReply, &kOddLotBook}},
      {20500, {nullptr, &kOddLotBookEnd}},
      {20015, {&kOddLotGrab, &kOddLotGrabReply}},
      {20016, {&kOddLotGrab, &kOddLotGrabReply}},
      {1847, {&kRectification, &kRectificationReply}},
      {50004, {&kAdminTradeRequest, &kAdminTradeReply, &kAdminTradePage}},
      {50005, {nullptr, &kAdminTradeEnd}},
      {50001, {&kDeliveriesRequest, &kDeliveriesReply, &kDeliveriesPage}},
      {50002, {nullptr, &kDeliveriesEnd}},
      {5001, {&kClearingTradeEntry, &kClearingTradeEntryReply}},
      {1301, {&kDematQuery, &kDematReply, &kDematScripPage}},
      {1305, {nullptr, &kCountEnd}},
      {1302, {&kDematQuery, &kDematReply, &kDematDetailPage}},
      {1306, {nullptr, &kCountEnd}},
      {1307, {&kDematChange, &kDematReply}},
      {1311, {&kPendingOrdersRequest, &kPendingOrdersReply, &kPendingOrdersPage}},
      {1312, {&kOrderDelete, &kOrderDeleteReply}},
      {1313, {&kOrderDelete, &kOrderDeleteReply}},
      {1314, {&kOrderDelete, &kOrderDeleteReply}},
      {51501, {&kOptionPositionRequest, &kOptionReply, &kOptionPositionPage}},
      {51502, {nullptr, &kCountEnd}},
      {5002, {&kOptionExercise, &kOptionReply}},
      {25005, {&kClientExposure, &kStatusAt8Reply, &kClientExposurePage}},
      {25006, {nullptr, &kClientExposureEnd}},
      {1194, {nullptr, &kRectificationNotice}},
      {1181, {&kTradeFileDates, &kTradeFileDatesReply}},
      {1182, {&kTradeFile, &kTradeFileReply, &kTradeFilePage}},
      {1183, {nullptr, &kTradeFileEnd}},
      {2204, {&kBuyBackQuery, &kBuyBackReply, &kBuyBackRecord}},
      {2205, {nullptr, &kBuyBackEnd}},
      {1285, {nullptr, &kScripHelpReply, &kScripHelpPage}},
      {1286, {nullptr, &kScripHelpEnd}},
      {1113, {nullptr, &kIndexDownloadPage}},
      {1114, {nullptr, &kIndexEnd}},
      {1124, {&kSubTraderRequest, &kNewsHeadlineReply, &kNewsHeadlinePage}},
      {1125, {nullptr, &kCountEnd}},
      {26001, {&kWhTrades, &kWhTradesReply, &kWhTradePage}},
      {26002, {nullptr, &kWhTradeEnd}},
      {26004, {&kWhFiSubmit, &kWhFiSubmitReply}},
      {22003, {&kSubTraderRequest, &kStatusTextReply, &kLimitsDownloadPage}},
      {22004, {nullptr, &kCountEnd}},
      {22009, {&kLimitsPassword, &kStatusTextReply}},
      {22010, {&kPasswordChange, &kPasswordChangeReply}},
      {22011, {&kPasswordChange, &kPasswordChangeReply}},
      {22018, {&kTraderSuspension, &kStatusTextReply}},
      {1922, {&kCapitalInfo, &kStatusAt8Reply, &kCapitalInfoPage}},
      {1923, {nullptr, &kCountEnd}},
      {25001, {&kCmLimitSet, &kStatusAt8Reply, &kCmLimitNotice}},
      {1397, {&kSubTraderRequest, &kStatusAt8Reply, &kMemberMasterPage}},
      {1398, {nullptr, &kCountEnd}},
      {1099, {&kCollateralAdd, &kCollateralAddReply}},
      {1100, {&kSubTraderRequest, &kStatusAt8Reply, &kCollateralPage}},
      {1399, {nullptr, &kCountEnd}},
      {22001, {&kTraderLimitsSet, &kStatusTextReply}},
      {22006, {&kScripLimitsSet, &kStatusTextReply}},
      {22013, {&kGroupLimitsSet, &kStatusTextReply}},
      {22014, {&kLimitsCopy, &kLimitsCopyReply}},
      {1174, {&kDownloadRequest, &kDownloadReply, &kBasketOrderPage}},
      {1175, {nullptr, &kBasketScripNotice}},
      {1176, {&kBasketMasterQuery, &kBasketMasterQueryReply, &kBasketMasterPage}},
      {1177, {nullptr, &kBasketMasterEnd}},
      {1179, {&kBasketDelete, &kBasketDeleteReply, &kBasketScripNotice}},
      {1149, {&kOpenInterestQuery, &kOpenInterestReply, &kOpenInterestPage}},
      {21601, {&kSubTraderRequest, &kCustodialDownloadReply, &kCustodialPage}},
      {21602, {nullptr, &kCountEnd}},
      {21603, {nullptr, &kCustodialPage}},
      {21605, {&kCustodialConfirmRequest, &kCustodialConfirmReply}},
      {1161, {&kRegistrationRequest, &kRegistrationReply}},
      {1162, {&kRegistrationRequest, &kRegistrationReply}},
      {1163, {&kRegistrationDownload, &kStatusAt8Reply, &kRegistrationPage}},
      {1164, {nullptr, &kCountEnd}},
      {1189, {nullptr, &kStatusAt8Reply}},
      {21504, {&kCustodialConfirmRequest, &kCustodialAddReply}},
      {21505, {&kCustodialConfirmRequest, &kCustodialAddReply}},
      {21501, {&kSubTraderRequest, &kCustodialDownloadReply, &kCustodialPage}},
      {21502, {nullptr, &kCountEnd}},
      {21503, {nullptr, &kCustodialPage}},
      {1192, {&kSubTraderRequest, &kErrorCodesReply}},
      {1150, {nullptr, &kCountEnd}},
      {1226, {nullptr, &kIndexFutureTickerList}},
      {1227, {nullptr, &kMiniIndexFutureTickerList}},
      {10006, {&kAuctionReportQuery, &kStatusAt8Reply, &kMoneyStatementPage}},
      {10007, {&kAuctionReportQuery, &kStatusAt8Reply, &kDeliveryStatementPage}},
      {10005, {&kAuctionReportQuery, &kStatusAt8Reply, &kOfferStatusPage}},
      {10009, {&kAuctionReportQuery, &kStatusAt8Reply, &kCloseOutPage}},
      {10010, {&kAuctionReportQuery, &kStatusAt8Reply, &kRejectedEntitlementPage}},
      {10501, {nullptr, &kAuctionReportEnd}},
      {10013, {&kSubTraderRequest, &kAuctionNumbersReply}},
      {1201, {&kBreakupDownload, &kStatusAt8Reply, &kBreakupPage}},
      {1601, {nullptr, &kBreakupNotice}},
      {1202, {&kBreakupChange, &kBreakupChangeReply}},
      {1203, {&kBreakupDetail, &kBreakupDetailReply}},
      {1096, {&kBrokerQueryRequest, &kBrokerQueryReply, &kBrokerQueryPage}},
      {1121, {&kNewsHeadlinesRequest, &kNewsHeadlinesReply}},
      {1122, {&kNewsDetailRequest, &kNewsDetailReply}},
  };
  return table;
}

// The descriptor of one layout field; the same row reads the source at the
// field's offset in either direction (the host keeps the workstation's
// offsets from its code on).
CatalogField CatalogFieldOf(const ZubLayoutField& f) {
  CatalogField c;
  c.width = f.width;
  c.kind = 'B';
  c.offset = f.offset;
  c.name = f.name;
  switch (f.type) {
    case 'L': c.marker = 'L', c.sourceType = 'L'; break;
    case 'S': c.marker = 'S', c.sourceType = 'S'; break;
    case 'I': c.marker = 'I', c.sourceType = 'I'; break;
    case 'C': c.marker = 'C', c.sourceType = 'C'; break;
    default: c.marker = 'C', c.sourceType = 'F'; break;
  }
  return c;
}

std::vector<CatalogField> Fields(const Layout* layout) {
  std::vector<CatalogField> out;
  if (!layout) return out;
  for (const ZubLayoutField& f : *layout) out.push_back(CatalogFieldOf(f));
  return out;
}

}  // namespace

const std::vector<ZubLayoutField>& ZubLayout(int32_t code, bool reply) {
  const auto it = Table().find(code);
  if (it == Table().end()) return kNone;
  const Layout* layout = reply ? it->second.reply : it->second.request;
  return layout ? *layout : kNone;
}

const std::vector<ZubLayoutField>& ZubNoticeLayout(int32_t code) {
  const auto it = Table().find(code);
  if (it == Table().end()) return kNone;
  const Entry& e = it->second;
  const Layout* layout = e.notice ? e.notice : e.request ? nullptr : e.reply;
  return layout ? *layout : kNone;
}

std::vector<int32_t> ZubCodes() {
  std::vector<int32_t> codes;
  for (const auto& [code, entry] : Table()) codes.push_back(code);
  return codes;
}

void AttachZubLists(MessageCatalog& catalog) {
  for (CatalogMessage& m : catalog.messages) {
    const auto it = Table().find(m.code);
    if (it == Table().end() || !m.listOne.empty() || !m.listTwo.empty()) continue;
    m.listTwo = Fields(it->second.request);
    m.listOne = Fields(it->second.reply);
  }
  for (const auto& [code, entry] : Table()) {
    // Only the host's own messages are formats.
    const Layout* notice = entry.notice ? entry.notice : entry.request ? nullptr : entry.reply;
    if (!notice) continue;
    CatalogFormat f;
    f.id = code;
    f.name = "ZubNotice" + std::to_string(code);
    f.fields = Fields(notice);
    catalog.formats.push_back(std::move(f));
  }
}
