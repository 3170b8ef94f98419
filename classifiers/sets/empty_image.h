#pragma once
// The image a failed look-up of a set answers inside a parallel region (where it records the
// error instead of raising it): an empty image of the set's class.

namespace QZ_BPN {

template <class NumImageT>
const NumImageT& EmptyImage() {
    static const NumImageT empty;
    return empty;
}

}  // namespace QZ_BPN
