// The game's one gateway to the device and the ad network: configuration, the archive file and its status
// texts, the local record boards, and rewarded-video requests (bridge video, else the preview overlay).
// Runs in local mode: no account service is contacted, login always reports "not logged in".
// Main thread only; the bridge's callbacks are forwarded through the engine's MainThreadQueue.
#pragma once

#include "engine/DurableFile.h"
#include "services/CloudSavePayload.h"
#include "services/Leaderboards.h"
#include "services/PreviewAdHandler.h"
#include "services/RewardedAdSession.h"
#include "services/RewardedVideoBridge.h"
#include "services/TapPlatformConfig.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace Qiluan::Engine {
class Log;
class MainThreadQueue;
class Resources;
} // namespace Qiluan::Engine

namespace Qiluan::Services {

inline constexpr const char* LocalSaveFileName = "qiluan_save_v2.json";
// An archive is a couple of kilobytes; anything this big is damage, not progress.
inline constexpr size_t MaxArchiveBytes = 4u << 20;

// Player-facing texts of the service.
namespace Texts {
inline constexpr const char* SyncReady = "本地存档已就绪";
inline constexpr const char* SyncEnabled = "本机离线存档已开启 · 过关自动保存";
inline constexpr const char* SyncDone = "本机离线存档已安全备份";
inline constexpr const char* SyncWriteFailed = "本机离线存档写入失败 · 进度仍保存在本机设置中";
inline constexpr const char* PlayerLocalName = "本地修行者";
inline constexpr const char* AdBusy = "广告加载中，请稍候";
inline constexpr const char* AdNotActivated = "激励视频广告位尚未激活";
inline constexpr const char* AdClosedEarly = "未完整观看激励视频，未发放指引";
inline constexpr const char* AdErrorPrefix = "广告暂不可用：";
inline constexpr const char* AdTimedOut = "广告暂不可用：等待超时";
inline constexpr const char* ScoresEmpty = "通关正式章节后自动计入天机榜";
inline constexpr const char* ScoresUpdated = "已更新本机天机战绩榜";
} // namespace Texts

// Real time (seconds, any origin) and wall-clock Unix seconds; tests substitute their own.
struct ServiceClock {
    std::function<double()> RealSeconds;
    std::function<int64_t()> UnixSeconds;
    static ServiceClock System();
};

class TapPlatformService {
public:
    using ResultFn = RewardedAdSession::ResultFn;
    using ClearedFn = std::function<bool(int chapterIndex)>;
    using BestStepsFn = std::function<int(int chapterIndex)>;

    // A request the bridge accepted but never answered is answered as not granted after this long.
    static constexpr double RequestTimeoutSeconds = 90.0;
    // After the app returns to the foreground, a pending answer has this long to arrive (the ad activity's
    // own callback races the resume) before the request is answered as not granted.
    static constexpr double ForegroundGraceSeconds = 3.0;

    // `bridge` null: the platform's own (JNI on Android, "class missing" elsewhere).
    TapPlatformService(const Engine::Log& log, std::shared_ptr<Engine::MainThreadQueue> mainThread,
                       std::unique_ptr<IRewardedVideoBridge> bridge = nullptr,
                       ServiceClock clock = ServiceClock::System());

    // Reads the configuration texts and fixes the archive path in `dataDir` (empty: no archive).
    void Initialize(const Engine::Resources& resources, const std::filesystem::path& dataDir);
    void Initialize(TapPlatformConfig config, const std::filesystem::path& dataDir);

    const TapPlatformConfig& Config() const { return _config; }
    bool IsTapSdkInitialized() const { return false; }
    bool IsTapLoggedIn() const { return false; }
    const std::string& PlayerDisplayName() const { return _playerDisplayName; }
    const std::string& LastSyncMessage() const { return _lastSyncMessage; }
    int64_t LastCloudSyncUnix() const { return _lastCloudSyncUnix; }
    const std::filesystem::path& LocalSavePath() const { return _localSavePath; }
    // Why the archive is not written this session (it could be neither read nor moved aside), or empty.
    const std::string& ArchiveProblem() const { return _archiveProblem; }

    // Local mode: completes at once with false.
    void EnsureLoggedInAsync(const std::function<void(bool loggedIn)>& onDone);
    // There is no native board; the interface shows its own.
    bool OpenNativeTapLeaderboard(bool stepsBoard);

    // --- Archive ---
    CloudSavePayloadV2 BuildLocalSaveSnapshot(const ChapterList* levels, const ClearedFn& isCleared,
                                              const BestStepsFn& getBestSteps, int adHintsUsed) const;
    // Empty when there is no file (or no path). A file that is not valid JSON is set aside (kept under a
    // new name) with a warning; fields of the wrong type fall back one by one with a warning. A file that
    // cannot be read at all (permission denied) is set aside too; when even that fails it is never
    // replaced: the archive is not written this session (ArchiveProblem says why, once, as an error).
    std::optional<CloudSavePayloadV2> LoadLocalDiskSave() const;
    // Atomic replacement; false with a warning on failure (the keys still hold the progress). Before an old
    // file this service did not write itself goes, a copy of it is kept when it needed fallbacks or holds
    // progress `payload` lacks. A record whose text would be larger than the reader accepts is refused.
    bool WriteLocalDiskSave(const CloudSavePayloadV2* payload) const;
    static CloudSavePayloadV2 MergeSaves(const CloudSavePayloadV2* local, const CloudSavePayloadV2* remote) {
        return Services::MergeSaves(local, remote);
    }
    // Merges the snapshot with the archive, writes the result, hands it to `onMergedApply`, and answers
    // `onDone` exactly once with the true outcome. Another process's archive write waits meanwhile.
    void SyncCloudSaveAsync(const CloudSavePayloadV2* localSnapshot,
                            const std::function<void(const CloudSavePayloadV2&)>& onMergedApply,
                            const std::function<void(bool ok, const std::string& message)>& onDone);

    // --- Boards ---
    static int64_t ComputeMasteryScore(const CloudSavePayloadV2* save, const ChapterList* levels,
                                       const OptimalStepsFn& getOptimalSteps) {
        return Services::ComputeMasteryScore(save, levels, getOptimalSteps);
    }
    static int64_t ComputeAllHardcoreTotalSteps(const CloudSavePayloadV2* save, const ChapterList* levels) {
        return Services::ComputeAllHardcoreTotalSteps(save, levels);
    }
    void SubmitScoresAsync(const CloudSavePayloadV2* save, const ChapterList* levels,
                           const OptimalStepsFn& getOptimalSteps,
                           const std::function<void(bool hasScore, const std::string& message)>& onDone);
    void FetchLeaderboardAsync(bool stepsBoard, const CloudSavePayloadV2* localSave,
                               const ChapterList* levels, const OptimalStepsFn& getOptimalSteps,
                               const std::function<void(const LeaderboardViewModel&)>& onDone);

    // --- Rewarded videos ---
    // Not owned; the interface installs itself (null removes it).
    void SetPreviewAdHandler(IPreviewAdHandler* handler) { _previewHandler = handler; }
    // `onResult` hears exactly one result. True when a video or the preview overlay was started.
    bool RequestRewardedHintAd(const std::string& placement, ResultFn onResult);
    bool TryShowAndroidTapAdnRewardVideo(const std::shared_ptr<RewardedAdSession>& session);
    bool IsAdRequestInFlight() const { return _request->InFlight; }
    // Call once per frame: answers a request whose time is up.
    void Update();
    // The app came back from the background: a pending answer gets ForegroundGraceSeconds from now, however
    // long the app was away (the time-out counts foreground time only: in the background no frame runs).
    void OnAppForeground();

private:
    // Shared with sessions' callbacks (weakly) so a session outliving the service is harmless.
    struct RequestSlot {
        bool InFlight = false;
        uint64_t Serial = 0;
        double Deadline = 0.0;
        std::shared_ptr<RewardedAdSession> Session;
    };

    void Warn(const std::string& message) const;
    // Sets an unreadable archive aside, or else blocks archive writes for the session; false when blocked.
    bool SetUnreadableArchiveAside(const std::string& why) const;
    bool WriteUnlocked(const CloudSavePayloadV2& payload) const;
    void ExpireStaleRequest();
    double RealNow() const { return _clock.RealSeconds(); }

    const Engine::Log& _log;
    std::shared_ptr<Engine::MainThreadQueue> _mainThread;
    bool _drainsOwnQueue = false;
    std::unique_ptr<IRewardedVideoBridge> _bridge;
    ServiceClock _clock;
    TapPlatformConfig _config;
    std::string _playerDisplayName = Texts::PlayerLocalName;
    std::string _lastSyncMessage = Texts::SyncReady;
    int64_t _lastCloudSyncUnix = 0;
    double _sessionStartTime = 0.0;
    std::filesystem::path _localSavePath;
    mutable std::string _archiveProblem;
    // The archive as this service last wrote it: unchanged since, it needs no second look before the next
    // write.
    mutable std::optional<Engine::FileIdentity> _writtenIdentity;
    IPreviewAdHandler* _previewHandler = nullptr;
    std::shared_ptr<RequestSlot> _request = std::make_shared<RequestSlot>();
};

} // namespace Qiluan::Services
