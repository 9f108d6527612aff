#include "ServicesTestSupport.h"

#include "engine/Resources.h"
#include "services/TapPlatformConfig.h"

using namespace Qiluan::Services;
using namespace Qiluan::Services::Testing;

namespace {

TapPlatformConfig Load(const std::optional<std::string>& config, const std::optional<std::string>& overlay,
                       CapturedLog& log) {
    return LoadConfigFromTexts(config ? &*config : nullptr, overlay ? &*overlay : nullptr, log.log);
}

} // namespace

TEST(PlatformConfig, ShippedResourcesLoadWithEveryCredentialBlank) {
    CapturedLog log;
    Qiluan::Engine::Resources resources({QILUAN_TEST_RESOURCE_DIR}, log.log);
    ASSERT_TRUE(resources.LoadText("TapPlatformConfig"));
    ASSERT_TRUE(resources.LoadText("TapPlatformBuildOverlay"));
    const auto c = LoadConfig(resources, log.log);
    EXPECT_TRUE(log.warnings.empty()) << log.All();
    EXPECT_FALSE(c.HasTapSdkCredentials());
    EXPECT_FALSE(c.HasLiveAdConfig());
    EXPECT_TRUE(c.Secrets().empty());
    EXPECT_EQ(c.AdHintStepsPerReward, 3);
    EXPECT_EQ(c.ScoreLeaderboardTitle, "绮鸾天机总榜");
    EXPECT_EQ(c.StepsLeaderboardTitle, "五阙极简步榜");
    EXPECT_EQ(c.Region, "CN");
    EXPECT_TRUE(c.OfflineMode);
}

TEST(PlatformConfig, MissingKeysKeepDefaultsAndWrongTypesCostOnlyTheirField) {
    CapturedLog log;
    const auto c =
        Load(R"({"adHintStepsPerReward": 5, "tapAdnMediaId": 12, "region": "HK", "offlineMode": "no"})",
             std::nullopt, log);
    EXPECT_EQ(c.AdHintStepsPerReward, 5);
    EXPECT_EQ(c.Region, "HK");
    EXPECT_EQ(c.TapAdnMediaId, "");
    EXPECT_TRUE(c.OfflineMode);
    EXPECT_EQ(c.ScoreLeaderboardTitle, "绮鸾天机总榜");
    ASSERT_EQ(log.warnings.size(), 1u);
    EXPECT_NE(log.warnings[0].find("offlineMode, tapAdnMediaId"), std::string::npos) << log.warnings[0];
}

TEST(PlatformConfig, AParseFailureWarnsWithoutEchoingTheTextAndKeepsDefaults) {
    const std::string secret = "sk_live_DO_NOT_LEAK_42";
    const std::string broken[] = {
        R"({"clientToken": ")" + secret + R"(", "tapAdnMediaKey": ")" + secret +
            R"(" "adHintStepsPerReward": 9})",
        R"({"clientPublicKey": ")" + secret,
        "[\"" + secret + "\"]",
        R"({"tapAdnMediaId": "m", "tapAdnRewardSpaceId": "s", "tapAdnMediaKey": )" + secret + "}",
    };
    for (const auto& text : broken) {
        CapturedLog log;
        const auto c = Load(text, std::nullopt, log);
        EXPECT_EQ(c.AdHintStepsPerReward, 3) << text;
        EXPECT_FALSE(c.HasLiveAdConfig()) << text;
        EXPECT_EQ(c.TapAdnMediaKey, "") << text;
        ASSERT_EQ(log.warnings.size(), 1u) << text;
        EXPECT_EQ(log.warnings[0].rfind("[TapPlatform] Failed to parse TapPlatformConfig.json: ", 0), 0u);
        EXPECT_EQ(log.All().find("DO_NOT_LEAK"), std::string::npos) << log.All();
    }
}

TEST(PlatformConfig, StepsPerRewardBlankTextsAndOverlayTrimming) {
    CapturedLog log;
    EXPECT_EQ(Load(R"({"adHintStepsPerReward": 0})", std::nullopt, log).AdHintStepsPerReward,
              0); // read as given
    EXPECT_EQ(Load("   \n", "  ", log).AdHintStepsPerReward, 3);
    const auto c = Load(R"({"clientId": "cid", "tapAdnMediaId": "m1", "tapAdnMediaKey": "keep"})",
                        R"({"clientId": "   ", "clientToken": "  tok  ", "tapAdnRewardSpaceId": "\tspace\n",
                            "tapAdnMediaKey": ""})",
                        log);
    EXPECT_EQ(c.ClientId, "cid"); // spaces only: unchanged
    EXPECT_EQ(c.ClientToken, "tok");
    EXPECT_EQ(c.TapAdnRewardSpaceId, "space");
    EXPECT_EQ(c.TapAdnMediaKey, "keep");
    EXPECT_TRUE(c.HasTapSdkCredentials());
    EXPECT_TRUE(c.HasLiveAdConfig());
    // A damaged overlay is ignored, with a warning naming where it broke (never what it holds).
    CapturedLog quiet;
    const auto d = Load(R"({"tapAdnMediaId": "m"})", "{not json", quiet);
    EXPECT_EQ(d.TapAdnMediaId, "m");
    ASSERT_EQ(quiet.warnings.size(), 1u) << quiet.All();
    EXPECT_EQ(quiet.warnings[0],
              "[TapPlatform] Ignored TapPlatformBuildOverlay.json: invalid JSON near byte 3");
    // A media id without a reward space id is not a live configuration.
    EXPECT_FALSE(d.HasLiveAdConfig());
}

TEST(PlatformConfig, RedactionCoversEverySecretOccurrence) {
    TapPlatformConfig c;
    c.ClientToken = "tokA";
    c.ClientPublicKey = " pubB ";
    c.TapAdnMediaKey = "keyC";
    c.ClientId = "visible";
    EXPECT_EQ(RedactSecrets("tokA/pubB/keyC/keyCkeyC/visible", c.Secrets()), "***/***/***/******/visible");
}
