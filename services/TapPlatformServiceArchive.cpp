// The archive side of TapPlatformService: snapshot from the keys, the file, and the local sync.
#include "services/TapPlatformService.h"

#include "engine/DurableFile.h"
#include "engine/Log.h"

#include <algorithm>
#include <cmath>

namespace Qiluan::Services {

CloudSavePayloadV2 TapPlatformService::BuildLocalSaveSnapshot(const ChapterList* levels,
                                                              const ClearedFn& isCleared,
                                                              const BestStepsFn& getBestSteps,
                                                              int adHintsUsed) const {
    CloudSavePayloadV2 p;
    p.Version = 2;
    p.UpdatedAtUnix = _clock.UnixSeconds();
    // Length of this run; nearbyint rounds halves to even under the default rounding mode.
    const double played = std::nearbyint(RealNow() - _sessionStartTime);
    p.TotalPlaySeconds = static_cast<int>(std::clamp(played, 0.0, 2147483647.0));
    p.AdHintsUsed = adHintsUsed;
    if (!levels) {
        return p;
    }
    for (const auto& level : *levels) {
        auto& e = p.GetOrCreate(level.Id);
        e.Cleared = isCleared ? isCleared(level.Index) : false;
        e.BestSteps = getBestSteps ? getBestSteps(level.Index) : 0;
    }
    return p;
}

std::optional<CloudSavePayloadV2> TapPlatformService::LoadLocalDiskSave() const {
    if (_localSavePath.empty()) {
        return std::nullopt;
    }
    const Engine::ReadResult read = Engine::ReadRegularFile(_localSavePath, MaxArchiveBytes);
    if (read.Status == Engine::ReadStatus::Missing) {
        return std::nullopt;
    }
    const std::string prefix = "Failed reading local disk save: ";
    if (read.Status == Engine::ReadStatus::NotRegularFile || read.Status == Engine::ReadStatus::ReadFailed) {
        // Not ours to move: say so; the next write fails loudly too, and the keys keep the progress.
        Warn(prefix + _localSavePath.filename().string() + " " + read.Error);
        return std::nullopt;
    }
    ParsedCloudSave parsed;
    if (read.Status == Engine::ReadStatus::Ok) {
        parsed = ParseCloudSavePayload(read.Bytes);
    } else {
        parsed.Error = read.Error;
    }
    if (!parsed.Payload) {
        // Kept under another name, never overwritten: whatever it holds can still be recovered by hand.
        const auto aside = Engine::SetFileAside(_localSavePath);
        Warn(prefix + parsed.Error +
             (aside.empty() ? "; it could not be moved aside" : "; kept as " + aside.filename().string()));
        return std::nullopt;
    }
    if (!parsed.FallbackFields.empty()) {
        std::string names;
        for (size_t i = 0; i < parsed.FallbackFields.size() && i < 8; ++i) {
            names += (i ? ", " : "") + parsed.FallbackFields[i];
        }
        Warn("Local disk save has fields of the wrong type (initial values used): " + names +
             (parsed.FallbackFields.size() > 8 ? ", ..." : ""));
    }
    return parsed.Payload;
}

bool TapPlatformService::WriteLocalDiskSave(const CloudSavePayloadV2* payload) const {
    if (!payload || _localSavePath.empty()) {
        return false;
    }
    std::string error;
    if (!Engine::WriteFileDurably(_localSavePath, SerializeCloudSavePayload(*payload), &error)) {
        Warn("Failed writing local disk save: " + error);
        return false;
    }
    return true;
}

void TapPlatformService::SyncCloudSaveAsync(
    const CloudSavePayloadV2* localSnapshot,
    const std::function<void(const CloudSavePayloadV2&)>& onMergedApply,
    const std::function<void(bool, const std::string&)>& onDone) {
    const auto remote = LoadLocalDiskSave();
    CloudSavePayloadV2 merged = MergeSaves(localSnapshot, remote ? &*remote : nullptr);
    merged.UpdatedAtUnix = _clock.UnixSeconds();
    // No path means nowhere to back up to: that is a failure to report, not a success.
    const bool written = WriteLocalDiskSave(&merged);
    bool applied = true;
    if (onMergedApply) {
        try {
            onMergedApply(merged);
        } catch (const std::exception&) {
            applied = false; // the waiting screen must still hear an answer
            Warn("Applying the merged save failed");
        }
    }
    const bool ok = written && applied;
    _lastSyncMessage = ok ? Texts::SyncDone : Texts::SyncWriteFailed;
    if (ok) {
        _lastCloudSyncUnix = merged.UpdatedAtUnix;
    }
    if (onDone) {
        onDone(ok, _lastSyncMessage);
    }
}

} // namespace Qiluan::Services
