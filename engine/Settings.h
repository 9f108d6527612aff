// Integer key-value settings persisted as one file, replaced atomically on Flush.
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <string_view>

namespace Qiluan::Engine {

class Log;

class Settings {
public:
    // Loads `file` if present. A corrupt or truncated file is ignored with a warning (the store starts
    // empty, and the next Flush replaces the file). An empty path keeps the store in memory only.
    Settings(std::filesystem::path file, const Log& log);

    int GetInt(std::string_view key, int fallback = 0) const;
    void SetInt(std::string_view key, int value);
    bool HasKey(std::string_view key) const;
    void DeleteKey(std::string_view key);
    void DeleteAll();
    // Writes a temporary file, syncs it and renames it over the old one. False (and a warning) on failure;
    // the old file is then left as it was.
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
