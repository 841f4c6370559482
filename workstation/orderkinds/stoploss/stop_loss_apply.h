// Apply: the action chosen for the selected rows of the stop-loss book
// ("Delete", "SL-Market", "R-Market"), one request at a time; each answer
// (4029 deletions, 4030 modifications from the pending-order book) sends the next.
#pragma once

void ApplyStopLossAction();
// 1 when the first deletion was sent.
int StartStopLossDeletion();
// wParam 1 done, 0 refused by the host, 1174 the request failed.
void ContinueStopLossDeletion(int outcome);
void ContinueStopLossUpdation(int outcome);
