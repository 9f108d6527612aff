// Behaviour of the modals with stand-in game data: the hint modal's live count and configured grant, the
// preview overlay's real-time countdown and its one answer per requester, the record boards and backup
// screen, the codex's tabs and spoiler-free texts, and the back key closing the topmost modal.
#include "ui/HudModalSandbox.h"

#include "UiTestSupport.h"
#include "ui/TangHudCodexText.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <bit>
#include <filesystem>
#include <memory>

namespace {

using namespace Qiluan;
using Engine::UI::UiNode;
using UI::HudScene;
using UI::ModalScene;

// One requester of a rewarded video: how often and how it was answered.
struct Requester {
    int Answers = 0;
    bool Granted = false;
    int Steps = 0;
    std::string Message;
    std::shared_ptr<Services::RewardedAdSession> Session(int steps = 3) {
        return std::make_shared<Services::RewardedAdSession>("hint", steps,
                                                             [this](bool g, int s, const std::string& m) {
                                                                 ++Answers;
                                                                 Granted = g;
                                                                 Steps = s;
                                                                 Message = m;
                                                             });
    }
};

class HudModals : public ::testing::Test {
protected:
    HudModals() { Rebuild(5); }
    void Rebuild(int stepsPerReward, const std::filesystem::path& dataDir = {}) {
        sandbox.reset();
        overlay = std::make_unique<Engine::UI::UiOverlay>(context);
        sandbox = std::make_unique<UI::HudModalSandbox>(*overlay, context.Fonts.LoadFile("", 0, 36),
                                                        stepsPerReward, dataDir);
        hud().SetScreen({{1080, 1920}, {}});
        // The texts of a build with a live ad network; WithoutAnAdNetwork... looks at the other wording.
        model().LiveAds = true;
    }
    UI::TangHudController& hud() { return sandbox->Hud(); }
    UI::HudGameModel& model() { return hud().Model(); }
    UiNode& find(const std::string& path) {
        UiNode* n = hud().Find(path);
        EXPECT_NE(n, nullptr) << path;
        static UiNode missing("missing");
        return n ? *n : missing;
    }
    std::string text(const std::string& path) {
        UiNode& n = find(path);
        return n.Text ? n.Text->Content : "<no text>";
    }
    void click(const std::string& path) {
        UiNode& n = find(path);
        ASSERT_TRUE(n.Button.has_value()) << path;
        for (auto& fn : n.Button->OnClick) {
            fn();
        }
    }
    void frames(int n, float dt = 1.0f / 60.0f) {
        for (int i = 0; i < n; ++i) {
            overlay->Update(dt, {1080, 1920});
            hud().Update(dt, dt);
        }
    }
    void tap(glm::vec2 p) {
        overlay->Update(1.0f / 60.0f, {1080, 1920});
        overlay->ProcessPointer({p, true, true});
        overlay->ProcessPointer({p, true, false});
    }
    void play(int chapter) { sandbox->Base.Show(HudScene::Hud, chapter); }
    int requests(const std::string& r) {
        return static_cast<int>(std::count(sandbox->Requests.begin(), sandbox->Requests.end(), r));
    }

    Engine::UI::UiContext context;
    std::unique_ptr<Engine::UI::UiOverlay> overlay;
    std::unique_ptr<UI::HudModalSandbox> sandbox;
};

constexpr const char* HintCard = "HintAdModal/HintCard/";
constexpr const char* PreviewCard = "AdPreviewModal/AdPreviewCard/";

TEST_F(HudModals, HintModalOpensOnlyInAMainChapter) {
    sandbox->Base.Show(HudScene::Title, 1);
    model().CurrentChapter = -1;
    hud().OpenHintAdModal();
    EXPECT_FALSE(hud().IsHintModalShown()) << "no current chapter";
    play(0);
    ASSERT_TRUE(model().Current()->IsTutorial);
    hud().OpenHintAdModal();
    EXPECT_FALSE(hud().IsHintModalShown()) << "the prologue guides by itself";
    play(2);
    hud().OpenHintAdModal();
    EXPECT_TRUE(hud().IsHintModalShown());
    EXPECT_EQ(hud().Canvas()->Root().Children().back().get(), hud().Find("HintAdModal"))
        << "above every screen";
}

TEST_F(HudModals, HintTextsFollowTheLiveCountTheActiveStepsAndTheConfiguredGrant) {
    struct Case {
        int Configured, Live, Active;
        std::string Metric, Body, Button;
    };
    const Case cases[] = {
        {3, 5, 0, "距本回破局仅剩 5 步最优解 · 本次解锁 +3 步",
         "观看激励视频广告，即可基于当前局势\n实时推演并高亮展示 3 步最优破局指引",
         "观 看 激 励 指 引 (+3步)"},
        {3, -1, 0, "基于当前局势实时推演 · 解锁 +3 步精准高亮",
         "观看激励视频广告，即可基于当前局势\n实时推演并高亮展示 3 步最优破局指引",
         "观 看 激 励 指 引 (+3步)"},
        {3, 0, 2, "基于当前局势实时推演 · 解锁 +3 步精准高亮",
         "当前仍有 2 步天机指引激活中\n继续观看激励视频可再追加 +3 步实时破局指引",
         "观 看 激 励 指 引 (+3步)"},
        // The grant is configurable: the button and texts promise what the video really gives.
        {5, 12, 0, "距本回破局仅剩 12 步最优解 · 本次解锁 +5 步",
         "观看激励视频广告，即可基于当前局势\n实时推演并高亮展示 5 步最优破局指引",
         "观 看 激 励 指 引 (+5步)"},
        // Nothing positive configured: three steps, advertised and granted.
        {0, 4, 0, "距本回破局仅剩 4 步最优解 · 本次解锁 +3 步",
         "观看激励视频广告，即可基于当前局势\n实时推演并高亮展示 3 步最优破局指引",
         "观 看 激 励 指 引 (+3步)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Metric);
        Rebuild(c.Configured);
        play(2);
        model().AdHintStepsRemaining = c.Active;
        sandbox->LiveOptimalSteps = c.Live;
        hud().OpenHintAdModal();
        EXPECT_EQ(text(std::string(HintCard) + "HintTitle"), "天 机 指 引");
        EXPECT_EQ(text(std::string(HintCard) + "HintMetric"), c.Metric);
        EXPECT_EQ(text(std::string(HintCard) + "HintBody"), c.Body);
        EXPECT_EQ(text(std::string(HintCard) + "WatchAdHintBtn/Label"), c.Button);
        EXPECT_EQ(hud().HintStepsPerReward(), c.Configured > 0 ? c.Configured : 3);
    }
    // Custom texts replace the title and the lead, and the next plain opening restores them.
    hud().OpenHintAdModal("卡 关 了", "自定义引导");
    EXPECT_EQ(text(std::string(HintCard) + "HintTitle"), "卡 关 了");
    EXPECT_EQ(text(std::string(HintCard) + "HintBody"), "自定义引导");
    hud().OpenHintAdModal();
    EXPECT_EQ(text(std::string(HintCard) + "HintTitle"), "天 机 指 引");
}

TEST_F(HudModals, WatchingThroughThePreviewGrantsTheConfiguredStepsOnce) {
    play(2);
    model().AdHintStepsRemaining = 0;
    hud().OpenHintAdModal();
    frames(2);
    // A real tap on the watch button (card centred, button at 17.5 % of its 640 px height).
    tap({540.0f, 960.0f - 320.0f + 0.175f * 640.0f});
    EXPECT_FALSE(hud().IsHintModalShown()) << "closed before the request, so the video shows alone";
    EXPECT_EQ(requests("RequestRewardedAdHint"), 1);
    // The desktop has no ad network: the service hands the session to the preview overlay.
    ASSERT_TRUE(hud().IsPreviewOverlayShown());
    frames(185); // a little over three seconds of real time
    EXPECT_FALSE(hud().IsPreviewOverlayShown());
    EXPECT_EQ(requests("granted 5 天机指引已开启（+5 步最优破局）"), 1);
    EXPECT_EQ(model().AdHintStepsRemaining, 5);
    frames(200);
    EXPECT_EQ(model().AdHintStepsRemaining, 5) << "granted exactly once";
}

TEST_F(HudModals, PreviewCountsThreeTwoOneThenCompletesInTheFrameThatCrossesThreeSeconds) {
    Requester r;
    hud().BeginPreviewAdOverlay(r.Session());
    const std::string countdown = std::string(PreviewCard) + "AdCountdown";
    UiNode& fill = find(std::string(PreviewCard) + "ProgressTrack/ProgressFill");
    EXPECT_EQ(text(countdown), "激励指引解锁倒计时 · 3 秒");
    EXPECT_EQ(fill.Rect.AnchorMax.x, 0.0f);
    hud().Update(0.5f, 0.0f); // game time stopped: the countdown runs on real time
    EXPECT_EQ(text(countdown), "激励指引解锁倒计时 · 3 秒");
    EXPECT_NEAR(fill.Rect.AnchorMax.x, 0.5f / 3.0f, 1e-5f);
    hud().Update(0.5f, 0.0f);
    EXPECT_EQ(text(countdown), "激励指引解锁倒计时 · 2 秒");
    hud().Update(1.0f, 0.0f);
    EXPECT_EQ(text(countdown), "激励指引解锁倒计时 · 1 秒");
    EXPECT_EQ(r.Answers, 0);
    hud().Update(0.9f, 0.0f);
    EXPECT_EQ(r.Answers, 0) << "2.9 s is not yet the end";
    EXPECT_TRUE(hud().IsPreviewOverlayShown());
    hud().Update(0.25f, 0.0f); // straddles 3.0 s
    EXPECT_EQ(text(countdown), "已完整观看 · 正在开启天机指引");
    EXPECT_FALSE(hud().IsPreviewOverlayShown());
    EXPECT_EQ(fill.Rect.AnchorMax.x, 1.0f);
    EXPECT_EQ(r.Answers, 1);
    EXPECT_TRUE(r.Granted);
    EXPECT_EQ(r.Steps, 3);
    hud().Update(5.0f, 5.0f);
    EXPECT_EQ(r.Answers, 1);
}

TEST_F(HudModals, GivingUpCancelsAndNeverGrants) {
    Requester r;
    hud().BeginPreviewAdOverlay(r.Session());
    hud().Update(2.9f, 2.9f);
    click(std::string(PreviewCard) + "CancelAdBtn");
    EXPECT_FALSE(hud().IsPreviewOverlayShown());
    EXPECT_EQ(r.Answers, 1);
    EXPECT_FALSE(r.Granted);
    EXPECT_EQ(r.Message, "提前退出观看，未发放天机指引");
    hud().Update(1.0f, 1.0f);
    EXPECT_EQ(r.Answers, 1);
    EXPECT_FALSE(r.Granted);
}

TEST_F(HudModals, ANewPreviewAnswersTheOneItReplacesSoEveryRequesterHearsOnce) {
    Requester first, second;
    hud().BeginPreviewAdOverlay(first.Session());
    hud().Update(2.0f, 2.0f);
    hud().BeginPreviewAdOverlay(second.Session());
    EXPECT_EQ(first.Answers, 1) << "the replaced requester is told at once, not left waiting";
    EXPECT_FALSE(first.Granted);
    EXPECT_EQ(text(std::string(PreviewCard) + "AdCountdown"), "激励指引解锁倒计时 · 3 秒") << "restarted";
    hud().Update(2.0f, 2.0f);
    EXPECT_EQ(second.Answers, 0);
    hud().Update(1.0f, 1.0f);
    EXPECT_EQ(first.Answers, 1);
    EXPECT_EQ(second.Answers, 1);
    EXPECT_TRUE(second.Granted);

    // The same session begun again only restarts its countdown.
    Requester same;
    auto session = same.Session();
    hud().BeginPreviewAdOverlay(session);
    hud().BeginPreviewAdOverlay(session);
    EXPECT_EQ(same.Answers, 0);
    hud().Update(3.0f, 3.0f);
    EXPECT_EQ(same.Answers, 1);
    EXPECT_TRUE(same.Granted);

    // The callback form goes through a session too.
    int finished = 0;
    bool completed = false;
    hud().BeginPreviewAdOverlay([&](bool c) {
        ++finished;
        completed = c;
    });
    hud().Update(3.1f, 3.1f);
    EXPECT_EQ(finished, 1);
    EXPECT_TRUE(completed);
}

TEST_F(HudModals, PreviewWithoutAnInterfaceIsRefusedAtOnce) {
    UI::TangHudController bare; // never initialised: no overlay to show
    Requester r;
    bare.BeginPreviewAdOverlay(r.Session());
    EXPECT_EQ(r.Answers, 1);
    EXPECT_FALSE(r.Granted);
    EXPECT_EQ(r.Message, "界面未就绪");
    EXPECT_FALSE(bare.HandleBackKey());
}

TEST_F(HudModals, ScreenChangesHideTheModalsButNotARunningPreview) {
    play(2);
    hud().OpenHintAdModal();
    Requester r;
    hud().BeginPreviewAdOverlay(r.Session());
    hud().OpenCodexModal(2);
    hud().ShowTitleScreen();
    EXPECT_FALSE(hud().IsHintModalShown() || hud().IsCodexShown());
    EXPECT_TRUE(hud().IsPreviewOverlayShown());
    hud().OpenLeaderboardModal();
    hud().OpenCloudSaveModal();
    hud().ShowChapterIntro(model().Chapters[3], nullptr);
    EXPECT_FALSE(hud().IsLeaderboardShown() || hud().IsCloudSaveShown());
    hud().Update(3.0f, 3.0f);
    EXPECT_EQ(r.Answers, 1);
    EXPECT_TRUE(r.Granted);
}

TEST_F(HudModals, BackKeyClosesTheTopmostModalFirst) {
    EXPECT_FALSE(hud().HandleBackKey()) << "nothing open: the key is the caller's";
    sandbox->Base.Show(HudScene::Title, 1);
    hud().OpenCloudSaveModal();
    hud().OpenLeaderboardModal();
    hud().OpenCodexModal(0);
    EXPECT_TRUE(hud().HandleBackKey());
    EXPECT_FALSE(hud().IsCodexShown());
    EXPECT_TRUE(hud().IsLeaderboardShown() && hud().IsCloudSaveShown());
    hud().OpenCloudSaveModal(); // raised above the board again
    EXPECT_TRUE(hud().HandleBackKey());
    EXPECT_FALSE(hud().IsCloudSaveShown());
    EXPECT_TRUE(hud().IsLeaderboardShown());
    EXPECT_TRUE(hud().HandleBackKey());
    EXPECT_FALSE(hud().HandleBackKey());

    // In play: the drawer under the hint modal; and back on a running preview is giving up.
    play(2);
    hud().OpenChapterDrawer();
    hud().OpenHintAdModal();
    Requester r;
    hud().BeginPreviewAdOverlay(r.Session());
    EXPECT_TRUE(hud().HandleBackKey());
    EXPECT_EQ(r.Answers, 1);
    EXPECT_FALSE(r.Granted);
    EXPECT_TRUE(hud().IsHintModalShown());
    EXPECT_TRUE(hud().HandleBackKey());
    EXPECT_FALSE(hud().IsHintModalShown());
    EXPECT_TRUE(hud().IsDrawerShown());
    EXPECT_TRUE(hud().HandleBackKey());
    EXPECT_FALSE(hud().IsDrawerShown());
    EXPECT_FALSE(hud().HandleBackKey());
}

TEST_F(HudModals, BoardShowsTheSummaryTheFirstFiveRowsAndTheNote) {
    sandbox->Base.Show(HudScene::Title, 1);
    const std::string card = "LeaderboardModal/LeaderboardCard/";
    // Rows come from the answer; make one with 12 entries, the player's own row fourth.
    Services::LeaderboardViewModel vm;
    vm.SelfRankDisplay = "第 4 名";
    vm.SelfScoreDisplay = "3210 分";
    vm.StatusNote = "平台服务未就绪";
    for (int i = 1; i <= 12; ++i) {
        vm.Entries.push_back({i, "修行者" + std::to_string(i), std::to_string(4000 - i) + " 分", i == 4});
    }
    model(); // the fetch hands over whatever the stand-in is told to
    hud().Actions().FetchLeaderboard =
        [&vm](bool, std::function<void(const Services::LeaderboardViewModel&)> done) {
            done(vm);
        };
    hud().OpenLeaderboardModal();
    frames(1);
    UiNode& rows = find(card + "LbRowsRoot");
    ASSERT_EQ(rows.Children().size(), 5u);
    EXPECT_EQ(text(card + "LbSummary/SelfRank"), "第 4 名");
    EXPECT_EQ(text(card + "LbSummary/SelfScore"), "3210 分");
    EXPECT_EQ(text(card + "LbStatus"), "平台服务未就绪");
    const UI::UiThemeTokens& t = hud().Theme();
    for (int i = 0; i < 5; ++i) {
        const std::string row = card + "LbRowsRoot/LbRow_" + std::to_string(i);
        const bool self = i == 3;
        EXPECT_EQ(text(row + "/Rank"), std::to_string(i + 1));
        EXPECT_EQ(find(row).Image->Color, self ? t.RowClearedSurface : t.RowSurface) << i;
        EXPECT_FLOAT_EQ(find(row + "/Ring").Image->Color.a, self ? 0.45f : 0.18f) << i;
        EXPECT_EQ(find(row + "/Score").Text->Color, self ? t.ActiveGlow : t.TextSecondary) << i;
    }
    // An empty board: no rows, but the summary and the note still follow the answer.
    vm.Entries.clear();
    vm.SelfScoreDisplay = "0 分";
    vm.StatusNote = "通关正式章节后自动计入天机榜";
    click(card + "TabStepsBtn");
    frames(1);
    EXPECT_TRUE(rows.Children().empty());
    EXPECT_EQ(text(card + "LbSummary/SelfScore"), "0 分");
    EXPECT_EQ(text(card + "LbStatus"), "通关正式章节后自动计入天机榜");
    EXPECT_FALSE(find(card + "OpenNativeLbBtn").ActiveSelf()) << "no platform SDK in local mode";
}

TEST_F(HudModals, BoardTabsFetchTheirBoardAndTheLastAnswerStays) {
    sandbox->Base.Show(HudScene::Title, 1);
    sandbox->SetProgress(UI::StandInProgress::All);
    const std::string card = "LeaderboardModal/LeaderboardCard/";
    hud().OpenLeaderboardModal();
    EXPECT_EQ(requests("Fetch score"), 1) << "the score board first";
    EXPECT_EQ(find(card + "TabScoreBtn/Background").Image->Color, hud().Theme().ActionFill);
    EXPECT_EQ(find(card + "TabStepsBtn/Background").Image->Color, hud().Theme().RowSurface);
    EXPECT_EQ(text(card + "LbSummary/SelfScore"), sandbox->Board(false).SelfScoreDisplay);

    sandbox->HoldBoardAnswers = true;
    click(card + "TabStepsBtn");
    click(card + "TabScoreBtn");
    EXPECT_EQ(requests("Fetch steps"), 1);
    EXPECT_EQ(requests("Fetch score"), 2);
    EXPECT_EQ(find(card + "TabScoreBtn/Background").Image->Color, hud().Theme().ActionFill);
    ASSERT_EQ(sandbox->HeldBoardAnswers.size(), 2u);
    // The score answer arrives first, the steps answer last: the steps board is what remains.
    sandbox->HeldBoardAnswers[1]();
    sandbox->HeldBoardAnswers[0]();
    frames(1);
    const Services::LeaderboardViewModel steps = sandbox->Board(true);
    EXPECT_EQ(text(card + "LbSummary/SelfScore"), steps.SelfScoreDisplay);
    EXPECT_EQ(text(card + "LbRowsRoot/LbRow_0/Score"), steps.Entries[0].ScoreDisplay);
    EXPECT_EQ(find(card + "LbRowsRoot").Children().size(), 5u);

    // The tab is remembered between openings.
    sandbox->HoldBoardAnswers = false;
    click(card + "TabStepsBtn");
    hud().HandleBackKey();
    hud().OpenLeaderboardModal();
    EXPECT_TRUE(hud().LeaderboardShowsStepsBoard());
    EXPECT_EQ(requests("Fetch steps"), 3);
}

TEST_F(HudModals, BackupShowsTheTrueOutcome) {
    const std::string card = "CloudSaveModal/CloudCard/";
    sandbox->SetProgress(UI::StandInProgress::Some); // three of six
    sandbox->Base.Show(HudScene::Hud, 2);
    hud().OpenCloudSaveModal();
    EXPECT_EQ(text(card + "CloudUser"), "当前模式：单机离线修行");
    EXPECT_EQ(text(card + "CloudProgress"), "已破局：3 / 6 卷");
    EXPECT_EQ(text(card + "CloudStatus"), sandbox->Platform->LastSyncMessage()) << "the service's own status";
    hud().SetPlatformService(nullptr);
    hud().OpenCloudSaveModal();
    EXPECT_EQ(text(card + "CloudStatus"), "本地存档已就绪");
    hud().SetPlatformService(sandbox->Platform.get());

    // No archive to write to: the backup says it failed, on the screen and in the toast.
    click(card + "SyncCloudBtn");
    EXPECT_EQ(requests("TriggerCloudSync"), 1);
    EXPECT_EQ(text(card + "CloudStatus"), Services::Texts::SyncWriteFailed);
    EXPECT_EQ(text("HudPanel/HudSafe/ToastBox/ToastText"), Services::Texts::SyncWriteFailed);
    hud().HandleBackKey();
    hud().OpenCloudSaveModal();
    EXPECT_EQ(text(card + "CloudStatus"), Services::Texts::SyncWriteFailed) << "the service's last message";

    // With an archive it is done; the progress line counts what is saved now.
    const auto dir = std::filesystem::temp_directory_path() / ("qiluan-modals-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    Rebuild(5, dir);
    sandbox->SetProgress(UI::StandInProgress::All);
    sandbox->Base.Show(HudScene::Title, 2);
    hud().OpenCloudSaveModal();
    click(card + "SyncCloudBtn");
    EXPECT_EQ(text(card + "CloudStatus"), Services::Texts::SyncDone);
    EXPECT_EQ(text(card + "CloudProgress"), "已破局：6 / 6 卷");
    EXPECT_TRUE(std::filesystem::exists(dir / Services::LocalSaveFileName));
    std::filesystem::remove_all(dir);

    // A backup that answers later leaves the waiting line until then; one without a message still tells.
    std::function<void(bool, const std::string&)> pending;
    hud().Actions().TriggerCloudSync = [&](std::function<void(bool, const std::string&)> done) {
        pending = std::move(done);
    };
    click(card + "SyncCloudBtn");
    EXPECT_EQ(text(card + "CloudStatus"), "正在安全写入本机存档...");
    pending(false, "");
    EXPECT_EQ(text(card + "CloudStatus"), Services::Texts::SyncWriteFailed);
    // Nothing to back up with: no promise of a backup.
    hud().Actions().TriggerCloudSync = nullptr;
    click(card + "SyncCloudBtn");
    EXPECT_EQ(text(card + "CloudStatus"), "平台服务未就绪");
}

TEST_F(HudModals, CodexOpensOnTheRightTabWithItsCards) {
    const std::string card = "CodexModal/CodexCard/";
    auto titles = [&] {
        std::vector<std::string> out;
        for (const auto& c : find(card + "CodexRowsRoot").Children()) {
            if (!c->IsDestroyed()) {
                out.push_back(c->FindChild("ItemTitle")->Text->Content);
            }
        }
        return out;
    };
    sandbox->Base.Show(HudScene::Title, 3);
    model().CurrentChapter = -1;
    hud().OpenCodexModal(2);
    EXPECT_EQ(hud().CodexTab(), 1) << "outside play the chapter tab is not where the codex opens";
    EXPECT_EQ(titles(), (std::vector<std::string>{"阴阳离合印 · 双仪切换", "镇宫玉玺 与 天枢符印",
                                                  "朱漆灵门 · 跨界瞬移", "禁乘机关 · 榫卯互锁 · 翻天阁"}));
    EXPECT_EQ(find(card + "CodexTabItemsBtn/Background").Image->Color, hud().Theme().ActionFill);
    EXPECT_FALSE(find(card + "CodexToHintBtn").ActiveSelf()) << "no shortcut on the title screen";
    click(card + "CodexTabPlayBtn");
    EXPECT_EQ(titles().size(), 4u);
    EXPECT_EQ(titles().front(), "点石成行 · 步步生莲");
    // The chapter tab by its button, with no current chapter: the first of the list (the prologue).
    click(card + "CodexTabChapBtn");
    EXPECT_EQ(titles(),
              (std::vector<std::string>{model().Chapters[0].ChapterNumber + " · " + model().Chapters[0].Title,
                                        "本回器物概览（无剧透）", "挑战规则说明"}));
    EXPECT_EQ(find(card + "CodexRowsRoot/CodexItem_挑战规则说明/ItemBody").Text->Content,
              "序回为入门引路关卡，配备自动金玉光环助您熟悉步法、转轮与视错觉断桥；第一回起无自动指引。");

    // From the HUD of an open chapter: the chapter tab and the shortcut to the hint modal.
    sandbox->SetProgress(UI::StandInProgress::None);
    play(2);
    hud().OpenCodexModal(2);
    EXPECT_EQ(hud().CodexTab(), 2);
    const UI::HudChapter& c = model().Chapters[2];
    const std::string first =
        card + "CodexRowsRoot/CodexItem_" + c.ChapterNumber + " · " + c.Title + "/ItemBody";
    EXPECT_EQ(text(first),
              "「" + c.PoemLine1 + "，" + c.PoemLine2 + "」—— " + UI::GetArchHeritageLore(c.Theme));
    const int seals = std::popcount(static_cast<unsigned>(c.RequiredAltarSealMask));
    EXPECT_EQ(text(card + "CodexRowsRoot/CodexItem_本回器物概览（无剧透）/ItemBody"),
              "本回共需点亮 " + std::to_string(seals) + " 枚镇宫玉玺，含 " +
                  std::to_string(c.MechanismCount) + " 处绮鸾机关。" + c.ElementsNoSpoiler);
    ASSERT_TRUE(find(card + "CodexToHintBtn").ActiveSelf());
    click(card + "CodexToHintBtn");
    EXPECT_FALSE(hud().IsCodexShown());
    ASSERT_TRUE(hud().IsHintModalShown());
    EXPECT_EQ(text(std::string(HintCard) + "HintBody"),
              "图鉴仅述法则而不剧透；观看激励视频即可获得 5 步实时破局指引");

    // No shortcut in the prologue, nor once this attempt has reached the goal; a replay of a chapter
    // cleared before still offers it.
    hud().HandleBackKey();
    play(0);
    hud().OpenCodexModal(2);
    EXPECT_FALSE(find(card + "CodexToHintBtn").ActiveSelf());
    model().Chapters[2].Cleared = true;
    play(2);
    hud().OpenCodexModal(2);
    EXPECT_TRUE(find(card + "CodexToHintBtn").ActiveSelf()) << "a replay";
    hud().HandleBackKey();
    model().AttemptCleared = true;
    hud().OpenCodexModal(2);
    EXPECT_FALSE(find(card + "CodexToHintBtn").ActiveSelf()) << "the goal reached";
    model().AttemptCleared = false;
    model().Chapters[2].Cleared = false;
    sandbox->Base.Show(HudScene::Victory, 2);
    hud().OpenCodexModal(2);
    EXPECT_FALSE(find(card + "CodexToHintBtn").ActiveSelf());
}

TEST_F(HudModals, ModalsFollowTheChaptersColours) {
    play(2);
    hud().OpenHintAdModal();
    hud().OpenCodexModal(2);
    for (const int chapter : {1, 4, 2}) {
        hud().ApplyThemeForLevel(&model().Chapters[static_cast<std::size_t>(chapter)]);
        const UI::UiThemeTokens& t = hud().Theme();
        EXPECT_EQ(find("HintAdModal").Image->Color, UI::WithAlpha(t.ScrimTint, 0.78f)) << chapter;
        EXPECT_EQ(find("HintAdModal/HintCard").Image->Color, t.ModalSurface) << chapter;
        EXPECT_EQ(find("HintAdModal/HintCard/Ring").Image->Color, UI::WithAlpha(t.PrimaryAccent, 0.55f));
        EXPECT_EQ(find("HintAdModal/HintCard/WatchAdHintBtn/Background").Image->Color, t.ActionFill);
        EXPECT_EQ(find("HintAdModal/HintCard/HintMetric").Text->Color, t.ActiveGlow);
        EXPECT_EQ(find("CloudSaveModal/CloudCard/Ring").Image->Color, UI::WithAlpha(t.ActiveGlow, 0.52f));
        EXPECT_EQ(find("CodexModal/CodexCard/CodexTabChapBtn/Background").Image->Color, t.ActionFill);
        EXPECT_EQ(find("CodexModal/CodexCard/CodexTabPlayBtn/Background").Image->Color, t.RowSurface);
        EXPECT_EQ(find("LeaderboardModal/LeaderboardCard/TabScoreBtn/Background").Image->Color, t.ActionFill);
        // The video's own near-black backdrop does not follow the chapter.
        EXPECT_EQ(find("AdPreviewModal").Image->Color, (Engine::Color{0.04f, 0.04f, 0.08f, 0.92f}));
    }
}

TEST(CodexText, ElementsAreListedInTheirOrderWithoutSpoilers) {
    using Core::NodeKind;
    auto node = [](NodeKind k) {
        Core::NodeDef n;
        n.Kind = k;
        return n;
    };
    auto mech = [](Core::MechanismKind k, Core::AxisKind axis, bool ride, bool interlock) {
        Core::MechanismDef m;
        m.Kind = k;
        m.Axis = axis;
        m.AllowRide = ride;
        if (interlock) {
            m.Interlocks.push_back({1, 0, 1});
        }
        return m;
    };
    using MK = Core::MechanismKind;
    using AX = Core::AxisKind;
    struct Case {
        std::vector<Core::NodeDef> Nodes;
        std::vector<Core::MechanismDef> Mechs;
        std::string Expected;
    };
    const std::string plain = "本卷以基础青玉转轮与视错觉星桥为主，适合初试步法。";
    const Case cases[] = {
        {{node(NodeKind::Walkable), node(NodeKind::Goal)}, {mech(MK::Rotate, AX::Y, true, false)}, plain},
        // Sliding along X is not a folding bridge; only rotation about another axis than Y is.
        {{}, {mech(MK::Slide, AX::X, true, false), mech(MK::Rotate, AX::Y, true, false)}, plain},
        {{node(NodeKind::Portal), node(NodeKind::Portal)},
         {mech(MK::Rotate, AX::Y, true, true)},
         "本卷特色要素：朱漆灵门、榫卯互锁。"},
        {{node(NodeKind::PulseSeal), node(NodeKind::ToggleSeal), node(NodeKind::Portal)},
         {mech(MK::Rotate, AX::Z, true, true), mech(MK::Slide, AX::Y, false, false),
          mech(MK::Rotate, AX::X, false, true)},
         "本卷特色要素：阴阳离合印、天枢符印、朱漆灵门、禁乘机关、立体翻折桥阁、榫卯互锁。"},
    };
    for (const Case& c : cases) {
        Core::LevelDefinition level;
        level.Nodes = c.Nodes;
        level.Mechanisms = c.Mechs;
        EXPECT_EQ(UI::DescribeChapterElementsNoSpoiler(level), c.Expected);
    }
    EXPECT_EQ(UI::GetArchHeritageLore(static_cast<Core::ArchTheme>(42)),
              UI::GetArchHeritageLore(Core::ArchTheme::DamingSumeruImperial));
    EXPECT_EQ(UI::GetArchHeritageLore(Core::ArchTheme::DunhuangLotusArch),
              "取意敦煌第172窟水榭白玉拱桥与瑶池仙境，廊道灵门映影相生。");
}

TEST_F(HudModals, EveryModalButtonIsAComfortableTouchTarget) {
    // Open each modal with its fullest content, lay it out at the reference size, then measure every button.
    float smallest = 1e9f;
    std::string smallestName;
    for (const UI::ModalSceneInfo& scene : UI::ModalScenes()) {
        sandbox->Show(scene.Scene, 2);
        frames(2);
        for (const char* panel :
             {"HintAdModal", "AdPreviewModal", "LeaderboardModal", "CloudSaveModal", "CodexModal"}) {
            UiNode* root = hud().Find(panel);
            ASSERT_NE(root, nullptr);
            if (!root->ActiveSelf()) {
                continue;
            }
            UI::Testing::ForEachShownNode(*root, [&](const UiNode& n) {
                if (n.Button) {
                    EXPECT_GE(n.LayoutRect().width, 44.0f) << scene.Name << " " << n.Name;
                    EXPECT_GE(n.LayoutRect().height, 44.0f) << scene.Name << " " << n.Name;
                    // Over 48 dp (126 reference pixels) of reach unless a neighbouring button takes over.
                    const UI::Testing::TouchReach reach = UI::Testing::MeasureTouchReach(*hud().Canvas(), n);
                    if (reach.Covered) {
                        return;
                    }
                    EXPECT_TRUE(reach.Width >= UI::MinTouchTargetPx - 1.0f || reach.WidthByNeighbour)
                        << scene.Name << " " << n.Name << " answers " << reach.Width << " across";
                    EXPECT_TRUE(reach.Height >= UI::MinTouchTargetPx - 1.0f || reach.HeightByNeighbour)
                        << scene.Name << " " << n.Name << " answers " << reach.Height << " up";
                    if (std::min(reach.Width, reach.Height) < smallest) {
                        smallest = std::min(reach.Width, reach.Height);
                        smallestName = std::string(scene.Name) + " " + n.Name;
                    }
                }
            });
        }
    }
    std::printf("smallest touch target of the modals: %.0f reference px (%s)\n", smallest,
                smallestName.c_str());
}

} // namespace

// Without a live ad network the hint is a short wait, and the modal and the overlay say so; the answers
// the game hears (and the scripts check) stay the same.
TEST_F(HudModals, WithoutAnAdNetworkTheHintIsAWaitInThePlayersWords) {
    model().LiveAds = false;
    play(2);
    model().AdHintStepsRemaining = 0;
    hud().OpenHintAdModal();
    EXPECT_EQ(text(std::string(HintCard) + "WatchAdHintBtn/Label"), "天机指引 (+5步)");
    EXPECT_EQ(text(std::string(HintCard) + "HintBody"),
              "静候片刻，天机自现\n即可基于当前局势高亮 5 步最优破局指引");
    hud().HandleBackKey();

    Requester r;
    hud().BeginPreviewAdOverlay(r.Session());
    EXPECT_EQ(text(std::string(PreviewCard) + "AdTag"), "免费天机指引");
    EXPECT_EQ(text(std::string(PreviewCard) + "AdCountdown"), "静候天机 · 3 秒");
    for (const char* node : {"AdTag", "AdNotice", "AdCountdown", "CancelAdBtn/Label"}) {
        const std::string shown = text(std::string(PreviewCard) + node);
        EXPECT_EQ(shown.find("TapADN"), std::string::npos) << node;
        EXPECT_EQ(shown.find("SpaceID"), std::string::npos) << node;
        EXPECT_EQ(shown.find("激励"), std::string::npos) << node;
    }
    frames(70);
    EXPECT_EQ(text(std::string(PreviewCard) + "AdCountdown"), "静候天机 · 2 秒");
    hud().HandleBackKey();
    EXPECT_EQ(r.Answers, 1);
    EXPECT_FALSE(r.Granted);

    // A live network again: the video's own texts.
    model().LiveAds = true;
    Requester live;
    hud().BeginPreviewAdOverlay(live.Session());
    EXPECT_EQ(text(std::string(PreviewCard) + "AdTag"), "TapADN 激励视频 · 体验预览");
    EXPECT_EQ(text(std::string(PreviewCard) + "AdCountdown"), "激励指引解锁倒计时 · 3 秒");
    hud().HandleBackKey();
}
