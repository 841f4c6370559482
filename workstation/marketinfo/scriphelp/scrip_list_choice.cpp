/*
 * Turns one list notification into a step for the caller, keeping in ScripListChoice what must
 * last from one notification to the next.
 */
#include "workstation/marketinfo/scriphelp/scrip_list_choice.h"

#include "platform/window/messages.h"

ScripListStep ChooseScripListPosition(ScripListChoice& choice, uint32_t notification, int selection, bool dropped) {
  ScripListStep step;
  int chosen = choice.lastApplied;
  bool force = false;
  switch (notification) {
    case platform::CBN_SELENDOK:
      chosen = selection < 0 ? 0 : selection;
      step.otherPick = chosen != choice.lastPick;
      break;
    // The position waits in `remembered` until CBN_CLOSEUP consumes it.
    case platform::CBN_SELENDCANCEL:
      if (dropped) choice.remembered = selection;
      return step;
    case platform::CBN_SELCHANGE:
      chosen = selection < 0 ? 0 : selection;
      choice.lastPick = chosen;
      force = chosen == choice.lastApplied;
      break;
    case platform::CBN_CLOSEUP:
      if (choice.remembered < 0) return step;
      chosen = choice.remembered;
      choice.remembered = -1;
      break;
    default: return step;
  }
  // After CBN_SELCHANGE has applied 3, a CBN_SELENDOK on 3 applies nothing; `force` lets a
  // repeated CBN_SELCHANGE through.
  if (chosen == choice.lastApplied && !force) return step;
  choice.lastApplied = chosen;
  step.apply = true;
  step.position = chosen;
  return step;
}
