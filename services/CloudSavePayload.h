// The progress archive: one entry per chapter plus lifetime counters, its JSON form and the merge that only
// ever improves progress. Pure functions on bytes and records; the file itself is TapPlatformService's.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Qiluan::Services {

struct ChapterProgressEntry {
    std::string ChapterId;
    bool Cleared = false;
    int BestSteps = 0; // 0 = none recorded
};

struct CloudSavePayloadV2 {
    int Version = 2;
    int64_t UpdatedAtUnix = 0;
    int TotalPlaySeconds = 0;
    int AdHintsUsed = 0;
    std::vector<ChapterProgressEntry> Chapters;

    // First entry with exactly this id, or null. Pointers are invalidated by GetOrCreate.
    ChapterProgressEntry* Find(std::string_view chapterId);
    const ChapterProgressEntry* Find(std::string_view chapterId) const;
    // First entry with this id, or a new one (not cleared, 0 steps) appended to `chapters`.
    ChapterProgressEntry& GetOrCreate(std::string_view chapterId);

    friend bool operator==(const CloudSavePayloadV2&, const CloudSavePayloadV2&) = default;
};

inline bool operator==(const ChapterProgressEntry& a, const ChapterProgressEntry& b) {
    return a.ChapterId == b.ChapterId && a.Cleared == b.Cleared && a.BestSteps == b.BestSteps;
}

struct ParsedCloudSave {
    std::optional<CloudSavePayloadV2> Payload; // empty: not a JSON object at all
    std::string Error;                         // why Payload is empty; never quotes the input
    // Fields that were present with the wrong type and fell back to their initial values
    // ("chapters[2].cleared").
    std::vector<std::string> FallbackFields;
};

// Parses archive bytes field by field: a wrong type costs that field only, an entry that is not an object
// is skipped, unknown keys are ignored, missing ones keep their initial values. Safe on any bytes.
ParsedCloudSave ParseCloudSavePayload(std::string_view bytes);
// Pretty-printed JSON with the fields in their fixed order; `version` is always written as 2.
std::string SerializeCloudSavePayload(const CloudSavePayloadV2& payload);

// Chapters only the remote record holds are carried along up to this many (a damaged or hostile archive
// may list thousands); ids longer than MaxChapterIdBytes are not chapter ids and are not carried at all.
inline constexpr size_t MaxForeignChapters = 64;
inline constexpr size_t MaxChapterIdBytes = 256;

// Counters by maximum, cleared by "or", best steps by the lowest positive count; local entries first, then
// entries only the remote holds (at most MaxForeignChapters of them). Either side may be null. Entries with
// an empty id are skipped. `droppedChapters` (optional) hears how many remote-only entries were left out.
CloudSavePayloadV2 MergeSaves(const CloudSavePayloadV2* local, const CloudSavePayloadV2* remote,
                              size_t* droppedChapters = nullptr);

} // namespace Qiluan::Services
