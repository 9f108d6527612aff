// The interface bridge's three rules on the composed game, frame by frame as the app runs them: a press on
// the interface never reaches the world, Back on the bare title screen quits, and the screen and modal
// names that scripts look for in the log.
#include "game/ComposeTangGame.h"
#include "game/HudBridge.h"

#include "core/PuzzleMove.h"
#include "engine/Camera.h"
#include "engine/Engine.h"
#include "engine/Physics.h"
#include "gameplay/MechanismHandleTrigger.h"
#include "gameplay/NodeView.h"
#include "gameplay/ProtagonistController.h"
#include "services/SaveKeys.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

using namespace Qiluan;

namespace {

constexpr glm::vec2 Screen{720.0f, 1280.0f};

Engine::EngineConfig Verbose() {
    Engine::EngineConfig config;
    config.LogThreshold = Engine::LogLevel::Info;
    return config;
}

// The game with its real interface, driven in the app's order: input, the interface's pointer, the scene,
// then the interface's layout.
class BridgedGame {
public:
    BridgedGame() : Eng(Verbose()), Bridge(Eng) {
        Eng.GetLog().SetSink([this](Engine::LogLevel, std::string_view line) { Log.emplace_back(line); });
        Eng.GetScene().SetScreenSize(glm::ivec2(Screen));
        Game::TangGameOptions options;
        options.Hud = &Bridge;
        Game = &Game::ComposeTangGame(Eng.GetScene(), std::move(options));
        Frame();
    }
    void Frame() {
        Eng.GetTime().Advance(1.0 / 60.0);
        Engine::Input& input = Eng.GetInput();
        input.BeginFrame();
        for (const Engine::InputEvent& e : Queued) {
            input.Apply(e);
        }
        Queued.clear();
        Bridge.HandlePointer(input);
        Eng.RunScenePhases();
        Eng.Overlay().Clear();
        Bridge.LayoutAndDraw(Screen, 1.0f / 60.0f, Eng.Overlay());
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) {
            Frame();
        }
    }
    void Tap(glm::vec2 at) {
        Queued.push_back({Engine::InputEvent::Kind::MouseMove, at});
        Queued.push_back({Engine::InputEvent::Kind::MouseDown, at});
        Frame();
        Queued.push_back({Engine::InputEvent::Kind::MouseUp, at});
        Frame();
    }
    void Key(Engine::Key key) {
        Engine::InputEvent down;
        down.Type = Engine::InputEvent::Kind::KeyDown;
        down.KeyCode = key;
        Queued.push_back(down);
        Frame();
        Engine::InputEvent up = down;
        up.Type = Engine::InputEvent::Kind::KeyUp;
        Queued.push_back(up);
        Frame();
    }
    // A screen point where a tap walks to a tile the player can reach now (the first such tile whose own
    // centre is what a pick finds there).
    std::optional<glm::vec2> ReachableTilePoint() {
        const Core::LevelDefinition& level = *Game->CurrentLevel();
        Engine::Camera& cam = *Game->MainCamera();
        for (const Core::NodeDef& node : level.Nodes) {
            const Gameplay::NodeView* view = Game->FindNodeView(node.Id);
            if (view == nullptr || node.Id == Game->CurrentState().PlayerNodeId() ||
                !Core::ApplyMove(level, Game->CurrentState(), Core::Move::WalkTo(node.Id)).Ok()) {
                continue;
            }
            const glm::vec3 p = cam.WorldToScreenPoint(view->GetWalkSurfaceWorldPos());
            const auto hits =
                Engine::Physics::RaycastAll(Eng.GetScene(), cam.ScreenPointToRay({p.x, p.y}), 200.0f);
            for (const auto& hit : hits) {
                Engine::GameObject* obj = Eng.GetScene().Get(hit.Object);
                if (obj == nullptr) {
                    continue;
                }
                if (obj->GetComponent<Gameplay::MechanismHandleTrigger>() != nullptr) {
                    break;
                }
                if (const auto* picked = obj->GetComponent<Gameplay::NodeView>()) {
                    if (picked->NodeId == node.Id && !Bridge.IsScreenPointOverUi({p.x, p.y})) {
                        return glm::vec2(p.x, p.y);
                    }
                    break;
                }
            }
        }
        return std::nullopt;
    }
    bool Logged(const std::string& prefix) const {
        for (const std::string& line : Log) {
            if (line.rfind(prefix, 0) == 0) {
                return true;
            }
        }
        return false;
    }

    Engine::Engine Eng;
    Game::HudBridge Bridge; // outlives the scene's game, which never calls it on the way out
    Gameplay::TangGameController* Game = nullptr;
    std::vector<Engine::InputEvent> Queued;
    std::vector<std::string> Log;
};

} // namespace

TEST(HudBridge, APressOnTheInterfaceNeverReachesTheWorld) {
    BridgedGame g;
    g.Game->StartLevel(0, false);
    g.Frames(3);
    const std::optional<glm::vec2> tile = g.ReachableTilePoint();
    ASSERT_TRUE(tile.has_value()) << "no tile of the prologue to walk to from its start";

    // A modal over the tile takes the press: the player stays.
    g.Bridge.Hud().OpenCodexModal(0);
    g.Frames(2);
    ASSERT_TRUE(g.Bridge.IsScreenPointOverUi(*tile));
    g.Tap(*tile);
    g.Frames(30);
    EXPECT_EQ(g.Game->MoveCount(), 0);

    // With the modal closed the same tap walks.
    g.Key(Engine::Key::Escape);
    EXPECT_EQ(g.Bridge.CurrentModalName(), "none");
    g.Frames(30); // the modal's fade
    ASSERT_FALSE(g.Bridge.IsScreenPointOverUi(*tile));
    g.Tap(*tile);
    EXPECT_EQ(g.Game->MoveCount(), 1);

    // A press the interface took is the interface's for its whole frame, wherever the world would look:
    // an action may swap the screen under the pointer before the world gets to it.
    g.Frames(120); // she has arrived
    std::optional<glm::vec2> onUi;
    for (float y = Screen.y - 10.0f; y > 0.0f && !onUi; y -= 20.0f) {
        for (float x = 10.0f; x < Screen.x && !onUi; x += 20.0f) {
            if (g.Bridge.IsScreenPointOverUi({x, y})) {
                onUi = glm::vec2(x, y);
            }
        }
    }
    ASSERT_TRUE(onUi.has_value()) << "the play screen shows nothing to press";
    g.Queued.push_back({Engine::InputEvent::Kind::MouseMove, *onUi});
    g.Queued.push_back({Engine::InputEvent::Kind::MouseDown, *onUi});
    g.Frame();
    EXPECT_TRUE(g.Bridge.IsScreenPointOverUi(*tile));
    g.Frame();
    EXPECT_FALSE(g.Bridge.IsScreenPointOverUi(*tile)) << "only for the frame of the press";
    g.Queued.push_back({Engine::InputEvent::Kind::MouseUp, *onUi});
    g.Frame();
    EXPECT_FALSE(g.Eng.QuitRequested());
}

TEST(HudBridge, BackOnTheBareTitleQuitsAndElsewhereOnlyCloses) {
    {
        BridgedGame g;
        ASSERT_EQ(g.Bridge.CurrentScreenName(), "title");
        g.Bridge.Hud().OpenLeaderboardModal();
        g.Frame();
        ASSERT_EQ(g.Bridge.CurrentModalName(), "board (score)");
        g.Key(Engine::Key::Escape); // closes the board
        EXPECT_EQ(g.Bridge.CurrentModalName(), "none");
        EXPECT_FALSE(g.Eng.QuitRequested());
        g.Key(Engine::Key::Back);
        EXPECT_TRUE(g.Eng.QuitRequested());
    }
    {
        BridgedGame g;
        g.Game->StartLevel(2, false);
        g.Frame();
        ASSERT_EQ(g.Bridge.CurrentScreenName(), "hud");
        g.Key(Engine::Key::Escape);
        EXPECT_FALSE(g.Eng.QuitRequested()) << "Back in play never leaves the game";
        g.Bridge.Hud().OpenChapterDrawer();
        g.Frame();
        ASSERT_EQ(g.Bridge.CurrentScreenName(), "drawer");
        g.Key(Engine::Key::Escape);
        EXPECT_EQ(g.Bridge.CurrentScreenName(), "hud");
        EXPECT_FALSE(g.Eng.QuitRequested());
    }
}

TEST(HudBridge, ScreensAndModalsAreLoggedByTheNamesScriptsCheck) {
    BridgedGame g;
    EXPECT_TRUE(g.Logged("screen: title, frame "));
    g.Bridge.Hud().OpenCodexModal(1);
    g.Frame();
    EXPECT_EQ(g.Bridge.CurrentModalName(), "codex (tab 1)");
    EXPECT_TRUE(g.Logged("modal: codex (tab 1), frame "));
    g.Key(Engine::Key::Escape);
    EXPECT_TRUE(g.Logged("modal: none, frame "));
    g.Bridge.Hud().OpenLeaderboardModal();
    g.Frame();
    EXPECT_TRUE(g.Logged("modal: board (score), frame "));
    g.Key(Engine::Key::Escape);
    g.Bridge.Hud().OpenCloudSaveModal();
    g.Frame();
    EXPECT_TRUE(g.Logged("modal: backup, frame "));
    g.Key(Engine::Key::Escape);

    g.Game->StartLevel(3, true);
    g.Frame();
    EXPECT_EQ(g.Bridge.CurrentScreenName(), "intro");
    EXPECT_TRUE(g.Logged("screen: intro (chapter 3), frame "));
    g.Game->StartLevel(1, false);
    g.Frame();
    EXPECT_TRUE(g.Logged("screen: hud (chapter 1), frame "));
    g.Bridge.Hud().OpenHintAdModal();
    g.Frame();
    EXPECT_TRUE(g.Logged("modal: hint, frame "));
}

namespace {

void Click(Game::HudBridge& bridge, const std::string& path) {
    UI::UiNode* node = bridge.Hud().Find(path);
    ASSERT_NE(node, nullptr) << path;
    ASSERT_TRUE(node->Button.has_value()) << path;
    for (const auto& onClick : node->Button->OnClick) {
        onClick();
    }
}

} // namespace

TEST(HudBridge, BackInPlayOpensTheDrawerWhichLeadsBackToTheTitle) {
    BridgedGame g;
    g.Game->StartLevel(2, false);
    g.Frame();
    ASSERT_EQ(g.Bridge.CurrentScreenName(), "hud");

    // A modal still closes first.
    g.Bridge.Hud().OpenCodexModal(0);
    g.Frame();
    g.Key(Engine::Key::Back);
    EXPECT_EQ(g.Bridge.CurrentModalName(), "none");
    EXPECT_EQ(g.Bridge.CurrentScreenName(), "hud");

    // On the bare play screen Back opens the drawer, and Back again closes it.
    g.Key(Engine::Key::Back);
    EXPECT_EQ(g.Bridge.CurrentScreenName(), "drawer");
    UI::UiNode* back = g.Bridge.Hud().Find("ChapterDrawer/BackToTitleBtn");
    ASSERT_NE(back, nullptr);
    EXPECT_TRUE(back->ActiveSelf()) << "from play the drawer leads back to the title";
    g.Key(Engine::Key::Escape);
    EXPECT_EQ(g.Bridge.CurrentScreenName(), "hud");

    // Its "回到卷首" leaves play for the title, and Back there quits.
    g.Key(Engine::Key::Escape);
    ASSERT_EQ(g.Bridge.CurrentScreenName(), "drawer");
    Click(g.Bridge, "ChapterDrawer/BackToTitleBtn");
    g.Frame();
    EXPECT_EQ(g.Bridge.CurrentScreenName(), "title");
    EXPECT_FALSE(g.Eng.QuitRequested());

    // From the title the drawer offers chapters only.
    g.Bridge.Hud().OpenChapterDrawer();
    g.Frame();
    EXPECT_FALSE(g.Bridge.Hud().Find("ChapterDrawer/BackToTitleBtn")->ActiveSelf());
    g.Key(Engine::Key::Escape);
    EXPECT_EQ(g.Bridge.CurrentScreenName(), "title");
    g.Key(Engine::Key::Escape);
    EXPECT_TRUE(g.Eng.QuitRequested());
}

TEST(HudBridge, BackOnTheVictoryPanelOpensTheDrawer) {
    BridgedGame g;
    g.Game->StartLevel(1, false);
    g.Frame();
    g.Bridge.Hud().ShowVictoryScreen(*g.Game->CurrentLevel(), 12, 10);
    g.Frames(120); // the bloom's hold and the panel's fade
    ASSERT_EQ(g.Bridge.CurrentScreenName(), "victory");
    g.Key(Engine::Key::Back);
    EXPECT_EQ(g.Bridge.CurrentScreenName(), "drawer");
    g.Key(Engine::Key::Back);
    EXPECT_EQ(g.Bridge.CurrentScreenName(), "victory");
    EXPECT_FALSE(g.Eng.QuitRequested());
}

TEST(HudBridge, NoIdleNudgeOverAModalAndItsPauseStartsWhenItCloses) {
    BridgedGame g;
    g.Game->StartLevel(2, false);
    g.Frame();
    g.Bridge.Hud().OpenCodexModal(0);
    g.Frames(40 * 60); // far past the idle pause, reading the codex
    EXPECT_FALSE(g.Logged("bubble: ")) << "a nudge over the codex";
    g.Key(Engine::Key::Escape);
    ASSERT_EQ(g.Bridge.CurrentModalName(), "none");
    g.Frames(20 * 60); // the pause starts over when the codex closes
    EXPECT_FALSE(g.Logged("bubble: "));
    g.Frames(8 * 60);
    EXPECT_TRUE(g.Logged("bubble: ")) << "the pause in play still calls for its nudge";

    // The drawer covers the play too.
    BridgedGame d;
    d.Game->StartLevel(2, false);
    d.Frame();
    d.Bridge.Hud().OpenChapterDrawer();
    d.Frames(30 * 60);
    EXPECT_FALSE(d.Logged("bubble: "));
}

TEST(HudBridge, TheCodexOffersTheHintByTheAttemptNotTheSavedClear) {
    BridgedGame g;
    Services::RecordClearInKeys(g.Eng.GetSettings(), 2, 30); // cleared in an earlier session
    g.Game->StartLevel(2, false);
    g.Frame();
    g.Bridge.Hud().OpenCodexModal(0);
    g.Frame();
    UI::UiNode* toHint = g.Bridge.Hud().Find("CodexModal/CodexCard/CodexToHintBtn");
    ASSERT_NE(toHint, nullptr);
    EXPECT_TRUE(toHint->ActiveSelf()) << "a replay of a cleared chapter still offers the hint";
    g.Key(Engine::Key::Escape);

    // Once this attempt has reached the goal there is nothing to hint.
    g.Bridge.Hud().Model().AttemptCleared = true;
    g.Bridge.Hud().OpenCodexModal(0);
    EXPECT_FALSE(toHint->ActiveSelf());
}
