// The trades window "Saudas", the trades ticker strip and the rectification
// notices in the real workstation.
#pragma once

void WireTradesWindow();
