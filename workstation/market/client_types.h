// The four client types of orders and positions with their buy and sell codes.
// Row order is part of the table: row 0 answers when nothing matches, and the
// order windows list the names in this order.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#pragma pack(push, 1)
struct ClientTypeRow {
  char Name[8];
  char Flag;
  int16_t BuyCode;
  int16_t SellCode;
};
#pragma pack(pop)

inline constexpr std::array<ClientTypeRow, 4> ClientTypeTable = {{
    {"CLIENT", 'N', 30, 30},
    {"INST", 'Y', 90, 90},
    {"OWN", 'N', 20, 20},
    {"SPLCLI", 'N', 40, 40},
}};

// The buy code when `side` is 'B', else the sell code; 30 for an unknown name
// (names compare exactly, case included).
int16_t GetClientTypeCode(std::string_view name, char side);
// The first row whose buy or sell code is `code`; 0 when none.
int GetClientTypeIndex(int16_t code);
// That row's name; "CLIENT" when none.
std::string_view GetClientTypeName(int16_t code);
