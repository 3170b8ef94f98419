#pragma once
// Geometric transforms between an overlay's source space and the image: the interface and
// the translation, rotation and display zoom. The line transform and the perspective
// transforms have headers of their own.

#include <vector>

#include "frontend/core/overlay/shared_vector.h"

namespace Korvane {

// Both directions write a new vector into `result`; the source is never changed, and
// `result` may be the source itself.
class TTransform {
public:
    TTransform() = default;
    TTransform(const TTransform&) = delete;
    TTransform& operator=(const TTransform&) = delete;
    virtual ~TTransform() = default;

    virtual void ForwardTransform(const TVector& source, TVector& result) const = 0;
    virtual void ReverseTransform(const TVector& source, TVector& result) const = 0;
};

// Transforms referred to by identity (for instance the ones a drag leaves out); owns nothing.
using TTransforms = std::vector<const TTransform*>;

// Adds Translation in any dimension; a translation never set is empty and fits no point.
class TTransformTranslate : public TTransform {
public:
    void ForwardTransform(const TVector& source, TVector& result) const override;
    void ReverseTransform(const TVector& source, TVector& result) const override;

    const TVector& GetTranslation() const { return Translation.Value; }
    void SetTranslation(const TVector& v) { Translation.SetValue(v); }
    // Makes Translation the vector a relative handle moves, so dragging it moves the shape.
    template <class Handle>
    void AttachWidget(Handle& handle) { handle.SetMovedVector(Translation); }

    TSharedVector Translation;
};

// Turns 2-D points by Angle[0] radians; with y downward a positive angle turns clockwise on
// the screen. An angle never set fails with a range error.
class TTransformRotate : public TTransform {
public:
    void ForwardTransform(const TVector& source, TVector& result) const override;
    void ReverseTransform(const TVector& source, TVector& result) const override;

    TVector GetAngle() const { return Angle.Value; }
    void SetAngle(const TVector& v) { Angle.SetValue(v); }
    template <class Handle>
    void AttachWidget(Handle& handle) { handle.SetAngleVector(Angle); }

    TSharedVector Angle;
};

// Multiplies by Factor in any dimension: the window's display scale, written directly by its
// owner. A zero factor maps every point back to the undefined coordinate.
class TTransformZoom : public TTransform {
public:
    void ForwardTransform(const TVector& source, TVector& result) const override;
    void ReverseTransform(const TVector& source, TVector& result) const override;

    double Factor = 1.0;
};

}  // namespace Korvane
