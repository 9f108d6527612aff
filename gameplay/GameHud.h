// The interface as the game controller reaches it: screens, toasts, the hint bubble and modal, the victory
// panel. The interface lives in ui/, which gameplay does not include: the game's composition (game/)
// bridges the two.
#pragma once

#include "core/LevelDefinition.h"
#include "core/PuzzleState.h"
#include "engine/Math.h"

#include <functional>
#include <string>

namespace Qiluan::Audio {
class TangAudioEngine;
}

namespace Qiluan::Gameplay {

class IGameView;

class IGameHud {
public:
    virtual ~IGameHud() = default;
    // Builds the interface once at start-up over the game's view (which outlives it); `audio` is null when
    // the game runs without sound.
    virtual void Initialize(IGameView& game, Audio::TangAudioEngine* audio) = 0;
    virtual void ShowTitleScreen() = 0;
    virtual void ShowChapterIntro(const Core::LevelDefinition& level, std::function<void()> onDone) = 0;
    // Shows (or refreshes) the gameplay interface: chapter, seals lit, move count.
    virtual void ShowGameplayHud(const Core::LevelDefinition& level, Core::PuzzleState state,
                                 int moveCount) = 0;
    // Refusals, arrivals and the tutorial's step prompts all arrive as toasts.
    virtual void ShowToast(const std::string& message) = 0;
    // A new attempt begins: the words of the last one (shown or waiting) are stale.
    virtual void ClearToasts() {}
    // The highlighted hint button with its bubble text, and taking it down again.
    virtual void ShowHintNudge(const std::string& bubbleText) = 0;
    virtual void HideHintNudge() = 0;
    // The rewarded-hint offer opened by itself for a strong stuck signal.
    virtual void OpenHintModal(const std::string& title, const std::string& lead) = 0;
    virtual void ShowVictoryScreen(const Core::LevelDefinition& level, int moveCount, int optimalSteps) = 0;
    virtual void RefreshMuteButton() = 0;
    // Whether a screen point (pixels, origin bottom-left) lies over an interface element, so that a press
    // there is the interface's and not the world's.
    virtual bool IsScreenPointOverUi(glm::vec2 screenPx) const = 0;
    // Something covers the play (a modal, the drawer, the intro, the title or the victory panel): no nudge
    // then, and the pause that calls for one starts over when it goes.
    virtual bool IsPlayCovered() const { return false; }
};

// A game without an interface (tools, benchmarks): nothing is shown and no press belongs to it. A chapter
// intro never ends there, so such a game starts chapters without one.
class NullGameHud final : public IGameHud {
public:
    void Initialize(IGameView&, Audio::TangAudioEngine*) override {}
    void ShowTitleScreen() override {}
    void ShowChapterIntro(const Core::LevelDefinition&, std::function<void()>) override {}
    void ShowGameplayHud(const Core::LevelDefinition&, Core::PuzzleState, int) override {}
    void ShowToast(const std::string&) override {}
    void ShowHintNudge(const std::string&) override {}
    void HideHintNudge() override {}
    void OpenHintModal(const std::string&, const std::string&) override {}
    void ShowVictoryScreen(const Core::LevelDefinition&, int, int) override {}
    void RefreshMuteButton() override {}
    bool IsScreenPointOverUi(glm::vec2) const override { return false; }
};

} // namespace Qiluan::Gameplay
