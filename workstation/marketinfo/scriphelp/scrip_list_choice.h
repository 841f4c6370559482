// Which position a scrip list's notification chooses, as the scrip help and
// the deeper market view both read their lists: CBN_SELENDOK and
// CBN_SELCHANGE take the selection (none counts as 0; CBN_SELCHANGE applies
// even the position already applied), CBN_SELENDCANCEL of a dropped list
// remembers its selection for the CBN_CLOSEUP that follows, so a list closed
// without a choice still applies the item that was highlighted.
#pragma once

#include <cstdint>

struct ScripListChoice {
  int lastApplied = 0;
  int remembered = -1;  // a drop-down closed without a choice; -1 none
  int lastPick = 0;     // the last CBN_SELCHANGE position
};

struct ScripListStep {
  bool apply = false;    // select `position` in the lists and show its scrip
  int position = 0;
  bool otherPick = false;  // CBN_SELENDOK on a position other than the last pick
};

// `selection` is the list's selection (-1 none), `dropped` whether it is dropped down.
ScripListStep ChooseScripListPosition(ScripListChoice& choice, uint32_t notification, int selection, bool dropped);
