#include "services/CloudSavePayload.h"

#include "engine/JsonRead.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <limits>
#include <unordered_map>

namespace Qiluan::Services {

ChapterProgressEntry* CloudSavePayloadV2::Find(std::string_view chapterId) {
    for (auto& e : Chapters) {
        if (e.ChapterId == chapterId) {
            return &e;
        }
    }
    return nullptr;
}

const ChapterProgressEntry* CloudSavePayloadV2::Find(std::string_view chapterId) const {
    return const_cast<CloudSavePayloadV2*>(this)->Find(chapterId);
}

ChapterProgressEntry& CloudSavePayloadV2::GetOrCreate(std::string_view chapterId) {
    if (auto* e = Find(chapterId)) {
        return *e;
    }
    Chapters.push_back(ChapterProgressEntry{std::string(chapterId), false, 0});
    return Chapters.back();
}

namespace {

using Json = nlohmann::json;

// An integer within [lo, hi]; integral floats count too (other writers may emit 14.0). A number beyond a
// double's range (1e400) arrives as the largest double and is out of range like any other too-big value.
template <typename T>
std::optional<T> ReadInteger(const Json& v) {
    constexpr auto lo = std::numeric_limits<T>::min();
    constexpr auto hi = std::numeric_limits<T>::max();
    if (v.is_number_unsigned()) {
        const auto u = v.get<uint64_t>();
        return u <= static_cast<uint64_t>(hi) ? std::optional<T>(static_cast<T>(u)) : std::nullopt;
    }
    if (v.is_number_integer()) {
        const auto i = v.get<int64_t>();
        return (i >= lo && i <= hi) ? std::optional<T>(static_cast<T>(i)) : std::nullopt;
    }
    if (v.is_number_float()) {
        const double d = v.get<double>();
        if (std::isfinite(d) && d == std::floor(d) && d >= static_cast<double>(lo) &&
            d < -static_cast<double>(lo)) { // -lo is 2^63 or 2^31: exact in a double
            const auto i = static_cast<int64_t>(d);
            if (i >= lo && i <= hi) {
                return static_cast<T>(i);
            }
        }
    }
    return std::nullopt;
}

class FieldReader {
public:
    FieldReader(const Json& object, std::string prefix, std::vector<std::string>& fallbacks)
        : _object(object), _prefix(std::move(prefix)), _fallbacks(fallbacks) {}

    template <typename T>
    void Integer(const char* key, T& out) {
        if (const Json* v = Get(key)) {
            if (auto i = ReadInteger<T>(*v)) {
                out = *i;
            } else {
                Fallback(key);
            }
        }
    }
    void Bool(const char* key, bool& out) {
        if (const Json* v = Get(key)) {
            if (v->is_boolean()) {
                out = v->get<bool>();
            } else if (const auto i = ReadInteger<int>(*v); i && (*i == 0 || *i == 1)) {
                out = *i == 1; // other writers spell flags as 0 and 1
            } else {
                Fallback(key);
            }
        }
    }
    void String(const char* key, std::string& out) {
        if (const Json* v = Get(key)) {
            if (v->is_string()) {
                out = v->get<std::string>();
            } else {
                Fallback(key);
            }
        }
    }
    const Json* Get(const char* key) const {
        const auto it = _object.find(key);
        return it == _object.end() ? nullptr : &*it;
    }
    void Fallback(const std::string& key) { _fallbacks.push_back(_prefix + key); }

private:
    const Json& _object;
    std::string _prefix;
    std::vector<std::string>& _fallbacks;
};

// The merged record under construction, with an index by id so that absorbing n entries costs O(n).
class MergeTarget {
public:
    explicit MergeTarget(CloudSavePayloadV2& into) : _into(into) {}

    // `foreignLimit`: how many entries this source may add that are not there yet.
    void Absorb(const CloudSavePayloadV2* from, size_t foreignLimit) {
        if (!from) {
            return;
        }
        size_t added = 0;
        for (const auto& e : from->Chapters) {
            if (e.ChapterId.empty()) {
                continue;
            }
            auto it = _index.find(e.ChapterId);
            if (it == _index.end()) {
                if (added == foreignLimit || e.ChapterId.size() > MaxChapterIdBytes) {
                    ++Dropped;
                    continue;
                }
                ++added;
                it = _index.emplace(e.ChapterId, _into.Chapters.size()).first;
                _into.Chapters.push_back(ChapterProgressEntry{e.ChapterId, false, 0});
            }
            auto& target = _into.Chapters[it->second];
            target.Cleared = target.Cleared || e.Cleared;
            if (e.BestSteps > 0 && (target.BestSteps <= 0 || e.BestSteps < target.BestSteps)) {
                target.BestSteps = e.BestSteps;
            }
        }
    }

    size_t Dropped = 0;

private:
    CloudSavePayloadV2& _into;
    std::unordered_map<std::string, size_t> _index;
};

} // namespace

ParsedCloudSave ParseCloudSavePayload(std::string_view bytes) {
    ParsedCloudSave result;
    // No exceptions and no parser text: a message quoting the input could carry anything into a log.
    const Json doc = Engine::ParseJsonLeniently(bytes);
    if (doc.is_discarded()) {
        result.Error = "not valid JSON";
        return result;
    }
    if (!doc.is_object()) {
        result.Error = "not a JSON object";
        return result;
    }
    CloudSavePayloadV2 p;
    FieldReader top(doc, "", result.FallbackFields);
    top.Integer("version", p.Version);
    top.Integer("updatedAtUnix", p.UpdatedAtUnix);
    top.Integer("totalPlaySeconds", p.TotalPlaySeconds);
    top.Integer("adHintsUsed", p.AdHintsUsed);
    if (const Json* chapters = top.Get("chapters"); chapters && !chapters->is_null()) {
        if (!chapters->is_array()) {
            top.Fallback("chapters");
        } else {
            for (size_t i = 0; i < chapters->size(); ++i) {
                const Json& item = (*chapters)[i];
                const std::string prefix = "chapters[" + std::to_string(i) + "]";
                if (!item.is_object()) {
                    if (!item.is_null()) {
                        result.FallbackFields.push_back(prefix);
                    }
                    continue; // a null or foreign entry carries no progress
                }
                ChapterProgressEntry e;
                FieldReader entry(item, prefix + ".", result.FallbackFields);
                entry.String("chapterId", e.ChapterId);
                entry.Bool("cleared", e.Cleared);
                entry.Integer("bestSteps", e.BestSteps);
                p.Chapters.push_back(std::move(e));
            }
        }
    }
    result.Payload = std::move(p);
    return result;
}

std::string SerializeCloudSavePayload(const CloudSavePayloadV2& payload) {
    nlohmann::ordered_json doc;
    doc["version"] = 2;
    doc["updatedAtUnix"] = payload.UpdatedAtUnix;
    doc["totalPlaySeconds"] = payload.TotalPlaySeconds;
    doc["adHintsUsed"] = payload.AdHintsUsed;
    doc["chapters"] = nlohmann::ordered_json::array();
    for (const auto& e : payload.Chapters) {
        nlohmann::ordered_json entry;
        entry["chapterId"] = e.ChapterId;
        entry["cleared"] = e.Cleared;
        entry["bestSteps"] = e.BestSteps;
        doc["chapters"].push_back(std::move(entry));
    }
    // Replace, not throw, on invalid UTF-8 in an id carried over from a foreign file.
    return doc.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + "\n";
}

CloudSavePayloadV2 MergeSaves(const CloudSavePayloadV2* local, const CloudSavePayloadV2* remote,
                              size_t* droppedChapters) {
    CloudSavePayloadV2 merged;
    auto maxOf = [&](auto field) {
        using T = std::remove_cvref_t<decltype(CloudSavePayloadV2{}.*field)>;
        return std::max(local ? local->*field : T{0}, remote ? remote->*field : T{0});
    };
    merged.UpdatedAtUnix = maxOf(&CloudSavePayloadV2::UpdatedAtUnix);
    merged.TotalPlaySeconds = maxOf(&CloudSavePayloadV2::TotalPlaySeconds);
    merged.AdHintsUsed = maxOf(&CloudSavePayloadV2::AdHintsUsed);
    MergeTarget target(merged);
    target.Absorb(local, std::numeric_limits<size_t>::max());
    target.Absorb(remote, MaxForeignChapters);
    if (droppedChapters) {
        *droppedChapters = target.Dropped;
    }
    return merged;
}

} // namespace Qiluan::Services
