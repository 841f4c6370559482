// The commands of the pending orders window: Change (a modification of the
// selected order), Delete (cancellations of the selected orders, one request
// at a time, the next sent when message 1987 reports the previous answer),
// Select All, the filters and the sorting, and the modify panel's filling.
#pragma once

#include <cstdint>

#include "platform/kernel/message.h"
#include "workstation/orders/book/order_record.h"
#include "workstation/orders/pending/pending_cells.h"
#include "workstation/orders/pending/pending_sort.h"

bool HandlePendingCommand(platform::Hwnd dialog, int id, int notification);
// "S&elect All", "&Change", "&Delete" and the list: 0 all off, 1 all on, 2 only the list.
void EnablePendingOrderButtons(int mode);

void PendingChange();
void PendingDelete();
void PendingDeletionStep(platform::WParam wParam, platform::LParam lParam);
void PendingSelectAll();
// The one-shot pause after a refusal ended: the deletion step that waited.
void PendingPauseEnded();

void SortPendingBy(int column);
void ResortPendingList();
void OnPendingSelection();
// Reads the filter fields; rebuilds the list when they changed (or when forced).
void ApplyPendingFilter(bool force);
// The pending orders that pass the filter in force appended to the list (-1:
// every order of the table, else that one), then the sort refresh.
void FilterAddPendingOrders(int32_t orderIndex);
bool PendingPassesFilter(int32_t orderIndex);
// The filter texts last applied.
const PendingFilter& LastPendingFilter();

// The scrip of an order as the cells need it.
PendingCellScrip PendingScripOf(const OrderRecord& order);

// The order-under-process queue's actions on this window and the request path.
void InstallOupActions();
