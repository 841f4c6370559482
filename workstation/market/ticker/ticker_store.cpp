/*
 * Keeps the ticker lines in one fixed array that fills from both ends, with the free slots as a
 * single gap from lowNext to highNext. AddTickerEntry first tries to reuse a line on the same
 * subject, then takes a free slot, and when the gap is closed lets Evict replace a line. Whatever
 * path it takes, the returned TickerChange names the slots whose list items are out of date.
 * InitTickerStore has to run first, because the counts and regions assume that the two welcome
 * lines exist.
 */
#include "workstation/market/ticker/ticker_store.h"

#include <algorithm>
#include <cstring>

namespace {

// Cuts at 99 characters so that the zero fill leaves a terminating NUL. The text must not point
// into this same entry, which is cleared before the copy.
void SetText(TickerEntry& entry, std::string_view text) {
  const size_t n = std::min(text.size(), kTickerTextSize - 1);
  std::memset(entry.Text, 0, sizeof entry.Text);
  std::memcpy(entry.Text, text.data(), n);
}

// Setting Shown back to 0 makes the line count as new: the timer beeps for it again and it goes to
// the back of the queue for eviction.
void Fill(TickerEntry& entry, uint32_t kind, uint32_t key, std::string_view text, uint32_t type) {
  entry.Kind = kind;
  entry.Key = key;
  SetText(entry, text);
  entry.Shown = 0;
  entry.Type = type;
}

// With lowNext 5 and highNext 97, entries 0-4, 98 and 99 are in use and 5-97 are free.
bool Used(const TickerStore& store, int index) {
  if (index < kTickerFirstMessage) return index >= 0 && index < store.entryCount;
  return index < store.lowNext || (index > store.highNext && index <= kTickerLast);
}

// Appends to the message's region while there is room.
TickerChange AddNew(TickerStore& store, uint32_t kind, uint32_t key, std::string_view text, uint32_t type) {
  TickerChange change;
  // When the two indexes are equal one slot is still free; taking it leaves lowNext at highNext +
  // 1, which is the full state.
  if (store.lowNext > store.highNext) return change;  // no free slot
  const int slot = type == kTickerNewsType ? store.highNext-- : store.lowNext++;
  Fill(store.entries[slot], kind, key, text, type);
  ++store.entryCount;
  change.added = slot;
  return change;
}

// The entry of a region shown most often: the first with the highest count,
// scanning the upper region from 99 down and the lower one from 2 up; with
// none shown, entry 99 or entry 2.
int MostShown(const TickerStore& store, bool upper) {
  int best = upper ? kTickerLast : kTickerFirstMessage;
  uint32_t bestShown = 0;
  if (upper) {
    for (int i = kTickerLast; i > store.highNext; --i)
      if (store.entries[i].Shown > bestShown) bestShown = store.entries[i].Shown, best = i;
  } else {
    for (int i = kTickerFirstMessage; i < store.lowNext; ++i)
      if (store.entries[i].Shown > bestShown) bestShown = store.entries[i].Shown, best = i;
  }
  return best;
}

// Called with the gap closed, so the 98 message slots are split between the regions. The upper
// region gives up a line when it holds 50 or more, otherwise the lower one does. If the new line
// belongs to the other region, the border between them moves by one slot.
TickerChange Evict(TickerStore& store, uint32_t kind, uint32_t key, std::string_view text, uint32_t type) {
  TickerChange change;
  const bool news = type == kTickerNewsType;
  const int upperCount = kTickerLast - store.highNext;
  if (upperCount > 49) {
    const int victim = MostShown(store, true);
    if (news) {
      Fill(store.entries[victim], kind, key, text, type);
      change.removed = change.added = victim;
      return change;
    }
    // The boundary entry keeps its line in the victim's slot; the boundary
    // slot joins the lower region with the new line.
    const int boundary = store.highNext + 1;
    // With highNext 39 and victim 70, entry 40 moves to 70, the new ordinary line takes 40, and
    // the indexes become lowNext 41 and highNext 40. The moved line keeps its Shown count. The
    // copy must come before the Fill, or the boundary line would be lost.
    store.entries[victim] = store.entries[boundary];
    Fill(store.entries[boundary], kind, key, text, type);
    ++store.lowNext;
    ++store.highNext;
    change.removed = victim;
    change.added = boundary;
    return change;
  }
  const int victim = MostShown(store, false);
  if (!news) {
    Fill(store.entries[victim], kind, key, text, type);
    change.removed = change.added = victim;
    return change;
  }
  // The mirror case: with lowNext 90 and victim 5, entry 89 moves to 5 and the news line takes 89,
  // now the lowest slot of the upper region.
  const int boundary = store.lowNext - 1;
  store.entries[victim] = store.entries[boundary];
  Fill(store.entries[boundary], kind, key, text, type);
  --store.lowNext;
  --store.highNext;
  change.removed = victim;
  change.added = boundary;
  return change;
}

}  // namespace

void InitTickerStore(TickerStore& store) {
  store = TickerStore{};
  Fill(store.entries[0], 0, 0, kTickerWelcomeLine, 0);
  Fill(store.entries[1], 0, 0, kTickerWishLine, 0);
  store.entries[0].Shown = store.entries[1].Shown = 1;
  store.entryCount = 2;
}

TickerChange AddTickerEntry(TickerStore& store, uint32_t kind, uint32_t key, std::string_view text, uint32_t type) {
  if (store.entryCount == kTickerFirstMessage) return AddNew(store, kind, key, text, type);
  // Only entries in use are looked at: the lower region, then the upper one.
  // (Walking entries 2 to count - 1 would read free slots and miss the news
  // lines kept at the top of the store.)
  int found = -1;
  for (int i = kTickerFirstMessage; i <= kTickerLast; ++i) {
    if (!Used(store, i)) continue;
    TickerEntry& entry = store.entries[i];
    // A 1905 line replaces the earlier one whatever its key, so the strip holds a single current
    // session line.
    if (kind == 1905 && entry.Kind == 1905) {
      Fill(entry, kind, key, text, type);
      TickerChange change;
      change.removed = change.added = i;
      return change;
    }
    if (found < 0 && kind != 1905 && entry.Kind == kind && entry.Key == key) found = i;
    if (found >= 0 && kind != 1905) break;
  }
  // For these kinds the text is replaced but Shown and Type stay. A repeated price alert for one
  // scrip therefore updates its line without a new beep once it has been shown.
  if (found >= 0 && (kind == 55 || kind == 56 || kind == 1522 || kind == 1524 || kind == 24004)) {
    TickerEntry& entry = store.entries[found];
    entry.Kind = kind;
    entry.Key = key;
    SetText(entry, text);
    TickerChange change;
    change.removed = change.added = found;
    return change;
  }
  if (store.entryCount < kTickerEntries) {
    TickerChange change = AddNew(store, kind, key, text, type);
    if (change.added >= 0 && type != kTickerNewsType && kind == 0 && TickerPositionOfEntry(store, change.added) >= 1)
      change.select = true;
    return change;
  }
  return Evict(store, kind, key, text, type);
}

// Positions skip the gap: with lowNext 4 and highNext 97, position 4 is entry 98, position 5 is
// entry 99 and position 6 gives -1.
int TickerEntryAtPosition(const TickerStore& store, int position) {
  if (position < 0) return -1;
  int seen = 0;
  for (int i = 0; i <= kTickerLast; ++i) {
    if (!Used(store, i)) continue;
    if (seen++ == position) return i;
  }
  return -1;
}

int TickerPositionOfEntry(const TickerStore& store, int entry) {
  if (!Used(store, entry)) return -1;
  int position = 0;
  for (int i = 0; i < entry; ++i)
    if (Used(store, i)) ++position;
  return position;
}

bool TickerRegionsValid(const TickerStore& store) {
  if (store.lowNext < kTickerFirstMessage || store.highNext > kTickerLast) return false;
  // lowNext may pass highNext by one, when the store is full; any further and the regions would
  // overlap.
  if (store.lowNext > store.highNext + 1) return false;
  const int used = kTickerFirstMessage + (store.lowNext - kTickerFirstMessage) + (kTickerLast - store.highNext);
  return used == store.entryCount;
}
