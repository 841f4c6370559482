/*
 * Lays out the system basket master in memory as four zero bytes, a header that starts with the
 * basket count, and one fixed-size record for each basket.
 */
#include "testing/downloads/system_basket_master.h"

#include <algorithm>
#include <cstring>

#include "protocol/baskets.h"

namespace testdownloads {

std::string SystemBasketMasterBytes(const testexchange::GeneratedMarket& market) {
  struct Basket {
    uint32_t id;
    const char* name;
    size_t first;
    int64_t shares;
  } const baskets[] = {{1, "FLAGSHIP", 0, 10}, {2, "BANKING", kSystemBasketScrips, 20}};
  // The zero fill leaves every header byte after the 16-bit count at 0.
  std::string bytes(4 + sizeof(protocol::SystemBasketFileHeader), '\0');
  const int16_t count = int16_t(std::size(baskets));
  std::memcpy(bytes.data() + 4, &count, sizeof count);
  for (const Basket& b : baskets) {
    protocol::SystemBasketRecord r{};
    r.basketId = b.id;
    std::strncpy(r.name, b.name, sizeof r.name - 1);
    r.indexMultiplier = 1;
    // FLAGSHIP takes equities 0 to 4 and BANKING 5 to 9; a market of 7 equities leaves BANKING
    // with 2 entries.
    for (size_t i = b.first; i < b.first + kSystemBasketScrips && i < market.equities.size(); ++i)
      r.entries[r.scripCount++] = {market.equities[i].code, b.shares};
    bytes.append(reinterpret_cast<const char*>(&r), sizeof r);
  }
  return bytes;
}

}  // namespace testdownloads
