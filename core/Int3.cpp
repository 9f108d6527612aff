/*
 * Implements lattice rotation and the isometric relation: quarter turns in wrapping integers, the
 * test for shifts along the view ray, and the projection onto screen axes and depth.
 */
#include "Int3.h"

namespace Qiluan::Core {

std::string Int3::ToString() const {
    return "(" + std::to_string(X) + "," + std::to_string(Y) + "," + std::to_string(Z) + ")";
}

Int3 Int3::AxisVector(AxisKind axis) {
    switch (axis) {
    case AxisKind::X:
        return Right;
    case AxisKind::Y:
        return Up;
    case AxisKind::Z:
        return Forward;
    }
    return Up;
}

// Each pass makes one exact quarter turn; steps -1 becomes 3 passes. One turn takes Right to Up
// about Z, Up to Forward about X, and Forward to Right about Y.
Int3 Int3::Rotate90(AxisKind axis, int32_t steps) const {
    int32_t t = steps % 4;
    if (t < 0) {
        t += 4;
    }
    Int3 v = *this;
    for (int32_t i = 0; i < t; ++i) {
        switch (axis) {
        case AxisKind::X:
            v = {v.X, Wrap(0u - U(v.Z)), v.Y};
            break;
        case AxisKind::Y:
            v = {v.Z, v.Y, Wrap(0u - U(v.X))};
            break;
        case AxisKind::Z:
            v = {Wrap(0u - U(v.Y)), v.X, v.Z};
            break;
        default:
            return v;
        }
    }
    return v;
}

bool Int3::TryGetIsoDepthShift(Int3 delta, int32_t& depthK) {
    if (delta.X == Wrap(0u - U(delta.Y)) && delta.X == delta.Z) {
        depthK = delta.X;
        return true;
    }
    depthK = 0;
    return false;
}

// The factors are 1/√2, 1/√6 and 1/√3. IsoViewRay (1,-1,1) gives screen (0,0) and depth √3.
void Int3::ProjectIso(double& screenX, double& screenY, double& depth) const {
    const double x = X, y = Y, z = Z;
    screenX = (x - z) * 0.7071067811865475;
    screenY = (x + 2.0 * y + z) * 0.408248290463863;
    depth = (x - y + z) * 0.5773502691896257;
}

} // namespace Qiluan::Core
