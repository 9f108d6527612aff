// The interface with stand-in game data: the six real chapters, made-up progress, and every screen put into
// a reviewable state, so tests, benchmarks and the capture tool can drive and photograph it without a game.
#pragma once

#include "core/LevelDefinition.h"
#include "engine/App.h"
#include "engine/ui/UiOverlay.h"
#include "ui/TangHudController.h"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace Qiluan::UI {

enum class HudScene {
    Title,
    Intro,
    Hud,          // in play: badge, pips, steps, hint steps left, the nudge bubble and a toast
    Drawer,       // over the HUD, with current, cleared, cleared-without-best and open cards
    Victory,      // close to the optimum
    VictoryRetry, // far from it: the retry-for-rank button shows
};

struct HudSceneInfo {
    HudScene Scene;
    const char* Name;
};
const std::vector<HudSceneInfo>& HudScenes();

class HudSandbox {
public:
    // Builds the interface on `overlay`, with a stand-in world (the chapter's sky) on a canvas beneath it.
    // With `settings`, the screens remember what the player has seen there (the icon captions).
    explicit HudSandbox(Engine::UI::UiOverlay& overlay, Engine::UI::FontPtr font = nullptr,
                        Engine::UI::TexturePtr titleKeyArt = nullptr, Engine::Settings* settings = nullptr);

    std::vector<Core::LevelDefinition> Levels;
    TangHudController Hud;
    // Every action the screens asked of the game, in order ("StartLevel 3 intro", "ResetCurrentLevel"...).
    std::vector<std::string> ActionLog;

    // Shows a scene in chapter `chapter`'s colours (design-time stills: no fades or pulses running).
    void Show(HudScene scene, int chapter);
    // The HUD in play showing one toast (no bubble).
    void ShowToastInPlay(int chapter, const std::string& message);
    // Chapters whose sky is darkest and lightest on average: the two palettes that stress the screens most.
    int DarkestChapter() const;
    int LightestChapter() const;

private:
    void PaintWorld(int chapter);

    Engine::UI::Canvas* _world = nullptr;
    Engine::UI::UiNode* _sky = nullptr;
    Engine::UI::UiNode* _skyTop = nullptr;
    Engine::UI::UiNode* _skyHorizon = nullptr;
    Engine::UI::UiNode* _floor = nullptr;
};

// One still of the whole overlay at a screen size, with a safe area (empty: the whole screen).
std::optional<Engine::Image> RenderHudShot(Engine::App& app, Engine::UI::UiOverlay& ui,
                                           TangHudController& hud, glm::vec2 screen,
                                           Engine::UI::Rect safe = {});

// A still's file name: "<kind><scene>_ch<chapter>_<width>x<height>.png".
std::string HudShotFileName(const std::string& kind, const std::string& scene, int chapter, glm::vec2 screen);

// Writes a rendered still and prints its path, or says on stderr why it could not (no picture, or the file
// would not write); false then, so the capture tool can count failures and go on with the next still.
bool WriteShotPng(const std::optional<Engine::Image>& image, const std::filesystem::path& png);

} // namespace Qiluan::UI
