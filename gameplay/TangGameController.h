// The component that runs the game: chapter lifecycle, world assembly, pointer input and moves, and the
// feedback of every move. One class, implemented by concern in several TangGameController*.cpp files.
#pragma once

#include "core/LevelDefinition.h"
#include "core/PuzzleGraphEngine.h"
#include "core/PuzzleSolver.h"
#include "core/PuzzleState.h"
#include "engine/Component.h"
#include "engine/LineRenderer.h"
#include "engine/Material.h"
#include "engine/Mesh.h"
#include "engine/Scene.h"
#include "gameplay/GameplayHooks.h"

#include <array>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace Qiluan::Visuals {
// Declares the component that ties the puzzle rules to what the player sees and hears. The rule
// state is held as a plain value, the tiles and mechanisms showing it are found by id, and sound,
// interface and platform are reached through hooks. Moves requested by code enter the same private
// functions as moves by pointer. Scene objects are held through references and handles that do not
// own them, while meshes and materials are shared property.
class TangAtmosphereRig;
}

namespace Qiluan::Audio {
class TangAudioEngine;
}

namespace Qiluan::Engine {
class Camera;
class Input;
class MeshRenderer;
} // namespace Qiluan::Engine

namespace Qiluan::Gameplay {

class MechanismView;
class NodeView;
class ProtagonistController;
class TangAudioBridge;

class TangGameController : public Engine::Component {
public:
    static constexpr float IdleStuckThresholdSec = 25.0f;
    static constexpr float AutoAdModalCooldownSec = 45.0f;
    // The size is part of the type, so adding a seventh entry means changing the 6 as well. Only
    // indices 0 to 5 may be read.
    static constexpr std::array<int, 6> VerifiedOptimalSteps{4, 27, 28, 29, 26, 42};
    static constexpr float PickRayLength = 200.0f;
    static constexpr float DragThresholdPixels = 34.0f;
    // On a side of 1080 pixels this fraction is 59.4 pixels, well above the fixed threshold of 34;
    // the two are equal at about 618 pixels.
    static constexpr float DragThresholdScreenFraction = 0.055f;
    static constexpr float VerticalDragWeight = 0.65f;
    static constexpr float TapRadiusPixels = 28.0f;

    // Collaborators that do not exist yet in every build (sound, interface, platform, effects, guidance).
    // Set before the component is attached (the platform and the interface are set up in its start-up), or
    // at any time afterwards; empty members are skipped.
    explicit TangGameController(TangGameHooks hooks = {});
    // Has to be defined where TangAudioBridge is a complete type, because the unique_ptr to it
    // deletes it there. A destructor defaulted in this header would not compile in files that only
    // see the forward declaration.
    ~TangGameController() override;
    void SetHooks(TangGameHooks hooks);

    // ---- Public state ----
    std::vector<Core::LevelDefinition> Levels;
    // Null at first and not owned, so callers must check it, and the definition has to outlive its
    // use here.
    const Core::LevelDefinition* CurrentLevel() const { return _currentLevel; }
    Core::PuzzleState CurrentState() const { return _currentState; }
    int MoveCount() const { return _moveCount; }
    bool IsPlaying() const { return _isPlaying; }
    bool IsLevelCleared() const { return _isLevelCleared; }
    int AdHintStepsRemaining() const { return _adHintStepsRemaining; }
    int TotalAdHintsUsed() const { return _totalAdHintsUsed; }
    // Returns a reference to the live member, which changes as guidance moves on; copy it to keep
    // a step across further calls.
    const std::optional<Core::SolverStep>& ActiveGuidedStep() const { return _activeGuidedStep; }
    bool IsGuidanceActive() const { return _activeGuidedStep.has_value(); }
    int ConsecutiveBlockedCount() const { return _consecutiveBlockedCount; }
    int ChapterResetCount() const { return _chapterResetCount; }
    bool IsHintNudgeHighlighted() const { return _isHintNudgeHighlighted; }
    const std::string& ActiveHintNudgeBubble() const { return _activeHintNudgeBubble; }
    // Can be null, since hooks may be left empty.
    IGamePlatform* Platform() const { return _hooks.Platform; }

    // ---- Lifecycle ----
    void Awake() override;
    void Update(float deltaTime) override;
    void OnDestroy() override;

    int GetOptimalSteps(int levelIndex) const;
    void StartGameFromTitle();
    void StartLevel(int index, bool showPoemIntro);
    void LoadLevelForPreview(int index);
    void ResetCurrentLevel();
    void BeginPlayAfterIntro();
    static int CountBits(int mask);
    bool IsLevelCompletedSaved(int levelIndex) const;

    // ---- Moves (the same path as player input) ----
    bool ExecuteMechanismStep(int mechId, int delta) { return TryPlayerOperateMechanism(mechId, delta); }
    // Unlike the mechanism step this returns nothing, so a caller that needs the outcome has to
    // read it from the state.
    void ExecuteWalkToNode(int targetNodeId) { TryPlayerWalkTo(targetNodeId); }
    bool IsBusyAnimating() const;
    static std::string LocalizeFailReason(std::string_view raw, const Core::MechanismDef* mech);

    // ---- World queries ----
    glm::vec3 GetNodeWorldCenter(int nodeId) const;
    glm::vec3 GetMechanismHandleWorldPos(int mechId) const;
    NodeView* FindNodeView(int nodeId) const;
    MechanismView* FindMechanismView(int mechId) const;
    // Null when no living figure is attached, so check the result before use and do not keep it
    // across a rebuild of the world.
    ProtagonistController* Protagonist() const { return _protagonist.Get(); }
    Engine::GameObject* WorldRoot() const;
    Engine::Camera* MainCamera() const;
    Visuals::TangAtmosphereRig* Atmosphere() const { return _atmosphere.Get(); }
    // The audio engine attached at start-up (null without a mixer).
    Audio::TangAudioEngine* AudioEngine() const;
    size_t OpticalMarkerCount() const { return _opticalMarkers.size(); }
    int LastOpticalEdgeCount() const { return _lastOpticalEdgeCount; }
    const std::shared_ptr<Engine::Material>& ArchitectureMaterial() const { return _archMaterial; }
    const std::shared_ptr<Engine::Material>& TetherMaterial() const { return _tetherMaterial; }
    size_t WorldMeshCount() const { return _worldMeshes.size(); }

    // Describes one line between two mechanisms. The default bit of -1 is no valid bit index and
    // stands for a tether without a toggle condition; ActiveToggleValue has a meaning only
    // together with a real bit.
    struct TetherEntry {
        Engine::ComponentRef<Engine::LineRenderer> Line;
        int MechanismId = 0;
        int TargetMechanismId = 0;
        int ActiveWhenToggleBit = -1;
        bool ActiveToggleValue = true;
    };
    // A reference to the live list: iterators and element addresses taken from it do not survive a
    // change of the list.
    const std::vector<TetherEntry>& Tethers() const { return _tethers; }

    // Pieces of the frame, public so tools and benchmarks can drive them one by one.
    void BuildWorldGeometry(const Core::LevelDefinition& level);
    void RefreshAllVisuals(bool announceNewOptical);
    void UpdateTetherLines();
    void ClearWorld();
    void HandlePointerInput();
    bool IsPointerOverUi() const;
    Engine::GameObject& CreateOpticalSeamSpark(glm::vec3 worldPos);
    void SpawnGoldenRipple(glm::vec3 worldPos, Color col);

private:
    // Lifecycle (TangGameControllerLifecycle.cpp)
    void CacheOptimalSteps();
    void LoadLevelInternal(int index, bool showPoemIntro, bool startPlayingImmediately);
    int ClampLevelIndex(int index) const;
    float RealtimeNow() const;

    // Input and moves (TangGameControllerInput.cpp, TangGameControllerMoves.cpp)
    // Sends every mechanism whose state differs between the two states to its new state with a pulse;
    // `movedId` eases with `movedDelta`, the others with `otherDelta`.
    void AnimateChangedMechanisms(Core::PuzzleState before, Core::PuzzleState after, int movedId,
                                  int movedDelta, int otherDelta);
    void UpdateDrag(glm::vec2 pointer);
    void ReleaseDrag(glm::vec2 pointer);
    bool TryPlayerOperateMechanism(int mechId, int delta);
    void TryPlayerWalkTo(int targetNodeId);
    void OnArrivalAtNode(int arrivedNodeId);
    void FinishPortalWarp();
    // Reports through the reference rather than a return value. RecordValidProgress takes a flag
    // of this kind, so the step has to be spent before the progress is recorded.
    void SpendHintStep(bool& spentLast);

    // Guidance, nudges and bookkeeping (TangGameControllerGuidance.cpp)
    void RefreshGuidanceBeacon(bool announce);
    void RecordValidProgress(bool spentLastHintStep);
    void RecordBlockedAttempt();
    void TriggerHintNudge(const std::string& bubbleText, bool autoPopupModal, const std::string& modalTitle,
                          const std::string& modalLead);
    void ClearHintNudge();
    void SaveLevelCompleted(int levelIndex, int steps);

    // Feedback helpers: every call skips a collaborator that does not exist.
    void ShowToast(const std::string& message);
    void ShowGameplayHud();
    Color PaletteGold() const;
    Color PaletteJade() const;

    // World assembly helpers (TangGameControllerWorld.cpp)
    std::shared_ptr<Engine::Mesh> AddWorldMesh(Engine::MeshData data);
    Engine::MeshRenderer& AddMeshRenderer(Engine::GameObject& object, Engine::MeshData data);
    void BuildMechanism(const Core::MechanismDef& mech, const Core::PaletteDef& pal);
    void BuildNode(const Core::LevelDefinition& level, const Core::NodeDef& node);
    void BuildProtagonist();

    TangGameHooks _hooks;

    const Core::LevelDefinition* _currentLevel = nullptr;
    // Changing this value moves nothing on screen by itself. Mechanism views get their target
    // through SetTargetState, and glows are recomputed only when the refresh methods of the views
    // are handed the new state.
    Core::PuzzleState _currentState{};
    int _moveCount = 0;
    bool _isPlaying = false;
    bool _isLevelCleared = false;
    int _adHintStepsRemaining = 0;
    int _totalAdHintsUsed = 0;
    // Emptiness itself means that no guidance is active, so there is no second flag to keep in
    // step.
    std::optional<Core::SolverStep> _activeGuidedStep;
    int _consecutiveBlockedCount = 0;
    int _chapterResetCount = 0;
    bool _isHintNudgeHighlighted = false;
    std::string _activeHintNudgeBubble;

    Engine::ComponentRef<Visuals::TangAtmosphereRig> _atmosphere;
    // Owned here, but the bridge only refers to the audio engine, so destroying it leaves the
    // engine alone.
    std::unique_ptr<TangAudioBridge> _audioBridge;
    std::unique_ptr<IInteractiveVfx> _vfx;
    // No valid index equals -1, so the first comparison with a real chapter finds a difference.
    int _lastChapterIndexForResetTracking = -1;
    float _lastValidMoveRealtime = 0.0f;
    // Far enough in the past that the cooldown cannot hold back the first popup: at time 0 the
    // distance is already 999 seconds, against the 45 required.
    float _lastAutoAdModalRealtime = -999.0f;
    bool _idleNudgeShownForCurrentMove = false;
    bool _overOptimalNudgeShown = false;
    // A state not yet in the map counts as unvisited. Indexing with [] inserts it at zero, so a
    // mere query is better done with find.
    std::unordered_map<uint64_t, int> _visitedStateCounts;
    Engine::GameObjectHandle _worldRoot;
    std::shared_ptr<Engine::Material> _archMaterial;
    std::shared_ptr<Engine::Material> _tetherMaterial;
    std::vector<std::shared_ptr<Engine::Mesh>> _worldMeshes;
    // An ordered map, so loops over the tiles run by ascending id and in the same order each time.
    std::map<int, Engine::ComponentRef<NodeView>> _nodeViews;
    std::map<int, Engine::ComponentRef<MechanismView>> _mechViews;
    std::vector<TetherEntry> _tethers;
    std::vector<Engine::GameObjectHandle> _opticalMarkers;
    Engine::ComponentRef<ProtagonistController> _protagonist;
    // A reference instead of a raw pointer, because the mechanism can be destroyed during a drag;
    // it then reads as null.
    Engine::ComponentRef<MechanismView> _draggingMech;
    glm::vec2 _dragStartScreen{0.0f};
    glm::vec2 _dragAnchorScreen{0.0f};
    bool _dragMovedStep = false;
    int _lastOpticalEdgeCount = 0;
    int _footstepCounter = 0;
    // GetOptimalSteps is const and this map is not mutable, so that method can only read it.
    // Entries have to be filled in by a non-const member.
    std::map<int, int> _optimalStepsCache;
};

} // namespace Qiluan::Gameplay
