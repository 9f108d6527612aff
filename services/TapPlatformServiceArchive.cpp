// The archive side of TapPlatformService: snapshot from the keys, the file, and the local sync.
#include "services/TapPlatformService.h"

#include "engine/DurableFile.h"
#include "engine/Log.h"

#include <algorithm>
#include <cmath>
#include <string_view>
#include <unordered_map>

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
    if (read.Status == Engine::ReadStatus::NotRegularFile) {
        // Not ours to move (a directory may hold someone's files): say so; the next write fails loudly too,
        // and the keys keep the progress.
        Warn(prefix + _localSavePath.filename().string() + " " + read.Error);
        return std::nullopt;
    }
    if (read.Status == Engine::ReadStatus::ReadFailed) {
        SetUnreadableArchiveAside(read.Error);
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

bool TapPlatformService::SetUnreadableArchiveAside(const std::string& why) const {
    // It may hold progress we cannot see: it must never be written over.
    const auto aside = Engine::SetFileAside(_localSavePath);
    const std::string name = _localSavePath.filename().string();
    if (!aside.empty()) {
        Warn("Failed reading local disk save: " + name + " " + why + "; kept as " +
             aside.filename().string());
        return true;
    }
    if (_archiveProblem.empty()) {
        _archiveProblem =
            name + " " + why + " and cannot be moved aside; the archive is not saved this session";
        _log.Error("[TapPlatform] " + _archiveProblem);
    }
    return false;
}

namespace {

// True when replacing `old` by `payload` would lose something of `old`: a chapter, a clear, a lower best or a
// higher counter.
bool WouldLoseProgress(const CloudSavePayloadV2& old, const CloudSavePayloadV2& payload) {
    if (old.AdHintsUsed > payload.AdHintsUsed || old.TotalPlaySeconds > payload.TotalPlaySeconds) {
        return true;
    }
    std::unordered_map<std::string_view, const ChapterProgressEntry*> index;
    index.reserve(payload.Chapters.size());
    for (const auto& e : payload.Chapters) {
        index.emplace(e.ChapterId, &e);
    }
    for (const auto& e : old.Chapters) {
        if (e.ChapterId.empty()) {
            continue;
        }
        const auto it = index.find(e.ChapterId);
        if (it == index.end()) {
            return true;
        }
        const ChapterProgressEntry& now = *it->second;
        if ((e.Cleared && !now.Cleared) ||
            (e.BestSteps > 0 && (now.BestSteps <= 0 || e.BestSteps < now.BestSteps))) {
            return true;
        }
    }
    return false;
}

} // namespace

bool TapPlatformService::WriteLocalDiskSave(const CloudSavePayloadV2* payload) const {
    if (!payload || _localSavePath.empty()) {
        return false;
    }
    const Engine::FileLock lock(_localSavePath);
    return WriteUnlocked(*payload);
}

bool TapPlatformService::WriteUnlocked(const CloudSavePayloadV2& payload) const {
    const std::string prefix = "Failed writing local disk save: ";
    if (!_archiveProblem.empty()) {
        return false; // said once already
    }
    const std::string text = SerializeCloudSavePayload(payload);
    if (text.size() > MaxArchiveBytes) {
        Warn(prefix + "the record would be larger than " + std::to_string(MaxArchiveBytes) +
             " bytes; the old file is kept");
        return false;
    }
    // What is there now decides whether it may simply go, unless it is still what we wrote.
    const bool ours = _writtenIdentity && Engine::IdentifyFile(_localSavePath) == _writtenIdentity;
    const Engine::ReadResult read =
        ours ? Engine::ReadResult{} : Engine::ReadRegularFile(_localSavePath, MaxArchiveBytes);
    if (read.Status == Engine::ReadStatus::ReadFailed && !SetUnreadableArchiveAside(read.Error)) {
        return false;
    }
    if (read.Status == Engine::ReadStatus::TooLarge) {
        const auto aside = Engine::SetFileAside(_localSavePath);
        Warn(prefix + "the old file is " + read.Error +
             (aside.empty() ? "" : "; kept as " + aside.filename().string()));
    }
    if (read.Status == Engine::ReadStatus::Ok) {
        const ParsedCloudSave old = ParseCloudSavePayload(read.Bytes);
        if (!old.Payload) {
            const auto aside = Engine::SetFileAside(_localSavePath);
            Warn(prefix + "the old file is " + old.Error +
                 (aside.empty() ? "" : "; kept as " + aside.filename().string()));
        } else if (!old.FallbackFields.empty() || WouldLoseProgress(*old.Payload, payload)) {
            const auto aside = Engine::CopyFileAside(_localSavePath);
            Warn("Local disk save is rewritten without some of what it held; " +
                 (aside.empty() ? std::string("no copy could be kept")
                                : "a copy is kept as " + aside.filename().string()));
        }
    }
    std::string error;
    if (!Engine::WriteFileDurably(_localSavePath, text, &error)) {
        Warn(prefix + error);
        return false;
    }
    _writtenIdentity = Engine::IdentifyFile(_localSavePath);
    return true;
}

void TapPlatformService::SyncCloudSaveAsync(
    const CloudSavePayloadV2* localSnapshot,
    const std::function<void(const CloudSavePayloadV2&)>& onMergedApply,
    const std::function<void(bool, const std::string&)>& onDone) {
    bool written = false;
    CloudSavePayloadV2 merged;
    {
        // Read, merge and write as one step: a second game on the same folder waits instead of writing in
        // between and being overwritten.
        const Engine::FileLock lock(_localSavePath);
        const auto remote = LoadLocalDiskSave();
        merged = Services::MergeSaves(localSnapshot, remote ? &*remote : nullptr);
        merged.UpdatedAtUnix = _clock.UnixSeconds();
        // No path means nowhere to back up to: that is a failure to report, not a success.
        written = !_localSavePath.empty() && WriteUnlocked(merged);
    }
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
