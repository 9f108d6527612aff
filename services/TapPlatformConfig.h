// Platform configuration from the text resources "TapPlatformConfig" and "TapPlatformBuildOverlay".
// Credentials (clientToken, clientPublicKey, tapAdnMediaKey) are never logged, warned about or shown.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace Qiluan::Engine {
class Log;
class Resources;
} // namespace Qiluan::Engine

namespace Qiluan::Services {

struct TapPlatformConfig {
    int64_t AppId = 0;
    int64_t DeveloperId = 0;
    bool OfflineMode = true;
    std::string ClientId;
    std::string ClientToken;
    std::string ClientPublicKey;
    std::string Region = "CN";
    std::string ScoreLeaderboardId;
    std::string ScoreLeaderboardOpenId;
    std::string ScoreLeaderboardTitle = "绮鸾天机总榜";
    std::string StepsLeaderboardId;
    std::string StepsLeaderboardOpenId;
    std::string StepsLeaderboardTitle = "五阙极简步榜";
    std::string TapAdnMediaId;
    std::string TapAdnMediaKey;
    std::string TapAdnRewardSpaceId;
    std::string AdActivationUrl;
    int AdHintStepsPerReward = 3; // <= 0 means 3

    bool HasTapSdkCredentials() const;
    bool HasLiveAdConfig() const;
    // The values that must never reach a log line or the screen (only the non-blank ones).
    std::vector<std::string> Secrets() const;
};

// Credentials a build may supply without editing the main configuration.
struct TapRuntimeSecretOverlay {
    std::string ClientId;
    std::string ClientToken;
    std::string ClientPublicKey;
    std::string TapAdnMediaId;
    std::string TapAdnMediaKey;
    std::string TapAdnRewardSpaceId;
};

// Null, empty or white space only.
bool IsBlank(std::string_view s);
std::string Trim(std::string_view s);

struct ConfigParseResult {
    bool Ok = false;
    std::string Error; // why not Ok; a position at most, never the parser's quote of the text
    std::vector<std::string> WrongTypes; // fields present with the wrong type (their defaults were kept)
};

// Reads the fields present in `bytes` into `config` one by one (wrong types keep the current value).
ConfigParseResult ParseTapPlatformConfig(std::string_view bytes, TapPlatformConfig& config);
ConfigParseResult ParseTapRuntimeSecretOverlay(std::string_view bytes, TapRuntimeSecretOverlay& overlay);
// Non-blank overlay fields replace the configuration's fields of the same name, trimmed.
void ApplyOverlay(TapPlatformConfig& config, const TapRuntimeSecretOverlay& overlay);

// Defaults, then the main text, then the overlay. Problems are warnings; the defaults always work.
TapPlatformConfig LoadConfig(const Engine::Resources& resources, const Engine::Log& log);
// Same from texts already read (absent: the resource is missing), for tests and fuzzing.
TapPlatformConfig LoadConfigFromTexts(const std::string* configText, const std::string* overlayText,
                                      const Engine::Log& log);

// `text` with every occurrence of each secret replaced by "***".
std::string RedactSecrets(std::string text, const std::vector<std::string>& secrets);

} // namespace Qiluan::Services
