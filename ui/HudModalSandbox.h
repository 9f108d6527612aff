// The modals with stand-in game data on top of the HUD sandbox: a platform service with a configured grant,
// a live optimal-step count, record boards built from made-up progress (none, some, all chapters cleared)
// and a backup that answers at once, so tests and captures can open every modal in a reviewable state.
#pragma once

#include "engine/Log.h"
#include "services/TapPlatformService.h"
#include "ui/HudSandbox.h"

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace Qiluan::UI {

enum class ModalScene {
    Hint,       // in play, no hint steps active
    HintActive, // in play, two hint steps still active
    Preview3,   // the video preview at 3, 2 and 1 seconds left
    Preview2,
    Preview1,
    BoardScoreNone, // the score board with no clears, some clears, every chapter cleared
    BoardScoreSome,
    BoardScoreAll,
    BoardStepsNone, // the fewest-steps board likewise
    BoardStepsSome,
    BoardStepsAll,
    Cloud,       // the backup screen as opened
    CloudSynced, // after a backup
    CodexPlay,   // from the title: the rules
    CodexItems,  // the artefacts
    CodexChapter // from the HUD: the current chapter, with the hint shortcut
};

struct ModalSceneInfo {
    ModalScene Scene;
    const char* Name;
};
const std::vector<ModalSceneInfo>& ModalScenes();

enum class StandInProgress { None, Some, All };

class HudModalSandbox {
public:
    // `dataDir` holds the archive the backup writes (empty: no archive, so a backup reports its failure).
    explicit HudModalSandbox(Engine::UI::UiOverlay& overlay, Engine::UI::FontPtr font = nullptr,
                             int stepsPerReward = 5, const std::filesystem::path& dataDir = {});
    // The interface lets go of the service before the service goes.
    ~HudModalSandbox();
    HudModalSandbox(const HudModalSandbox&) = delete;
    HudModalSandbox& operator=(const HudModalSandbox&) = delete;

    HudSandbox Base;
    Engine::Log ServiceLog{Engine::LogLevel::Silent};
    std::unique_ptr<Services::TapPlatformService> Platform;
    int LiveOptimalSteps = 5;
    // Every rewarded-hint request and every board fetch, in order ("RequestRewardedAdHint", "Fetch steps").
    std::vector<std::string> Requests;
    // Board answers held back when set (tests deliver them out of order); otherwise answered at once.
    bool HoldBoardAnswers = false;
    std::vector<std::function<void()>> HeldBoardAnswers;

    TangHudController& Hud() { return Base.Hud; }
    void SetProgress(StandInProgress progress);
    // The board as the services build it from the stand-in progress.
    Services::LeaderboardViewModel Board(bool stepsBoard) const;
    void Show(ModalScene scene, int chapter);
    // A main chapter in the colours of `chapter` (the prologue offers no hints): the chapter itself unless it
    // is the prologue, then the first main chapter.
    int PlayableChapter(int chapter) const;
    // A fresh platform service (no backup made yet), installed in the interface.
    void ResetPlatform();

private:
    Services::TapPlatformConfig _config;
    std::filesystem::path _dataDir;
};

// Every modal at 1080 x 1920 and 720 x 1280 in the darkest and the lightest chapter's colours, as PNGs in
// `outDir` ("modal_<scene>_ch<N>_<w>x<h>.png"); the number of pictures that failed.
int RenderModalScreens(Engine::App& app, const std::filesystem::path& outDir);

} // namespace Qiluan::UI
