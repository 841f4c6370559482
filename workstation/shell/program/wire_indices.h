// The INDEX window, the index table's readers and the index ticker's list.
#pragma once

void WireIndices();
