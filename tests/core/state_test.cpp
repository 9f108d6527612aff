/*
 * Pins the bit layout of PuzzleState, which packs a whole game position into one integer: player
 * in bits 0-7, toggles in 8-15, altar seals in 16-23, then eight mechanism slots of three bits
 * each. The With methods return changed copies, so calls can be chained and the source stays as it
 * was.
 */
#include "core/LevelDefinition.h"
#include "core/PuzzleState.h"

#include <gtest/gtest.h>

using namespace Qiluan::Core;

TEST(PuzzleState, FieldsOccupyTheirBits) {
    const PuzzleState s = PuzzleState()
                              .WithPlayer(23)
                              .WithToggleMask(0x81)
                              .WithAltarSealMask(0x03)
                              .WithMechState(0, 5)
                              .WithMechState(7, 6);
    // Slot n starts at bit 24 + 3n, so slot 7 starts at 45; the shift needs a 64-bit operand.
    EXPECT_EQ(s.Packed, 23u | (0x81u << 8) | (0x03u << 16) | (uint64_t{5} << 24) | (uint64_t{6} << 45));
    EXPECT_EQ(s.PlayerNodeId(), 23);
    EXPECT_EQ(s.ToggleMask(), 0x81);
    EXPECT_EQ(s.AltarSealMask(), 3);
    EXPECT_TRUE(s.GetToggle(0));
    EXPECT_TRUE(s.GetToggle(7));
    EXPECT_FALSE(s.GetToggle(1));
    EXPECT_TRUE(s.HasAltarSeal(1));
    EXPECT_EQ(s.GetMechState(7), 6);
    EXPECT_EQ(s.Packed >> 48, 0u);
}

TEST(PuzzleState, OutOfRangeReadsAreZeroOrFalse) {
    // All 48 used bits are set, so a read running past the toggle byte would hit altar bit 0 and
    // return true.
    const PuzzleState s(0xFFFFFFFFFFFFull);
    for (const int32_t id : {8, -1, 100}) {
        EXPECT_EQ(s.GetMechState(id), 0) << id;
        EXPECT_FALSE(s.GetToggle(id)) << id;
        EXPECT_FALSE(s.HasAltarSeal(id)) << id;
    }
}

TEST(PuzzleState, WritersMaskAndLeaveOtherBitsAlone) {
    const PuzzleState base(0x0000ABCDEF123456ull);
    const PuzzleState m = base.WithMechState(3, 9);
    // 9 is cut to its low three bits, 1. The slot held 6, so writing without clearing it first
    // would give 7.
    EXPECT_EQ(m.GetMechState(3), 1);
    EXPECT_EQ(m.Packed & ~(uint64_t{7} << 33), base.Packed & ~(uint64_t{7} << 33));
    EXPECT_EQ(base.WithFlippedToggle(2).WithFlippedToggle(2), base);
    const PuzzleState lit = PuzzleState().WithAltarSealLit(1);
    EXPECT_EQ(lit.WithAltarSealLit(1), lit);
    // 300 - 256 = 44: the excess bit is dropped and must not spill into the toggles.
    EXPECT_EQ(PuzzleState().WithPlayer(300).PlayerNodeId(), 44);
    EXPECT_EQ(base.WithToggleMask(0x1FF).ToggleMask(), 0xFF);
    EXPECT_EQ(base.WithAltarSealMask(0x100).AltarSealMask(), 0);
    // Writes to slots that do not exist change nothing.
    EXPECT_EQ(base.WithMechState(8, 3), base);
    EXPECT_EQ(base.WithFlippedToggle(9), base);
}

TEST(PuzzleState, CreateInitialFollowsListOrder) {
    LevelDefinition level;
    level.StartNodeId = 0;
    MechanismDef m;
    m.Id = 0;
    m.InitialState = 1;
    level.Mechanisms.push_back(m);
    // 16777216 is 1 << 24: state 1 in slot 0 and zero elsewhere.
    EXPECT_EQ(PuzzleState::CreateInitial(level).Packed, 16777216u);

    level.StartNodeId = 261; // cut to 8 bits
    level.InitialToggleMask = 0x101;
    MechanismDef again = m;
    again.InitialState = 10; // a later record with the same id wins, cut to 3 bits
    level.Mechanisms.push_back(again);
    const PuzzleState s = PuzzleState::CreateInitial(level);
    EXPECT_EQ(s.PlayerNodeId(), 5);
    EXPECT_EQ(s.ToggleMask(), 1);
    EXPECT_EQ(s.AltarSealMask(), 0);
    // 10 is 1010 in binary and its low three bits give 2. Merging with the first record's 1 would
    // give 3.
    EXPECT_EQ(s.GetMechState(0), 2);
}

TEST(PuzzleState, EqualityAndHash) {
    const PuzzleState a(0x123456789ABCull), b(0x123456789ABCull), c(0x123456789ABDull);
    EXPECT_TRUE(a == b);
    EXPECT_TRUE(a.Equals(b));
    EXPECT_FALSE(a == c);
    EXPECT_EQ(a.GetHashCode(), b.GetHashCode());
    // The hash folds the upper 32 bits onto the lower ones by XOR.
    EXPECT_EQ(static_cast<uint32_t>(a.GetHashCode()), 0x56789ABCu ^ 0x1234u);
    EXPECT_EQ(std::hash<PuzzleState>{}(a), std::hash<PuzzleState>{}(b));
}
