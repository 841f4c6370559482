#pragma once

// Called once from main, before the main window exists: the user
// registration window (CLIENTREG) in place of its stand-in, its requests
// through the host link, the toolbar's button 1739, its ".CTP" and ".urg"
// dialogs, and the mark by which 1162's answers reach the deletion box.
void WireUserRegistration();
