// The pending orders window's list control, as its files reach it.
#pragma once

#include "platform/window/controls/listview.h"
#include "workstation/orders/pending/pending_state.h"

inline platform::ListView PendingListView() { return platform::ListView(Pending().list); }
