#include "ServicesTestSupport.h"

#include "engine/Resources.h"
#include "services/TapPlatformConfig.h"

#include <fstream>

using namespace Qiluan::Services;
using namespace Qiluan::Services::Testing;

namespace {

// The two config texts as files of a resources folder, each damaged in some way: the game starts with the
// shipped defaults where a text cannot be used, and says so in exactly one warning, naming the file (never
// echoing what it holds).
TEST(PlatformConfigFiles, ATextThatCannotBeUsedIsNamedInOneWarning) {
    const std::string goodConfig = R"({"adHintStepsPerReward": 5})";
    const std::string goodOverlay = R"({"clientId": ""})";
    struct Case {
        const char* Name;
        std::string Config;
        std::string Overlay;
        int StepsPerReward;  // what the game goes on with
        std::string Warning; // the start of the one warning
    };
    const Case cases[] = {
        {"both sound", goodConfig, goodOverlay, 5, ""},
        {"config empty", "", goodOverlay, 3,
         "[TapPlatform] TapPlatformConfig.json is empty; using the defaults"},
        {"config blank", " \n\t", goodOverlay, 3, "[TapPlatform] TapPlatformConfig.json is empty"},
        {"config 5 MB", std::string(5u << 20, ' '), goodOverlay, 3, "[Engine] cannot read "},
        {"config garbage", "\x7f\x45LF", goodOverlay, 3,
         "[TapPlatform] Failed to parse TapPlatformConfig.json"},
        {"overlay empty", goodConfig, "", 5, "[TapPlatform] TapPlatformBuildOverlay.json is empty"},
        {"overlay truncated", goodConfig, R"({"clientId": "ab)", 5,
         "[TapPlatform] Ignored TapPlatformBuildOverlay.json: invalid JSON near byte"},
        {"overlay NUL-filled", goodConfig, std::string(64, '\0'), 5,
         "[TapPlatform] Ignored TapPlatformBuildOverlay.json: invalid JSON near byte"},
        {"overlay an array", goodConfig, R"(["x"])", 5,
         "[TapPlatform] Ignored TapPlatformBuildOverlay.json: not a JSON object"},
        {"overlay wrong type", goodConfig, R"({"clientToken": 12})", 5,
         "[TapPlatform] TapPlatformBuildOverlay.json: wrong type for clientToken"},
        {"overlay 5 MB", goodConfig, std::string(5u << 20, ' '), 5, "[Engine] cannot read "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TempDir root;
        std::ofstream(root.Path() / "TapPlatformConfig.json", std::ios::binary) << c.Config;
        std::ofstream(root.Path() / "TapPlatformBuildOverlay.json", std::ios::binary) << c.Overlay;
        CapturedLog log;
        const Qiluan::Engine::Resources resources({root.Path()}, log.log);
        const TapPlatformConfig config = LoadConfig(resources, log.log);
        EXPECT_EQ(config.AdHintStepsPerReward, c.StepsPerReward);
        if (c.Warning.empty()) {
            EXPECT_TRUE(log.warnings.empty()) << log.All();
            continue;
        }
        ASSERT_EQ(log.warnings.size(), 1u) << log.All();
        EXPECT_EQ(log.warnings[0].rfind(c.Warning, 0), 0u) << log.warnings[0];
        EXPECT_LT(log.warnings[0].size(), 300u);
    }
}

} // namespace
