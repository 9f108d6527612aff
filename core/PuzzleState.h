// The whole play state of a chapter packed into one unsigned 64-bit integer: player node, toggle and
// altar seals, and the 3-bit state of up to eight mechanisms. Every rule is a pure function of it.
#pragma once

#include <cstdint>
#include <functional>

namespace Qiluan::Core {

struct LevelDefinition;

struct PuzzleState {
    static constexpr int32_t MaxMechanisms = 8;

    uint64_t Packed = 0;

    constexpr PuzzleState() = default;
    constexpr explicit PuzzleState(uint64_t packed) : Packed(packed) {}

    constexpr int32_t PlayerNodeId() const { return static_cast<int32_t>(Packed & 0xFFu); }
    constexpr int32_t ToggleMask() const { return static_cast<int32_t>((Packed >> 8) & 0xFFu); }
    constexpr int32_t AltarSealMask() const { return static_cast<int32_t>((Packed >> 16) & 0xFFu); }

    // Ids outside 0..7 have no slot and read as 0.
    constexpr int32_t GetMechState(int32_t mechId) const {
        if (mechId < 0 || mechId >= MaxMechanisms) {
            return 0;
        }
        return static_cast<int32_t>((Packed >> (24 + 3 * mechId)) & 7u);
    }
    constexpr bool GetToggle(int32_t bit) const {
        return bit >= 0 && bit < 8 && ((Packed >> (8 + bit)) & 1u) != 0;
    }
    constexpr bool HasAltarSeal(int32_t bit) const {
        return bit >= 0 && bit < 8 && ((Packed >> (16 + bit)) & 1u) != 0;
    }

    constexpr PuzzleState WithPlayer(int32_t nodeId) const {
        return PuzzleState((Packed & ~uint64_t{0xFF}) | (static_cast<uint64_t>(nodeId) & 0xFFu));
    }
    constexpr PuzzleState WithToggleMask(int32_t mask) const {
        return PuzzleState((Packed & ~(uint64_t{0xFF} << 8)) | ((static_cast<uint64_t>(mask) & 0xFFu) << 8));
    }
    // Bits outside 0..7 leave the state unchanged.
    constexpr PuzzleState WithFlippedToggle(int32_t bit) const {
        return bit < 0 || bit >= 8 ? *this : PuzzleState(Packed ^ (uint64_t{1} << (8 + bit)));
    }
    constexpr PuzzleState WithAltarSealMask(int32_t mask) const {
        return PuzzleState((Packed & ~(uint64_t{0xFF} << 16)) |
                           ((static_cast<uint64_t>(mask) & 0xFFu) << 16));
    }
    // Lighting a lit seal changes nothing; bits outside 0..7 leave the state unchanged.
    constexpr PuzzleState WithAltarSealLit(int32_t bit) const {
        return bit < 0 || bit >= 8 ? *this : PuzzleState(Packed | (uint64_t{1} << (16 + bit)));
    }
    // The value is cut to 3 bits; ids outside 0..7 have no slot and leave the state unchanged.
    constexpr PuzzleState WithMechState(int32_t mechId, int32_t value) const {
        if (mechId < 0 || mechId >= MaxMechanisms) {
            return *this;
        }
        const int shift = 24 + 3 * mechId;
        return PuzzleState((Packed & ~(uint64_t{7} << shift)) |
                           ((static_cast<uint64_t>(value) & 7u) << shift));
    }

    // Start node, initial toggles, no altar lit, every mechanism at its initial state (list order).
    static PuzzleState CreateInitial(const LevelDefinition& level);

    constexpr bool Equals(PuzzleState other) const { return Packed == other.Packed; }
    friend constexpr bool operator==(PuzzleState a, PuzzleState b) = default;

    // Low 32 bits XOR high 32 bits.
    constexpr int32_t GetHashCode() const {
        return static_cast<int32_t>(static_cast<uint32_t>(Packed) ^ static_cast<uint32_t>(Packed >> 32));
    }
};

} // namespace Qiluan::Core

template <>
struct std::hash<Qiluan::Core::PuzzleState> {
    size_t operator()(Qiluan::Core::PuzzleState s) const noexcept {
        return static_cast<uint32_t>(s.GetHashCode());
    }
};
