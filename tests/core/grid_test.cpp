/*
 * Pins down the small value types the rules stand on: integer vectors with quarter turns and an
 * isometric projection, the defaults and id lookup of level records, and the parsing of hex
 * colours. The tests share no state. Several probe odd input, such as an unknown axis or a
 * malformed colour, and expect a fixed fallback value.
 */
#include "core/Int3.h"
#include "core/LevelDefinition.h"
#include "core/TangPaletteUtil.h"

#include <gtest/gtest.h>

#include <climits>

using namespace Qiluan::Core;

TEST(Int3, Rotate90StepsReduceModuloFour) {
    const Int3 v{1, 2, 3};
    for (AxisKind axis : {AxisKind::X, AxisKind::Y, AxisKind::Z}) {
        EXPECT_EQ(v.Rotate90(axis, 4), v);
        EXPECT_EQ(v.Rotate90(axis, 8), v);
        EXPECT_EQ(v.Rotate90(axis, 0), v);
        // In C++ -5 % 4 is -1, so negative steps must still be brought into 0 to 3: both -1 and -5
        // become 3.
        EXPECT_EQ(v.Rotate90(axis, -1), v.Rotate90(axis, 3));
        EXPECT_EQ(v.Rotate90(axis, -5), v.Rotate90(axis, 3));
    }
    EXPECT_EQ(v.Rotate90(static_cast<AxisKind>(7), 1), v);
}

TEST(Int3, Rotate90PositiveSense) {
    // Positive turns run cyclically, X to Y, Y to Z and Z to X, so Right (+X) turned about Y
    // points along -Z, which is Back.
    EXPECT_EQ(Int3::Right.Rotate90(AxisKind::Y, 1), Int3::Back);
    EXPECT_EQ(Int3::Up.Rotate90(AxisKind::X, 1), Int3::Forward);
    EXPECT_EQ(Int3::Right.Rotate90(AxisKind::Z, 1), Int3::Up);
    EXPECT_EQ(Int3::Forward.Rotate90(AxisKind::Y, 1), Int3::Right);
}

TEST(Int3, AxisVectorFallsBackToUp) {
    EXPECT_EQ(Int3::AxisVector(AxisKind::X), Int3::Right);
    EXPECT_EQ(Int3::AxisVector(AxisKind::Z), Int3::Forward);
    EXPECT_EQ(Int3::AxisVector(static_cast<AxisKind>(3)), Int3::Up);
}

TEST(Int3, IsoDepthShift) {
    struct Case {
        Int3 delta;
        bool ok;
        int k;
    };
    const Case cases[] = {
        {{2, -2, 2}, true, 2}, {{-3, 3, -3}, true, -3}, {{1, -1, 0}, false, 0}, {{0, 0, 0}, true, 0}};
    for (const Case& c : cases) {
        // Starting from 99 shows that k is set to 0 on failure too. A zero delta also gives 0 but
        // returns true, so only the return value tells them apart.
        int32_t k = 99;
        EXPECT_EQ(Int3::TryGetIsoDepthShift(c.delta, k), c.ok) << c.delta.ToString();
        EXPECT_EQ(k, c.k) << c.delta.ToString();
    }
}

TEST(Int3, TextHashAndWrap) {
    EXPECT_EQ(Int3(-2, 0, 5).ToString(), "(-2,0,5)");
    EXPECT_EQ(Int3(1, 2, 3).GetHashCode(), Int3(1, 2, 3).GetHashCode());
    EXPECT_EQ(Int3(1, 0, 0).GetHashCode(), 73856093);
    // The sum must wrap round; plain signed overflow would be undefined behaviour.
    EXPECT_EQ((Int3{INT_MAX, 0, 0} + Int3::Right).X, INT_MIN);
    double sx = 0, sy = 0, d = 0;
    (Int3::IsoViewRay * 3).ProjectIso(sx, sy, d);
    // Moving along the view ray changes depth but not the place on screen, which is why tiles far
    // apart can look joined.
    EXPECT_NEAR(sx, 0.0, 1e-12);
    EXPECT_NEAR(sy, 0.0, 1e-12);
    EXPECT_GT(d, 0.0);
}

TEST(LevelDefinition, DefaultsMatchTheDataModel) {
    const NodeDef n;
    EXPECT_EQ(n.LocalNormal, Int3::Up);
    EXPECT_EQ(n.StairLocalDir, Int3::Right);
    EXPECT_EQ(n.SealIndex, -1);
    EXPECT_EQ(n.PulseDelta, 1);
    EXPECT_EQ(n.PulseAltTargetId, -1);
    EXPECT_EQ(n.PulseToggleBit, -1);
    EXPECT_EQ(n.PortalPairNodeId, -1);
    EXPECT_EQ(n.RoofTier, 1);
    const MechanismDef m;
    EXPECT_EQ(m.StateCount, 4);
    EXPECT_EQ(m.StepDistance, 1);
    EXPECT_TRUE(m.PlayerControllable && m.AllowRide && m.WrapAround);
    const CouplingRule c;
    EXPECT_EQ(c.ActiveWhenToggleBit, -1);
    EXPECT_TRUE(c.ActiveToggleValue);
    EXPECT_FLOAT_EQ(LevelDefinition{}.CameraOrthoSize, 7.5f);
}

TEST(LevelDefinition, LazyIndexAndLaterRecordWins) {
    LevelDefinition level;
    NodeDef a;
    a.Id = 4;
    a.PillarDepth = 1;
    NodeDef b = a;
    b.PillarDepth = 2;
    level.Nodes = {a, b};
    MechanismDef m;
    m.Id = 3;
    level.Mechanisms = {m};
    // No RebuildIndices call came before, so this first lookup has to build the index itself.
    ASSERT_NE(level.GetNode(4), nullptr);
    EXPECT_EQ(level.GetNode(4)->PillarDepth, 2);
    EXPECT_EQ(level.GetNode(5), nullptr);
    EXPECT_NE(level.GetMechanism(3), nullptr);
    EXPECT_EQ(level.GetMechanism(0), nullptr);
    const LevelDefinition copy = level; // indices are positions, so a copy looks up its own records
    EXPECT_EQ(copy.GetNode(4), &copy.Nodes[1]);
}

TEST(TangPaletteUtil, ParseHexForms) {
    const Rgba fb{0.1f, 0.2f, 0.3f, 0.4f};
    EXPECT_EQ(TangPaletteUtil::ParseHex("#FF0000", fb), (Rgba{1, 0, 0, 1}));
    EXPECT_EQ(TangPaletteUtil::ParseHex("#ff000080", fb).a, 128.0f / 255.0f);
    // Short forms double each digit: F becomes FF, and the 8 in #F008 becomes 0x88, not 0x80.
    EXPECT_EQ(TangPaletteUtil::ParseHex("#F00", fb), (Rgba{1, 0, 0, 1}));
    EXPECT_EQ(TangPaletteUtil::ParseHex("#F008", fb).a, 0x88 / 255.0f);
    for (const char* bad : {"", "#", "FF0000", "#GG0000", "#12345", "#1234567", "red"}) {
        EXPECT_EQ(TangPaletteUtil::ParseHex(bad, fb), fb) << bad;
    }
}
