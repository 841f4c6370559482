/*
 * Logs a line the first time a name is noted and ignores repeats, whatever their issue text.
 */
#include "workstation/trades/book/trade_stand_ins.h"

#include <mutex>
#include <set>
#include <string>

#include "workstation/trades/book/trades_state.h"

void NoteStandIn(std::string_view what, std::string_view issue) {
  static std::mutex mutex;
  static std::set<std::string, std::less<>> noted;
  {
    std::lock_guard lock(mutex);
    // Returning here also releases the lock.
    if (!noted.emplace(what).second) return;
  }
  TradesLog(std::string(what) + " comes with " + std::string(issue));
}

