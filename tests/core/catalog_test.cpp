#include "core/CatalogBuilders.h"
#include "core/Int3.h"
#include "core/LevelDefinition.h"
#include "core/PuzzleGraphEngine.h"
#include "core/PuzzleMove.h"
#include "core/PuzzleSolver.h"
#include "core/PuzzleState.h"
#include "core/TangLevelCatalog.h"
#include "core/TangPaletteUtil.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

using namespace Qiluan::Core;

namespace {

// Built on first use and kept until the program ends, so references and node pointers taken from
// it stay valid across tests.
const std::vector<LevelDefinition>& Levels() {
    static const std::vector<LevelDefinition> levels = TangLevelCatalog::CreateAllLevels();
    return levels;
}

// Each chapter solved once from its initial state (the searches are the slow part of this suite).
const SolverReport& SolvedFromStart(int index) {
    // The first call solves all chapters, whatever index it asks for, so the first test to get
    // here carries the whole cost. Later calls just read the stored reports.
    static const std::vector<SolverReport> reports = [] {
        std::vector<SolverReport> all;
        for (const LevelDefinition& level : Levels()) {
            // The state limit is far above the bounds used for play in the last test, so that the
            // largest chapter can be solved from its start.
            all.push_back(PuzzleSolver::SolveExact(level, 10'000'000));
        }
        return all;
    }();
    return reports.at(static_cast<size_t>(index));
}

// Chapters are counted from zero, so Chapter(0) is the tutorial. An index outside the catalog
// throws instead of reading past the end.
const LevelDefinition& Chapter(int index) {
    return Levels().at(static_cast<size_t>(index));
}

std::vector<int32_t> NodeIds(const LevelDefinition& level) {
    std::vector<int32_t> ids;
    for (const NodeDef& node : level.Nodes) {
        ids.push_back(node.Id);
    }
    return ids;
}

// The quarter turns of a rotating mechanism for which a tile's normal points up.
std::vector<int32_t> StatesFacingUp(const LevelDefinition& level, int32_t nodeId) {
    // An unknown node or one on no mechanism gives an empty list, just like a tile that never
    // faces up. A tile whose normal is Up, on a mechanism turning about X, gives {0}: any other
    // quarter turn tips it sideways or over.
    const NodeDef* node = level.GetNode(nodeId);
    const MechanismDef* mech = node ? level.GetMechanism(node->MechanismId) : nullptr;
    std::vector<int32_t> states;
    if (mech == nullptr) {
        return states;
    }
    for (int32_t s = 0; s < mech->StateCount; ++s) {
        if (node->LocalNormal.Rotate90(mech->Axis, s) == Int3::Up) {
            states.push_back(s);
        }
    }
    return states;
}

// Plays `steps` from `state` through the rules; a step the rules refuse fails the test.
PuzzleState Replay(const LevelDefinition& level, PuzzleState state, const std::vector<SolverStep>& steps) {
    for (const SolverStep& step : steps) {
        const MoveResult move = ApplyMove(level, state, Move::FromStep(step));
        EXPECT_TRUE(move.Ok()) << step.Note << ": " << move.Reason();
        state = move.After;
    }
    return state;
}

} // namespace

TEST(TangLevelCatalog, SixChaptersInOrderWithIndicesAndWorkingLookups) {
    struct Expected {
        const char* id;
        const char* chapterNumber;
        int32_t startNode;
        int32_t goalNode;
        int32_t altarMask;
        size_t mechanisms;
        size_t nodes;
        float cameraOrthoSize;
        ArchTheme theme;
    };
    const Expected expected[] = {
        {"L0_TutorialPenglai", "序回", 0, 23, 3, 1, 12, 6.2f, ArchTheme::HangingTemplePenglai},
        {"L1_VermilionEaves", "第一回", 0, 45, 3, 4, 26, 7.8f, ArchTheme::HangingTemplePenglai},
        {"L2_TwinArmillary", "第二回", 0, 55, 3, 4, 34, 8.4f, ArchTheme::YingxianStarBronze},
        {"L3_PhantomCorridor", "第三回", 0, 65, 3, 4, 23, 8.4f, ArchTheme::DunhuangLotusArch},
        {"L4_InvertedHeaven", "第四回", 0, 75, 7, 5, 35, 8.6f, ArchTheme::GuanghanWhiteJade},
        {"L5_TaijiPalace", "第五回", 0, 85, 7, 6, 34, 9.0f, ArchTheme::DamingSumeruImperial},
    };
    // Stops the test on a wrong count, since the loop below indexes Levels() by the length of the
    // table.
    ASSERT_EQ(Levels().size(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i) {
        const LevelDefinition& level = Levels()[i];
        const Expected& e = expected[i];
        SCOPED_TRACE(e.id);
        EXPECT_EQ(level.Index, static_cast<int32_t>(i));
        EXPECT_EQ(level.Id, e.id);
        EXPECT_EQ(level.ChapterNumber, e.chapterNumber);
        EXPECT_EQ(level.IsTutorial, i == 0);
        EXPECT_EQ(level.StartNodeId, e.startNode);
        EXPECT_EQ(level.GoalNodeId, e.goalNode);
        EXPECT_EQ(level.RequiredAltarSealMask, e.altarMask);
        EXPECT_EQ(level.InitialToggleMask, 0);
        EXPECT_EQ(level.Mechanisms.size(), e.mechanisms);
        EXPECT_EQ(level.Nodes.size(), e.nodes);
        EXPECT_FLOAT_EQ(level.CameraOrthoSize, e.cameraOrthoSize);
        EXPECT_EQ(level.ArchitectureTheme, e.theme);

        // The catalog has built the indices: lookups work on the returned list as it is.
        const NodeDef* start = level.GetNode(level.StartNodeId);
        const NodeDef* goal = level.GetNode(level.GoalNodeId);
        // The checks below dereference both pointers, so a missing node must end the test here.
        ASSERT_NE(start, nullptr);
        ASSERT_NE(goal, nullptr);
        EXPECT_EQ(start->Kind, NodeKind::Start);
        EXPECT_EQ(goal->Kind, NodeKind::Goal);
        // Compares addresses, not contents: the lookup must lead to the element in this level's
        // own list. An index still pointing into another copy of the list would fail here.
        EXPECT_EQ(level.GetNode(level.Nodes.back().Id), &level.Nodes.back());
        EXPECT_EQ(level.GetMechanism(0), &level.Mechanisms.front());
        // An id that no chapter uses must give null. The highest id in the catalog is 91.
        EXPECT_EQ(level.GetNode(255), nullptr);
    }
}

// List order is data (it decides route and solver tie-breaks), so it is pinned here.
TEST(TangLevelCatalog, NodeListOrder) {
    const std::vector<std::vector<int32_t>> expected = {
        {0, 1, 2, 10, 11, 12, 20, 21, 22, 23, 30, 31},
        {0, 1, 2, 3, 10, 11, 15, 16, 17, 18, 20, 21, 25, 26, 27, 28, 30, 31, 40, 41, 42, 43, 44, 45, 50, 51},
        {0,  1,  2,  3,  4,  5,  6,  7,  8,  10, 11, 12, 13, 14, 15, 20, 21,
         22, 23, 24, 25, 30, 31, 32, 33, 34, 35, 36, 37, 50, 51, 55, 60, 61},
        {0, 1, 10, 11, 15, 20, 21, 22, 25, 26, 27, 30, 32, 33, 34, 35, 36, 50, 51, 52, 65, 70, 71},
        {0,  1,  2,  10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 25, 30, 31, 32, 33,
         34, 40, 41, 42, 43, 50, 51, 52, 53, 54, 55, 60, 61, 74, 75, 80, 81},
        // 46 and 47 come before 41 on purpose.
        {0,  1,  2,  10, 11, 20, 21, 22, 30, 31, 32, 33, 34, 35, 40, 46, 47,
         41, 42, 43, 44, 45, 48, 50, 51, 52, 53, 54, 55, 60, 84, 85, 90, 91},
    };
    for (size_t i = 0; i < expected.size(); ++i) {
        // Comparing whole vectors catches a missing, added or moved node alike.
        EXPECT_EQ(NodeIds(Chapter(static_cast<int>(i))), expected[i]) << "chapter " << i;
    }
}

// Limits the packed state and the rules rely on; nothing validates definitions at run time.
TEST(TangLevelCatalog, EveryChapterKeepsTheDataInvariants) {
    for (const LevelDefinition& level : Levels()) {
        SCOPED_TRACE(level.Id);
        std::set<int32_t> nodeIds;
        int32_t altarBits = 0;
        for (const NodeDef& node : level.Nodes) {
            SCOPED_TRACE("node " + std::to_string(node.Id));
            // insert reports false in second when the id is already in the set.
            EXPECT_TRUE(nodeIds.insert(node.Id).second) << "repeated node id";
            EXPECT_GE(node.Id, 0);
            // With 0 as the lower bound, this keeps ids within what eight bits can hold.
            EXPECT_LE(node.Id, 255);
            EXPECT_TRUE(node.MechanismId == -1 || level.GetMechanism(node.MechanismId) != nullptr);
            EXPECT_EQ(node.RoofTier, 1);
            switch (node.Kind) {
            case NodeKind::ToggleSeal:
            case NodeKind::AltarSeal:
                // For toggle and altar seals SealIndex is a bit number, so 0 to 7 keeps the
                // resulting mask within eight bits.
                EXPECT_GE(node.SealIndex, 0);
                EXPECT_LE(node.SealIndex, 7);
                if (node.Kind == NodeKind::AltarSeal) {
                    // Collects the seals as a mask: seals 0 and 1 give 1 | 2 = 3, and seal 2 adds
                    // 4 to make 7. These are the two masks the chapters require.
                    altarBits |= 1 << node.SealIndex;
                }
                break;
            case NodeKind::PulseSeal:
                // For a pulse seal the same SealIndex field holds the id of the mechanism to move,
                // so it is looked up instead of range-checked.
                EXPECT_NE(level.GetMechanism(node.SealIndex), nullptr);
                EXPECT_NE(node.PulseDelta, 0);
                EXPECT_TRUE(node.PulseAltTargetId == -1 ||
                            level.GetMechanism(node.PulseAltTargetId) != nullptr);
                break;
            // The braces give pair its own scope. Without them the jump to default would cross its
            // initialization, which does not compile.
            case NodeKind::Portal: {
                const NodeDef* pair = level.GetNode(node.PortalPairNodeId);
                ASSERT_NE(pair, nullptr);
                EXPECT_EQ(pair->Kind, NodeKind::Portal);
                EXPECT_EQ(pair->PortalPairNodeId, node.Id) << "portals come in pairs";
                break;
            }
            default:
                // Other kinds must leave these fields at -1, so a seal number or portal partner on
                // a tile that is neither shows up here.
                EXPECT_EQ(node.SealIndex, -1);
                EXPECT_EQ(node.PortalPairNodeId, -1);
                break;
            }
        }
        // Every altar seal of a chapter is required, and every required bit has its seal.
        EXPECT_EQ(altarBits, level.RequiredAltarSealMask);

        for (size_t m = 0; m < level.Mechanisms.size(); ++m) {
            const MechanismDef& mech = level.Mechanisms[m];
            SCOPED_TRACE(mech.Name);
            // Other tests rely on this when they take a mechanism by position, as in
            // Mechanisms.at(0), and mean the one with that id.
            EXPECT_EQ(mech.Id, static_cast<int32_t>(m)) << "mechanisms are listed in id order";
            EXPECT_GE(mech.StateCount, 1);
            // Eight states make 7 the highest state number.
            EXPECT_LE(mech.StateCount, 8);
            EXPECT_GE(mech.InitialState, 0);
            EXPECT_LT(mech.InitialState, mech.StateCount);
            EXPECT_EQ(mech.StepDistance, 1);
            if (!mech.PlayerControllable) {
                EXPECT_EQ(mech.HandleLocalOffset, Int3::Zero);
            }
            for (const CouplingRule& rule : mech.Couplings) {
                EXPECT_NE(level.GetMechanism(rule.TargetMechanismId), nullptr);
                // A coupling with delta 0 would name a target and never move it.
                EXPECT_NE(rule.DeltaPerForwardStep, 0);
                // Every coupling hangs on the yin-yang switch.
                EXPECT_EQ(rule.ActiveWhenToggleBit, 0);
            }
            for (const InterlockRule& rule : mech.Interlocks) {
                const MechanismDef* other = level.GetMechanism(rule.OtherMechanismId);
                ASSERT_NE(other, nullptr);
                // A forbidden state at or above the state count could never occur, and the rule
                // would silently forbid nothing. With four states the highest useful value is 3.
                EXPECT_LT(rule.ForbiddenSelfState, mech.StateCount);
                EXPECT_LT(rule.ForbiddenOtherState, other->StateCount);
            }
        }
    }
}

TEST(TangLevelCatalog, PalettesAreReadableSixDigitColours) {
    const Rgba fallbackA{0.1f, 0.2f, 0.3f, 0.4f};
    const Rgba fallbackB{0.9f, 0.8f, 0.7f, 0.6f};
    for (const LevelDefinition& level : Levels()) {
        const PaletteDef& p = level.Palette;
        SCOPED_TRACE(p.Id);
        EXPECT_FALSE(p.Id.empty());
        // A list of pointers avoids copying the strings and lets one loop cover all the colour
        // fields.
        for (const std::string* hex :
             {&p.SkyTopHex, &p.SkyMidHex, &p.SkyHorizonHex, &p.FogHex, &p.SunHex, &p.MarbleTopHex,
              &p.VermilionWallHex, &p.ShadowWallHex, &p.GoldTrimHex, &p.EaveTealHex, &p.JadeAccentHex}) {
            // Seven characters are one leading sign and six digits.
            EXPECT_EQ(hex->size(), 7u) << *hex;
            // A readable colour does not depend on the fallback.
            const Rgba a = TangPaletteUtil::ParseHex(*hex, fallbackA);
            // The two fallbacks differ in each component, so text that could not be parsed would
            // give two different colours. Neither has an alpha of 1, which the next check asks
            // for.
            EXPECT_EQ(a, TangPaletteUtil::ParseHex(*hex, fallbackB)) << *hex;
            EXPECT_EQ(a.a, 1.0f);
        }
    }
    EXPECT_EQ(Chapter(0).Palette.Id, "Penglai_DawnTutorial");
    EXPECT_EQ(Chapter(5).Palette.Id, "Daming_ImperialGoldCrimson");
}

TEST(TangLevelCatalog, TutorialTexts) {
    const LevelDefinition& level = Chapter(0);
    EXPECT_EQ(level.Title, "初入蓬莱");
    EXPECT_EQ(level.Subtitle, "轻触引步 · 转轮成桥");
    EXPECT_EQ(level.PoemLine1, "初登青玉阙");
    EXPECT_EQ(level.PoemLine2, "一转见蓬莱");
    EXPECT_EQ(level.BackdropResource, "Backdrops/BG_L1_Penglai");
    EXPECT_EQ(level.Mechanisms.at(0).Name, "蓬莱初轮");
}

// The prologue's wheel is locked by its first altar seal and carries a three-tile bridge whose far end,
// after a half turn, touches node 20 on screen only.
TEST(TangLevelCatalog, TutorialBridgeGeometry) {
    const LevelDefinition& level = Chapter(0);
    const MechanismDef& wheel = level.Mechanisms.at(0);
    EXPECT_EQ(wheel.RequiredAltarMask, 1);
    EXPECT_EQ(wheel.InitialState, 1);
    EXPECT_TRUE(wheel.Couplings.empty());
    EXPECT_TRUE(wheel.Interlocks.empty());
    ASSERT_NE(level.GetNode(2), nullptr);
    EXPECT_EQ(level.GetNode(2)->Kind, NodeKind::AltarSeal);
    EXPECT_EQ(level.GetNode(2)->SealIndex, 0);

    // Works for nodes carried by this wheel, whose LocalPos is relative to its pivot. The node
    // must exist, as the pointer is not checked.
    const auto worldAt = [&](int32_t nodeId, int32_t state) {
        return wheel.Pivot + level.GetNode(nodeId)->LocalPos.Rotate90(wheel.Axis, state);
    };
    // Initial state: the bridge lies along Z.
    EXPECT_EQ(worldAt(11, 1).X, worldAt(12, 1).X);
    // Half turn: node 11 is the far end at (2,0,0); at state 0 node 12 is.
    EXPECT_EQ(worldAt(11, 2), (Int3{2, 0, 0}));
    // The half turn swaps the two ends: node 12 goes from (2,0,0) at state 0 to (0,0,0) at state
    // 2, while node 11 ends at (2,0,0). The bridge therefore turns about its middle, at X = 1.
    EXPECT_EQ(worldAt(12, 2), (Int3{0, 0, 0}));
    EXPECT_EQ(worldAt(12, 0), (Int3{2, 0, 0}));

    // One step to the right of the far end at (2,0,0). Node 20 is not in this cell but differs
    // from it by a depth shift of 4, which is what makes the seam optical.
    const Int3 besideBridgeEnd{3, 0, 0};
    int32_t k = 0;
    EXPECT_TRUE(Int3::TryGetIsoDepthShift(level.GetNode(20)->LocalPos - besideBridgeEnd, k));
    EXPECT_EQ(k, 4);
    // The builder must place node 20 by the same rule that TryGetIsoDepthShift reads back.
    EXPECT_EQ(CatalogBuild::Iso(3, 0, 0, 4), level.GetNode(20)->LocalPos);
}

// Turning tiles: which quarter turn makes each tile face up.
TEST(TangLevelCatalog, TurningTilesFaceUpInTheirState) {
    struct Case {
        int chapter;
        std::vector<int32_t> nodes;
        std::vector<int32_t> upStates;
    };
    // The four groups of chapter 4 take one quarter turn each, so at any state of the hall just
    // one group faces up. In chapter 2 the two halves of the bridge face up at 0 and 2, never
    // together.
    const Case cases[] = {
        {2, {10, 11}, {0}}, {2, {12, 13, 14}, {2}}, {4, {10, 11}, {0}},
        {4, {12, 13}, {1}}, {4, {14, 15, 16}, {2}}, {4, {17, 18, 19}, {3}},
    };
    for (const Case& c : cases) {
        for (int32_t id : c.nodes) {
            SCOPED_TRACE("chapter " + std::to_string(c.chapter) + " node " + std::to_string(id));
            // The complete list of states is compared, so a tile that also faced up in a second
            // state would fail.
            EXPECT_EQ(StatesFacingUp(Chapter(c.chapter), id), c.upStates);
        }
    }
    // Chapter 2 starts half-way: none of the folding bridge's tiles faces up.
    const MechanismDef& fold = Chapter(2).Mechanisms.at(0);
    EXPECT_EQ(fold.Axis, AxisKind::X);
    EXPECT_EQ(fold.InitialState, 1);
    // Chapter 4's hall turns about Z and cannot be ridden.
    const MechanismDef& hall = Chapter(4).Mechanisms.at(0);
    EXPECT_EQ(hall.Axis, AxisKind::Z);
    EXPECT_FALSE(hall.AllowRide);
    EXPECT_EQ(Chapter(4).GetNode(1)->Kind, NodeKind::Stair);
    EXPECT_EQ(Chapter(4).GetNode(1)->StairLocalDir, Int3::Right);
}

TEST(TangLevelCatalog, PhantomCorridorPortalPairs) {
    const LevelDefinition& level = Chapter(3);
    struct Pair {
        int32_t a, b, mechA, mechB;
    };
    // A mechanism id of -1 marks a fixed gate: node 26 stands still while its partner 30 rides on
    // mechanism 2. In the first pair both gates are carried.
    for (const Pair& p : {Pair{11, 21, 0, 1}, Pair{26, 30, -1, 2}}) {
        const NodeDef* a = level.GetNode(p.a);
        const NodeDef* b = level.GetNode(p.b);
        ASSERT_NE(a, nullptr);
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(a->PortalPairNodeId, p.b);
        EXPECT_EQ(b->PortalPairNodeId, p.a);
        EXPECT_EQ(a->MechanismId, p.mechA);
        EXPECT_EQ(b->MechanismId, p.mechB);
    }
    // Two pairs make four portals, so this count rules out a portal beyond those listed above.
    int portals = 0;
    for (const NodeDef& node : level.Nodes) {
        portals += node.Kind == NodeKind::Portal ? 1 : 0;
    }
    EXPECT_EQ(portals, 4);
}

TEST(TangLevelCatalog, TaijiPulseSealSwitchesTargetWithYinYang) {
    const NodeDef* seal = Chapter(5).GetNode(22);
    ASSERT_NE(seal, nullptr);
    EXPECT_EQ(seal->Kind, NodeKind::PulseSeal);
    // With the toggle bit named by PulseToggleBit off, the seal drives mechanism 4 from SealIndex.
    // With it on, it drives mechanism 3 from PulseAltTargetId.
    EXPECT_EQ(seal->SealIndex, 4);
    EXPECT_EQ(seal->PulseDelta, 1);
    EXPECT_EQ(seal->PulseToggleBit, 0);
    EXPECT_EQ(seal->PulseAltTargetId, 3);
    EXPECT_EQ(seal->PulseAltDelta, 1);
    // It is the only pulse alternative in the game.
    int alternatives = 0;
    for (const LevelDefinition& level : Levels()) {
        for (const NodeDef& node : level.Nodes) {
            // The conditional takes in the whole || expression, so a node with both fields set
            // still counts once.
            alternatives += node.PulseAltTargetId != -1 || node.PulseToggleBit != -1 ? 1 : 0;
        }
    }
    EXPECT_EQ(alternatives, 1);

    const LevelDefinition& level = Chapter(5);
    const PuzzleState initial = PuzzleState::CreateInitial(level);
    struct Case {
        bool yinYangOn;
        const char* description;
        int32_t movedMech;
    };
    for (const Case& c :
         {Case{false, "PulseSeal -> Mech[4] +1", 4}, Case{true, "PulseSeal -> Mech[3] +1", 3}}) {
        // Chapters start with a toggle mask of 0, so flipping bit 0 of the initial state turns
        // yin-yang on.
        const PuzzleState before = c.yinYangOn ? initial.WithFlippedToggle(0) : initial;
        bool triggered = false;
        std::string description;
        const PuzzleState after =
            PuzzleGraphEngine::ApplyArrivalTrigger(level, before, 22, triggered, description);
        EXPECT_TRUE(triggered);
        EXPECT_EQ(description, c.description);
        // Goes through all mechanisms, not just the driven one, so a pulse that also moved a
        // neighbour would fail. The expected state wraps: with four states, 3 + 1 gives 0.
        for (const MechanismDef& mech : level.Mechanisms) {
            const int32_t expected = mech.Id == c.movedMech
                                         ? (before.GetMechState(mech.Id) + 1) % mech.StateCount
                                         : before.GetMechState(mech.Id);
            EXPECT_EQ(after.GetMechState(mech.Id), expected) << "mechanism " << mech.Id;
        }
    }
}

// Tiles that the chapters do not turn keep the defaults of the node constructor.
TEST(TangLevelCatalog, OnlyTheListedTilesLeaveTheDefaults) {
    // Pairs of chapter index and node id. Nodes 10 and 11 of chapters 2 and 4 are absent although
    // they turn, because their own normal is Up and they face up at state 0.
    const std::set<std::pair<int, int32_t>> special = {
        {2, 12}, {2, 13}, {2, 14}, {4, 12}, {4, 13}, {4, 14}, {4, 15}, {4, 16}, {4, 17}, {4, 18}, {4, 19},
    };
    for (const LevelDefinition& level : Levels()) {
        for (const NodeDef& node : level.Nodes) {
            if (!special.contains({level.Index, node.Id})) {
                // The listed tiles are left out here; TurningTilesFaceUpInTheirState covers their
                // normals.
                EXPECT_EQ(node.LocalNormal, Int3::Up) << level.Id << " node " << node.Id;
            }
            // Stands outside the condition, so it holds for the turning tiles too.
            EXPECT_EQ(node.StairLocalDir, Int3::Right) << level.Id << " node " << node.Id;
        }
    }

    // The arguments go by position, so they are chosen to expose a swap: three different
    // coordinates, and opposite values for roof and lantern.
    const NodeDef made = CatalogBuild::Node(7, 2, 1, -2, 3, NodeKind::PulseSeal, TileVisualStyle::SealDais, 5,
                                            true, false, 4, -2, 9);
    EXPECT_EQ(made.LocalPos, (Int3{1, -2, 3}));
    EXPECT_EQ(made.LocalNormal, Int3::Up);
    EXPECT_EQ(made.StairLocalDir, Int3::Right);
    EXPECT_EQ(made.RoofTier, 1);
    EXPECT_EQ(made.PulseAltTargetId, -1);
    EXPECT_EQ(made.PulseAltDelta, 0);
    EXPECT_EQ(made.PulseToggleBit, -1);
    EXPECT_EQ(made.PulseDelta, -2);
    EXPECT_EQ(made.PortalPairNodeId, 9);
    EXPECT_TRUE(made.HasRoof);
    EXPECT_FALSE(made.HasLantern);
}

// The chapters are tuned puzzles: their shortest solutions have these lengths, and replaying a solution
// never puts two tiles in one cell nor hides a walkable tile.
TEST(TangLevelCatalog, EveryChapterIsSolvableInItsOptimalStepCount) {
    ASSERT_EQ(Levels().size(), 6u);
    for (const LevelDefinition& level : Levels()) {
        SCOPED_TRACE(level.Id);
        const SolverReport& report = SolvedFromStart(level.Index);
        EXPECT_TRUE(report.Solvable);
        EXPECT_EQ(report.ShortestMacroSteps, level.VerifiedOptimalSteps);
        EXPECT_EQ(report.CollisionErrors, 0);
        EXPECT_EQ(report.OcclusionWarnings, 0);
        EXPECT_TRUE(report.Diagnostics.empty());
        EXPECT_TRUE(PuzzleGraphEngine::IsGoalReached(
            level, Replay(level, PuzzleState::CreateInitial(level), report.Solution)));
    }
}

// At first only the start terrace is reachable, and the wheel waits for the first altar seal.
TEST(TangLevelCatalog, TutorialOpensStepByStep) {
    const LevelDefinition& level = Chapter(0);
    const PuzzleState start = PuzzleState::CreateInitial(level);
    std::vector<int32_t> reachable;
    for (const NodeDef& node : level.Nodes) {
        if (node.Id != level.StartNodeId && PuzzleGraphEngine::FindWalkPath(level, start, 0, node.Id)) {
            reachable.push_back(node.Id);
        }
    }
    EXPECT_EQ(reachable, (std::vector<int32_t>{1, 2}));

    const MoveResult locked = ApplyMove(level, start, Move::Operate(0, 1));
    EXPECT_FALSE(locked.Ok());
    EXPECT_EQ(locked.Reason(), "Mechanism is locked by seal");

    const PuzzleState onSeal = PuzzleGraphEngine::ApplyArrivalTrigger(level, start, 2);
    const MoveResult turned = ApplyMove(level, onSeal, Move::Operate(0, 1));
    ASSERT_TRUE(turned.Ok()) << turned.Reason();
    EXPECT_EQ(turned.After.GetMechState(0), 2);

    // With the bridge half-turned its far end is node 11, and the only optical seam of the route is 11 -> 20.
    const auto route = PuzzleGraphEngine::FindWalkPath(level, turned.After, 2, 21);
    ASSERT_TRUE(route.has_value());
    std::vector<GraphEdge> seams;
    for (const GraphEdge& edge : *route) {
        if (edge.Kind == EdgeKind::OpticalIllusion) {
            seams.push_back(edge);
        }
    }
    ASSERT_EQ(seams.size(), 1u);
    EXPECT_EQ(seams[0].FromId, 11);
    EXPECT_EQ(seams[0].ToId, 20);
    EXPECT_EQ(seams[0].OpticalDepthJump, 4);
    EXPECT_EQ(seams[0].StepDir, Int3::Right);
}

TEST(TangLevelCatalog, TwinArmillaryFoldingBridgeStartsOutOfTheWalkGraph) {
    const LevelDefinition& level = Chapter(2);
    const AdjacencyMap graph = PuzzleGraphEngine::BuildAdjacency(level, PuzzleState::CreateInitial(level));
    // The bridge starts at state 1, while nodes 10 and 11 face up at 0 and nodes 12 to 14 at 2.
    // Tiles that do not face up get no entry in the graph at all, not an entry without edges.
    for (int32_t id : {10, 11, 12, 13, 14}) {
        EXPECT_FALSE(graph.Contains(id)) << "node " << id;
    }
}

// Where a moon gate leads moves with the mechanism that carries its partner.
TEST(TangLevelCatalog, PhantomCorridorPortalFollowsItsWheel) {
    const LevelDefinition& level = Chapter(3);
    const PuzzleState initial = PuzzleState::CreateInitial(level);
    // Mechanism 1 carries node 21, the partner of gate 11. The arrival must name node 21 in all
    // four positions: the id stays the same and the place of that node turns with the wheel.
    for (int32_t wheel = 0; wheel < 4; ++wheel) {
        bool triggered = false;
        std::string description;
        const PuzzleState after = PuzzleGraphEngine::ApplyArrivalTrigger(
            level, initial.WithMechState(1, wheel), 11, triggered, description);
        EXPECT_TRUE(triggered) << "wheel state " << wheel;
        EXPECT_EQ(after.PlayerNodeId(), 21);
        EXPECT_EQ(description, "Portal 11 -> 21");
    }
}

// The last chapter lies beyond the bounded searches of play from its start, but not from half-way.
TEST(TangLevelCatalog, TaijiIsBeyondTheBoundedSearchesFromItsStart) {
    const LevelDefinition& level = Chapter(5);
    const PuzzleState initial = PuzzleState::CreateInitial(level);
    // Both bounds must give up in the same way. The single diagnostic names the limit, which sets
    // this result apart from a search that ran out of states.
    for (int32_t bound : {120000, 80000}) {
        const SolverReport report = PuzzleSolver::SolveFromState(level, initial, bound, false);
        EXPECT_FALSE(report.Solvable);
        EXPECT_TRUE(report.Solution.empty());
        ASSERT_EQ(report.Diagnostics.size(), 1u);
        EXPECT_EQ(report.Diagnostics[0], "Hit maxStates=" + std::to_string(bound) + " without finding goal");
    }

    const SolverReport& full = SolvedFromStart(5);
    // The slice below takes the first 21 steps, so the length must be known before the iterators
    // are formed.
    ASSERT_EQ(full.Solution.size(), 42u);
    const size_t played = 21;
    // Half of the 42 steps, replayed through the rules, so halfWay is a state that play can really
    // reach.
    const PuzzleState halfWay =
        Replay(level, initial, {full.Solution.begin(), full.Solution.begin() + static_cast<long>(played)});
    for (int32_t bound : {120000, 80000}) {
        const SolverReport report = PuzzleSolver::SolveFromState(level, halfWay, bound, false);
        EXPECT_TRUE(report.Solvable) << bound;
        // The rest of a shortest solution is itself shortest, since a quicker ending would also
        // shorten the whole. From half-way the answer must therefore be 42 - 21 = 21 steps under
        // both bounds.
        EXPECT_EQ(report.ShortestMacroSteps, static_cast<int32_t>(full.Solution.size() - played)) << bound;
    }
}
