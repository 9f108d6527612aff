// A headless game for tests: the engine services without a window, the game composed as the app composes
// it with recording fakes for sound, interface and effects, the real platform service with a preview
// overlay the test completes by hand, and helpers that play pointer input through the real path.
#pragma once

#include "core/PuzzleGraphEngine.h"
#include "core/PuzzleSolver.h"
#include "engine/Camera.h"
#include "engine/Engine.h"
#include "engine/Physics.h"
#include "game/ComposeTangGame.h"
#include "gameplay/MechanismHandleTrigger.h"
#include "gameplay/MechanismView.h"
#include "gameplay/NodeView.h"
#include "gameplay/ProtagonistController.h"
#include "gameplay/TangGameController.h"
#include "services/TapPlatformService.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Qiluan::Gameplay::Testing {

// Keeps every sound request as text in call order, with the argument as part of the text, so a
// test can check both the sequence and the values.
struct RecordingAudio : IGameAudio {
    std::vector<std::string> Calls;
    void PlayTitleMusic() override { Calls.push_back("title"); }
    void PlayChapterMusic(int i) override { Calls.push_back("chapter " + std::to_string(i)); }
    void PlayFootstep(int i) override { Calls.push_back("footstep " + std::to_string(i)); }
    void PlayMechanismMove(int s) override { Calls.push_back("mech " + std::to_string(s)); }
    void PlayBlocked() override { Calls.push_back("blocked"); }
    void PlayOpticalAlign() override { Calls.push_back("optical"); }
    void PlaySealActivate(bool altar) override { Calls.push_back(altar ? "seal altar" : "seal"); }
    void PlayPortalWarp() override { Calls.push_back("portal"); }
    void PlayVictory() override { Calls.push_back("victory"); }
    void ToggleMute() override { Calls.push_back("mute"); }
    // Matches the whole string: "footstep" does not count "footstep 2", and "seal" does not count
    // "seal altar".
    int Count(const std::string& call) const {
        int n = 0;
        for (const auto& c : Calls) {
            n += c == call ? 1 : 0;
        }
        return n;
    }
};

// The order in which the collaborators were set up at start-up.
using StartupLog = std::vector<std::string>;

struct RecordingHud : IGameHud {
    std::vector<std::string> NudgeBubbles;
    StartupLog* Startup = nullptr;
    // The platform service the game was composed with, whose status line says when it is ready.
    const Services::TapPlatformService* Platform = nullptr;
    IGameView* InitializedWith = nullptr;
    // Presses inside this screen rectangle (min, max) land on the interface.
    std::optional<std::pair<glm::vec2, glm::vec2>> UiRect;
    std::vector<std::string> Toasts;
    int TitleShown = 0;
    int HudShown = 0;
    int MuteRefreshed = 0;
    int VictoryShown = 0;
    int LastVictoryMoves = -1;
    int LastVictoryOptimum = -1;
    std::function<void()> PendingIntroDone;
    void Initialize(IGameView& game, Audio::TangAudioEngine*) override {
        InitializedWith = &game;
        if (Startup != nullptr) {
            // The platform service is ready once it has said so in its status line.
            if (Platform != nullptr &&
                Platform->LastSyncMessage() == std::string(Services::Texts::SyncEnabled)) {
                Startup->push_back("platform");
            }
            Startup->push_back("hud");
        }
    }
    void ShowTitleScreen() override {
        ++TitleShown;
        if (Startup != nullptr) {
            Startup->push_back("title screen");
        }
    }
    void ShowChapterIntro(const Core::LevelDefinition&, std::function<void()> onDone) override {
        PendingIntroDone = std::move(onDone);
    }
    void ShowGameplayHud(const Core::LevelDefinition&, Core::PuzzleState, int) override { ++HudShown; }
    void ShowToast(const std::string& message) override { Toasts.push_back(message); }
    void ShowVictoryScreen(const Core::LevelDefinition&, int moves, int optimum) override {
        ++VictoryShown;
        LastVictoryMoves = moves;
        LastVictoryOptimum = optimum;
    }
    void RefreshMuteButton() override { ++MuteRefreshed; }
    // Every bubble shown, and every modal opened (title, lead) by a nudge.
    std::vector<std::string> Nudges;
    std::vector<std::pair<std::string, std::string>> Modals;
    int NudgeHidden = 0;
    void ShowHintNudge(const std::string& bubble) override {
        NudgeBubbles.push_back(bubble);
        Nudges.push_back(bubble);
    }
    void HideHintNudge() override {
        NudgeBubbles.clear();
        ++NudgeHidden;
    }
    void OpenHintModal(const std::string& title, const std::string& lead) override {
        Modals.emplace_back(title, lead);
    }
    bool IsScreenPointOverUi(glm::vec2 p) const override {
        return UiRect && glm::all(glm::greaterThanEqual(p, UiRect->first)) &&
               glm::all(glm::lessThanEqual(p, UiRect->second));
    }
};

// The guidance beacon as the effects last set it.
struct BeaconRecord {
    bool Active = false;
    glm::vec3 Position{0.0f};
    bool IsMechanism = false;
    int Direction = 0;
    int Calls = 0;
    // The drag arrow on it: shown, and the scene direction it runs.
    bool ArrowShown = false;
    glm::vec3 ArrowAlong{0.0f};
};

// Effects that record only the beacon (every world gets one; all write to the same record).
struct RecordingVfx final : NullInteractiveVfx {
    explicit RecordingVfx(BeaconRecord* beacon) : Beacon(beacon) {}
    BeaconRecord* Beacon;
    void SetGuidanceBeacon(bool active, glm::vec3 pos, bool isMechanism, int dir, Color, Color) override {
        *Beacon = {active,
                   pos,
                   isMechanism,
                   dir,
                   Beacon->Calls + 1,
                   Beacon->ArrowShown && active,
                   Beacon->ArrowAlong};
    }
    void SetBeaconDragArrow(bool show, glm::vec3 along, glm::vec3, Color) override {
        Beacon->ArrowShown = show;
        Beacon->ArrowAlong = along;
    }
};

// The interface's preview overlay, held open: the test decides when (and whether) each video ends.
struct HeldPreviewAds : Services::IPreviewAdHandler {
    std::vector<std::shared_ptr<Services::RewardedAdSession>> Sessions;
    void ShowPreviewAd(std::shared_ptr<Services::RewardedAdSession> session) override {
        Sessions.push_back(std::move(session));
    }
    // Completes the latest video with its reward.
    void Grant() { Sessions.back()->CompleteWithReward(); }
};

class GameHarnessBase {
public:
    static constexpr float FrameSeconds = 1.0f / 60.0f;
    virtual ~GameHarnessBase() = default;

    // One frame: time, input (with the events queued for it), then the scene phases.
    virtual void Frame(float seconds = FrameSeconds) = 0;
    void Frames(int n) {
        for (int i = 0; i < n; ++i) {
            Frame();
        }
    }
    void Queue(Engine::InputEvent::Kind kind, glm::vec2 pos,
               Engine::MouseButton button = Engine::MouseButton::Primary) {
        Engine::InputEvent e;
        e.Type = kind;
        e.Position = pos;
        e.Button = button;
        Queued.push_back(e);
    }
    void Tap(glm::vec2 pos, Engine::MouseButton button = Engine::MouseButton::Primary) {
        Queue(Engine::InputEvent::Kind::MouseMove, pos);
        Queue(Engine::InputEvent::Kind::MouseDown, pos, button);
        Frame();
        Queue(Engine::InputEvent::Kind::MouseUp, pos, button);
        Frame();
    }
    void RightTap(glm::vec2 pos) { Tap(pos, Engine::MouseButton::Secondary); }
    // Press, move in `steps` equal increments (one per frame), release.
    void Drag(glm::vec2 from, glm::vec2 to, int steps) {
        Queue(Engine::InputEvent::Kind::MouseMove, from);
        Queue(Engine::InputEvent::Kind::MouseDown, from);
        Frame();
        for (int i = 1; i <= steps; ++i) {
            Queue(Engine::InputEvent::Kind::MouseMove, glm::mix(from, to, static_cast<float>(i) / steps));
            Frame();
        }
        Queue(Engine::InputEvent::Kind::MouseUp, to);
        Frame();
    }
    // Sends one solver step through the public move entries; false when a mechanism refused to turn.
    bool Execute(const Core::SolverStep& step) {
        if (step.Kind == Core::SolverActionKind::OperateMechanism) {
            return Controller->ExecuteMechanismStep(step.TargetId, step.Delta);
        }
        Controller->ExecuteWalkToNode(step.TargetId);
        return true;
    }
    // Frames until the controller is idle (at most `maxFrames`); false when it never became idle.
    bool WaitWhileBusy(int maxFrames = 1200) {
        for (int i = 0; i < maxFrames; ++i) {
            if (!Controller->IsBusyAnimating()) {
                return true;
            }
            Frame();
        }
        return !Controller->IsBusyAnimating();
    }

    Engine::Camera& Cam() const { return *Controller->MainCamera(); }
    glm::vec2 ToScreen(glm::vec3 world) const {
        const glm::vec3 p = Cam().WorldToScreenPoint(world);
        return {p.x, p.y};
    }

    // What the controller's pick would use first at a screen point: a handle's mechanism id, or a walkable
    // up-facing tile's node id (reachable or not; a handle's thumb margin yields to it).
    struct Pick {
        int HandleMechanismId = -1;
        int NodeId = -1;
    };
    Pick PickAt(glm::vec2 screen) const {
        Pick pick;
        const Core::LevelDefinition& level = *Controller->CurrentLevel();
        const auto hits = Engine::Physics::RaycastAll(EngineRef().GetScene(), Cam().ScreenPointToRay(screen),
                                                      TangGameController::PickRayLength);
        const Engine::Ray ray = Cam().ScreenPointToRay(screen);
        int marginHandle = -1;
        for (const auto& hit : hits) {
            Engine::GameObject* obj = EngineRef().GetScene().Get(hit.Object);
            if (obj == nullptr) {
                continue;
            }
            if (auto* trigger = obj->GetComponent<MechanismHandleTrigger>();
                trigger != nullptr && trigger->Owner) {
                // Pressed on its thumb margin, a handle yields to a tile behind it.
                const glm::vec3 centre = obj->GetTransform().Position();
                if (glm::length(glm::cross(centre - ray.Origin, ray.Direction)) > trigger->FirmRadius) {
                    marginHandle = marginHandle < 0 ? trigger->MechanismId : marginHandle;
                    continue;
                }
                pick.HandleMechanismId = trigger->MechanismId;
                return pick;
            }
            if (auto* view = obj->GetComponent<NodeView>()) {
                if (Core::PuzzleGraphEngine::IsWalkableNode(view->Def) &&
                    Core::PuzzleGraphEngine::GetWorldNormal(level, Controller->CurrentState(), view->Def) ==
                        Core::Int3::Up) {
                    pick.NodeId = view->NodeId;
                    return pick;
                }
            }
        }
        pick.HandleMechanismId = marginHandle;
        return pick;
    }

    // A screen point whose pick is the tile: its walk-surface point when that is not covered, else another
    // point of its top face.
    std::optional<glm::vec2> ScreenPointForTile(int nodeId) const {
        NodeView* view = Controller->FindNodeView(nodeId);
        if (view == nullptr) {
            return std::nullopt;
        }
        const glm::vec3 top = view->GetWalkSurfaceWorldPos();
        // Tries the centre first, then rings of growing radius, and confirms each candidate with
        // PickAt. The result holds only while camera and mechanisms stay still, so ask for it just
        // before pressing.
        for (float r : {0.0f, 0.2f, 0.35f, 0.45f}) {
            for (glm::vec2 o :
                 {glm::vec2(0, 0), glm::vec2(1, 0), glm::vec2(-1, 0), glm::vec2(0, 1), glm::vec2(0, -1),
                  glm::vec2(1, 1), glm::vec2(-1, -1), glm::vec2(1, -1), glm::vec2(-1, 1)}) {
                const glm::vec2 s = ToScreen(top + glm::vec3(o.x * r, 0.0f, o.y * r));
                if (PickAt(s).NodeId == nodeId) {
                    // At a radius above zero the (0, 0) offset repeats the centre, which has
                    // already failed, so a hit there is a real off-centre one.
                    OffCentrePicks += r > 0.0f ? 1 : 0;
                    return s;
                }
                // At radius 0 all offsets are the same point. This leaves the inner loop only, and
                // the next radius follows.
                if (r == 0.0f) {
                    break;
                }
            }
        }
        return std::nullopt;
    }
    std::optional<glm::vec2> ScreenPointForHandle(int mechId) const {
        const glm::vec3 handle = Controller->GetMechanismHandleWorldPos(mechId);
        for (float r : {0.0f, 0.2f, 0.4f}) {
            // Unlike the tile search, this one also steps up and down, giving at most 1 + 2 * 7 =
            // 15 tries.
            for (glm::vec3 o : {glm::vec3(0), glm::vec3(1, 0, 0), glm::vec3(-1, 0, 0), glm::vec3(0, 0, 1),
                                glm::vec3(0, 0, -1), glm::vec3(0, 1, 0), glm::vec3(0, -1, 0)}) {
                const glm::vec2 s = ToScreen(handle + o * r);
                if (PickAt(s).HandleMechanismId == mechId) {
                    OffCentrePicks += r > 0.0f ? 1 : 0;
                    return s;
                }
                if (r == 0.0f) {
                    break;
                }
            }
        }
        return std::nullopt;
    }

    // The fakes outlive the engine (a derived member), whose scene tears the controller down last.
    RecordingAudio Audio;
    RecordingHud Hud;
    BeaconRecord Beacon;
    HeldPreviewAds PreviewAds;
    std::unique_ptr<Services::TapPlatformService> Platform;
    // The platform service's real-time clock (its request time-outs): moved only by the test.
    double PlatformSeconds = 0.0;
    StartupLog Startup;
    // Borrowed: the component belongs to an object in the engine's scene.
    TangGameController* Controller = nullptr;
    std::vector<Engine::InputEvent> Queued;
    // How often the target's own centre point was covered and another point of it had to be used.
    mutable int OffCentrePicks = 0;

protected:
    virtual Engine::Engine& EngineRef() const = 0;
    // Composes the game as the app does, with the recording fakes for sound, interface and effects;
    // `levels` empty: the six chapters. `configure`, when given, adjusts the services last (the real
    // effects, for instance).
    void AttachController(Engine::Engine& engine, glm::ivec2 screen,
                          std::vector<Core::LevelDefinition> levels,
                          const std::function<void(TangGameServices&)>& configure = {}) {
        Engine::Scene& scene = engine.GetScene();
        scene.SetScreenSize(screen);
        Hud.Startup = &Startup;
        Platform = std::make_unique<Services::TapPlatformService>(
            engine.GetLog(), engine.MainThreadHandle(), nullptr,
            Services::ServiceClock{[this] { return PlatformSeconds; },
                                   Services::ServiceClock::System().UnixSeconds});
        Platform->SetPreviewAdHandler(&PreviewAds);
        Hud.Platform = Platform.get();
        Game::TangGameOptions options;
        options.Platform = Platform.get();
        options.Hud = &Hud;
        options.Levels = std::move(levels);
        options.PlayEffects = false;
        options.AdjustServices = [this, configure](TangGameServices& services) {
            services.Audio = &Audio;
            services.CreateVfx = [this](Engine::Transform&) {
                return std::make_unique<RecordingVfx>(&Beacon);
            };
            if (configure) {
                configure(services);
            }
        };
        Controller = &Game::ComposeTangGame(scene, std::move(options));
    }
};

// The game on the engine services alone: no window, no GL (what CI runs everywhere).
class GameHarness : public GameHarnessBase {
public:
    explicit GameHarness(glm::ivec2 screen = {720, 1280}, std::vector<Core::LevelDefinition> levels = {},
                         Engine::EngineConfig config = {})
        : Eng(std::move(config)) {
        AttachController(Eng, screen, std::move(levels));
    }
    explicit GameHarness(std::vector<Core::LevelDefinition> levels)
        : GameHarness({720, 1280}, std::move(levels)) {}
    // The six chapters with services adjusted by `configure` (the real effects, a recording wrapper...).
    explicit GameHarness(const std::function<void(TangGameServices&)>& configure,
                         glm::ivec2 screen = {720, 1280})
        : Eng(Engine::EngineConfig{}) {
        AttachController(Eng, screen, {}, configure);
    }
    void Frame(float seconds = FrameSeconds) override {
        Eng.GetTime().Advance(seconds);
        Eng.GetInput().BeginFrame();
        for (const Engine::InputEvent& e : Queued) {
            Eng.GetInput().Apply(e);
        }
        Queued.clear();
        Eng.RunScenePhases();
    }
    mutable Engine::Engine Eng;

protected:
    Engine::Engine& EngineRef() const override { return Eng; }
};

} // namespace Qiluan::Gameplay::Testing
