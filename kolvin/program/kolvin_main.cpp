// Kolvin: the broadcast receiver, started by the workstation from its
// "Sub Systems" folder with the installation folder as its working folder.
#include "kolvin/kolvin_window.h"

int main() { return kolvin::KolvinMain(); }
