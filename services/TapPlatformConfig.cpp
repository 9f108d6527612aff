#include "services/TapPlatformConfig.h"

#include "engine/Log.h"
#include "engine/Resources.h"

#include <nlohmann/json.hpp>

#include <limits>
#include <optional>
#include <type_traits>

namespace Qiluan::Services {

namespace {

using Json = nlohmann::json;

constexpr std::string_view Space = " \t\r\n\f\v";

// Parse errors report where, never what: nlohmann's messages quote the text around the error, which in
// this file may be a credential.
std::optional<Json> ParseObject(std::string_view bytes, std::string& error) {
    Json doc = Json::parse(bytes.begin(), bytes.end(), nullptr, false);
    if (doc.is_discarded()) {
        // Find the failing byte offset without keeping the exception's text.
        size_t where = 0;
        try {
            [[maybe_unused]] const Json again = Json::parse(bytes.begin(), bytes.end());
        } catch (const Json::parse_error& e) {
            where = e.byte;
        } catch (...) {
        }
        error = "invalid JSON near byte " + std::to_string(where);
        return std::nullopt;
    }
    if (!doc.is_object()) {
        error = "not a JSON object";
        return std::nullopt;
    }
    return doc;
}

struct Fields {
    const Json& doc;
    std::vector<std::string>& wrong;

    // The value under `key`, or nullptr when the key is absent or null: the field keeps its default.
    const Json* Present(const char* key) const {
        const auto it = doc.find(key);
        return it == doc.end() || it->is_null() ? nullptr : &*it;
    }
    void Str(const char* key, std::string& out) { Plain(key, out); }
    void Bool(const char* key, bool& out) { Plain(key, out); }
    // A string or a boolean: taken when the JSON value is of that type, else listed as wrong.
    template <typename T>
    void Plain(const char* key, T& out) {
        const Json* v = Present(key);
        if (!v) {
            return;
        }
        if (std::is_same_v<T, bool> ? v->is_boolean() : v->is_string()) {
            out = v->get<T>();
        } else {
            wrong.emplace_back(key);
        }
    }
    template <typename T>
    void Int(const char* key, T& out) {
        const Json* v = Present(key);
        if (!v) {
            return;
        }
        if (v->is_number_unsigned() &&
            v->get<uint64_t>() <= static_cast<uint64_t>(std::numeric_limits<T>::max())) {
            out = static_cast<T>(v->get<uint64_t>());
        } else if (v->is_number_integer() && !v->is_number_unsigned() &&
                   v->get<int64_t>() >= std::numeric_limits<T>::min() &&
                   v->get<int64_t>() <= std::numeric_limits<T>::max()) {
            out = static_cast<T>(v->get<int64_t>());
        } else {
            wrong.emplace_back(key);
        }
    }
};

// Parses `bytes` as one JSON object and lets `read` take the fields it knows; fields of the wrong type are
// listed and keep their defaults, unknown keys are ignored.
template <typename ReadFields>
ConfigParseResult ParseFields(std::string_view bytes, ReadFields read) {
    ConfigParseResult r;
    const auto doc = ParseObject(bytes, r.Error);
    if (!doc) {
        return r;
    }
    Fields f{*doc, r.WrongTypes};
    read(f);
    r.Ok = true;
    return r;
}

std::string Joined(const std::vector<std::string>& names) {
    std::string s;
    for (const auto& n : names) {
        s += (s.empty() ? "" : ", ") + n;
    }
    return s;
}

} // namespace

bool IsBlank(std::string_view s) {
    return s.find_first_not_of(Space) == std::string_view::npos;
}

std::string Trim(std::string_view s) {
    const auto b = s.find_first_not_of(Space);
    if (b == std::string_view::npos) {
        return {};
    }
    const auto e = s.find_last_not_of(Space);
    return std::string(s.substr(b, e - b + 1));
}

bool TapPlatformConfig::HasTapSdkCredentials() const {
    return !IsBlank(ClientId) && !IsBlank(ClientToken);
}

bool TapPlatformConfig::HasLiveAdConfig() const {
    return !IsBlank(TapAdnMediaId) && !IsBlank(TapAdnRewardSpaceId);
}

std::vector<std::string> TapPlatformConfig::Secrets() const {
    std::vector<std::string> s;
    for (const std::string* v : {&ClientToken, &ClientPublicKey, &TapAdnMediaKey}) {
        if (!IsBlank(*v)) {
            s.push_back(*v);
            // A trimmed copy too: a message may hold the value without its padding.
            if (const std::string t = Trim(*v); t != *v) {
                s.push_back(t);
            }
        }
    }
    return s;
}

ConfigParseResult ParseTapPlatformConfig(std::string_view bytes, TapPlatformConfig& c) {
    return ParseFields(bytes, [&](Fields& f) {
        f.Int("appId", c.AppId);
        f.Int("developerId", c.DeveloperId);
        f.Bool("offlineMode", c.OfflineMode);
        f.Str("clientId", c.ClientId);
        f.Str("clientToken", c.ClientToken);
        f.Str("clientPublicKey", c.ClientPublicKey);
        f.Str("region", c.Region);
        f.Str("scoreLeaderboardId", c.ScoreLeaderboardId);
        f.Str("scoreLeaderboardOpenId", c.ScoreLeaderboardOpenId);
        f.Str("scoreLeaderboardTitle", c.ScoreLeaderboardTitle);
        f.Str("stepsLeaderboardId", c.StepsLeaderboardId);
        f.Str("stepsLeaderboardOpenId", c.StepsLeaderboardOpenId);
        f.Str("stepsLeaderboardTitle", c.StepsLeaderboardTitle);
        f.Str("tapAdnMediaId", c.TapAdnMediaId);
        f.Str("tapAdnMediaKey", c.TapAdnMediaKey);
        f.Str("tapAdnRewardSpaceId", c.TapAdnRewardSpaceId);
        f.Str("adActivationUrl", c.AdActivationUrl);
        f.Int("adHintStepsPerReward", c.AdHintStepsPerReward);
    });
}

ConfigParseResult ParseTapRuntimeSecretOverlay(std::string_view bytes, TapRuntimeSecretOverlay& o) {
    return ParseFields(bytes, [&](Fields& f) {
        f.Str("clientId", o.ClientId);
        f.Str("clientToken", o.ClientToken);
        f.Str("clientPublicKey", o.ClientPublicKey);
        f.Str("tapAdnMediaId", o.TapAdnMediaId);
        f.Str("tapAdnMediaKey", o.TapAdnMediaKey);
        f.Str("tapAdnRewardSpaceId", o.TapAdnRewardSpaceId);
    });
}

void ApplyOverlay(TapPlatformConfig& c, const TapRuntimeSecretOverlay& o) {
    const std::pair<std::string*, const std::string*> pairs[] = {
        {&c.ClientId, &o.ClientId},
        {&c.ClientToken, &o.ClientToken},
        {&c.ClientPublicKey, &o.ClientPublicKey},
        {&c.TapAdnMediaId, &o.TapAdnMediaId},
        {&c.TapAdnMediaKey, &o.TapAdnMediaKey},
        {&c.TapAdnRewardSpaceId, &o.TapAdnRewardSpaceId},
    };
    for (const auto& [target, value] : pairs) {
        if (!IsBlank(*value)) {
            *target = Trim(*value);
        }
    }
}

TapPlatformConfig LoadConfigFromTexts(const std::string* configText, const std::string* overlayText,
                                      const Engine::Log& log) {
    TapPlatformConfig config;
    if (configText && IsBlank(*configText)) {
        log.Warning("[TapPlatform] TapPlatformConfig.json is empty; using the defaults");
    }
    if (configText && !IsBlank(*configText)) {
        TapPlatformConfig parsed;
        const auto r = ParseTapPlatformConfig(*configText, parsed);
        if (!r.Ok) {
            log.Warning("[TapPlatform] Failed to parse TapPlatformConfig.json: " + r.Error);
        } else {
            config = std::move(parsed);
            if (!r.WrongTypes.empty()) {
                log.Warning("[TapPlatform] TapPlatformConfig.json: wrong type for " + Joined(r.WrongTypes) +
                            "; defaults kept for those fields");
            }
        }
    }
    if (overlayText && IsBlank(*overlayText)) {
        log.Warning("[TapPlatform] TapPlatformBuildOverlay.json is empty; no credentials applied");
    }
    if (overlayText && !IsBlank(*overlayText)) {
        TapRuntimeSecretOverlay overlay;
        // The overlay is optional, but one that is there and cannot be used is a broken build step: say so
        // (where, never what: it holds credentials).
        const auto r = ParseTapRuntimeSecretOverlay(*overlayText, overlay);
        if (r.Ok) {
            ApplyOverlay(config, overlay);
            if (!r.WrongTypes.empty()) {
                log.Warning("[TapPlatform] TapPlatformBuildOverlay.json: wrong type for " +
                            Joined(r.WrongTypes) + "; those fields not applied");
            }
        } else {
            log.Warning("[TapPlatform] Ignored TapPlatformBuildOverlay.json: " + r.Error);
        }
    }
    return config;
}

TapPlatformConfig LoadConfig(const Engine::Resources& resources, const Engine::Log& log) {
    const auto configText = resources.LoadText("TapPlatformConfig");
    const auto overlayText = resources.LoadText("TapPlatformBuildOverlay");
    return LoadConfigFromTexts(configText ? &*configText : nullptr, overlayText ? &*overlayText : nullptr,
                               log);
}

std::string RedactSecrets(std::string text, const std::vector<std::string>& secrets) {
    for (const auto& s : secrets) {
        if (s.empty()) {
            continue;
        }
        for (size_t at = text.find(s); at != std::string::npos; at = text.find(s, at + 3)) {
            text.replace(at, s.size(), "***");
        }
    }
    return text;
}

} // namespace Qiluan::Services
