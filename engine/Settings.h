// Integer key-value settings persisted as one file, replaced atomically on Flush.
#pragma once

#include <filesystem>
#include <map>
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
    static constexpr size_t MaxFileBytes = 1u << 20; // a few dozen integer keys; anything bigger is damage

    // Loads `file` if present (a regular file of at most MaxFileBytes). Damage never costs the good keys:
    // values of the wrong type are dropped one by one (a copy of the file is set aside and the store is
    // marked dirty so the next Flush writes the cleaned keys); a file that cannot be parsed at all is moved
    // aside (kept, never overwritten) and the store starts empty. Each case logs one warning.
    // An empty path keeps the store in memory only.
    Settings(std::filesystem::path file, const Log& log);

    int GetInt(std::string_view key, int fallback = 0) const;
    void SetInt(std::string_view key, int value);
    bool HasKey(std::string_view key) const;
    void DeleteKey(std::string_view key);
    void DeleteAll();
    // When something changed since the last Flush: writes a temporary file, syncs it and renames it over
    // the old one. Without changes nothing is written (a pause must not rewrite a file it never changed).
    // False (and a warning) on failure; the old file is then left as it was and the store stays dirty.
    bool Flush();
    bool Dirty() const { return _dirty; }
    const std::filesystem::path& File() const { return _file; }

private:
    std::filesystem::path _file;
    const Log& _log;
    std::map<std::string, int, std::less<>> _values;
    bool _dirty = false;
};

} // namespace Qiluan::Engine
