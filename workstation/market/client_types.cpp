/*
 * Linear searches of ClientTypeTable turn a name and side into a code, and a code back into a row
 * or name; the first match wins.
 */
#include "workstation/market/client_types.h"

int16_t GetClientTypeCode(std::string_view name, char side) {
  for (const ClientTypeRow& row : ClientTypeTable) {
    if (name == std::string_view(row.Name)) return side == 'B' ? row.BuyCode : row.SellCode;
  }
  return 30;
}

int GetClientTypeIndex(int16_t code) {
  for (size_t i = 0; i < ClientTypeTable.size(); ++i) {
    if (ClientTypeTable[i].BuyCode == code || ClientTypeTable[i].SellCode == code) return int(i);
  }
  // Row 0 keeps GetClientTypeName inside the table for an unknown code.
  return 0;
}

std::string_view GetClientTypeName(int16_t code) {
  return std::string_view(ClientTypeTable[GetClientTypeIndex(code)].Name);
}
