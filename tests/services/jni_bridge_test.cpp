// The Android bridge, compiled against the JDK's jni.h with the desktop stand-in for the host: without a VM
// it reports itself unavailable, and the Java side's answers reach the game at most once per request.
#include "ServicesTestSupport.h"

#include "services/android/JniRewardedVideoBridge.h"
#include "services/android/JniSafeAreaInsets.h"

using namespace Qiluan::Services;
using namespace Qiluan::Services::Android;

TEST(JniBridge, WithoutAJavaVmItReportsTheBridgeUnreachable) {
    JniRewardedVideoBridge bridge;
    std::string failure;
    int answers = 0;
    RewardedVideoCallbacks cb;
    cb.OnRewardVerified = [&] {
        ++answers;
    };
    EXPECT_FALSE(bridge.ShowRewardedVideo({"m", "SECRET_KEY", "s", "hint_L1_A"}, cb, &failure));
    EXPECT_NE(failure.find("com.brightmoss.qiluan.TapAdnBridge"), std::string::npos);
    EXPECT_EQ(failure.find("SECRET"), std::string::npos);
    EXPECT_EQ(answers, 0);
    EXPECT_EQ(PendingCallbackCount(), 0u);
}

TEST(JniBridge, EachHandleIsAnsweredOnceWhateverTheJavaSideCalls) {
    std::vector<std::string> heard;
    auto make = [&] {
        RewardedVideoCallbacks cb;
        cb.OnRewardVerified = [&] {
            heard.push_back("reward");
        };
        cb.OnAdClosedWithoutReward = [&] {
            heard.push_back("closed");
        };
        cb.OnAdError = [&](std::string m) {
            heard.push_back("error:" + m);
        };
        return cb;
    };
    const auto a = RegisterPendingCallbacks(make());
    const auto b = RegisterPendingCallbacks(make());
    EXPECT_NE(a, b);
    Java_com_brightmoss_qiluan_NativeTapAdnRewardCallback_nativeOnRewardVerified(nullptr, nullptr, a);
    Java_com_brightmoss_qiluan_NativeTapAdnRewardCallback_nativeOnAdError(nullptr, nullptr, a, nullptr);
    Java_com_brightmoss_qiluan_NativeTapAdnRewardCallback_nativeOnAdClosedWithoutReward(nullptr, nullptr, a);
    Java_com_brightmoss_qiluan_NativeTapAdnRewardCallback_nativeOnAdError(nullptr, nullptr, b, nullptr);
    Java_com_brightmoss_qiluan_NativeTapAdnRewardCallback_nativeOnRewardVerified(nullptr, nullptr, b);
    Java_com_brightmoss_qiluan_NativeTapAdnRewardCallback_nativeOnRewardVerified(nullptr, nullptr, 987654321);
    EXPECT_EQ(heard, (std::vector<std::string>{"reward", "error:"}));
    EXPECT_EQ(PendingCallbackCount(), 0u);
    const auto dropped = RegisterPendingCallbacks(make());
    EXPECT_TRUE(DropPendingCallbacks(dropped));
    Java_com_brightmoss_qiluan_NativeTapAdnRewardCallback_nativeOnRewardVerified(nullptr, nullptr, dropped);
    EXPECT_EQ(heard.size(), 2u);
}

// The activity's safe-area report reaches the game as sent, the latest one winning; the desktop build's own
// platform answer stays "none", since only Android's activity reports.
TEST(JniSafeArea, TheLatestReportIsKeptAndTheDesktopPlatformReportsNone) {
    Java_com_brightmoss_qiluan_SafeAreaInsets_nativeSetSafeAreaInsets(nullptr, nullptr, 0, 96, 0, 48);
    Java_com_brightmoss_qiluan_SafeAreaInsets_nativeSetSafeAreaInsets(nullptr, nullptr, 12, 130, 12, 66);
    const std::optional<SafeAreaInsets> insets = ReportedSafeAreaInsets();
    ASSERT_TRUE(insets.has_value());
    EXPECT_EQ(insets->Left, 12);
    EXPECT_EQ(insets->Top, 130);
    EXPECT_EQ(insets->Right, 12);
    EXPECT_EQ(insets->Bottom, 66);
    EXPECT_FALSE(PlatformSafeAreaInsets().has_value());
}
