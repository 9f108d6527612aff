#include "ui/HudSandbox.h"

#include "core/TangLevelCatalog.h"
#include "core/TangPaletteUtil.h"
#include "ui/TangUiSpriteFactory.h"
#include "ui/UiTexts.h"

#include <algorithm>
#include <cstdio>

namespace Qiluan::UI {

namespace {

// Made-up optimal counts: the sandbox never runs the solver.
constexpr int StandInOptimal[] = {9, 14, 19, 23, 27, 31};

Color Hex(const std::string& hex, Color fallback) {
    const Core::Rgba c =
        Core::TangPaletteUtil::ParseHex(hex, {fallback.r, fallback.g, fallback.b, fallback.a});
    return {c.r, c.g, c.b, c.a};
}

float SkyLightness(const Core::LevelDefinition& level) {
    float sum = 0.0f;
    for (const std::string* hex :
         {&level.Palette.SkyTopHex, &level.Palette.SkyMidHex, &level.Palette.SkyHorizonHex}) {
        const Color c = Hex(*hex, {0, 0, 0, 1});
        sum += 0.2126f * c.r + 0.7152f * c.g + 0.0722f * c.b;
    }
    return sum;
}

} // namespace

const std::vector<HudSceneInfo>& HudScenes() {
    static const std::vector<HudSceneInfo> scenes = {
        {HudScene::Title, "title"},     {HudScene::Intro, "intro"},
        {HudScene::Hud, "hud"},         {HudScene::Drawer, "drawer"},
        {HudScene::Victory, "victory"}, {HudScene::VictoryRetry, "victory_retry"}};
    return scenes;
}

HudSandbox::HudSandbox(Engine::UI::UiOverlay& overlay, Engine::UI::FontPtr font,
                       Engine::UI::TexturePtr titleKeyArt, Engine::Settings* settings)
    : Levels(Core::TangLevelCatalog::CreateAllLevels()) {
    _world = &overlay.AddCanvas("SandboxWorld", 0);
    Engine::UI::UiNode& root = _world->Root();
    TangUiSpriteFactory sprites; // the stand-in sky's own; its sprites live on in the widgets
    auto plain = [](Engine::UI::UiNode& n, Engine::UI::SpritePtr sprite) {
        n.Image = Engine::UI::Image{std::move(sprite),
                                    {1, 1, 1, 1},
                                    Engine::UI::ImageType::Simple,
                                    Engine::UI::AspectMode::Stretch,
                                    false};
    };
    _sky = &root.AddChild("Sky");
    _sky->Rect.Stretch();
    plain(*_sky, nullptr);
    _skyTop = &root.AddChild("SkyTop");
    _skyTop->Rect.Stretch();
    _skyTop->Rect.AnchorMin = {0.0f, 0.45f};
    plain(*_skyTop, sprites.GetVerticalGradient(true, 128));
    _skyHorizon = &root.AddChild("SkyHorizon");
    _skyHorizon->Rect.Stretch();
    _skyHorizon->Rect.AnchorMax = {1.0f, 0.55f};
    plain(*_skyHorizon, sprites.GetVerticalGradient(false, 128));
    // A pale marble plate where the palace would float, so the HUD is judged over bright tiles too.
    _floor = &root.AddChild("MarblePlate");
    _floor->Rect.AnchorAt({0.5f, 0.42f}, {560.0f, 560.0f});
    _floor->Rect.LocalRotationDeg = 45.0f;
    plain(*_floor, sprites.GetRoundedRect(128, 18, 0, false));
    _floor->Image->Type = Engine::UI::ImageType::Sliced;

    HudGameModel model;
    for (std::size_t i = 0; i < Levels.size(); ++i) {
        HudChapter c = HudChapterFromLevel(Levels[i]);
        c.OptimalSteps = i < std::size(StandInOptimal) ? StandInOptimal[i] : 40;
        model.Chapters.push_back(std::move(c));
    }
    // Prologue and chapter one cleared with records; chapter two merged in as cleared without a best.
    model.Chapters[0].Cleared = true;
    model.Chapters[0].BestSteps = 9;
    model.Chapters[1].Cleared = true;
    model.Chapters[1].BestSteps = 17;
    model.Chapters[2].Cleared = true;
    model.Chapters[2].BestSteps = 0;
    model.RetryForRankHintSteps = 5;

    HudActions actions;
    actions.StartGameFromTitle = [this] {
        ActionLog.push_back("StartGameFromTitle");
    };
    actions.StartLevel = [this](int index, bool intro) {
        ActionLog.push_back("StartLevel " + std::to_string(index) + (intro ? " intro" : ""));
    };
    actions.ResetCurrentLevel = [this] {
        ActionLog.push_back("ResetCurrentLevel");
    };
    actions.RequestRewardedAdRetryForRank = [this] {
        ActionLog.push_back("RequestRewardedAdRetryForRank");
    };
    actions.ToggleMute = [this] {
        ActionLog.push_back("ToggleMute");
        return !Hud.Model().Muted;
    };
    actions.PlayUiClick = [this] {
        ActionLog.push_back("PlayUiClick");
    };
    Hud.Initialize(overlay, std::move(model), std::move(actions),
                   TangHudSetup{std::move(font), std::move(titleKeyArt), nullptr, settings});
}

void HudSandbox::PaintWorld(int chapter) {
    const Core::PaletteDef& p = Levels[static_cast<std::size_t>(chapter)].Palette;
    _sky->Image->Color = Hex(p.SkyMidHex, {0.3f, 0.2f, 0.35f, 1});
    _skyTop->Image->Color = Hex(p.SkyTopHex, {0.1f, 0.1f, 0.2f, 1});
    _skyHorizon->Image->Color = Hex(p.SkyHorizonHex, {0.9f, 0.6f, 0.5f, 1});
    _floor->Image->Color = WithAlpha(Hex(p.MarbleTopHex, {0.95f, 0.93f, 0.88f, 1}), 0.92f);
}

int HudSandbox::DarkestChapter() const {
    int best = 0;
    for (std::size_t i = 1; i < Levels.size(); ++i) {
        if (SkyLightness(Levels[i]) < SkyLightness(Levels[static_cast<std::size_t>(best)])) {
            best = static_cast<int>(i);
        }
    }
    return best;
}

int HudSandbox::LightestChapter() const {
    int best = 0;
    for (std::size_t i = 1; i < Levels.size(); ++i) {
        if (SkyLightness(Levels[i]) > SkyLightness(Levels[static_cast<std::size_t>(best)])) {
            best = static_cast<int>(i);
        }
    }
    return best;
}

void HudSandbox::Show(HudScene scene, int chapter) {
    chapter = std::clamp(chapter, 0, static_cast<int>(Levels.size()) - 1);
    PaintWorld(chapter);
    Hud.SetRunning(false);
    HudGameModel& model = Hud.Model();
    model.CurrentChapter = chapter;
    const HudChapter& c = model.Chapters[static_cast<std::size_t>(chapter)];
    const Core::LevelDefinition& level = Levels[static_cast<std::size_t>(chapter)];
    // One required seal lit, the yin side up: the HUD's badge and pips in both their states.
    const int required = level.RequiredAltarSealMask;
    const Core::PuzzleState state =
        Core::PuzzleState{}.WithToggleMask(1).WithAltarSealMask(required & -required);
    Hud.StopToast();
    Hud.HideHintNudgeBubble();
    const int optimal = c.OptimalSteps;
    switch (scene) {
    case HudScene::Title:
        Hud.ShowTitleScreen();
        break;
    case HudScene::Intro:
        Hud.ShowChapterIntro(c, [this] { ActionLog.push_back("IntroDone"); });
        break;
    case HudScene::Hud:
        model.AdHintStepsRemaining = 2;
        Hud.ShowGameplayHud(c, state, 12);
        Hud.ShowHintNudgeBubble(Texts::HintNudgeDefault(model.RetryForRankHintSteps), true);
        Hud.ShowToast(Texts::SampleToast);
        break;
    case HudScene::Drawer:
        Hud.ShowGameplayHud(c, state, 12);
        Hud.OpenChapterDrawer();
        break;
    case HudScene::Victory:
        Hud.ShowGameplayHud(c, state, optimal + 2);
        Hud.ShowVictoryScreen(c, optimal + 2, optimal);
        break;
    case HudScene::VictoryRetry:
        Hud.ShowGameplayHud(c, state, optimal + 9);
        Hud.ShowVictoryScreen(c, optimal + 9, optimal);
        break;
    }
}

void HudSandbox::ShowToastInPlay(int chapter, const std::string& message) {
    Show(HudScene::Hud, chapter);
    Hud.HideHintNudgeBubble();
    Hud.ShowToast(message);
}

std::optional<Engine::Image> RenderHudShot(Engine::App& app, Engine::UI::UiOverlay& ui,
                                           TangHudController& hud, glm::vec2 screen, Engine::UI::Rect safe) {
    app.Device().Resize({static_cast<int>(screen.x), static_cast<int>(screen.y)});
    hud.SetScreen(ScreenSafeArea{screen, safe});
    Engine::OverlayBatch& overlay = app.GetEngine().Overlay();
    // A few frames let layout settle and the buttons' colour fades finish.
    for (int frame = 0; frame < 12; ++frame) {
        ui.Update(1.0f / 60.0f, screen);
        hud.Update(1.0f / 60.0f, 1.0f / 60.0f);
        ui.ProcessPointer({{1.0f, 1.0f}, false, false});
    }
    ui.Update(1.0f / 60.0f, screen);
    overlay.Clear();
    ui.Draw(overlay);
    return app.RenderAndCapture();
}

std::string HudShotFileName(const std::string& kind, const std::string& scene, int chapter,
                            glm::vec2 screen) {
    return kind + scene + "_ch" + std::to_string(chapter) + "_" + std::to_string(static_cast<int>(screen.x)) +
           "x" + std::to_string(static_cast<int>(screen.y)) + ".png";
}

bool WriteShotPng(const std::optional<Engine::Image>& image, const std::filesystem::path& png) {
    std::string error;
    if (!image || !Engine::WritePng(png, *image, &error)) {
        std::fprintf(stderr, "ui-gallery: cannot render or write %s %s\n", png.string().c_str(),
                     error.c_str());
        return false;
    }
    std::printf("%s\n", png.string().c_str());
    return true;
}

} // namespace Qiluan::UI
