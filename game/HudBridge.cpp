// The interface wired into the running game: the controller's calls become screens, the screens' actions
// become controller calls, and the interface takes the pointer first each frame.
#include "game/HudBridge.h"

#include "audio/TangAudioEngine.h"
#include "engine/Engine.h"
#include "engine/Image.h"
#include "engine/Input.h"
#include "engine/Resources.h"
#include "engine/Texture.h"
#include "engine/ui/EventSystem.h"
#include "gameplay/GameView.h"
#include "services/SafeAreaInsets.h"
#include "services/SaveKeys.h"

namespace Qiluan::Game {

namespace {

// Where the pointer is this frame (the first touch wins over the mouse), and whether it went down.
struct PointerPress {
    glm::vec2 Position{0.0f};
    bool Pressed = false;
};

PointerPress PressOf(const Engine::Input& input) {
    PointerPress p;
    p.Position = input.MousePosition();
    p.Pressed = input.GetMouseButtonDown(Engine::MouseButton::Primary) ||
                input.GetMouseButtonDown(Engine::MouseButton::Secondary);
    if (input.TouchCount() > 0) {
        const Engine::Touch& touch = input.GetTouch(0);
        p.Position = touch.Position;
        p.Pressed = touch.Phase == Engine::TouchPhase::Began;
    }
    return p;
}

constexpr const char* TitleKeyArtResource = "Backdrops/BG_MainMenu_YunShang";

} // namespace

DecodedPicture DecodeTitleKeyArt(const Engine::Resources& resources) {
    DecodedPicture out;
    const auto file = resources.Find(TitleKeyArtResource, Engine::Resources::PictureExtensions());
    if (!file) {
        return out;
    }
    out.Texture = Engine::Texture::FromFile(*file, &out.Error);
    if (!out.Texture) {
        out.Error = "cannot use picture " + file->string() + " (" + out.Error + ")";
        return out;
    }
    out.Texture->Name = TitleKeyArtResource;
    out.Error.clear();
    return out;
}

HudBridge::HudBridge(Engine::Engine& engine, HudBridgeOptions options) : _engine(engine), _options(options) {}

void HudBridge::Initialize(Gameplay::IGameView& game, Audio::TangAudioEngine* audio) {
    _game = &game;
    _audio = audio;

    UI::HudGameModel model;
    for (const Core::LevelDefinition& level : game.Levels()) {
        UI::HudChapter chapter = UI::HudChapterFromLevel(level);
        chapter.OptimalSteps = game.GetOptimalSteps(level.Index);
        model.Chapters.push_back(std::move(chapter));
    }

    UI::HudActions actions;
    actions.StartGameFromTitle = [this] {
        _game->StartGameFromTitle();
    };
    actions.StartLevel = [this](int index, bool showPoemIntro) {
        _game->StartLevel(index, showPoemIntro);
    };
    actions.ResetCurrentLevel = [this] {
        _game->ResetCurrentLevel();
    };
    actions.ReturnToTitle = [this] {
        _game->ReturnToTitle();
    };
    actions.ToggleMute = [this] {
        if (_audio == nullptr) {
            return false;
        }
        _audio->ToggleMute();
        return _audio->IsMuted();
    };
    actions.PlayUiClick = [this] {
        if (_audio != nullptr) {
            _audio->PlayUiClick();
        }
    };
    // The game answers a video request with its own toasts; the interface needs no callback.
    actions.RequestRewardedAdHint = [this] {
        _game->RequestRewardedAdHint(nullptr);
    };
    actions.RequestRewardedAdRetryForRank = [this] {
        _game->RequestRewardedAdRetryForRank(nullptr);
    };
    actions.GetLiveRemainingOptimalSteps = [this] {
        return _game->GetLiveRemainingOptimalSteps();
    };
    actions.FetchLeaderboard = [this](bool stepsBoard, auto onDone) {
        _game->FetchLeaderboard(stepsBoard, std::move(onDone));
    };
    actions.TriggerCloudSync = [this](auto onDone) {
        _game->TriggerCloudSync([this, onDone = std::move(onDone)](bool ok, const std::string& message) {
            // What the backup screen is about to show, for scripts and players' logs alike.
            _engine.GetLog().Info(std::string("backup ") + (ok ? "done: " : "failed: ") + message);
            if (onDone) {
                onDone(ok, message);
            }
        });
    };

    UI::TangHudSetup setup;
    // The key art is optional: without it the title screen paints its own wash and moon.
    DecodedPicture keyArt =
        _options.TitleKeyArt ? _options.TitleKeyArt() : DecodeTitleKeyArt(_engine.GetResources());
    if (!keyArt.Error.empty()) {
        _engine.GetLog().Warning("[Engine] " + keyArt.Error + "; the title paints its own sky");
    }
    _titleKeyArt = keyArt.Texture;
    setup.TitleKeyArt = std::move(keyArt.Texture);
    setup.Platform = _options.Platform;
    setup.Settings = &_engine.GetSettings();
    _hud.Initialize(_overlay, std::move(model), std::move(actions), std::move(setup));
    SyncModel();
}

void HudBridge::SyncModel() {
    if (_game == nullptr) {
        return;
    }
    UI::HudGameModel& model = _hud.Model();
    const Engine::Settings& settings = _engine.GetSettings();
    for (UI::HudChapter& chapter : model.Chapters) {
        chapter.Cleared = _game->IsLevelCompletedSaved(chapter.Index);
        chapter.BestSteps = Services::BestStepsInKeys(settings, chapter.Index);
    }
    model.CurrentChapter = _game->CurrentLevelIndex();
    const Gameplay::TitleStart start = _game->TitleStartChoice();
    model.StartChapter = start.Chapter;
    model.StartResumes = start.ResumeMoves > 0;
    model.AdHintStepsRemaining = _game->AdHintStepsRemaining();
    model.AttemptCleared = _game->IsAttemptCleared();
    model.Muted = _audio != nullptr && _audio->IsMuted();
}

void HudBridge::ShowTitleScreen() {
    SyncModel();
    _hud.ShowTitleScreen();
}

void HudBridge::ShowChapterIntro(const Core::LevelDefinition& level, std::function<void()> onDone) {
    SyncModel();
    _hud.ShowChapterIntro(level, std::move(onDone));
}

void HudBridge::ShowGameplayHud(const Core::LevelDefinition& level, Core::PuzzleState state, int moveCount) {
    SyncModel();
    _hud.ShowGameplayHud(level, state, moveCount);
}

void HudBridge::ShowToast(const std::string& message) {
    _hud.ShowToast(message);
}

void HudBridge::ClearToasts() {
    _hud.StopToast();
}

void HudBridge::ShowHintNudge(const std::string& bubbleText) {
    _hud.ShowHintNudgeBubble(bubbleText, true);
    _engine.GetLog().Info("bubble: " + bubbleText + ", frame " +
                          std::to_string(_engine.GetTime().FrameCount));
}

void HudBridge::HideHintNudge() {
    _hud.HideHintNudgeBubble();
}

void HudBridge::OpenHintModal(const std::string& title, const std::string& lead) {
    _hud.OpenHintAdModal(title, lead);
}

void HudBridge::ShowVictoryScreen(const Core::LevelDefinition& level, int moveCount, int optimalSteps) {
    SyncModel();
    _hud.ShowVictoryScreen(level, moveCount, optimalSteps);
}

void HudBridge::RefreshMuteButton() {
    SyncModel();
    _hud.RefreshAudioButton();
}

bool HudBridge::IsScreenPointOverUi(glm::vec2 screenPx) const {
    return _pressTakenThisFrame || _hud.IsScreenPointOverUi(screenPx);
}

bool HudBridge::IsPlayCovered() const {
    return CurrentScreenName() != "hud" || CurrentModalName() != "none";
}

void HudBridge::HandlePointer(const Engine::Input& input) {
    if (!_firstFramePresentedLogged && _engine.GetTime().FrameCount >= 2) {
        // The previous frame, the first one with the interface, has been drawn and presented: what the
        // start-up measurement (scripts/measure-startup) waits for.
        _firstFramePresentedLogged = true;
        _engine.GetLog().Info("first frame presented");
    }
    // Decided before the interface acts on the press: a button may hide its own screen in the same frame.
    const PointerPress press = PressOf(input);
    _pressTakenThisFrame = press.Pressed && _hud.IsScreenPointOverUi(press.Position);
    _overlay.HandlePointer(input);
    HandleBackKey(input);
}

void HudBridge::HandleBackKey(const Engine::Input& input) {
    if (!input.GetKeyDown(Engine::Key::Escape) && !input.GetKeyDown(Engine::Key::Back)) {
        return;
    }
    // The topmost modal or the drawer closes first; on the bare title screen the key leaves the game; on
    // the bare play screen and the victory panel it opens the drawer, the way back to the title.
    if (_hud.HandleBackKey()) {
        return;
    }
    const std::string screen = CurrentScreenName();
    if (screen == "title") {
        _engine.RequestQuit();
    } else if (screen == "hud" || screen == "victory") {
        _hud.OpenChapterDrawer();
    }
}

void HudBridge::LayoutAndDraw(glm::vec2 screenSizePx, float unscaledDeltaSeconds, Engine::OverlayBatch& out) {
    SyncModel();
    _hud.SetScreen(
        UI::ScreenSafeArea{screenSizePx, Services::SafeRectFromInsets(screenSizePx, _engine.SafeArea())});
    _hud.Update(unscaledDeltaSeconds, _engine.GetTime().DeltaTime);
    LogScreenChange();
    LogModalChange();
    LogToastShown();
    ReleaseKeyArtOffTitle();
    _overlay.LayoutAndDraw(screenSizePx, unscaledDeltaSeconds, out);
}

void HudBridge::ReleaseKeyArtOffTitle() {
    // The largest picture of the game serves one screen, which the game leaves for good: once the title
    // has gone so has the picture (shown again, it would be read from its file again).
    const bool shown = _hud.IsTitleShown();
    if (_titleKeyArt && _titleKeyArtLoaded && !shown) {
        _titleKeyArt->Unload();
    }
    _titleKeyArtLoaded = shown;
}

std::string HudBridge::CurrentScreenName() const {
    if (_hud.IsDrawerShown()) {
        return "drawer";
    }
    if (_hud.IsVictoryShown()) {
        return "victory";
    }
    if (_hud.IsIntroShown()) {
        return "intro";
    }
    if (_hud.IsHudShown()) {
        return "hud";
    }
    if (_hud.IsTitleShown()) {
        return "title";
    }
    return "none";
}

void HudBridge::LogScreenChange() {
    std::string name = CurrentScreenName();
    if (name == _loggedScreen) {
        return;
    }
    _loggedScreen = std::move(name);
    // Scripts check the screen a run reached by this line; the frame number tells them when to capture it.
    const Core::LevelDefinition* level = _game != nullptr ? _game->CurrentLevel() : nullptr;
    std::string line = "screen: " + _loggedScreen;
    if (level != nullptr && _loggedScreen != "title") {
        line += " (chapter " + std::to_string(level->Index) + ")";
    }
    line += ", frame " + std::to_string(_engine.GetTime().FrameCount);
    _engine.GetLog().Info(line);
}

std::string HudBridge::CurrentModalName() const {
    // In the order they stack: the preview overlay rises over the hint modal that started it.
    if (_hud.IsPreviewOverlayShown()) {
        return "preview";
    }
    if (_hud.IsHintModalShown()) {
        return "hint";
    }
    if (_hud.IsLeaderboardShown()) {
        return _hud.LeaderboardShowsStepsBoard() ? "board (steps)" : "board (score)";
    }
    if (_hud.IsCloudSaveShown()) {
        return "backup";
    }
    if (_hud.IsCodexShown()) {
        return "codex (tab " + std::to_string(_hud.CodexTab()) + ")";
    }
    return "none";
}

void HudBridge::LogModalChange() {
    std::string name = CurrentModalName();
    if (name == _loggedModal) {
        return;
    }
    _loggedModal = std::move(name);
    _engine.GetLog().Info("modal: " + _loggedModal + ", frame " +
                          std::to_string(_engine.GetTime().FrameCount));
}

void HudBridge::LogToastShown() {
    if (_hud.ToastSerial() == _loggedToastSerial || !_hud.IsHudShown() || _hud.ToastAlpha() < 0.99f) {
        return;
    }
    // The message reached the player (fully faded in over the HUD), not only the log.
    _loggedToastSerial = _hud.ToastSerial();
    _engine.GetLog().Info("toast on screen: " + _hud.ToastText() + ", frame " +
                          std::to_string(_engine.GetTime().FrameCount));
}

} // namespace Qiluan::Game
