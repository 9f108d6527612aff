// Every effect at its moment: the prologue and the portal chapter played by pointer input with the real
// effects behind a recorder, each step's effects checked against what the rules say that step did.
#include "Playthrough.h"

#include "gameplay/ChapterWorld.h"
#include "gameplay/TangEffects.h"

#include <gtest/gtest.h>

#include <map>

namespace Qiluan::Gameplay::Testing {
namespace {

struct VfxCall {
    std::string Kind;
    glm::vec3 A{0.0f};
    glm::vec3 B{0.0f};
    Color Col{0.0f};
    bool Flag = false;
    int PiecesInScene = 0; // objects the real effects had made for this call, counted right after it
};

struct VfxLog {
    std::vector<VfxCall> Calls;
    std::vector<bool> MovingStates;
    std::vector<const Engine::Transform*> TrailTargets;
    std::vector<VfxCall> Ripples;
    int Worlds = 0;
    // Counts the scene's objects of a name (set by the test: the recorder does not know the scene).
    std::function<int(std::string_view)> CountInScene;

    std::vector<VfxCall> Since(size_t from, const std::string& kind) const {
        std::vector<VfxCall> out;
        for (size_t i = from; i < Calls.size(); ++i) {
            if (Calls[i].Kind == kind) {
                out.push_back(Calls[i]);
            }
        }
        return out;
    }
};

// Records each call, then hands it to the game's real effects so that their pieces exist in the scene.
class RecordingVfx final : public IInteractiveVfx {
public:
    RecordingVfx(VfxLog& log, std::unique_ptr<IInteractiveVfx> inner) : _log(log), _inner(std::move(inner)) {}
    void DisposeAll() override { _inner->DisposeAll(); }
    void AttachRibbonStarlightTrail(Engine::Transform& t, Color gold, Color jade) override {
        _log.TrailTargets.push_back(&t);
        _inner->AttachRibbonStarlightTrail(t, gold, jade);
    }
    void SetHeroMovingState(bool moving) override {
        _log.MovingStates.push_back(moving);
        _inner->SetHeroMovingState(moving);
    }
    void TickBeacon(float time) override { _inner->TickBeacon(time); }
    void SetGuidanceBeacon(bool active, glm::vec3 pos, bool mech, int dir, Color gold, Color jade) override {
        _inner->SetGuidanceBeacon(active, pos, mech, dir, gold, jade);
    }
    void SetBeaconDragArrow(bool show, glm::vec3 along, glm::vec3 across, Color color) override {
        _inner->SetBeaconDragArrow(show, along, across, color);
    }
    void SpawnFootstepLotus(glm::vec3 p, Color jade, Color gold) override {
        Add("lotus", p, {}, jade);
        _inner->SpawnFootstepLotus(p, jade, gold);
    }
    void SpawnOpticalCrossingBurst(glm::vec3 p, Color gold, Color jade) override {
        Add("burst", p, {}, gold);
        _inner->SpawnOpticalCrossingBurst(p, gold, jade);
    }
    void SpawnOpticalAlignResonance(glm::vec3 p, Color gold, Color jade) override {
        Add("resonance", p, {}, gold);
        _inner->SpawnOpticalAlignResonance(p, gold, jade);
    }
    void SpawnSealLightPillar(glm::vec3 p, Color col, bool altar) override {
        const int before = Count("SealLightPillar");
        _inner->SpawnSealLightPillar(p, col, altar);
        Add("pillar", p, {}, col, altar);
        _log.Calls.back().PiecesInScene = Count("SealLightPillar") - before;
    }
    void SpawnMechanismPulse(glm::vec3 p, Color jade, Color gold) override {
        Add("pulse", p, {}, jade);
        _inner->SpawnMechanismPulse(p, jade, gold);
    }
    void SpawnPortalVortex(glm::vec3 entry, glm::vec3 exit, Color jade) override {
        const int before = Count("SealLightPillar");
        _inner->SpawnPortalVortex(entry, exit, jade);
        Add("vortex", entry, exit, jade);
        _log.Calls.back().PiecesInScene = Count("SealLightPillar") - before;
    }
    void SpawnVictoryLotusBloom(glm::vec3 p, Color gold, Color jade) override {
        const int before = Count("CelestialMote");
        _inner->SpawnVictoryLotusBloom(p, gold, jade);
        Add("bloom", p, {}, gold);
        _log.Calls.back().PiecesInScene = Count("CelestialMote") - before;
    }

private:
    int Count(std::string_view name) const { return _log.CountInScene ? _log.CountInScene(name) : 0; }
    void Add(std::string kind, glm::vec3 a, glm::vec3 b, Color col, bool flag = false) {
        _log.Calls.push_back({std::move(kind), a, b, col, flag});
    }
    VfxLog& _log;
    std::unique_ptr<IInteractiveVfx> _inner;
};

std::function<void(TangGameServices&)> RecordedRealEffects(VfxLog& log) {
    return [&log](TangGameServices& services) {
        UseTangEffects(services);
        services.CreateVfx = [&log, real = services.CreateVfx](Engine::Transform& root) {
            ++log.Worlds;
            return std::unique_ptr<IInteractiveVfx>(std::make_unique<RecordingVfx>(log, real(root)));
        };
        services.AttachRippleFadeOut = [&log, real = services.AttachRippleFadeOut](Engine::GameObject& ripple,
                                                                                   Engine::Renderer& renderer,
                                                                                   Color col) {
            log.Ripples.push_back({"ripple", ripple.GetTransform().Position(), {}, col});
            real(ripple, renderer, col);
        };
    };
}

void ExpectNear(glm::vec3 actual, glm::vec3 expected, const std::string& what) {
    EXPECT_LT(glm::distance(actual, expected), 1e-3f)
        << what << ": (" << actual.x << ", " << actual.y << ", " << actual.z << ") expected (" << expected.x
        << ", " << expected.y << ", " << expected.z << ")";
}

int CountObjectsNamed(const Engine::Scene& scene, std::string_view name) {
    int n = 0;
    for (const Engine::GameObject* obj : scene.Objects()) {
        n += obj->Name() == name ? 1 : 0;
    }
    return n;
}

constexpr glm::vec3 Up(0.0f, 1.0f, 0.0f);

// What each kind of effect was seen doing over the whole chapter.
using Seen = std::map<std::string, int>;

// Plays the chapter's shortest solution by pointer and checks, step by step, the effects that step made.
Seen PlayAndCheckEffects(GameHarness& game, VfxLog& log, int chapter) {
    Seen seen;
    game.Controller->StartLevel(chapter, false);
    game.Frame();
    const Core::LevelDefinition& level = *game.Controller->CurrentLevel();
    const Color gold = PaletteGold(&level);
    const Color jade = PaletteJade(&level);
    log.CountInScene = [&game](std::string_view name) {
        return CountObjectsNamed(game.Eng.GetScene(), name);
    };
    EXPECT_EQ(log.TrailTargets.size(), static_cast<size_t>(log.Worlds)) << "one trail for each world";
    if (ProtagonistController* hero = game.Controller->Protagonist();
        hero != nullptr && !log.TrailTargets.empty()) {
        EXPECT_EQ(log.TrailTargets.back(), &hero->GetTransform()) << "the trail follows her root";
    }
    const Core::SolverReport report =
        Core::PuzzleSolver::SolveFromState(level, PuzzleState::CreateInitial(level), 10'000'000, false);
    EXPECT_TRUE(report.Solvable);

    PuzzleState before = PuzzleState::CreateInitial(level);
    for (size_t i = 0; i < report.Solution.size(); ++i) {
        const SolverStep& step = report.Solution[i];
        SCOPED_TRACE("step " + std::to_string(i + 1) + ": " + step.Note);
        EXPECT_TRUE(game.WaitWhileBusy());
        game.Frame();
        const size_t callsFrom = log.Calls.size();
        const size_t ripplesFrom = log.Ripples.size();
        const size_t movingFrom = log.MovingStates.size();
        const Core::Move move = Core::Move::FromStep(step);
        const Core::MoveResult rules = Core::ApplyMove(level, before, move);
        const int seamsBefore = ForEachOpticalConnection(level, before, {});
        const int seamsAfter = ForEachOpticalConnection(level, rules.After, {});
        // A pulse marks where the mechanism stood when it was set moving.
        std::vector<glm::vec3> mechanismsAt;
        for (const Core::MechanismChange& change : rules.Changed) {
            MechanismView* view = game.Controller->FindMechanismView(change.MechanismId);
            mechanismsAt.push_back(view != nullptr ? view->GetTransform().Position() : glm::vec3(0.0f));
        }

        if (step.Kind == SolverActionKind::OperateMechanism) {
            const auto point = game.ScreenPointForHandle(step.TargetId);
            if (!point) {
                ADD_FAILURE() << "handle cannot be picked";
                return seen;
            }
            step.Delta > 0 ? game.Tap(*point) : game.RightTap(*point);
        } else {
            const auto point = game.ScreenPointForTile(step.TargetId);
            if (!point) {
                ADD_FAILURE() << "tile cannot be picked";
                return seen;
            }
            game.Tap(*point);
        }
        EXPECT_TRUE(game.WaitWhileBusy());
        game.Frames(60); // the tiles' step bounce settles: positions below are those at rest
        EXPECT_EQ(game.Controller->CurrentState().Packed, rules.After.Packed);

        // Mechanism pulses: one per mechanism whose state changed, at its view.
        const auto pulses = log.Since(callsFrom, "pulse");
        EXPECT_EQ(pulses.size(), rules.Changed.size());
        for (size_t k = 0; k < std::min(pulses.size(), rules.Changed.size()); ++k) {
            ExpectNear(pulses[k].A, mechanismsAt[k], "mechanism pulse");
            EXPECT_EQ(pulses[k].Col, jade);
        }
        seen["pulse"] += static_cast<int>(pulses.size());

        // Bridge resonance: a move that forms a new optical bridge (an arrival only when it triggered).
        const bool newBridge =
            seamsAfter > seamsBefore && (step.Kind == SolverActionKind::OperateMechanism ||
                                         (rules.Arrival.Kind != Core::ArrivalKind::Nothing &&
                                          rules.Arrival.Kind != Core::ArrivalKind::PortalWarp));
        const bool allAltarsLit =
            rules.Arrival.Kind == Core::ArrivalKind::AltarSealLit &&
            (rules.After.AltarSealMask() & level.RequiredAltarSealMask) == level.RequiredAltarSealMask;
        const auto resonances = log.Since(callsFrom, "resonance");
        EXPECT_EQ(resonances.size(), (newBridge ? 1u : 0u) + (allAltarsLit ? 1u : 0u));
        if (allAltarsLit && !resonances.empty()) {
            ExpectNear(resonances.front().A, game.Controller->GetNodeWorldCenter(level.GoalNodeId),
                       "all-seals resonance at the goal");
        }
        seen["resonance"] += static_cast<int>(resonances.size());
        seen["resonance at goal"] += allAltarsLit ? 1 : 0;

        if (step.Kind == SolverActionKind::OperateMechanism) {
            EXPECT_TRUE(log.Since(callsFrom, "lotus").empty());
            for (size_t k = movingFrom; k < log.MovingStates.size(); ++k) {
                EXPECT_FALSE(log.MovingStates[k]) << "she stands while a mechanism turns";
            }
            before = rules.After;
            continue;
        }

        // Lotuses: one for each tile she leaves and each she reaches, the last on the target.
        const auto lotuses = log.Since(callsFrom, "lotus");
        EXPECT_EQ(lotuses.size(), 2 * rules.Route.size());
        if (!lotuses.empty()) {
            ExpectNear(lotuses.back().A, game.Controller->GetNodeWorldCenter(step.TargetId), "arrival lotus");
            ExpectNear(lotuses.front().A, game.Controller->GetNodeWorldCenter(rules.Route.front().FromId),
                       "departure lotus");
        }
        seen["lotus"] += static_cast<int>(lotuses.size());

        // The trail's moving state followed the walk: on while she walked, off again once she stands.
        const bool movedWhileWalking = std::find(log.MovingStates.begin() + static_cast<long>(movingFrom),
                                                 log.MovingStates.end(), true) != log.MovingStates.end();
        EXPECT_TRUE(movedWhileWalking);
        EXPECT_FALSE(log.MovingStates.empty() || log.MovingStates.back())
            << "the trail rests when she stands";
        seen["moving"] += movedWhileWalking ? 1 : 0;

        // Optical crossing bursts: one per optical edge, at the far seam, each with its golden ripple.
        std::vector<glm::vec3> seams;
        for (const Core::GraphEdge& edge : rules.Route) {
            if (edge.Kind == Core::EdgeKind::OpticalIllusion) {
                const glm::vec3 d(edge.StepDir.X, edge.StepDir.Y, edge.StepDir.Z);
                seams.push_back(game.Controller->GetNodeWorldCenter(edge.ToId) - 0.5f * d);
            }
        }
        EXPECT_EQ(step.UsedOptical, !seams.empty());
        const auto bursts = log.Since(callsFrom, "burst");
        EXPECT_EQ(bursts.size(), seams.size());
        for (size_t k = 0; k < std::min(bursts.size(), seams.size()); ++k) {
            ExpectNear(bursts[k].A, seams[k], "optical crossing burst at the far seam");
        }
        seen["burst"] += static_cast<int>(bursts.size());

        std::vector<VfxCall> ripples(log.Ripples.begin() + static_cast<long>(ripplesFrom), log.Ripples.end());
        size_t nextRipple = 0;
        auto expectRipple = [&](glm::vec3 at, Color col, const std::string& what) {
            if (nextRipple >= ripples.size()) {
                ADD_FAILURE() << "no golden ripple for " << what;
                return;
            }
            ExpectNear(ripples[nextRipple].A, at + 0.04f * Up, what);
            EXPECT_EQ(ripples[nextRipple].Col, col) << what;
            ++nextRipple;
            ++seen["ripple"];
        };
        for (glm::vec3 seam : seams) {
            expectRipple(seam, {1.0f, 0.85f, 0.38f, 1.0f}, "ripple of an optical crossing");
        }

        // What the tile she arrived on did.
        const glm::vec3 arrivedAt = game.Controller->GetNodeWorldCenter(rules.Arrival.NodeId);
        const auto pillars = log.Since(callsFrom, "pillar");
        const auto vortices = log.Since(callsFrom, "vortex");
        switch (rules.Arrival.Kind) {
        case Core::ArrivalKind::PortalWarp:
            if (vortices.size() == 1) {
                ExpectNear(vortices[0].A, arrivedAt, "vortex entry at the gate's walk surface");
                ExpectNear(vortices[0].B, game.Controller->GetNodeWorldCenter(rules.Arrival.PartnerNodeId),
                           "vortex exit at the partner's walk surface");
                EXPECT_EQ(vortices[0].Col, jade);
                EXPECT_EQ(vortices[0].PiecesInScene, 2) << "a pillar at each gate";
            } else {
                ADD_FAILURE() << "one portal vortex expected, got " << vortices.size();
            }
            EXPECT_TRUE(pillars.empty());
            ++seen["vortex"];
            break;
        case Core::ArrivalKind::PulseDriven:
        case Core::ArrivalKind::AltarSealLit:
        case Core::ArrivalKind::ToggleSwitched: {
            expectRipple(arrivedAt, {0.35f, 0.95f, 0.78f, 1.0f}, "ripple of a seal");
            const bool altar = rules.Arrival.Kind == Core::ArrivalKind::AltarSealLit;
            const Color col =
                altar || (rules.Arrival.Kind == Core::ArrivalKind::ToggleSwitched && rules.Arrival.ToggleOn)
                    ? gold
                    : jade;
            if (pillars.size() == 1) {
                ExpectNear(pillars[0].A, arrivedAt, "seal pillar on the seal");
                EXPECT_EQ(pillars[0].Flag, altar);
                EXPECT_EQ(pillars[0].Col, col);
            } else {
                ADD_FAILURE() << "one seal pillar expected, got " << pillars.size();
            }
            EXPECT_TRUE(vortices.empty());
            if (!pillars.empty()) {
                EXPECT_EQ(pillars[0].PiecesInScene, 1) << "the real pillar exists";
            }
            ++seen[altar ? "altar pillar" : "seal pillar"];
            break;
        }
        case Core::ArrivalKind::Nothing:
            EXPECT_TRUE(pillars.empty());
            EXPECT_TRUE(vortices.empty());
            break;
        }

        const auto blooms = log.Since(callsFrom, "bloom");
        if (rules.Goal == Core::GoalOutcome::Reached) {
            const glm::vec3 goal = game.Controller->GetNodeWorldCenter(level.GoalNodeId);
            expectRipple(goal, {1.0f, 0.88f, 0.42f, 1.0f}, "ripple of the victory");
            EXPECT_EQ(blooms.size(), 1u);
            if (!blooms.empty()) {
                ExpectNear(blooms[0].A, goal, "victory bloom on the goal");
                EXPECT_EQ(blooms[0].Col, gold);
                EXPECT_EQ(blooms[0].PiecesInScene, 16 + 24) << "the altar pillar's motes and the bloom's";
            }
            ++seen["bloom"];
        } else {
            EXPECT_TRUE(blooms.empty());
        }
        EXPECT_EQ(nextRipple, ripples.size()) << "no golden ripple without its moment";
        before = rules.After;
    }
    EXPECT_TRUE(game.Controller->IsLevelCleared());
    // The pieces of the real effects live in the scene (a few are still fading after the bloom).
    EXPECT_GT(CountObjectsNamed(game.Eng.GetScene(), "LotusRippleRing"), 0);
    EXPECT_GT(CountObjectsNamed(game.Eng.GetScene(), "CelestialMote"), 0);
    return seen;
}

TEST(EffectsInPlay, PrologueShowsEachEffectAtItsMoment) {
    VfxLog log;
    GameHarness game(RecordedRealEffects(log));
    const Seen seen = PlayAndCheckEffects(game, log, 0);
    // The prologue lights two altar seals across an optical bridge the wheel forms.
    EXPECT_GT(seen.count("lotus") ? seen.at("lotus") : 0, 0);
    EXPECT_GT(seen.count("burst") ? seen.at("burst") : 0, 0);
    EXPECT_GT(seen.count("pulse") ? seen.at("pulse") : 0, 0);
    EXPECT_EQ(seen.count("altar pillar") ? seen.at("altar pillar") : 0, 2);
    EXPECT_EQ(seen.count("resonance at goal") ? seen.at("resonance at goal") : 0, 1);
    EXPECT_GT(seen.count("resonance") ? seen.at("resonance") : 0, 1) << "a new bridge resonates too";
    EXPECT_EQ(seen.count("bloom") ? seen.at("bloom") : 0, 1);
    EXPECT_GT(seen.count("ripple") ? seen.at("ripple") : 0, 0);
}

TEST(EffectsInPlay, PortalChapterShowsVortexSealsAndBloom) {
    VfxLog log;
    GameHarness game(RecordedRealEffects(log));
    const Seen seen = PlayAndCheckEffects(game, log, 3);
    EXPECT_GT(seen.count("vortex") ? seen.at("vortex") : 0, 0);
    EXPECT_GT(seen.count("seal pillar") ? seen.at("seal pillar") : 0, 0) << "toggle and pulse seals";
    EXPECT_EQ(seen.count("altar pillar") ? seen.at("altar pillar") : 0, 2);
    EXPECT_GT(seen.count("pulse") ? seen.at("pulse") : 0, 0);
    EXPECT_GT(seen.count("lotus") ? seen.at("lotus") : 0, 0);
    EXPECT_EQ(seen.count("bloom") ? seen.at("bloom") : 0, 1);
}

} // namespace
} // namespace Qiluan::Gameplay::Testing
