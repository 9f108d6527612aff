#include "ServicesTestSupport.h"

#include "engine/MainThreadQueue.h"
#include "services/RewardedAdSession.h"
#include "services/TapPlatformService.h"

#include <algorithm>
#include <thread>

using namespace Qiluan::Services;
using namespace Qiluan::Services::Testing;
using Qiluan::Engine::MainThreadQueue;

namespace {

struct Result {
    bool granted;
    int steps;
    std::string message;
    bool operator==(const Result&) const = default;
};

// A bridge the test drives: keeps the callbacks of the last accepted request.
struct ScriptedBridge : IRewardedVideoBridge {
    bool accept = true;
    int calls = 0;
    RewardedVideoRequest lastRequest;
    RewardedVideoCallbacks callbacks;
    bool ShowRewardedVideo(const RewardedVideoRequest& r, RewardedVideoCallbacks cb,
                           std::string* failure) override {
        ++calls;
        lastRequest = r;
        if (!accept) {
            *failure = "class com.brightmoss.qiluan.TapAdnBridge not found";
            return false;
        }
        callbacks = std::move(cb);
        return true;
    }
};

struct RecordingOverlay : IPreviewAdHandler {
    std::vector<std::shared_ptr<RewardedAdSession>> sessions;
    void ShowPreviewAd(std::shared_ptr<RewardedAdSession> s) override { sessions.push_back(std::move(s)); }
};

TapPlatformConfig LiveConfig() {
    TapPlatformConfig c;
    c.TapAdnMediaId = "media";
    c.TapAdnMediaKey = "SECRET_MEDIA_KEY";
    c.TapAdnRewardSpaceId = "space";
    c.ClientToken = "SECRET_TOKEN";
    return c;
}

struct Rig {
    CapturedLog log;
    double now = 0.0;
    std::shared_ptr<MainThreadQueue> queue = std::make_shared<MainThreadQueue>();
    ScriptedBridge* bridge = nullptr;
    RecordingOverlay overlay;
    std::unique_ptr<TapPlatformService> svc;
    std::vector<Result> results;

    explicit Rig(TapPlatformConfig config = {}, bool withOverlay = true) {
        auto b = std::make_unique<ScriptedBridge>();
        bridge = b.get();
        svc = std::make_unique<TapPlatformService>(log.log, queue, std::move(b),
                                                   ServiceClock{[this] { return now; },
                                                                [] {
                                                                    return int64_t{0};
                                                                }});
        svc->Initialize(std::move(config), {});
        if (withOverlay) {
            svc->SetPreviewAdHandler(&overlay);
        }
    }
    bool Request(const std::string& placement = "hint_L1_A") {
        return svc->RequestRewardedHintAd(placement, [this](bool g, int s, const std::string& m) {
            results.push_back({g, s, m});
        });
    }
};

} // namespace

TEST(RewardedAdSession, ExactlyOneResultUnderEveryOrderOfEvents) {
    enum Event { Grant, CancelIt, TimeOut, LateCallback };
    std::vector<Event> events = {Grant, CancelIt, TimeOut, LateCallback};
    std::sort(events.begin(), events.end());
    int orders = 0;
    do {
        std::vector<Result> results;
        RewardedAdSession s("hint_L1_A", 3, [&](bool g, int n, const std::string& m) {
            results.push_back({g, n, m});
        });
        for (Event e : events) {
            switch (e) {
            case Grant:
                s.CompleteWithReward();
                break;
            case CancelIt:
                s.Cancel("未完整观看激励视频，未发放指引");
                break;
            case TimeOut:
                s.Cancel(Texts::AdTimedOut);
                break;
            case LateCallback:
                s.CompleteWithReward();
                s.Cancel("广告暂不可用：late");
                break;
            }
        }
        ASSERT_EQ(results.size(), 1u);
        const bool firstGrants = events[0] == Grant || events[0] == LateCallback;
        EXPECT_EQ(results[0].granted, firstGrants);
        EXPECT_EQ(s.RewardGranted(), firstGrants);
        EXPECT_TRUE(s.IsCompleted());
        if (firstGrants) {
            EXPECT_EQ(results[0], (Result{true, 3, "天机指引已开启（+3 步最优破局）"}));
        } else {
            EXPECT_EQ(results[0].steps, 0);
        }
        ++orders;
    } while (std::next_permutation(events.begin(), events.end()));
    EXPECT_EQ(orders, 24);

    RewardedAdSession atLeastOne("x", -2, nullptr);
    EXPECT_EQ(atLeastOne.StepsToGrant(), 1);
    atLeastOne.CompleteWithReward(); // no callback: nothing to call, no crash
}

TEST(RewardedAdSession, ACallbackThatCompletesAgainOrRequestsAgainIsSafe) {
    int calls = 0;
    std::shared_ptr<RewardedAdSession> s;
    s = std::make_shared<RewardedAdSession>("x", 2, [&](bool, int, const std::string&) {
        ++calls;
        s->Cancel("again"); // re-entrant: ignored
    });
    s->CompleteWithReward();
    EXPECT_EQ(calls, 1);
}

TEST(RewardedHint, PreviewOverlayWithoutAdConfigAndOneRequestInFlight) {
    Rig rig;
    EXPECT_TRUE(rig.Request());
    EXPECT_EQ(rig.bridge->calls, 0); // no live ad configuration: the bridge is not tried
    ASSERT_EQ(rig.overlay.sessions.size(), 1u);
    EXPECT_EQ(rig.overlay.sessions[0]->Placement(), "hint_L1_A");
    EXPECT_TRUE(rig.svc->IsAdRequestInFlight());
    // A second tap is answered at once; the first goes on.
    EXPECT_FALSE(rig.Request());
    EXPECT_EQ(rig.results, (std::vector<Result>{{false, 0, "广告加载中，请稍候"}}));
    rig.overlay.sessions[0]->CompleteWithReward();
    EXPECT_FALSE(rig.svc->IsAdRequestInFlight());
    EXPECT_EQ(rig.results.back(), (Result{true, 3, "天机指引已开启（+3 步最优破局）"}));
    EXPECT_TRUE(rig.Request()); // free again
}

TEST(RewardedHint, StepsPerRewardFromTheConfiguration) {
    for (const auto& [configured, granted] : std::vector<std::pair<int, int>>{{0, 3}, {-2, 3}, {5, 5}}) {
        TapPlatformConfig c;
        c.AdHintStepsPerReward = configured;
        Rig rig(c);
        rig.Request();
        EXPECT_EQ(rig.overlay.sessions.at(0)->StepsToGrant(), granted);
    }
}

TEST(RewardedHint, NoConfigurationAndNoOverlayIsNotActivated) {
    Rig rig({}, false);
    EXPECT_FALSE(rig.Request());
    EXPECT_EQ(rig.results, (std::vector<Result>{{false, 0, "激励视频广告位尚未激活"}}));
    EXPECT_FALSE(rig.svc->IsAdRequestInFlight());
}

TEST(RewardedHint, AMissingBridgeFallsBackToThePreviewWithAWarningThatHoldsNoSecret) {
    Rig rig(LiveConfig());
    rig.bridge->accept = false;
    EXPECT_TRUE(rig.Request());
    EXPECT_EQ(rig.bridge->calls, 1);
    EXPECT_EQ(rig.bridge->lastRequest.MediaKey, "SECRET_MEDIA_KEY");
    EXPECT_EQ(rig.overlay.sessions.size(), 1u);
    ASSERT_EQ(rig.log.warnings.size(), 1u);
    EXPECT_EQ(rig.log.warnings[0].rfind(
                  "[TapPlatform] TapADN native bridge unavailable (falling back to preview mode): ", 0),
              0u);
    EXPECT_EQ(rig.log.All().find("SECRET"), std::string::npos);
}

TEST(RewardedHint, TheDesktopBridgeReportsTheClassMissing) {
    CapturedLog log;
    TapPlatformService svc(log.log, nullptr); // the platform's own bridge
    svc.Initialize(LiveConfig(), {});
    RecordingOverlay overlay;
    svc.SetPreviewAdHandler(&overlay);
    EXPECT_TRUE(svc.RequestRewardedHintAd("hint_L1_A", nullptr));
    EXPECT_EQ(overlay.sessions.size(), 1u);
    ASSERT_EQ(log.warnings.size(), 1u);
    EXPECT_NE(log.warnings[0].find("com.brightmoss.qiluan.TapAdnBridge not found"), std::string::npos);
}

TEST(RewardedHint, BridgeAnswersFromAnotherThreadArriveOnlyAtTheQueuesDrain) {
    const struct {
        const char* name;
        std::function<void(RewardedVideoCallbacks&)> answer;
        Result expected;
    } cases[] = {
        {"reward",
         [](RewardedVideoCallbacks& cb) { cb.OnRewardVerified(); },
         {true, 3, "天机指引已开启（+3 步最优破局）"}},
        {"closed",
         [](RewardedVideoCallbacks& cb) { cb.OnAdClosedWithoutReward(); },
         {false, 0, "未完整观看激励视频，未发放指引"}},
        {"error",
         [](RewardedVideoCallbacks& cb) { cb.OnAdError("no fill for SECRET_MEDIA_KEY"); },
         {false, 0, "广告暂不可用：no fill for ***"}},
    };
    for (const auto& c : cases) {
        Rig rig(LiveConfig());
        EXPECT_TRUE(rig.Request()) << c.name;
        EXPECT_TRUE(rig.overlay.sessions.empty()) << c.name;
        std::thread javaThread([&] {
            c.answer(rig.bridge->callbacks);
            rig.bridge->callbacks.OnRewardVerified(); // a duplicate from a faulty SDK
        });
        javaThread.join();
        EXPECT_TRUE(rig.results.empty()) << c.name; // nothing ran off the main thread
        EXPECT_TRUE(rig.svc->IsAdRequestInFlight());
        rig.queue->Drain();
        EXPECT_EQ(rig.results, std::vector<Result>{c.expected}) << c.name;
        EXPECT_FALSE(rig.svc->IsAdRequestInFlight());
    }
}

TEST(RewardedHint, ALostCallbackTimesOutAsNotGrantedAndALateOneIsIgnored) {
    Rig rig(LiveConfig());
    EXPECT_TRUE(rig.Request());
    rig.now = TapPlatformService::RequestTimeoutSeconds - 1.0;
    rig.svc->Update();
    EXPECT_TRUE(rig.results.empty());
    EXPECT_FALSE(rig.Request()); // still busy
    EXPECT_EQ(rig.results.back().message, "广告加载中，请稍候");
    rig.results.clear();
    rig.now = TapPlatformService::RequestTimeoutSeconds + 0.5;
    rig.svc->Update();
    EXPECT_EQ(rig.results, (std::vector<Result>{{false, 0, Texts::AdTimedOut}}));
    EXPECT_FALSE(rig.svc->IsAdRequestInFlight());
    // The next request works; the first request's late reward must neither answer twice nor free the new one.
    auto stale = rig.bridge->callbacks;
    EXPECT_TRUE(rig.Request());
    stale.OnRewardVerified();
    rig.queue->Drain();
    EXPECT_EQ(rig.results.size(), 1u);
    EXPECT_TRUE(rig.svc->IsAdRequestInFlight());
    rig.bridge->callbacks.OnAdClosedWithoutReward();
    rig.queue->Drain();
    EXPECT_EQ(rig.results.size(), 2u);
    EXPECT_FALSE(rig.svc->IsAdRequestInFlight());
}

TEST(RewardedHint, ComingBackToTheForegroundGivesAPendingAnswerAGraceThenClearsIt) {
    Rig rig(LiveConfig());
    rig.Request();
    rig.now = 10.0;
    rig.svc->OnAppForeground();
    rig.now = 10.0 + TapPlatformService::ForegroundGraceSeconds - 0.1;
    rig.svc->Update();
    EXPECT_TRUE(rig.svc->IsAdRequestInFlight());
    // The answer racing the resume still wins...
    rig.bridge->callbacks.OnRewardVerified();
    rig.queue->Drain();
    EXPECT_EQ(rig.results.size(), 1u);
    EXPECT_TRUE(rig.results[0].granted);
    // ...and one that never comes is answered as not granted, without waiting for the full time-out.
    rig.Request();
    rig.now = 20.0;
    rig.svc->OnAppForeground();
    rig.now = 20.0 + TapPlatformService::ForegroundGraceSeconds;
    EXPECT_TRUE(rig.Request()); // the stale request is answered first, then this one starts
    EXPECT_EQ(rig.results[1], (Result{false, 0, Texts::AdTimedOut}));
    EXPECT_TRUE(rig.svc->IsAdRequestInFlight());
    EXPECT_EQ(rig.results.size(), 2u);
}

// The time-out counts the time the game is in front: a video that keeps it in the background for longer is
// answered by its reward after the return, within the grace.
TEST(RewardedHint, AVideoLongerThanTheTimeOutIsStillHeardAfterTheReturn) {
    Rig rig(LiveConfig());
    rig.Request();
    rig.now = TapPlatformService::RequestTimeoutSeconds + 40.0; // back from the video's activity
    rig.svc->OnAppForeground();
    rig.svc->Update();
    EXPECT_TRUE(rig.svc->IsAdRequestInFlight());
    EXPECT_TRUE(rig.results.empty());
    rig.now += TapPlatformService::ForegroundGraceSeconds - 0.1;
    rig.svc->Update();
    rig.bridge->callbacks.OnRewardVerified();
    rig.queue->Drain();
    ASSERT_EQ(rig.results.size(), 1u);
    EXPECT_TRUE(rig.results[0].granted);
}

TEST(RewardedHint, AnOverlayThatDropsItsSessionIsAnsweredByTheTimeOut) {
    Rig rig;
    rig.Request();
    rig.overlay.sessions.clear();
    rig.now = TapPlatformService::RequestTimeoutSeconds;
    rig.svc->Update();
    EXPECT_EQ(rig.results, (std::vector<Result>{{false, 0, Texts::AdTimedOut}}));
}

TEST(RewardedHint, ASessionOutlivingTheServiceIsHarmless) {
    auto rig = std::make_unique<Rig>();
    rig->Request();
    auto session = rig->overlay.sessions.at(0);
    rig->svc.reset();
    session->CompleteWithReward(); // the service's slot is gone; the requester still hears once
    EXPECT_EQ(rig->results.size(), 1u);
}

TEST(LocalMode, LoginAndNativeBoardsAreOffAndTextsAreLocal) {
    CapturedLog log;
    TapPlatformService svc(log.log, nullptr, std::make_unique<DesktopRewardedVideoBridge>());
    EXPECT_EQ(svc.LastSyncMessage(), "本地存档已就绪");
    svc.Initialize(TapPlatformConfig{}, {});
    EXPECT_EQ(svc.LastSyncMessage(), "本机离线存档已开启 · 过关自动保存");
    EXPECT_EQ(svc.PlayerDisplayName(), "本地修行者");
    EXPECT_FALSE(svc.IsTapSdkInitialized());
    EXPECT_FALSE(svc.IsTapLoggedIn());
    EXPECT_FALSE(svc.OpenNativeTapLeaderboard(true));
    std::vector<bool> answers;
    svc.EnsureLoggedInAsync([&](bool ok) { answers.push_back(ok); });
    EXPECT_EQ(answers, std::vector<bool>{false});
}
