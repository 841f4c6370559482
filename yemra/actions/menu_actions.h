// `DispatchMenuAction`: what a menu item does, by its action code 0 to 15:
// one file, a download list, a submenu from the current host or a BDC host,
// a master update, the DAZ file, or one of the settlement actions (3 to 8
// and 10, through YemraHooks::settlementAction). On failure `FailureText`
// holds the status line's text.
#pragma once

#include <string>

namespace yemra {

bool DispatchMenuAction(int code, std::string& remote, std::string& local, int entryIndex);

}  // namespace yemra
