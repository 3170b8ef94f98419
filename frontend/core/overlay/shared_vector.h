#pragma once
// A vector that several objects refer to: handles write it, transforms read it. A change hook
// sees every proposed value first and may clamp it in place or refuse it.

#include <functional>
#include <utility>

#include "frontend/core/overlay/vectors.h"

namespace Korvane {

class TSharedVector;

// Takes the proposed value (may change it in place) and the sending vector; false refuses it.
using TChangeHook = std::function<bool(TVector& proposed, TSharedVector& sender)>;

// Not copyable: handles and transforms hold it by address, and its creator owns it.
class TSharedVector {
public:
    TSharedVector() = default;
    explicit TSharedVector(TVector value) : Value(std::move(value)) {}
    TSharedVector(const TSharedVector&) = delete;
    TSharedVector& operator=(const TSharedVector&) = delete;

    // Stores a copy of `value`, or of what the hook left of it when the hook accepts.
    void SetValue(const TVector& value);

    // Written in place only by rules that deliberately bypass the hook.
    TVector Value;
    TChangeHook OnChange;
};

}  // namespace Korvane
