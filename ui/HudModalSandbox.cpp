#include "ui/HudModalSandbox.h"

#include "core/TangPaletteUtil.h"
#include "ui/TangUiFonts.h"

#include <algorithm>

namespace Qiluan::UI {

const std::vector<ModalSceneInfo>& ModalScenes() {
    static const std::vector<ModalSceneInfo> scenes = {
        {ModalScene::Hint, "hint"},
        {ModalScene::HintActive, "hint_active"},
        {ModalScene::Preview3, "preview_3"},
        {ModalScene::Preview2, "preview_2"},
        {ModalScene::Preview1, "preview_1"},
        {ModalScene::BoardScoreNone, "board_score_none"},
        {ModalScene::BoardScoreSome, "board_score_some"},
        {ModalScene::BoardScoreAll, "board_score_all"},
        {ModalScene::BoardStepsNone, "board_steps_none"},
        {ModalScene::BoardStepsSome, "board_steps_some"},
        {ModalScene::BoardStepsAll, "board_steps_all"},
        {ModalScene::Cloud, "cloud"},
        {ModalScene::CloudSynced, "cloud_synced"},
        {ModalScene::CodexPlay, "codex_play"},
        {ModalScene::CodexItems, "codex_items"},
        {ModalScene::CodexChapter, "codex_chapter"},
    };
    return scenes;
}

HudModalSandbox::HudModalSandbox(Engine::UI::UiOverlay& overlay, Engine::UI::FontPtr font, int stepsPerReward,
                                 const std::filesystem::path& dataDir)
    : Base(overlay, std::move(font)) {
    _config.AdHintStepsPerReward = stepsPerReward;
    _dataDir = dataDir;
    ResetPlatform();
    HudActions& actions = Base.Hud.Actions();
    actions.RequestRewardedAdHint = [this] {
        Requests.push_back("RequestRewardedAdHint");
        Platform->RequestRewardedHintAd("hint", [this](bool granted, int steps, const std::string& message) {
            Requests.push_back(std::string(granted ? "granted " : "refused ") + std::to_string(steps) + " " +
                               message);
            if (granted) {
                Base.Hud.Model().AdHintStepsRemaining += steps;
            }
        });
    };
    actions.GetLiveRemainingOptimalSteps = [this] {
        return LiveOptimalSteps;
    };
    actions.FetchLeaderboard = [this](bool steps,
                                      std::function<void(const Services::LeaderboardViewModel&)> onDone) {
        Requests.push_back(steps ? "Fetch steps" : "Fetch score");
        auto answer = [vm = Board(steps), onDone = std::move(onDone)] {
            if (onDone) {
                onDone(vm);
            }
        };
        if (HoldBoardAnswers) {
            HeldBoardAnswers.push_back(std::move(answer));
        } else {
            answer();
        }
    };
    actions.TriggerCloudSync = [this](std::function<void(bool, const std::string&)> onDone) {
        Requests.push_back("TriggerCloudSync");
        const auto& chapters = Base.Hud.Model().Chapters;
        auto cleared = [&chapters](int i) {
            return i >= 0 && i < static_cast<int>(chapters.size()) &&
                   chapters[static_cast<std::size_t>(i)].Cleared;
        };
        auto best = [&chapters](int i) {
            return i >= 0 && i < static_cast<int>(chapters.size())
                       ? chapters[static_cast<std::size_t>(i)].BestSteps
                       : 0;
        };
        const Services::CloudSavePayloadV2 snapshot =
            Platform->BuildLocalSaveSnapshot(&Base.Levels, cleared, best, 0);
        Platform->SyncCloudSaveAsync(&snapshot, nullptr, onDone);
    };
}

HudModalSandbox::~HudModalSandbox() {
    Base.Hud.SetPlatformService(nullptr);
}

void HudModalSandbox::ResetPlatform() {
    Base.Hud.SetPlatformService(nullptr);
    Platform = std::make_unique<Services::TapPlatformService>(ServiceLog, nullptr);
    Platform->Initialize(_config, _dataDir);
    Base.Hud.SetPlatformService(Platform.get());
}

void HudModalSandbox::SetProgress(StandInProgress progress) {
    auto& chapters = Base.Hud.Model().Chapters;
    for (std::size_t i = 0; i < chapters.size(); ++i) {
        HudChapter& c = chapters[i];
        switch (progress) {
        case StandInProgress::None:
            c.Cleared = false;
            c.BestSteps = 0;
            break;
        case StandInProgress::Some:
            // The prologue and chapters one and three: a board with gaps in it.
            c.Cleared = i == 0 || i == 1 || i == 3;
            c.BestSteps = c.Cleared ? c.OptimalSteps + static_cast<int>(i) * 3 : 0;
            break;
        case StandInProgress::All:
            c.Cleared = true;
            c.BestSteps = c.OptimalSteps + (i % 2 == 0 ? 0 : static_cast<int>(i));
            break;
        }
    }
}

Services::LeaderboardViewModel HudModalSandbox::Board(bool stepsBoard) const {
    const auto& chapters = Base.Hud.Model().Chapters;
    auto cleared = [&chapters](int i) {
        return i >= 0 && i < static_cast<int>(chapters.size()) &&
               chapters[static_cast<std::size_t>(i)].Cleared;
    };
    auto best = [&chapters](int i) {
        return i >= 0 && i < static_cast<int>(chapters.size())
                   ? chapters[static_cast<std::size_t>(i)].BestSteps
                   : 0;
    };
    auto optimal = [&chapters](int i) {
        return i >= 0 && i < static_cast<int>(chapters.size())
                   ? chapters[static_cast<std::size_t>(i)].OptimalSteps
                   : Services::DefaultOptimalSteps;
    };
    const Services::CloudSavePayloadV2 save =
        Platform->BuildLocalSaveSnapshot(&Base.Levels, cleared, best, 0);
    return Services::BuildLocalLeaderboard(stepsBoard, Platform->Config(), &save, &Base.Levels, optimal);
}

int HudModalSandbox::PlayableChapter(int chapter) const {
    const auto& levels = Base.Levels;
    if (chapter >= 0 && chapter < static_cast<int>(levels.size()) &&
        !levels[static_cast<std::size_t>(chapter)].IsTutorial) {
        return chapter;
    }
    // The prologue offers no hints: the main chapter whose sky is lightest stands in for it, so the light
    // pictures stay light.
    int best = -1;
    float bestLightness = -1.0f;
    for (std::size_t i = 0; i < levels.size(); ++i) {
        if (levels[i].IsTutorial) {
            continue;
        }
        float lightness = 0.0f;
        for (const std::string* hex :
             {&levels[i].Palette.SkyTopHex, &levels[i].Palette.SkyMidHex, &levels[i].Palette.SkyHorizonHex}) {
            const Core::Rgba c = Core::TangPaletteUtil::ParseHex(*hex, {0, 0, 0, 1});
            lightness += 0.2126f * c.r + 0.7152f * c.g + 0.0722f * c.b;
        }
        if (lightness > bestLightness) {
            best = static_cast<int>(i);
            bestLightness = lightness;
        }
    }
    return best >= 0 ? best : chapter;
}

void HudModalSandbox::Show(ModalScene scene, int chapter) {
    TangHudController& hud = Base.Hud;
    HudGameModel& model = hud.Model();
    SetProgress(StandInProgress::Some);
    // Start each scene from a clean slate: no modal left open from the last one, no preview running.
    while (hud.HandleBackKey()) {
    }
    ResetPlatform(); // no status left over from an earlier backup
    const int play = PlayableChapter(chapter);
    auto inPlay = [&] {
        Base.Show(HudScene::Hud, play);
        model.AdHintStepsRemaining = 0;
        hud.ShowGameplayHud(model.Chapters[static_cast<std::size_t>(play)], Core::PuzzleState{}, 12);
        hud.StopToast();
        hud.HideHintNudgeBubble();
    };
    auto preview = [&](float elapsed) {
        inPlay();
        hud.BeginPreviewAdOverlay(std::make_shared<Services::RewardedAdSession>(
            "hint", hud.HintStepsPerReward(), [](bool, int, const std::string&) {}));
        hud.Update(elapsed, elapsed);
    };
    auto board = [&](bool steps, StandInProgress progress) {
        Base.Show(HudScene::Title, chapter);
        SetProgress(progress);
        hud.OpenLeaderboardModal();
        if (hud.LeaderboardShowsStepsBoard() != steps) {
            hud.Find(std::string("LeaderboardModal/LeaderboardCard/") +
                     (steps ? "TabStepsBtn" : "TabScoreBtn"))
                ->Button->OnClick.front()();
        }
    };
    switch (scene) {
    case ModalScene::Hint:
        inPlay();
        hud.OpenHintAdModal();
        break;
    case ModalScene::HintActive:
        inPlay();
        model.AdHintStepsRemaining = 2;
        hud.ShowGameplayHud(model.Chapters[static_cast<std::size_t>(play)], Core::PuzzleState{}, 12);
        hud.OpenHintAdModal();
        break;
    case ModalScene::Preview3:
        preview(0.0f);
        break;
    case ModalScene::Preview2:
        preview(1.2f);
        break;
    case ModalScene::Preview1:
        preview(2.2f);
        break;
    case ModalScene::BoardScoreNone:
        board(false, StandInProgress::None);
        break;
    case ModalScene::BoardScoreSome:
        board(false, StandInProgress::Some);
        break;
    case ModalScene::BoardScoreAll:
        board(false, StandInProgress::All);
        break;
    case ModalScene::BoardStepsNone:
        board(true, StandInProgress::None);
        break;
    case ModalScene::BoardStepsSome:
        board(true, StandInProgress::Some);
        break;
    case ModalScene::BoardStepsAll:
        board(true, StandInProgress::All);
        break;
    case ModalScene::Cloud:
        Base.Show(HudScene::Title, chapter);
        hud.OpenCloudSaveModal();
        break;
    case ModalScene::CloudSynced:
        Base.Show(HudScene::Title, chapter);
        hud.OpenCloudSaveModal();
        hud.Find("CloudSaveModal/CloudCard/SyncCloudBtn")->Button->OnClick.front()();
        break;
    case ModalScene::CodexPlay:
        Base.Show(HudScene::Title, chapter);
        hud.OpenCodexModal(0);
        break;
    case ModalScene::CodexItems:
        Base.Show(HudScene::Title, chapter);
        hud.OpenCodexModal(1);
        break;
    case ModalScene::CodexChapter:
        inPlay();
        hud.OpenCodexModal(2);
        break;
    }
}

int RenderModalScreens(Engine::App& app, const std::filesystem::path& outDir) {
    Engine::UI::UiContext context;
    Engine::UI::UiOverlay ui(context);
    std::error_code ec;
    const auto archiveDir = outDir / "modal-sandbox-archive";
    std::filesystem::create_directories(archiveDir, ec);
    HudModalSandbox sandbox(ui, LoadChineseCalligraphyFont(context.Fonts), 5, archiveDir);
    const glm::vec2 sizes[] = {{1080, 1920}, {720, 1280}};
    const int chapters[] = {sandbox.Base.DarkestChapter(), sandbox.Base.LightestChapter()};
    int failures = 0;
    for (const glm::vec2 size : sizes) {
        for (const int chapter : chapters) {
            for (const ModalSceneInfo& scene : ModalScenes()) {
                sandbox.Show(scene.Scene, chapter);
                const auto image = RenderHudShot(app, ui, sandbox.Hud(), size);
                if (!WriteShotPng(image, outDir / HudShotFileName("modal_", scene.Name, chapter, size))) {
                    ++failures;
                }
            }
        }
    }
    std::filesystem::remove_all(archiveDir, ec);
    return failures;
}

} // namespace Qiluan::UI
