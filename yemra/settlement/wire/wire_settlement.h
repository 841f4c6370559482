// yemra's wiring of the settlement actions: YemraHooks::settlementAction
// runs them over the program's own transfers, menu, lists and MAINBOX, with
// one SettlementContext for the whole run.
#pragma once

namespace yemra {

void WireSettlementActions();

}  // namespace yemra
