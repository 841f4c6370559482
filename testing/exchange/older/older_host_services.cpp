/*
 * Builds the starting set of services for an older host. Each factory returns a new object owned
 * through the OlderHostService base, so this code never sees a concrete class and the caller works
 * through the virtual methods alone. The finished list passes to the caller in the order written
 * here, together with sole ownership of its objects.
 */
#include "testing/exchange/older/older_admin_trade_service.h"
#include "testing/exchange/older/older_back_office_service.h"
#include "testing/exchange/older/older_buy_back_service.h"
#include "testing/exchange/older/older_client_exposure_service.h"
#include "testing/exchange/older/older_deeper_market_service.h"
#include "testing/exchange/older/older_deliveries_service.h"
#include "testing/exchange/older/older_demat_service.h"
#include "testing/exchange/older/older_custodial_service.h"
#include "testing/exchange/older/older_host_service.h"
#include "testing/exchange/older/older_index_history_service.h"
#include "testing/exchange/older/older_member_limits_service.h"
#include "testing/exchange/older/older_news_service.h"
#include "testing/exchange/older/older_odd_lot_order_service.h"
#include "testing/exchange/older/older_option_positions_service.h"
#include "testing/exchange/older/older_pending_orders_service.h"
#include "testing/exchange/older/older_registration_service.h"
#include "testing/exchange/older/older_ticker_list_service.h"
#include "testing/exchange/older/older_trade_download_service.h"
#include "testing/exchange/older/older_var_rate_service.h"
#include "testing/exchange/older/older_rectification_service.h"
#include "testing/exchange/older/older_wh_fi_service.h"

namespace testexchange {

// Two calls give two separate sets, so state that a service keeps as members, such as limits set
// at run time, is not shared between hosts built from different calls.
std::vector<std::unique_ptr<OlderHostService>> MakeOlderHostServices() {
  std::vector<std::unique_ptr<OlderHostService>> services;
  // One line per service: services.push_back(std::make_unique<...>());
  services.push_back(MakeOlderMemberLimitsService());
  services.push_back(MakeOlderTradeDownloadService());
  services.push_back(MakeOlderRectificationService());
  services.push_back(MakeOlderWhFiService());
  services.push_back(MakeOlderBuyBackService());
  services.push_back(MakeOlderOddLotOrderService());
  // No header above bears this factory's name: its declaration comes in through one of the others,
  // so check this line before dropping an include that looks unrelated.
  services.push_back(MakeOlderShortOrderService());
  services.push_back(MakeOlderTickerListService());
  services.push_back(MakeOlderVarRateService());
  services.push_back(MakeOlderDeeperMarketService());
  services.push_back(MakeOlderAdminTradeService());
  services.push_back(MakeOlderDeliveriesService());
  services.push_back(MakeOlderDematService());
  services.push_back(MakeOlderCustodialService());
  // This one claims no request code; it works through its log-on hook and its command, so its
  // place in the list cannot change which service answers a request.
  services.push_back(MakeOlderIndexHistoryService());
  services.push_back(MakeOlderPendingOrdersService());
  services.push_back(MakeOlderNewsService());
  services.push_back(MakeOlderRegistrationService());
  services.push_back(MakeOlderBackOfficeService());
  services.push_back(MakeOlderOptionPositionsService());
  services.push_back(MakeOlderClientExposureService());
  // The elements are move-only, so the vector is moved or built in place for the caller, never
  // copied.
  return services;
}

}  // namespace testexchange
