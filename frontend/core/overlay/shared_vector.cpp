#include "frontend/core/overlay/shared_vector.h"

namespace Korvane {

void TSharedVector::SetValue(const TVector& value) {
    if (!OnChange) {
        Value = value;
        return;
    }
    // The hook works on a copy: the caller's array stays as it was, and the hook may write
    // into this vector's Value itself (the square rule does) without losing the proposal.
    TVector proposed = value;
    if (OnChange(proposed, *this)) Value = std::move(proposed);
}

}  // namespace Korvane
