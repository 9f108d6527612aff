// Integer lattice vector of the puzzle grid and the isometric relation the optical bridges rest on.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>

namespace Qiluan::Core {

enum class AxisKind : int32_t { X = 0, Y = 1, Z = 2 };

struct Int3 {
    int32_t X = 0;
    int32_t Y = 0;
    int32_t Z = 0;

    constexpr Int3() = default;
    constexpr Int3(int32_t x, int32_t y, int32_t z) : X(x), Y(y), Z(z) {}

    static const Int3 Zero;
    static const Int3 Up;
    static const Int3 Down;
    static const Int3 Right;
    static const Int3 Left;
    static const Int3 Forward;
    static const Int3 Back;
    // The camera looks along this lattice direction: points differing by k * IsoViewRay share a screen point.
    static const Int3 IsoViewRay;
    // Neighbour directions in the order the walk graph tries them; the order is significant.
    static const std::array<Int3, 4> HorizontalDirs;

    // Arithmetic wraps in 32 bits like the original two's-complement rules; computed unsigned to stay
    // defined.
    friend constexpr Int3 operator+(Int3 a, Int3 b) {
        return {Wrap(U(a.X) + U(b.X)), Wrap(U(a.Y) + U(b.Y)), Wrap(U(a.Z) + U(b.Z))};
    }
    friend constexpr Int3 operator-(Int3 a, Int3 b) {
        return {Wrap(U(a.X) - U(b.X)), Wrap(U(a.Y) - U(b.Y)), Wrap(U(a.Z) - U(b.Z))};
    }
    friend constexpr Int3 operator-(Int3 a) {
        return {Wrap(0u - U(a.X)), Wrap(0u - U(a.Y)), Wrap(0u - U(a.Z))};
    }
    friend constexpr Int3 operator*(Int3 a, int32_t k) {
        return {Wrap(U(a.X) * U(k)), Wrap(U(a.Y) * U(k)), Wrap(U(a.Z) * U(k))};
    }
    friend constexpr Int3 operator*(int32_t k, Int3 a) { return a * k; }
    friend constexpr bool operator==(Int3 a, Int3 b) = default;

    constexpr bool Equals(Int3 other) const { return *this == other; }

    // Three-prime spatial hash, products wrapping in 32 bits.
    constexpr int32_t GetHashCode() const {
        return Wrap((U(X) * 73856093u) ^ (U(Y) * 19349663u) ^ (U(Z) * 83492791u));
    }

    // "(x,y,z)" in decimal without spaces, e.g. "(1,-1,1)".
    std::string ToString() const;

    // X -> Right, Y -> Up, Z -> Forward; any other value -> Up.
    static Int3 AxisVector(AxisKind axis);

    // Rotated by `steps` positive quarter turns about `axis` through the origin (negative steps turn back).
    Int3 Rotate90(AxisKind axis, int32_t steps) const;

    // True exactly when delta = k * IsoViewRay; then depthK = k (positive = farther from the camera).
    static bool TryGetIsoDepthShift(Int3 delta, int32_t& depthK);

    // The orthonormal view frame of the isometric camera (double precision).
    void ProjectIso(double& screenX, double& screenY, double& depth) const;

private:
    static constexpr uint32_t U(int32_t v) { return static_cast<uint32_t>(v); }
    static constexpr int32_t Wrap(uint32_t v) { return static_cast<int32_t>(v); }
};

inline constexpr Int3 Int3::Zero{0, 0, 0};
inline constexpr Int3 Int3::Up{0, 1, 0};
inline constexpr Int3 Int3::Down{0, -1, 0};
inline constexpr Int3 Int3::Right{1, 0, 0};
inline constexpr Int3 Int3::Left{-1, 0, 0};
inline constexpr Int3 Int3::Forward{0, 0, 1};
inline constexpr Int3 Int3::Back{0, 0, -1};
inline constexpr Int3 Int3::IsoViewRay{1, -1, 1};
inline constexpr std::array<Int3, 4> Int3::HorizontalDirs{Int3::Right, Int3::Left, Int3::Forward, Int3::Back};

// A scene-space vector (x right, y up, z forward), single precision: where a lattice point or axis stands in
// the scene, before the visuals turn it into their own vector type.
struct Float3 {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    friend constexpr bool operator==(Float3, Float3) = default;
};

// One lattice unit is one scene unit, axes shared.
constexpr Float3 ToScene(Int3 v) {
    return {static_cast<float>(v.X), static_cast<float>(v.Y), static_cast<float>(v.Z)};
}
// X -> (1,0,0), Z -> (0,0,1), anything else -> (0,1,0).
constexpr Float3 AxisToScene(AxisKind axis) {
    return axis == AxisKind::X   ? Float3{1.0f, 0.0f, 0.0f}
           : axis == AxisKind::Z ? Float3{0.0f, 0.0f, 1.0f}
                                 : Float3{0.0f, 1.0f, 0.0f};
}

} // namespace Qiluan::Core

template <>
struct std::hash<Qiluan::Core::Int3> {
    size_t operator()(Qiluan::Core::Int3 v) const noexcept { return static_cast<uint32_t>(v.GetHashCode()); }
};
