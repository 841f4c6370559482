/*
 * Holds the single set of hooks, built on the first call.
 */
#include "workstation/auctions/clearing/clearing_services.h"

ClearingServices& Clearing() {
  static ClearingServices services;
  return services;
}
