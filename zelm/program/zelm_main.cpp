// Zelm, the communication process, started by the workstation from its
// "Sub Systems" folder with no command line.
#include "zelm/window/zelm_window.h"

int main() { return zelm::ZelmMain(); }
