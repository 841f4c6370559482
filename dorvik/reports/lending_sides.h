// The sides of a lending trade: 'S' and 'T' lend, 'V' and 'M' borrow.
#pragma once

namespace dorvik {

inline bool IsLend(char side) { return side == 'S' || side == 'T'; }
inline bool IsBorrow(char side) { return side == 'V' || side == 'M'; }

}  // namespace dorvik
