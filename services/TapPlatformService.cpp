#include "services/TapPlatformService.h"

#include "engine/Log.h"
#include "engine/MainThreadQueue.h"
#include "engine/Resources.h"

#include <algorithm>
#include <chrono>
#include <unistd.h>

namespace Qiluan::Services {

ServiceClock ServiceClock::System() {
    return {
        [] {
            return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
        },
        [] {
            return static_cast<int64_t>(std::chrono::duration_cast<std::chrono::seconds>(
                                            std::chrono::system_clock::now().time_since_epoch())
                                            .count());
        }};
}

TapPlatformService::TapPlatformService(const Engine::Log& log,
                                       std::shared_ptr<Engine::MainThreadQueue> mainThread,
                                       std::unique_ptr<IRewardedVideoBridge> bridge, ServiceClock clock)
    : _log(log), _mainThread(std::move(mainThread)), _bridge(std::move(bridge)), _clock(std::move(clock)) {
    if (!_bridge) {
        _bridge = CreatePlatformRewardedVideoBridge();
    }
    if (!_mainThread) {
        // Without an engine queue nothing could ever deliver a bridge result: keep one we drain ourselves.
        _mainThread = std::make_shared<Engine::MainThreadQueue>();
        _drainsOwnQueue = true;
    }
}

void TapPlatformService::Initialize(const Engine::Resources& resources,
                                    const std::filesystem::path& dataDir) {
    Initialize(LoadConfig(resources, _log), dataDir);
}

void TapPlatformService::Initialize(TapPlatformConfig config, const std::filesystem::path& dataDir) {
    _sessionStartTime = RealNow();
    _localSavePath = dataDir.empty() ? std::filesystem::path() : dataDir / LocalSaveFileName;
    _archiveProblem.clear();
    _writtenIdentity.reset();
    _config = std::move(config);
    _lastSyncMessage = Texts::SyncEnabled;
    // Said once at start, not first at a clear: a data dir we cannot write loses every archive write.
    if (!dataDir.empty()) {
        std::error_code ec;
        if (!std::filesystem::is_directory(dataDir, ec) || ::access(dataDir.c_str(), W_OK) != 0) {
            Warn(
                "Data directory " + dataDir.string() +
                " is not a writable directory; the archive cannot be saved (progress stays in the settings)");
        }
    }
}

void TapPlatformService::Warn(const std::string& message) const {
    _log.Warning(RedactSecrets("[TapPlatform] " + message, _config.Secrets()));
}

void TapPlatformService::EnsureLoggedInAsync(const std::function<void(bool)>& onDone) {
    if (onDone) {
        onDone(false);
    }
}

bool TapPlatformService::OpenNativeTapLeaderboard(bool) {
    return false;
}

void TapPlatformService::SubmitScoresAsync(const CloudSavePayloadV2* save, const ChapterList* levels,
                                           const OptimalStepsFn& getOptimalSteps,
                                           const std::function<void(bool, const std::string&)>& onDone) {
    const bool empty = ComputeMasteryScore(save, levels, getOptimalSteps) <= 0 &&
                       ComputeAllHardcoreTotalSteps(save, levels) <= 0;
    if (onDone) {
        onDone(!empty, empty ? Texts::ScoresEmpty : Texts::ScoresUpdated);
    }
}

void TapPlatformService::FetchLeaderboardAsync(
    bool stepsBoard, const CloudSavePayloadV2* localSave, const ChapterList* levels,
    const OptimalStepsFn& getOptimalSteps, const std::function<void(const LeaderboardViewModel&)>& onDone) {
    const auto vm = BuildLocalLeaderboard(stepsBoard, _config, localSave, levels, getOptimalSteps);
    if (onDone) {
        onDone(vm);
    }
}

// --- Rewarded videos ---

bool TapPlatformService::RequestRewardedHintAd(const std::string& placement, ResultFn onResult) {
    ExpireStaleRequest();
    if (_request->InFlight) {
        if (onResult) {
            onResult(false, 0, Texts::AdBusy);
        }
        return false;
    }
    const int steps = _config.AdHintStepsPerReward > 0 ? _config.AdHintStepsPerReward : 3;
    RequestSlot& slot = *_request;
    slot.InFlight = true;
    slot.Serial += 1;
    slot.Deadline = RealNow() + RequestTimeoutSeconds;
    std::weak_ptr<RequestSlot> weakSlot = _request;
    const uint64_t serial = slot.Serial;
    auto session = std::make_shared<RewardedAdSession>(
        placement, steps,
        [weakSlot, serial, onResult = std::move(onResult)](bool granted, int n, const std::string& m) {
            if (auto s = weakSlot.lock(); s && s->Serial == serial) {
                s->InFlight = false;
            }
            if (onResult) {
                onResult(granted, n, m);
            }
        });
    slot.Session = session;

    if (_config.HasLiveAdConfig() && TryShowAndroidTapAdnRewardVideo(session)) {
        return true;
    }
    if (_previewHandler) {
        _previewHandler->ShowPreviewAd(session);
        return true;
    }
    session->Cancel(Texts::AdNotActivated);
    return false;
}

bool TapPlatformService::TryShowAndroidTapAdnRewardVideo(const std::shared_ptr<RewardedAdSession>& session) {
    if (!session || !_bridge) {
        return false;
    }
    RewardedVideoRequest request{_config.TapAdnMediaId, _config.TapAdnMediaKey, _config.TapAdnRewardSpaceId,
                                 session->Placement()};
    // The bridge may answer on any thread; the session is main-thread only, so every answer is posted.
    // The queue is held weakly: an answer after the engine is gone has nobody left to tell.
    std::weak_ptr<Engine::MainThreadQueue> queue = _mainThread;
    const auto secrets = _config.Secrets();
    auto post = [queue](std::function<void()> work) {
        if (auto q = queue.lock()) {
            q->Post(std::move(work));
        }
    };
    RewardedVideoCallbacks callbacks;
    callbacks.OnRewardVerified = [post, session] {
        post([session] { session->CompleteWithReward(); });
    };
    callbacks.OnAdClosedWithoutReward = [post, session] {
        post([session] { session->Cancel(Texts::AdClosedEarly); });
    };
    callbacks.OnAdError = [post, session, secrets](std::string message) {
        post([session, text = RedactSecrets(Texts::AdErrorPrefix + std::move(message), secrets)] {
            session->Cancel(text);
        });
    };
    std::string failure;
    if (_bridge->ShowRewardedVideo(request, std::move(callbacks), &failure)) {
        return true;
    }
    Warn("TapADN native bridge unavailable (falling back to preview mode): " + failure);
    return false;
}

void TapPlatformService::ExpireStaleRequest() {
    RequestSlot& slot = *_request;
    if (!slot.InFlight || RealNow() < slot.Deadline) {
        return;
    }
    if (slot.Session && !slot.Session->IsCompleted()) {
        slot.Session->Cancel(Texts::AdTimedOut); // clears InFlight through the session's callback
    }
    slot.InFlight = false;
}

void TapPlatformService::Update() {
    // Answers posted here only when no engine queue was given (the app drains the engine's own).
    if (_drainsOwnQueue) {
        _mainThread->Drain();
    }
    ExpireStaleRequest();
}

void TapPlatformService::OnAppForeground() {
    // The time away (a video and its end card may well take longer than the time-out) is not held against
    // the request: from the return on, the answer has the grace to arrive, no less and no more.
    if (_request->InFlight) {
        _request->Deadline = RealNow() + ForegroundGraceSeconds;
    }
}

} // namespace Qiluan::Services
