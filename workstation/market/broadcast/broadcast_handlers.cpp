/*
 * Binds the intake's handler slots 0, 1 and 2 to rings 1, 2 and 3; each handler fetches the shared
 * Broadcast() state when called and ignores its third argument.
 */
#include "workstation/market/broadcast/broadcast_handlers.h"

#include "ipc/broadcast_intake.h"

void InstallBroadcastHandlers(BroadcastIntakeState& intake) {
  intake.handlers[0] = [](int32_t code, std::span<const uint8_t> record, uint32_t) {
    HandleMarketDataRecord(Broadcast(), code, record);
  };
  intake.handlers[1] = [](int32_t code, std::span<const uint8_t> record, uint32_t) {
    HandleSessionRecord(Broadcast(), code, record);
  };
  intake.handlers[2] = [](int32_t code, std::span<const uint8_t> record, uint32_t) {
    HandlePriceRecord(Broadcast(), code, record);
  };
}
