// The hooks the workstation leaves unset, made visible: a hook called while
// unset names itself once in the program's log ("not built in this
// version: <hook>"), and the inspection dump's "unset hooks" section lists
// every hook still unset.
#pragma once

// Called first in main, before any piece can call a hook.
void WireUnsetHookReporting();
