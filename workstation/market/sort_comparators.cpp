#include "workstation/market/sort_comparators.h"

#include <array>
#include <cstring>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "workstation/market/client_types.h"
#include "workstation/market/master_text.h"

namespace {

int Sign(int64_t v) { return v < 0 ? -1 : (v > 0 ? 1 : 0); }

unsigned char FoldCase(unsigned char c) { return (c >= 'A' && c <= 'Z') ? c - 'A' + 'a' : c; }
bool IsLower(unsigned char c) { return c >= 'a' && c <= 'z'; }

}  // namespace

int CompareLocaleText(std::string_view a, std::string_view b) {
  // The end of a text reads as NUL, below every character, so a shorter text
  // that matches the start of a longer one sorts first.
  int caseTie = 0;
  size_t n = std::max(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    unsigned char x = i < a.size() ? static_cast<unsigned char>(a[i]) : 0;
    unsigned char y = i < b.size() ? static_cast<unsigned char>(b[i]) : 0;
    if (x == y) continue;
    unsigned char fx = FoldCase(x);
    unsigned char fy = FoldCase(y);
    if (fx != fy) return fx < fy ? -1 : 1;
    if (caseTie == 0) caseTie = IsLower(x) ? -1 : 1;
  }
  return caseTie;
}

namespace {
// The same order over two NUL-terminated fields of one width.
int CompareLocaleFields(const char* a, const char* b, size_t width) {
  int caseTie = 0;
  for (size_t i = 0; i < width; ++i) {
    unsigned char x = static_cast<unsigned char>(a[i]);
    unsigned char y = static_cast<unsigned char>(b[i]);
    if (x == y) {
      if (x == 0) break;
      continue;
    }
    unsigned char fx = FoldCase(x);
    unsigned char fy = FoldCase(y);
    if (fx != fy) return fx < fy ? -1 : 1;
    if (caseTie == 0) caseTie = IsLower(x) ? -1 : 1;
  }
  return caseTie;
}
}  // namespace

int CompareScripId(const ScripMasterRecord& left, const ScripMasterRecord& right) {
  return CompareLocaleFields(left.ScripId, right.ScripId, sizeof left.ScripId);
}

namespace {
// The first eight characters of an id with their case folded, the first in
// the highest byte and nothing after the id's end: numbers in the id order
// wherever they differ.
uint64_t FoldedIdPrefix(const char* id) {
  uint64_t key = 0;
  size_t i = 0;
  for (; i < 8; ++i) {
    unsigned char c = static_cast<unsigned char>(id[i]);
    if (c == 0) break;
    key = key << 8 | FoldCase(c);
  }
  return key << (8 * (8 - i));
}
}  // namespace

uint64_t ScripIdSortPrefix(const char (&id)[40]) { return FoldedIdPrefix(id); }

std::vector<uint32_t> ScripIdOrder(const ScripMasterRecord* records, size_t count, const uint64_t* noted) {
  struct Key {
    uint64_t prefix;
    uint32_t index;
  };
  std::vector<Key> keys(count);
  if (noted) {
    for (size_t i = 0; i < count; ++i) keys[i] = {noted[i], uint32_t(i)};
  } else {
    // The records are long out of the cache: each id is asked for a few records ahead.
    constexpr size_t kAhead = 16;
    for (size_t i = 0; i < count; ++i) {
      if (i + kAhead < count) __builtin_prefetch(records[i + kAhead].ScripId);
      keys[i] = {FoldedIdPrefix(records[i].ScripId), uint32_t(i)};
    }
  }
  // The prefixes put in order eleven bits at a time, the lowest first, each
  // pass keeping the order of the one before (so equal prefixes stay in load
  // order): the counts of every pass taken in one reading of the keys, and a
  // digit every prefix shares taking no pass.
  constexpr int kDigitBits = 11;
  constexpr int kDigits = (64 + kDigitBits - 1) / kDigitBits;
  constexpr uint64_t kDigitMask = (uint64_t(1) << kDigitBits) - 1;
  std::vector<std::array<uint32_t, size_t(1) << kDigitBits>> starts(kDigits);
  for (const Key& k : keys) {
    for (int d = 0; d < kDigits; ++d) ++starts[size_t(d)][(k.prefix >> (d * kDigitBits)) & kDigitMask];
  }
  std::vector<Key> moved(count);
  for (int d = 0; d < kDigits; ++d) {
    auto& digit = starts[size_t(d)];
    if (std::find(digit.begin(), digit.end(), uint32_t(count)) != digit.end()) continue;
    uint32_t before = 0;
    for (uint32_t& start : digit) before += std::exchange(start, before);
    for (const Key& k : keys) moved[digit[(k.prefix >> (d * kDigitBits)) & kDigitMask]++] = k;
    keys.swap(moved);
  }
  // Records of one prefix: the whole ids, then the load order.
  for (size_t begin = 0; begin < count;) {
    size_t end = begin + 1;
    while (end < count && keys[end].prefix == keys[begin].prefix) ++end;
    if (end - begin > 1) {
      std::sort(keys.begin() + ptrdiff_t(begin), keys.begin() + ptrdiff_t(end), [records](const Key& a, const Key& b) {
        if (int c = CompareScripId(records[a.index], records[b.index])) return c < 0;
        return a.index < b.index;
      });
    }
    begin = end;
  }
  std::vector<uint32_t> order(count);
  for (size_t i = 0; i < count; ++i) order[i] = keys[i].index;
  return order;
}

void SortByScripId(ScripMasterRecord* records, size_t count, const uint64_t* keys) {
  PlaceRows(records, ScripIdOrder(records, count, keys));
}

int CompareSearchRowId(const ScripSearchRecord& left, const ScripSearchRecord& right) {
  return CompareLocaleText(TextOf(left.Name), TextOf(right.Name));
}

void SortSearchRowsByName(ScripSearchRecord* rows, size_t count) {
  // CompareLocaleText as bytes: the folded text, NULs after it, then for each
  // place 1 where the text has a capital letter there. Texts that fold alike
  // differ only in the case of letters, and the first such place decides.
  constexpr size_t kName = sizeof ScripSearchRecord::Name;
  bool tied = false;
  std::vector<uint32_t> order =
      OrderRowsByKey<2 * kName>(rows, count, [](const ScripSearchRecord& row, unsigned char* key) {
        const std::string_view name = TextOf(row.Name);
        std::memset(key, 0, 2 * kName);
        for (size_t i = 0; i < name.size(); ++i) {
          const unsigned char c = static_cast<unsigned char>(name[i]);
          key[i] = FoldCase(c);
          key[kName + i] = c >= 'A' && c <= 'Z' ? 1 : 0;
        }
      }, &tied);
  if (tied) {
    SortRows(rows, count, CompareSearchRowId);
  } else {
    PlaceRows(rows, order);
  }
}

void SortCodeMap(std::vector<ScripCodeMapEntry>& map) { map = CodeMapInOrder(map); }

std::vector<ScripCodeMapEntry> CodeMapInOrder(const std::vector<ScripCodeMapEntry>& map) {
  const size_t count = map.size();
  // The codes with their sign bit flipped order as unsigned words; four
  // passes of a byte, the lowest first, each keeping the order of the last.
  std::vector<ScripCodeMapEntry> sorted(map);
  std::vector<ScripCodeMapEntry> moved(count);
  auto byteOf = [](const ScripCodeMapEntry& e, int shift) {
    return (uint32_t(int32_t(e.ScripCode)) ^ 0x80000000u) >> shift & 0xFF;
  };
  for (int shift = 0; shift < 32; shift += 8) {
    std::array<size_t, 257> starts = {};
    for (const ScripCodeMapEntry& e : sorted) ++starts[byteOf(e, shift) + 1];
    if (std::find(starts.begin() + 1, starts.end(), count) != starts.end()) continue;
    for (size_t b = 1; b < starts.size(); ++b) starts[b] += starts[b - 1];
    for (const ScripCodeMapEntry& e : sorted) moved[starts[byteOf(e, shift)]++] = e;
    sorted.swap(moved);
  }
  for (size_t i = 1; i < count; ++i) {
    if (int32_t(sorted[i].ScripCode) == int32_t(sorted[i - 1].ScripCode)) {
      // A repeated code: its entries in the order the comparison sort leaves them.
      sorted = map;
      SortRows<CompareCodeIndexPair>(sorted);
      return sorted;
    }
  }
  return sorted;
}

int CompareUnderlyingCodeDesc(const ScripMasterRecord& left, const ScripMasterRecord& right) {
  return Sign(int64_t(right.UnderlyingCode) - left.UnderlyingCode);
}

namespace {
// CompareCaseBlind over two NUL-terminated fields of one width, in one pass:
// the end of the shorter text reads as NUL, below every character.
int CompareCaseBlindFields(const char* a, const char* b, size_t width) {
  for (size_t i = 0; i < width; ++i) {
    unsigned char x = FoldCase(static_cast<unsigned char>(a[i]));
    unsigned char y = FoldCase(static_cast<unsigned char>(b[i]));
    if (x != y) return x < y ? -1 : 1;
    if (x == 0) return 0;
  }
  return 0;
}
}  // namespace

int CompareFutureEntry(const FutureSeriesEntry& left, const FutureSeriesEntry& right) {
  if (int c = CompareCaseBlindFields(left.UnderlyingName, right.UnderlyingName, sizeof left.UnderlyingName)) return c;
  if (int c = CompareCaseBlindFields(left.ExpiryText, right.ExpiryText, sizeof left.ExpiryText)) return c;
  return Sign(int(static_cast<unsigned char>(left.State)) - static_cast<unsigned char>(right.State));
}

namespace {
// A field's text with its case folded up to its NUL, and NULs after: memcmp
// of two such keys orders as CompareCaseBlindFields of the fields, and as
// CompareCaseBlind of their texts (the end of the shorter reads as NUL).
void WriteFoldedField(const char* field, size_t width, unsigned char* key) {
  size_t i = 0;
  for (; i < width && field[i] != '\0'; ++i) key[i] = FoldCase(static_cast<unsigned char>(field[i]));
  std::memset(key + i, 0, width - i);
}

// The rank of each row's field among the distinct folded texts of the field
// in all rows (0 for the lowest): two rows' ranks compare as
// CompareCaseBlindFields of their fields. The field is `Width` bytes at
// `first` and every `stride` bytes after it. A field alike to one of the
// last few distinct fields seen takes its id at once; another is folded and
// looked up, and only the distinct texts are sorted.
template <size_t Width>
std::vector<uint32_t> RankFoldedFields(const char* first, size_t stride, size_t count) {
  // The distinct folded texts, one after another in a block as wide as all
  // the fields (only what is written is touched).
  std::unique_ptr<char[]> block(new char[count * Width]);
  size_t used = 0;
  std::unordered_map<std::string_view, uint32_t> idOfText;
  idOfText.reserve(count / 4);
  std::vector<std::string_view> distinct;  // in the order of their ids
  std::vector<uint32_t> ids(count);
  constexpr size_t kRecent = 8;
  const char* recent[kRecent] = {};
  uint32_t recentIds[kRecent] = {};
  size_t recentCount = 0;
  size_t nextRecent = 0;
  for (size_t i = 0; i < count; ++i) {
    const char* field = first + i * stride;
    size_t r = 0;
    while (r < recentCount && std::memcmp(field, recent[r], Width) != 0) ++r;
    if (r < recentCount) {
      ids[i] = recentIds[r];
      continue;
    }
    char* folded = block.get() + used;
    size_t length = 0;
    for (; length < Width && field[length] != '\0'; ++length) {
      folded[length] = char(FoldCase(static_cast<unsigned char>(field[length])));
    }
    const auto [found, added] = idOfText.try_emplace(std::string_view(folded, length), uint32_t(idOfText.size()));
    if (added) {
      used += length;
      distinct.push_back(found->first);
    }
    ids[i] = found->second;
    recent[nextRecent] = field;
    recentIds[nextRecent] = found->second;
    nextRecent = (nextRecent + 1) % kRecent;
    recentCount = std::max(recentCount, nextRecent == 0 ? kRecent : nextRecent);
  }
  // The folded texts hold no NUL, so their byte order (a text before the
  // longer ones it begins) is the fields' order: by their first eight bytes
  // as one number (zeros past a text's end), then whole where those tie.
  std::vector<std::pair<uint64_t, uint32_t>> byPrefix(distinct.size());
  for (uint32_t id = 0; id < byPrefix.size(); ++id) {
    uint64_t prefix = 0;
    const std::string_view text = distinct[id];
    for (size_t b = 0; b < 8; ++b) prefix = prefix << 8 | (b < text.size() ? static_cast<unsigned char>(text[b]) : 0u);
    byPrefix[id] = {prefix, id};
  }
  std::sort(byPrefix.begin(), byPrefix.end(), [&](const auto& a, const auto& b) {
    return a.first != b.first ? a.first < b.first : distinct[a.second] < distinct[b.second];
  });
  std::vector<uint32_t> rankOfId(distinct.size());
  for (uint32_t rank = 0; rank < byPrefix.size(); ++rank) rankOfId[byPrefix[rank].second] = rank;
  for (uint32_t& id : ids) id = rankOfId[id];
  return ids;
}
}  // namespace

void SortFutureEntries(FutureSeriesEntry* rows, size_t count) {
  if (count < 2) return;
  // The name's rank, the expiry's rank, the state in one word: its order is
  // the order of the folded names, expiries and states as CompareFutureEntry
  // takes them, so the sort of the places in their first order makes the
  // moves a sort by that comparison makes, tied rows included.
  const std::vector<uint32_t> names =
      RankFoldedFields<sizeof rows->UnderlyingName>(rows->UnderlyingName, sizeof *rows, count);
  const std::vector<uint32_t> expiries = RankFoldedFields<sizeof rows->ExpiryText>(rows->ExpiryText, sizeof *rows, count);
  struct Place {
    uint64_t key;
    uint32_t index;
  };
  std::vector<Place> places(count);
  for (size_t i = 0; i < count; ++i) {
    const uint64_t key = uint64_t(names[i]) << 32 | uint64_t(expiries[i]) << 8 | static_cast<unsigned char>(rows[i].State);
    places[i] = {key, uint32_t(i)};
  }
  std::sort(places.begin(), places.end(), [](const Place& a, const Place& b) { return a.key < b.key; });
  std::vector<uint32_t> order(count);
  for (size_t i = 0; i < count; ++i) order[i] = places[i].index;
  PlaceRows(rows, order);
}

void SortOptionChainEntries(OptionChainEntry* rows, size_t count) {
  constexpr size_t kExpiry = sizeof OptionChainEntry::ExpiryText;
  SortRowsByKey<4 + kExpiry>(rows, count, [](const OptionChainEntry& row, unsigned char* key) {
    // The asset's sign bit flipped, the highest byte first: bytes in the order of the signed codes.
    const uint32_t asset = uint32_t(row.AssetCode) ^ 0x80000000u;
    for (int b = 0; b < 4; ++b) key[b] = static_cast<unsigned char>(asset >> (24 - 8 * b));
    WriteFoldedField(row.ExpiryText, kExpiry, key + 4);
  });
}

int CompareOptionChainEntry(const OptionChainEntry& left, const OptionChainEntry& right) {
  if (int c = Sign(int64_t(left.AssetCode) - right.AssetCode)) return c;
  return Sign(CompareCaseBlind(TextOf(left.ExpiryText), TextOf(right.ExpiryText)));
}

int CompareCurrencyOptionChainEntry(const OptionChainEntry& left, const OptionChainEntry& right) {
  return CompareOptionChainEntry(left, right);
}

int CompareCurrencyContract(const CurrencyContractRecord& left, const CurrencyContractRecord& right) {
  if (int c = Sign(CompareCaseBlind(TextOf(right.UnderlyingName), TextOf(left.UnderlyingName)))) return c;
  if (int c = Sign(int(static_cast<unsigned char>(left.ContractClass)) -
                   static_cast<unsigned char>(right.ContractClass))) {
    return c;
  }
  if (int c = Sign(CompareCaseBlind(TextOf(left.ScripId), TextOf(right.ScripId)))) return c;
  if (int c = Sign(CompareCaseBlind(TextOf(left.ExpiryText), TextOf(right.ExpiryText)))) return c;
  return Sign(int64_t(left.StrikePrice) - right.StrikePrice);
}

int CompareCurrencyUnderlying(const CurrencyUnderlyingRecord& left,
                              const CurrencyUnderlyingRecord& right) {
  return Sign(CompareCaseBlind(TextOf(left.UnderlyingName), TextOf(right.UnderlyingName)));
}

int CompareText(const char* left, const char* right) {
  return CompareCaseBlind(TextOf(left, 11), TextOf(right, 11));
}

int CompareDepthRowAsc(const DepthRow& left, const DepthRow& right) {
  if (int c = Sign(int64_t(left.Price) - right.Price)) return c;
  return Sign(int64_t(right.Second) - left.Second);
}

int CompareDepthRowDesc(const DepthRow& left, const DepthRow& right) {
  return Sign(int64_t(right.Price) - left.Price);
}

int CompareShortDesc(int16_t left, int16_t right) { return Sign(int(right) - left); }

int CompareClientTypeKey(int16_t leftCode, int16_t rightCode, int32_t traderId) {
  if (traderId == 0 || traderId == 200) return 0;
  return Sign(CompareLocaleText(GetClientTypeName(leftCode), GetClientTypeName(rightCode)));
}
