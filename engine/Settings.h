// Integer key-value settings persisted as one file, replaced atomically on Flush. Two processes sharing the
// file do not lose each other's writes: Flush merges with what is on disk.
#pragma once

#include "engine/DurableFile.h"

#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Qiluan::Engine {

class Log;

struct SettingsParseResult {
    bool IsObject = false;                          // false: not a JSON object at all (nothing usable)
    std::map<std::string, int, std::less<>> Values; // every key holding an int
    std::vector<std::string> Dropped;               // keys present with another type or out of range
};
// The file's bytes as settings: safe on any input (a fuzz target calls this directly).
SettingsParseResult ParseSettingsText(std::string_view bytes);

class Settings {
public:
    // Decides a key both this process and another one changed since this one last read or wrote the file.
    // The default keeps ours; stores of progress install one that only ever improves.
    using MergeRule = std::function<int(std::string_view key, int ours, int theirs)>;

    static constexpr size_t MaxFileBytes = 1u << 20; // a few dozen integer keys; anything bigger is damage

    // Loads `file` if present (a regular file of at most MaxFileBytes). Damage never costs the good keys:
    // values of the wrong type are dropped one by one (a copy of the file is set aside and the store is
    // marked dirty so the next Flush writes the cleaned keys); a file that cannot be parsed at all is moved
    // aside (kept, never overwritten) and the store starts empty. Each case logs one warning.
    // A file that exists but cannot be read (permission denied, another owner) is moved aside; when even
    // that fails it is never replaced: the store starts empty and writes nothing this session (SaveProblem
    // says why). An empty path keeps the store in memory only.
    Settings(std::filesystem::path file, const Log& log);

    int GetInt(std::string_view key, int fallback = 0) const;
    void SetInt(std::string_view key, int value);
    bool HasKey(std::string_view key) const;
    void DeleteKey(std::string_view key);
    void DeleteAll();
    // When something changed since the last Flush: under the file's lock, reads the file again and merges
    // (keys only the other writer changed are taken, keys only we changed are ours, keys both changed go
    // through the merge rule), writes a temporary file, syncs it and renames it over the old one. The store
    // then holds the merged values. Without changes nothing is written (a pause must not rewrite a file it
    // never changed). False (and a warning) on failure; the old file is then left as it was and the store
    // stays dirty.
    bool Flush();
    bool Dirty() const { return _dirty; }
    const std::filesystem::path& File() const { return _file; }
    void SetMergeRule(MergeRule rule) { _mergeRule = std::move(rule); }
    // Why this session's settings are not written at all (the file could be neither read nor moved aside),
    // or empty.
    const std::string& SaveProblem() const { return _saveProblem; }

private:
    using Values = std::map<std::string, int, std::less<>>;
    Values MergedWith(const Values& theirs) const;

    std::filesystem::path _file;
    const Log& _log;
    Values _values;
    Values _base;                              // what the file held when we last read or wrote it
    std::optional<FileIdentity> _baseIdentity; // that file, to know when someone else replaced it
    MergeRule _mergeRule;
    bool _dirty = false;
    bool _loadedDamage = false; // the damaged file of start-up is already copied aside
    std::string _saveProblem;
};

} // namespace Qiluan::Engine
