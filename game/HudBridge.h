// The game's interface in the running app: the game controller's IGameHud, answered by the code-built
// interface of ui/ (which never sees the game, only its model and actions), and the app's FrameInterface,
// so the interface takes its pointer before the world does and draws over the frame. Three rules live
// here: a press on the interface never reaches the world, Back on the bare title screen quits, and the
// screen and modal names that scripts check in the log.
#pragma once

#include "engine/FrameParts.h"
#include "engine/ui/UiContext.h"
#include "engine/ui/UiOverlay.h"
#include "gameplay/GameHud.h"
#include "ui/TangHudController.h"

#include <functional>
#include <memory>
#include <string>

namespace Qiluan::Engine {
class Engine;
class Resources;
class Texture;
} // namespace Qiluan::Engine

namespace Qiluan::Services {
class TapPlatformService;
}

namespace Qiluan::Game {

// The title key art read from its file, or why it could not be; touches no GL and no log, so it can run on
// another thread while the game is put together.
struct DecodedPicture {
    std::shared_ptr<Engine::Texture> Texture;
    std::string Error; // empty when the resource is simply not there
};
DecodedPicture DecodeTitleKeyArt(const Engine::Resources& resources);

struct HudBridgeOptions {
    // The platform service, when the game has one: preview videos and the retry-for-rank step count.
    Services::TapPlatformService* Platform = nullptr;
    // Hands over the key art decoded ahead; empty: decoded when the interface is built.
    std::function<DecodedPicture()> TitleKeyArt;
};

class HudBridge final : public Gameplay::IGameHud, public Engine::FrameInterface {
public:
    // `engine` gives the log, the settings (saved progress), the clock and the resources (key art); it must
    // outlive the bridge's use, as must the platform service.
    explicit HudBridge(Engine::Engine& engine, HudBridgeOptions options = {});
    HudBridge(const HudBridge&) = delete;
    HudBridge& operator=(const HudBridge&) = delete;

    // ---- IGameHud ----
    void Initialize(Gameplay::IGameView& game, Audio::TangAudioEngine* audio) override;
    void ShowTitleScreen() override;
    void ShowChapterIntro(const Core::LevelDefinition& level, std::function<void()> onDone) override;
    void ShowGameplayHud(const Core::LevelDefinition& level, Core::PuzzleState state, int moveCount) override;
    void ShowToast(const std::string& message) override;
    void ClearToasts() override;
    void ShowHintNudge(const std::string& bubbleText) override;
    void HideHintNudge() override;
    void OpenHintModal(const std::string& title, const std::string& lead) override;
    void ShowVictoryScreen(const Core::LevelDefinition& level, int moveCount, int optimalSteps) override;
    void RefreshMuteButton() override;
    bool IsScreenPointOverUi(glm::vec2 screenPx) const override;
    bool IsPlayCovered() const override;

    // ---- FrameInterface ----
    void HandlePointer(const Engine::Input& input) override;
    void LayoutAndDraw(glm::vec2 screenSizePx, float unscaledDeltaSeconds,
                       Engine::OverlayBatch& out) override;

    UI::TangHudController& Hud() { return _hud; }
    // The top-most screen shown: "title", "intro", "hud", "drawer", "victory" (or "none" before any).
    std::string CurrentScreenName() const;
    // The open modal on top of it: "hint", "preview", "board (score)", "board (steps)", "backup",
    // "codex (tab N)", or "none".
    std::string CurrentModalName() const;

private:
    // Copies what the screens read (progress, current chapter, hint steps, mute) from the game.
    void SyncModel();
    void HandleBackKey(const Engine::Input& input);
    void LogScreenChange();
    void ReleaseKeyArtOffTitle();
    void LogModalChange();
    void LogToastShown();

    Engine::Engine& _engine;
    HudBridgeOptions _options;
    Engine::UI::UiContext _context;
    Engine::UI::UiOverlay _overlay{_context};
    UI::TangHudController _hud;
    Gameplay::IGameView* _game = nullptr;
    Audio::TangAudioEngine* _audio = nullptr;
    // The press of this frame landed on the interface: the world must not see it, even when the button's
    // action has already swapped the screen under it (启程, the intro card, a chapter card).
    bool _pressTakenThisFrame = false;
    std::string _loggedScreen;
    std::string _loggedModal = "none";
    bool _firstFramePresentedLogged = false;
    // The toast (by its serial) last logged as on screen.
    int _loggedToastSerial = 0;
    // The title's key art, let go of (CPU and GPU) while the title is not shown.
    std::shared_ptr<Engine::Texture> _titleKeyArt;
    bool _titleKeyArtLoaded = true;
};

} // namespace Qiluan::Game
