// Behaviour of the screens with stand-in game data: intro timing and skipping, HUD pips, badge and toasts,
// the hint pill in the prologue, the drawer's cards and the victory panel's rank, labels and buttons.
#include "ui/HudSandbox.h"

#include "UiTestSupport.h"

#include "core/TangLevelCatalog.h"
#include "engine/Log.h"
#include "engine/Settings.h"
#include "services/RewardedVideoBridge.h"
#include "services/TapPlatformService.h"
#include "ui/TangUiFonts.h"
#include "ui/TangUiText.h"

#include "engine/Texture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>

namespace {

using namespace Qiluan;
using Engine::UI::UiNode;
using UI::HudScene;

class HudScreens : public ::testing::Test {
protected:
    HudScreens() : overlay(context), sandbox(overlay, context.Fonts.LoadFile("", 0, 36)) {
        hud().SetScreen({{1080, 1920}, {}});
    }
    UI::TangHudController& hud() { return sandbox.Hud; }
    const UI::HudChapter& chapter(int i) { return hud().Model().Chapters[static_cast<std::size_t>(i)]; }
    UiNode& find(const std::string& path) {
        UiNode* n = hud().Find(path);
        EXPECT_NE(n, nullptr) << path;
        static UiNode missing("missing");
        return n ? *n : missing;
    }
    void frames(int n, float dt = 1.0f / 60.0f) {
        for (int i = 0; i < n; ++i) {
            overlay.Update(dt, {1080, 1920});
            hud().Update(dt, dt);
        }
    }
    int count(const std::string& action) {
        return static_cast<int>(std::count(sandbox.ActionLog.begin(), sandbox.ActionLog.end(), action));
    }

    Engine::UI::UiContext context;
    Engine::UI::UiOverlay overlay;
    UI::HudSandbox sandbox;
};

TEST_F(HudScreens, ExactlyOneOfTitleIntroAndHudShows) {
    hud().ShowTitleScreen();
    EXPECT_TRUE(hud().IsTitleShown());
    EXPECT_FALSE(hud().IsHudShown() || hud().IsIntroShown() || hud().IsDrawerShown() ||
                 hud().IsVictoryShown());
    hud().ShowChapterIntro(chapter(1), nullptr);
    EXPECT_TRUE(hud().IsIntroShown());
    EXPECT_FALSE(hud().IsTitleShown() || hud().IsHudShown());
    hud().ShowGameplayHud(chapter(1), {}, 0);
    EXPECT_TRUE(hud().IsHudShown());
    EXPECT_FALSE(hud().IsTitleShown() || hud().IsIntroShown());
}

TEST_F(HudScreens, TappingTheIntroDuringItsFadeCompletesExactlyOnce) {
    int done = 0;
    hud().ShowChapterIntro(chapter(1), [&] { ++done; });
    EXPECT_EQ(hud().IntroAlpha(), 0.0f);
    EXPECT_EQ(find("IntroPanel/IntroTitle").Text->Content, "丹 阙 折 檐");
    EXPECT_EQ(find("IntroPanel/IntroChap").Text->Content, "第 一 回");
    frames(12); // 0.2 s into the 0.55 s fade-in
    EXPECT_GT(hud().IntroAlpha(), 0.2f);
    EXPECT_LT(hud().IntroAlpha(), 0.5f);
    // The real input path: a press and release in the middle of the screen.
    overlay.ProcessPointer({{540, 960}, true, true});
    overlay.ProcessPointer({{540, 960}, true, false});
    EXPECT_EQ(done, 1);
    EXPECT_FALSE(hud().IsIntroShown());
    frames(300); // long past the natural end
    hud().FinishIntroNow();
    EXPECT_EQ(done, 1);
}

// The veil comes up over the level first; the poem and the title only once it is most of the way there,
// so the words never lie over the bright level.
TEST_F(HudScreens, TheIntroDimsTheLevelBeforeItsWordsShow) {
    hud().ShowChapterIntro(chapter(1), nullptr);
    const auto words = [&] {
        return std::min(find("IntroPanel/IntroPoem").Group->Alpha,
                        find("IntroPanel/IntroTitle").Group->Alpha);
    };
    EXPECT_EQ(words(), 0.0f);
    frames(12); // the veil at a third
    EXPECT_GT(hud().IntroAlpha(), 0.2f);
    EXPECT_EQ(words(), 0.0f);
    frames(60); // holding
    EXPECT_EQ(words(), 1.0f);
}

TEST_F(HudScreens, IntroRunsItsWholeSequenceInAboutThreeSeconds) {
    int done = 0;
    hud().ShowChapterIntro(chapter(2), [&] { ++done; });
    frames(60); // 1 s: faded in, holding
    EXPECT_EQ(hud().IntroAlpha(), 1.0f);
    frames(120); // 3 s: fading out
    EXPECT_EQ(done, 0);
    EXPECT_LT(hud().IntroAlpha(), 1.0f);
    frames(30); // 3.5 s
    EXPECT_EQ(done, 1);
}

TEST_F(HudScreens, StillsShowTheIntroAndToastAtFullOpacity) {
    hud().SetRunning(false);
    hud().ShowChapterIntro(chapter(1), nullptr);
    EXPECT_EQ(hud().IntroAlpha(), 1.0f);
    hud().ShowToast("局势已复原，请再思天机");
    EXPECT_EQ(hud().ToastAlpha(), 1.0f);
}

TEST_F(HudScreens, SealPipsFollowTheRequiredCountAndPulseOnlyTheLastLit) {
    UI::HudChapter c = chapter(3);
    c.RequiredAltarSealMask = 0b111;
    hud().ShowGameplayHud(c, {}, 0);
    UiNode& row = find("HudPanel/HudSafe/StatusStrip/SealPips");
    ASSERT_EQ(row.Children().size(), 3u);
    EXPECT_FLOAT_EQ(row.Rect.SizeDelta.x, 30 * 3 + 10 * 2 + 2 * 10)
        << "three diamonds, their gaps and the glass ends";
    frames(2);
    for (const auto& pip : row.Children()) {
        EXPECT_FLOAT_EQ(pip->Rect.LocalScale.x, 1.0f) << "the first refresh never pulses";
    }

    // Two seals lit in one move: only the second pip pulses.
    hud().ShowGameplayHud(c, Core::PuzzleState{}.WithAltarSealMask(0b011), 1);
    frames(8);
    EXPECT_FLOAT_EQ(row.Children()[0]->Rect.LocalScale.x, 1.0f);
    EXPECT_GT(row.Children()[1]->Rect.LocalScale.x, 1.05f);
    EXPECT_FLOAT_EQ(row.Children()[2]->Rect.LocalScale.x, 1.0f);
    frames(30);
    EXPECT_FLOAT_EQ(row.Children()[1]->Rect.LocalScale.x, 1.0f);

    // Fewer required: the third pip hides but stays.
    c.RequiredAltarSealMask = 0b011;
    hud().ShowGameplayHud(c, {}, 2);
    ASSERT_EQ(row.Children().size(), 3u);
    EXPECT_FALSE(row.Children()[2]->ActiveSelf());
    c.RequiredAltarSealMask = 0;
    hud().ShowGameplayHud(c, {}, 3);
    EXPECT_FALSE(row.ActiveSelf());
}

TEST_F(HudScreens, YinYangBadgeFollowsTheToggleAndPulsesOnEachSwitch) {
    UI::HudChapter c = chapter(2);
    c.HasToggleSeal = true;
    hud().ShowGameplayHud(c, {}, 0);
    UiNode& badge = find("HudPanel/HudSafe/StatusStrip/TaijiBadge");
    UiNode& icon = *badge.FindChild("Icon");
    EXPECT_TRUE(badge.ActiveSelf());
    EXPECT_EQ(icon.Rect.LocalRotationDeg, 0.0f);
    EXPECT_EQ(icon.Image->Color, hud().Theme().ActiveGlow);
    hud().ShowGameplayHud(c, Core::PuzzleState{}.WithToggleMask(1), 1);
    frames(3);
    EXPECT_GT(badge.Rect.LocalScale.x, 1.0f);
    EXPECT_EQ(icon.Rect.LocalRotationDeg, 180.0f);
    EXPECT_EQ(icon.Image->Color, hud().Theme().PrimaryAccent);
    hud().ShowGameplayHud(c, {}, 2); // switched back quickly: pulses again
    frames(3);
    EXPECT_GT(badge.Rect.LocalScale.x, 1.0f);
    EXPECT_EQ(icon.Rect.LocalRotationDeg, 0.0f);
    c.HasToggleSeal = false;
    hud().ShowGameplayHud(c, {}, 3);
    EXPECT_FALSE(badge.ActiveSelf());
}

TEST_F(HudScreens, ChapterLabelStepsAndHintSteps) {
    UI::HudChapter c = chapter(1);
    hud().Model().AdHintStepsRemaining = 0;
    hud().ShowGameplayHud(c, {}, 27);
    EXPECT_EQ(find("HudPanel/HudSafe/HudChapter").Text->Content, "一 · 丹阙折檐");
    EXPECT_EQ(find("HudPanel/HudSafe/StatusStrip/StepPill/HudMoves").Text->Content, "27");
    EXPECT_EQ(find("HudPanel/HudSafe/HintBtn/HintLabel").Text->Content, "天机指引");
    hud().Model().AdHintStepsRemaining = 3;
    c.Index = 12;
    hud().ShowGameplayHud(c, {}, 1234);
    EXPECT_EQ(find("HudPanel/HudSafe/HudChapter").Text->Content, "13 · 丹阙折檐");
    EXPECT_EQ(find("HudPanel/HudSafe/HintBtn/HintLabel").Text->Content, "指引 · 余3步");
    EXPECT_EQ(find("HudPanel/HudSafe/HintBtn/HintLabel").Text->Color, hud().Theme().ActiveGlow);
    // The step pill grows with its count.
    const float wide = find("HudPanel/HudSafe/StatusStrip/StepPill").Rect.SizeDelta.x;
    hud().ShowGameplayHud(c, {}, 1);
    EXPECT_LT(find("HudPanel/HudSafe/StatusStrip/StepPill").Rect.SizeDelta.x, wide);
}

TEST_F(HudScreens, TheTutorialNeverShowsTheHintPillOrTheBubble) {
    hud().ShowGameplayHud(chapter(0), {}, 0);
    hud().ShowHintNudgeBubble("思索良久？看广告亮出下一步", true);
    EXPECT_FALSE(find("HudPanel/HudSafe/HintBtn").ActiveSelf());
    EXPECT_FALSE(find("HudPanel/HudSafe/HintNudgeBubble").ActiveSelf());
    hud().ShowGameplayHud(chapter(1), {}, 0);
    hud().ShowHintNudgeBubble("思索良久？看广告亮出下一步", true);
    EXPECT_TRUE(find("HudPanel/HudSafe/HintNudgeBubble").ActiveSelf());
    EXPECT_EQ(find("HudPanel/HudSafe/HintNudgeBubble/BubbleText").Text->Content,
              "思索良久？看广告亮出下一步");
    frames(10);
    EXPECT_GT(find("HudPanel/HudSafe/HintBtn").Rect.LocalScale.x, 1.0f);
    hud().HideHintNudgeBubble();
    EXPECT_FALSE(find("HudPanel/HudSafe/HintNudgeBubble").ActiveSelf());
    EXPECT_EQ(find("HudPanel/HudSafe/HintBtn").Rect.LocalScale.x, 1.0f);
}

TEST_F(HudScreens, ASecondToastWaitsForTheFirstToRunItsTime) {
    const std::string text = "HudPanel/HudSafe/ToastBox/ToastText";
    hud().ShowGameplayHud(chapter(1), {}, 0);
    hud().ShowToast("镇宫玉玺已点亮 (3/3)");
    frames(60);
    EXPECT_EQ(hud().ToastAlpha(), 1.0f);
    hud().ShowToast("全部镇宫玉玺已启 · 莲花祭坛盛放！");
    EXPECT_EQ(find(text).Text->Content, "镇宫玉玺已点亮 (3/3)") << "the first is not cut off";
    frames(30); // 1.5 s in: with another waiting it held its second and fades out (0.45)
    EXPECT_LT(hud().ToastAlpha(), 1.0f);
    EXPECT_EQ(find(text).Text->Content, "镇宫玉玺已点亮 (3/3)");
    frames(8); // the fade-out ended at 1.61 s
    EXPECT_EQ(find(text).Text->Content, "全部镇宫玉玺已启 · 莲花祭坛盛放！");
    frames(12);
    EXPECT_EQ(hud().ToastAlpha(), 1.0f);
    frames(60 + 45); // nothing waits for the second: its full hold (1.85)
    EXPECT_EQ(hud().ToastAlpha(), 1.0f);
    EXPECT_EQ(hud().ToastSerial(), 2);
    frames(60);
    EXPECT_EQ(hud().ToastAlpha(), 0.0f);
    EXPECT_EQ(hud().ToastSerial(), 2);
}

TEST_F(HudScreens, WaitingToastsAreFewAndNeverRepeatTheOneShowing) {
    const std::string text = "HudPanel/HudSafe/ToastBox/ToastText";
    hud().ShowGameplayHud(chapter(1), {}, 0);
    hud().ShowToast("机关受阻");
    frames(2);
    // Refusals in a burst: the same one again adds nothing, and only the last few wait.
    hud().ShowToast("机关受阻");
    for (const char* refusal : {"A", "B", "C", "D", "E"}) {
        hud().ShowToast(refusal);
    }
    std::vector<std::string> shown{find(text).Text->Content};
    for (int i = 0; i < 20 * 60; ++i) {
        frames(1);
        if (find(text).Text->Content != shown.back()) {
            shown.push_back(find(text).Text->Content);
        }
    }
    EXPECT_EQ(shown, (std::vector<std::string>{"机关受阻", "A", "B", "E"}));
    // Stopping drops the waiting ones too.
    hud().ShowToast("F");
    hud().ShowToast("G");
    hud().StopToast();
    frames(4 * 60);
    EXPECT_EQ(hud().ToastAlpha(), 0.0f);
    EXPECT_EQ(find(text).Text->Content, "F");
}

TEST_F(HudScreens, AClearHoldsOnTheBloomBeforeThePanelFadesIn) {
    hud().ShowGameplayHud(chapter(2), {}, 0);
    hud().ShowToast("全部镇宫玉玺已启 · 莲花祭坛盛放！");
    hud().ShowVictoryScreen(chapter(2), 22, 20);
    EXPECT_FALSE(hud().IsVictoryShown()) << "the bloom first";
    frames(60); // 1 s
    EXPECT_FALSE(hud().IsVictoryShown());
    EXPECT_GT(hud().ToastAlpha(), 0.99f) << "the last word is seen over the bloom";
    frames(15); // 1.25 s: the panel is fading in
    ASSERT_TRUE(hud().IsVictoryShown());
    ASSERT_TRUE(find("VictoryPanel").Group.has_value());
    EXPECT_LT(find("VictoryPanel").Group->Alpha, 0.5f);
    frames(30);
    EXPECT_EQ(find("VictoryPanel").Group->Alpha, 1.0f);
    EXPECT_EQ(hud().ToastAlpha(), 0.0f) << "once the panel is up the play's words are done";

    // Leaving during the hold forgets the panel.
    hud().ShowVictoryScreen(chapter(2), 22, 20);
    frames(30);
    hud().ShowGameplayHud(chapter(2), {}, 0);
    frames(120);
    EXPECT_FALSE(hud().IsVictoryShown());
}

TEST_F(HudScreens, DrawerCardsShowMarksAndCountsInTheirOwnColours) {
    sandbox.Show(HudScene::Drawer, 2); // chapter 2 current; 0, 1 cleared with bests; 2 cleared without one
    ASSERT_TRUE(hud().IsDrawerShown());
    UiNode& rows = find("ChapterDrawer/DrawerCard/RowsRoot");
    ASSERT_EQ(rows.Children().size(), 6u);
    auto num = [&](int i) {
        return rows.Children()[static_cast<std::size_t>(i)]->FindChild("StatusNum")->Text->Content;
    };
    EXPECT_EQ(num(0), "9");
    EXPECT_EQ(num(1), "17");
    EXPECT_EQ(num(2), "") << "cleared without a best shows the tick alone, never 0";
    EXPECT_EQ(num(3), std::to_string(chapter(3).OptimalSteps));
    // The current card has the strongest ring even though it is cleared.
    EXPECT_FLOAT_EQ(rows.Children()[2]->FindChild("Ring")->Image->Color.a, 0.85f);
    EXPECT_FLOAT_EQ(rows.Children()[1]->FindChild("Ring")->Image->Color.a, 0.45f);
    EXPECT_FLOAT_EQ(rows.Children()[4]->FindChild("Ring")->Image->Color.a, 0.22f);
    // Each card wears its own chapter's colours.
    const UI::UiThemeTokens t4 = UI::TangHudController::ThemeFor(&chapter(4));
    EXPECT_EQ(rows.Children()[4]->Image->Color, t4.RowSurface);
    EXPECT_EQ(rows.Children()[4]->FindChild("RowTitle")->Text->Content, "四 · " + chapter(4).Title);

    // Reopening rebuilds the cards from the latest progress.
    hud().Model().Chapters[3].Cleared = true;
    hud().Model().Chapters[3].BestSteps = 30;
    hud().OpenChapterDrawer();
    frames(1);
    ASSERT_EQ(rows.Children().size(), 6u);
    EXPECT_EQ(rows.Children()[3]->FindChild("StatusNum")->Text->Content, "30");
}

TEST_F(HudScreens, ChoosingACardFromTheVictoryPanelHidesBothAndStartsWithTheIntro) {
    sandbox.Show(HudScene::Victory, 1);
    hud().OpenChapterDrawer();
    const auto& canvasChildren = hud().Canvas()->Root().Children();
    EXPECT_EQ(canvasChildren.back()->Name, "ChapterDrawer") << "the drawer draws above the victory panel";
    frames(2);
    UiNode& card = *find("ChapterDrawer/DrawerCard/RowsRoot").Children()[3];
    card.Button->Click();
    EXPECT_FALSE(hud().IsDrawerShown());
    EXPECT_FALSE(hud().IsVictoryShown());
    EXPECT_EQ(count("StartLevel 3 intro"), 1);
    EXPECT_EQ(count("PlayUiClick"), 1);
}

TEST_F(HudScreens, VictoryRankLinesAndTheRetryButton) {
    struct Case {
        int Extra;
        const char* Rank;
        bool Retry;
    };
    const Case cases[] = {{0, "天机宗师 · 0.1%", false},
                          {4, "天机宗师 · 0.1%", false},
                          {5, "破局奇才 · 1%", true},
                          {14, "破局奇才 · 1%", true},
                          {15, "登坛雅士", true}};
    const int optimal = 20;
    for (const Case& c : cases) {
        hud().ShowVictoryScreen(chapter(2), optimal + c.Extra, optimal);
        EXPECT_EQ(find("VictoryPanel/VictoryCard/RankPill/VRankText").Text->Content, c.Rank) << c.Extra;
        EXPECT_EQ(find("VictoryPanel/VictoryCard/VictoryAdRetryBtn").ActiveSelf(), c.Retry) << c.Extra;
    }
    EXPECT_EQ(find("VictoryPanel/VictoryCard/VTitle").Text->Content, UI::SpaceChineseChars(chapter(2).Title));
    EXPECT_EQ(find("VictoryPanel/VictoryCard/VStepsVal").Text->Content, "35");
    EXPECT_EQ(find("VictoryPanel/VictoryCard/VOptVal").Text->Content, "20");
    EXPECT_EQ(find("VictoryPanel/VictoryCard/NextChapBtn/Label").Text->Content, "下 一 回");
}

TEST_F(HudScreens, TheRetryLabelUsesTheConfiguredStepCount) {
    hud().Model().RetryForRankHintSteps = 5;
    hud().ShowVictoryScreen(chapter(2), 90, 20);
    EXPECT_EQ(find("VictoryPanel/VictoryCard/VictoryAdRetryBtn/Label").Text->Content,
              "看激励视频 · 携 5 步指引再战冲榜");
    EXPECT_EQ(UI::TangHudController::RetryForRankLabel(3), "看激励视频 · 携 3 步指引再战冲榜");
    find("VictoryPanel/VictoryCard/VictoryAdRetryBtn").Button->Click();
    EXPECT_FALSE(hud().IsVictoryShown());
    EXPECT_EQ(count("RequestRewardedAdRetryForRank"), 1);
}

TEST_F(HudScreens, TheTutorialVictoryHasItsFixedRankAndNoRetry) {
    hud().Model().CurrentChapter = 0;
    hud().ShowVictoryScreen(chapter(0), 200, 9);
    EXPECT_EQ(find("VictoryPanel/VictoryCard/RankPill/VRankText").Text->Content, "初窥天机 · 正篇无自动指引");
    EXPECT_FALSE(find("VictoryPanel/VictoryCard/VictoryAdRetryBtn").ActiveSelf());
    EXPECT_EQ(find("VictoryPanel/VictoryCard/NextChapBtn/Label").Text->Content, "进 入 第 一 回");
    find("VictoryPanel/VictoryCard/NextChapBtn").Button->Click();
    EXPECT_EQ(count("StartLevel 1 intro"), 1);
}

TEST_F(HudScreens, TheLastChapterVictoryOpensTheDrawer) {
    const int last = static_cast<int>(hud().Model().Chapters.size()) - 1;
    hud().Model().CurrentChapter = last;
    hud().ShowVictoryScreen(chapter(last), 40, 31);
    EXPECT_EQ(find("VictoryPanel/VictoryCard/VTitle").Text->Content, "五 阙 皆 破");
    EXPECT_EQ(find("VictoryPanel/VictoryCard/NextChapBtn/Label").Text->Content, "绮 鸾 六 卷");
    find("VictoryPanel/VictoryCard/NextChapBtn").Button->Click();
    EXPECT_TRUE(hud().IsDrawerShown());
    EXPECT_EQ(sandbox.ActionLog.back(), "PlayUiClick");
}

TEST_F(HudScreens, TitleButtonsReachTheGame) {
    hud().ShowTitleScreen();
    find("TitlePanel/TitleSafe/StartBtn").Button->Click();
    EXPECT_EQ(count("StartGameFromTitle"), 1);
    find("TitlePanel/TitleSafe/TitleAudioBtn").Button->Click();
    EXPECT_TRUE(hud().Model().Muted);
    EXPECT_FLOAT_EQ(find("HudPanel/HudSafe/AudioBtn/Icon").Image->Color.a, 0.58f);
    EXPECT_FLOAT_EQ(find("TitlePanel/TitleSafe/TitleAudioBtn/Icon").Image->Color.a, 0.58f);
    find("TitlePanel/TitleSafe/ChaptersBtn").Button->Click();
    EXPECT_TRUE(hud().IsDrawerShown());
}

TEST_F(HudScreens, EveryButtonIsAtLeastFortyFourReferencePixels) {
    // Drawn at least 44 reference pixels; answering to taps over 48 dp (126 reference pixels) across and up,
    // unless a neighbouring button takes over first. The smallest reach is printed for the record.
    float smallest = 1e9f;
    std::string smallestName;
    for (const auto& scene : UI::HudScenes()) {
        sandbox.Show(scene.Scene, 2);
        frames(1);
        std::vector<const UiNode*> stack{&hud().Canvas()->Root()};
        while (!stack.empty()) {
            const UiNode* n = stack.back();
            stack.pop_back();
            if (n->Button && n->ActiveInHierarchy() &&
                n->Button->Transition != Engine::UI::ButtonTransition::None) {
                const auto& r = n->LayoutRect();
                EXPECT_GE(std::min(r.width, r.height), 44.0f) << scene.Name << " " << n->Name;
                const UI::Testing::TouchReach reach = UI::Testing::MeasureTouchReach(*hud().Canvas(), *n);
                if (!reach.Covered) {
                    EXPECT_TRUE(reach.Width >= UI::MinTouchTargetPx - 1.0f || reach.WidthByNeighbour)
                        << scene.Name << " " << n->Name << " answers " << reach.Width << " across";
                    EXPECT_TRUE(reach.Height >= UI::MinTouchTargetPx - 1.0f || reach.HeightByNeighbour)
                        << scene.Name << " " << n->Name << " answers " << reach.Height << " up";
                    EXPECT_GE(std::min(reach.Width, reach.Height), std::min(r.width, r.height) - 1.0f)
                        << scene.Name << " " << n->Name << " answers less than it draws";
                    if (std::min(reach.Width, reach.Height) < smallest) {
                        smallest = std::min(reach.Width, reach.Height);
                        smallestName = std::string(scene.Name) + " " + n->Name;
                    }
                }
            }
            for (const auto& c : n->Children()) {
                stack.push_back(c.get());
            }
        }
    }
    std::printf("smallest touch target of the screens: %.0f reference px (%s)\n", smallest,
                smallestName.c_str());
}

// The round icons' names: shown the first time each screen is seen (remembered in the settings), gone after
// a few seconds, and shown again while one is held; the long press that shows it is not a tap.
TEST(HudCaptions, ShownOnceAScreenIsSeenThenOnALongPress) {
    Engine::UI::UiContext context;
    Engine::UI::UiOverlay overlay(context);
    const Engine::Log log(Engine::LogLevel::Silent);
    Engine::Settings settings({}, log);
    UI::HudSandbox sandbox(overlay, context.Fonts.LoadFile("", 0, 36), nullptr, &settings);
    UI::TangHudController& hud = sandbox.Hud;
    hud.SetScreen({{1080, 1920}, {}});
    auto frames = [&](int n) {
        for (int i = 0; i < n; ++i) {
            overlay.Update(1.0f / 60.0f, {1080, 1920});
            hud.Update(1.0f / 60.0f, 1.0f / 60.0f);
        }
    };
    auto captionShown = [&](const std::string& button) {
        const UiNode* c = hud.Find(button + "/Caption");
        return c != nullptr && c->ActiveInHierarchy() && c->Group->Alpha > 0.5f;
    };
    hud.ShowTitleScreen();
    frames(2);
    for (const char* b : {"TitlePanel/TitleSafe/TitleGuideBtn", "TitlePanel/TitleSafe/ChaptersBtn",
                          "TitlePanel/TitleSafe/LeaderboardBtn", "TitlePanel/TitleSafe/CloudBtn",
                          "TitlePanel/TitleSafe/TitleAudioBtn"}) {
        EXPECT_TRUE(captionShown(b)) << b;
    }
    EXPECT_EQ(settings.GetInt(UI::SeenTitleCaptionsKey), 1);
    EXPECT_FALSE(settings.HasKey(UI::SeenPlayCaptionsKey)) << "the play screen has not been seen yet";
    frames(static_cast<int>(UI::TangUiKit::CaptionIntroSeconds * 60.0f) + 2);
    EXPECT_FALSE(captionShown("TitlePanel/TitleSafe/CloudBtn"));

    hud.ShowGameplayHud(hud.Model().Chapters[2], {}, 0);
    frames(2);
    const std::string audio = "HudPanel/HudSafe/AudioBtn";
    for (const std::string& b :
         {std::string("HudPanel/HudSafe/GuideBtn"), std::string("HudPanel/HudSafe/ResetBtn"),
          std::string("HudPanel/HudSafe/MenuBtn"), audio}) {
        EXPECT_TRUE(captionShown(b)) << b;
    }
    frames(static_cast<int>(UI::TangUiKit::CaptionIntroSeconds * 60.0f) + 2);
    EXPECT_FALSE(captionShown(audio));
    // Seen once: coming back shows nothing.
    hud.ShowTitleScreen();
    frames(2);
    EXPECT_FALSE(captionShown("TitlePanel/TitleSafe/CloudBtn"));
    hud.ShowGameplayHud(hud.Model().Chapters[2], {}, 0);
    frames(2);
    EXPECT_FALSE(captionShown(audio));

    // A long press on the sound button shows its name and does not toggle the sound; a short tap does.
    const UiNode& button = *hud.Find(audio);
    const auto& r = button.LayoutRect();
    const glm::vec2 at = button.LocalToCanvas().Apply({r.x + r.width * 0.5f, r.y + r.height * 0.5f});
    auto pointer = [&](bool down, int n) {
        for (int i = 0; i < n; ++i) {
            overlay.ProcessPointer({at, true, down});
            frames(1);
        }
    };
    const auto mutes = [&] {
        return std::count(sandbox.ActionLog.begin(), sandbox.ActionLog.end(), "ToggleMute");
    };
    const auto before = mutes();
    pointer(true, 45);
    EXPECT_TRUE(captionShown(audio));
    pointer(false, 2);
    EXPECT_EQ(mutes(), before) << "the long press is no tap";
    EXPECT_FALSE(captionShown(audio));
    pointer(true, 3);
    pointer(false, 2);
    EXPECT_EQ(mutes(), before + 1);
}

// Buttons drawn side by side share the gap between them: a tap just off one goes to it, not to its
// neighbour, and a tap in the middle of the gap goes to one of the two.
TEST_F(HudScreens, NeighbouringButtonsShareTheGapBetweenThem) {
    sandbox.Show(HudScene::Hud, 2);
    frames(1);
    const Engine::UI::Canvas& canvas = *hud().Canvas();
    auto centre = [](const UiNode& n) {
        const auto& r = n.LayoutRect();
        return n.LocalToCanvas().Apply({r.x + r.width * 0.5f, r.y + r.height * 0.5f});
    };
    auto handler = [&](glm::vec2 p) -> const UiNode* {
        const UiNode* n = canvas.Raycast(p).get();
        while (n != nullptr && !n->Button) {
            n = n->Parent();
        }
        return n;
    };
    const UiNode& audio = find("HudPanel/HudSafe/AudioBtn");
    const UiNode& menu = find("HudPanel/HudSafe/MenuBtn");
    const glm::vec2 a = centre(audio), m = centre(menu);
    // 72 drawn, 88 apart: 4 of gap on either side of the midpoint belongs to the nearer one.
    EXPECT_EQ(handler({a.x - 38.0f, a.y}), &audio);
    EXPECT_EQ(handler({m.x + 38.0f, m.y}), &menu);
    // Well above the drawn circle (63 of the 126 reach) the button still answers, but not beyond it.
    EXPECT_EQ(handler({a.x, a.y - 60.0f}), &audio);
    EXPECT_EQ(handler({a.x, a.y - 70.0f}), nullptr);
    // A modal's scrim keeps the buttons under it from answering near misses.
    hud().OpenCodexModal(0);
    frames(1);
    const UiNode* under = handler({a.x, a.y - 45.0f});
    EXPECT_NE(under, &audio);
}

} // namespace

namespace {

// Every text of every screen, laid out with the real font at both phone sizes, fits its box: no line wraps
// onto a second line it was not written with and no line runs past its sides (what would show as clipped
// or overlapping text).
TEST(HudScreenTexts, EveryTextFitsItsBoxInBothPalettes) {
    Engine::UI::UiContext context;
    Engine::UI::UiOverlay overlay(context);
    UI::HudSandbox sandbox(overlay, UI::LoadChineseCalligraphyFont(context.Fonts));
    if (!sandbox.Hud.Kit().Font()->HasFace()) {
        GTEST_SKIP() << "no Chinese font installed";
    }
    for (const glm::vec2 screen : {glm::vec2{1080, 1920}, glm::vec2{720, 1280}}) {
        for (const int chapter : {sandbox.DarkestChapter(), sandbox.LightestChapter(), 5}) {
            for (const auto& scene : UI::HudScenes()) {
                sandbox.Show(scene.Scene, chapter);
                sandbox.Hud.SetScreen({screen, {}});
                overlay.Update(1.0f / 60.0f, screen);
                overlay.Update(1.0f / 60.0f, screen);
                UI::Testing::ForEachShownNode(sandbox.Hud.Canvas()->Root(), [&](const UiNode& n) {
                    if (!n.Text || n.Text->Content.empty()) {
                        return;
                    }
                    const Engine::UI::TextCache& cache = n.LaidOutText();
                    const std::string where = std::string(scene.Name) + " ch" + std::to_string(chapter) +
                                              " " + n.Name + " \"" + n.Text->Content + "\"";
                    // A one-line box is drawn a little shorter than the font's line height (the line gap), so
                    // the test is on lines: none may wrap beyond the text's own line breaks.
                    const auto explicitLines = 1 + static_cast<std::size_t>(std::count(
                                                       n.Text->Content.begin(), n.Text->Content.end(), '\n'));
                    EXPECT_LE(cache.Layout.Lines.size(), explicitLines) << where;
                    for (const auto& line : cache.Layout.Lines) {
                        EXPECT_LE(line.Width, cache.Width + 2.0f) << where;
                    }
                });
            }
        }
    }
}

} // namespace

namespace {

TEST(HudTitleKeyArt, ShownCoveringTheScreenAndBreathingWhenThePictureLoads) {
    Engine::UI::UiContext context;
    Engine::UI::UiOverlay overlay(context);
    UI::HudSandbox sandbox(overlay, context.Fonts.LoadFile("", 0, 36), Engine::Texture::Create(16, 9));
    UI::TangHudController& hud = sandbox.Hud;
    hud.ShowTitleScreen();
    UiNode* art = hud.Find("TitlePanel/TitleKeyArt");
    ASSERT_NE(art, nullptr);
    EXPECT_TRUE(art->ActiveSelf());
    EXPECT_EQ(art->Image->Aspect, Engine::UI::AspectMode::Cover);
    EXPECT_FALSE(hud.Find("TitlePanel/TitleDuskWash")->ActiveSelf());
    EXPECT_FALSE(hud.Find("TitlePanel/TitleSafe/TitleMoon")->ActiveSelf());
    float lo = 10.0f, hi = 0.0f;
    for (int i = 0; i < 60 * 20; ++i) { // 20 s: more than one breath (2 pi / 0.35 s)
        hud.Update(1.0f / 60.0f, 1.0f / 60.0f);
        lo = std::min(lo, art->Rect.LocalScale.x);
        hi = std::max(hi, art->Rect.LocalScale.x);
    }
    EXPECT_GE(lo, 1.002f - 1e-4f);
    EXPECT_NEAR(lo, 1.002f, 0.002f);
    EXPECT_NEAR(hi, 1.034f, 0.002f);
}

TEST(HudTitleKeyArt, AMissingPictureLeavesTheWashAndEverythingElse) {
    Engine::UI::UiContext context;
    Engine::UI::UiOverlay overlay(context);
    UI::HudSandbox sandbox(overlay, context.Fonts.LoadFile("", 0, 36), nullptr);
    sandbox.Hud.ShowTitleScreen();
    EXPECT_FALSE(sandbox.Hud.Find("TitlePanel/TitleKeyArt")->ActiveSelf());
    EXPECT_TRUE(sandbox.Hud.Find("TitlePanel/TitleDuskWash")->ActiveSelf());
    EXPECT_TRUE(sandbox.Hud.Find("TitlePanel/TitleSafe/StartBtn")->ActiveSelf());
    EXPECT_TRUE(sandbox.Hud.Find("TitlePanel/TopVignette")->ActiveSelf());
}

} // namespace

namespace {

TEST(HudPointer, OnlyElementsThatTakeClicksKeepTapsFromTheWorld) {
    Engine::UI::UiContext context;
    Engine::UI::UiOverlay overlay(context);
    UI::HudSandbox sandbox(overlay, context.Fonts.LoadFile("", 0, 36));
    UI::TangHudController& hud = sandbox.Hud;
    hud.SetScreen({{1080, 1920}, {}});
    hud.ShowGameplayHud(hud.Model().Chapters[1], {}, 0);
    hud.ShowToast("机关受阻");
    overlay.Update(1.0f / 60.0f, {1080, 1920});
    EXPECT_TRUE(hud.IsScreenPointOverUi({1080 - 76, 1920 - 72})) << "the audio button";
    EXPECT_FALSE(hud.IsScreenPointOverUi({540, 960})) << "the world in the middle";
    EXPECT_FALSE(hud.IsScreenPointOverUi({540, 0.068f * 1920})) << "a toast never blocks a tap";
    hud.OpenChapterDrawer();
    overlay.Update(1.0f / 60.0f, {1080, 1920});
    EXPECT_TRUE(hud.IsScreenPointOverUi({540, 960})) << "the drawer's backdrop catches everything";
}

} // namespace

namespace {

// The interface as the platform's preview handler: registered while it lives, and the configured number of
// guided steps in its retry label.
TEST(HudPlatform, PreviewHandlerWhileAliveAndTheConfiguredRetrySteps) {
    Engine::Log log(Engine::LogLevel::Silent);
    double now = 0.0;
    Services::TapPlatformService platform(log, nullptr,
                                          std::make_unique<Services::DesktopRewardedVideoBridge>(),
                                          Services::ServiceClock{[&now] { return now; },
                                                                 [] {
                                                                     return int64_t{0};
                                                                 }});
    Services::TapPlatformConfig config;
    config.AdHintStepsPerReward = 4;
    platform.Initialize(config, {});
    Engine::UI::UiContext context;
    Engine::UI::UiOverlay overlay(context);
    std::vector<std::string> results;
    auto onResult = [&](bool granted, int, const std::string&) {
        results.push_back(granted ? "granted" : "refused");
    };
    {
        UI::TangHudController hud;
        UI::HudGameModel model;
        model.Chapters.push_back(
            UI::HudChapterFromLevel(Core::TangLevelCatalog::BuildLevel1_VermilionEaves()));
        hud.Initialize(overlay, model, {},
                       UI::TangHudSetup{context.Fonts.LoadFile("", 0, 36), nullptr, &platform});
        EXPECT_EQ(hud.Model().RetryForRankHintSteps, 4);
        hud.ShowVictoryScreen(hud.Model().Chapters[0], 60, 20);
        EXPECT_EQ(hud.Find("VictoryPanel/VictoryCard/VictoryAdRetryBtn/Label")->Text->Content,
                  "看激励视频 · 携 4 步指引再战冲榜");
        EXPECT_TRUE(platform.RequestRewardedHintAd("hint", onResult));
        EXPECT_EQ(hud.LastModalRequest(), "preview");
        EXPECT_TRUE(results.empty()) << "the overlay answers, not the handler at once";
    }
    // The pending preview times out as not granted; the controller is gone, so the next request finds no
    // handler and is refused at once instead of calling it.
    now += Services::TapPlatformService::RequestTimeoutSeconds + 1.0;
    platform.Update();
    ASSERT_EQ(results, (std::vector<std::string>{"refused"}));
    EXPECT_FALSE(platform.RequestRewardedHintAd("hint", onResult));
    EXPECT_EQ(results.size(), 2u);
}

} // namespace
