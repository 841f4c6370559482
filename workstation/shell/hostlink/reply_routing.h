// Which window receives the answer to which transaction, and under which of
// its own message numbers: the vocabulary of the reply dispatcher. A window
// is named by its dialog template; the window registers its handle under
// that name when it is created (RegisterReceiver), and a name without a
// window routes nowhere, as an answer to a window that does not exist has no
// effect.
#pragma once

#include <cstdint>
#include <string_view>

#include "workstation/shell/hostlink/host_link_state.h"

// ---- Receiver names ------------------------------------------------------------------
inline constexpr std::string_view kMainWindowReceiver = "main window";
inline constexpr std::string_view kPendingOrdersReceiver = "PENDINGORDERS";
inline constexpr std::string_view kReturnedOrdersReceiver = "RETURNEDORDERS";
inline constexpr std::string_view kOddLotGrabReceiver = "DLGODDGRAB";
inline constexpr std::string_view kTradesInfoReceiver = "TRADESINFO";
inline constexpr std::string_view kBatchRectReceiver = "BatchRect";             // the trade book's
inline constexpr std::string_view kAdminBatchRectReceiver = "BatchRect admin";  // the administrator's
inline constexpr std::string_view kAdminTradesReceiver = "ADMINTRADES";
inline constexpr std::string_view kTradeDownloadReceiver = "TRBRDNLD";
inline constexpr std::string_view kWhToFiReceiver = "CUMPOSWHTOFI";
inline constexpr std::string_view kTradeLimitAllReceiver = "TRADELIMITALL";
inline constexpr std::string_view kLogonDetailsReceiver = "LOGONDETAILS";
inline constexpr std::string_view kTradeLimitReceiver = "TRADELIMIT";
inline constexpr std::string_view kLoadScripLimitsReceiver = "LOADSWLIMITS";
inline constexpr std::string_view kScripWiseLimitReceiver = "SCRIPWISELIMIT";
inline constexpr std::string_view kLimitsPasswordReceiver = "TRDLIMPASSWORD";
inline constexpr std::string_view kGroupLimitsReceiver = "GROUPLIMITS";
inline constexpr std::string_view kMemberInfoReceiver = "MEMBERINFO";
inline constexpr std::string_view kResetPasswordReceiver = "RESETPASSWORD";
inline constexpr std::string_view kNewStopLossReceiver = "NEWSTOPLOSS";
inline constexpr std::string_view kReturnedStopLossReceiver = "RETSLORDERS";
inline constexpr std::string_view kBasketEntryReceiver = "BASKETENTRY";
inline constexpr std::string_view kTouchlineReceiver = "TOUCHLINE";
inline constexpr std::string_view kAuctionDetailsReceiver = "AUCTIONDETAILS";
inline constexpr std::string_view kNewDetailsReceiver = "NEWDETAILS";
inline constexpr std::string_view kAllIndexReceiver = "ALLINDEXWIN";
inline constexpr std::string_view kIndexReceiver = "INDEX";
inline constexpr std::string_view kNewsReceiver = "LIST1";
inline constexpr std::string_view kScripHelpReceiver = "SCRIPHELP";
inline constexpr std::string_view kScripStatsReceiver = "SCRIPSTATS";
inline constexpr std::string_view kBuyBackReceiver = "BUYBACKORDS";
inline constexpr std::string_view kOpenInterestReceiver = "OIDLG";
inline constexpr std::string_view kPendingOffersReceiver = "PENDAUCOFF";
inline constexpr std::string_view kOfferEntryReceiver = "OFFERENTRY";
inline constexpr std::string_view kAuctionBatchEntryReceiver = "AUCBATCHENTRY";
inline constexpr std::string_view kAuctionTradeReceiver = "AUCTIONTRADE";
inline constexpr std::string_view kCustodialReceiver = "SIXSEVEN";
inline constexpr std::string_view kClearingHouseEntryReceiver = "CHENTRY";
inline constexpr std::string_view kDematBreakupReceiver = "DEMATBRK";
inline constexpr std::string_view kClearingHouseViewReceiver = "SDEPCHVIEW";
inline constexpr std::string_view kAdminDeliveriesReceiver = "ADMINDELV";
inline constexpr std::string_view kFastOrderConfigReceiver = "FASTOECONFIG";
inline constexpr std::string_view kChangePasswordReceiver = "CHANGEPASSWORD";
inline constexpr std::string_view kExpiredPasswordReceiver = "expired-password box";
// The dormant windows: an answer reaches one only while it is open, under its template name.
inline constexpr std::string_view kHeadlinesReceiver = "HEADLINES";
inline constexpr std::string_view kAuctionReportsReceiver = "AUCREPBOX";
inline constexpr std::string_view kAdminOrderDeletionReceiver = "ADMINORDDEL";
inline constexpr std::string_view kEntry6A7AReceiver = "ENTRY6A7A";
inline constexpr std::string_view kAdmin6A7AReceiver = "6A7AADMIN";
inline constexpr std::string_view kClientRegistrationReceiver = "CLIENTREG";
inline constexpr std::string_view kRegistrationDeletionReceiver = "DELBOX";
inline constexpr std::string_view kBreakupQueryReceiver = "BRKUPQUERY";
inline constexpr std::string_view kClientWiseReceiver = "CLIENTWISE";
inline constexpr std::string_view kOptionExerciseReceiver = "OPTIONEXCERCISE";
inline constexpr std::string_view kBrokerQueryReceiver = "BRKQRY";

// How the dispatcher handles one answer.
enum class ReplyHandling {
  kDrop,                // no receiver: freed and released all the same
  kSend,                // sent to `receiver` as `message`
  kDownloadStep,        // a start-of-day download answer: the download chain's hook
  kPendingOffers,       // 10008
  kAdminTradeDownload,  // 50004 for administrators
  kBrokerQuery,         // 1096
};

struct ReplyRoute {
  ReplyHandling handling = ReplyHandling::kDrop;
  std::string_view receiver;
  uint32_t message = 0;
};

// The route of an answer of `code`, by the requester marks and the session.
ReplyRoute RouteReply(int32_t code, const HostLinkState& state);
