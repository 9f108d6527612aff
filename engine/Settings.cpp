/*
 * Keeps integer settings in a sorted map, loaded from a JSON object at construction and written
 * back by Flush. Reads and edits touch only the map; edits that really change it set the dirty
 * flag, and a successful Flush clears it. Nothing here flushes by itself, so callers must do so
 * before the object goes away. The log is held by reference and has to outlive the store.
 */
#include "engine/Settings.h"

#include "engine/Log.h"
#include "engine/Resources.h"

#include <nlohmann/json.hpp>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <limits>
#include <unistd.h>

namespace Qiluan::Engine {

Settings::Settings(std::filesystem::path file, const Log& log) : _file(std::move(file)), _log(log) {
    if (_file.empty()) {
        return;
    }
    std::error_code ec;
    // A missing file is a normal first start, so it gives an empty store without a warning.
    if (!std::filesystem::exists(_file, ec)) {
        return;
    }
    const auto text = ReadTextFile(_file);
    if (!text) {
        _log.Warning("[Settings] cannot read " + _file.string() + "; starting with empty settings");
        return;
    }
    // Anything but an object of integers is treated as damage: better empty than half-trusted.
    const nlohmann::json doc = nlohmann::json::parse(*text, nullptr, false);
    // With exceptions turned off, a parse error yields a discarded value, which is not an object
    // and so ends up as damage too.
    bool ok = doc.is_object();
    std::map<std::string, int, std::less<>> values;
    if (ok) {
        for (const auto& [key, value] : doc.items()) {
            // Unsigned numbers past the signed range would wrap to negatives in get<int64_t>.
            if (!value.is_number_integer() ||
                (value.is_number_unsigned() &&
                 value.get<uint64_t>() > static_cast<uint64_t>(std::numeric_limits<int>::max()))) {
                ok = false;
                break;
            }
            const auto v = value.get<int64_t>();
            // Catches what the unsigned test lets through, namely negatives below the int range:
            // 3000000000 fails above, -3000000000 fails here.
            if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max()) {
                ok = false;
                break;
            }
            values.emplace(key, static_cast<int>(v));
        }
    }
    if (!ok) {
        _log.Warning("[Settings] " + _file.string() + " is damaged; starting with empty settings");
        return;
    }
    // Values are gathered in a local map and moved in only when every entry passed, so a bad entry
    // never leaves half a file loaded.
    _values = std::move(values);
}

int Settings::GetInt(std::string_view key, int fallback) const {
    const auto it = _values.find(key);
    return it == _values.end() ? fallback : it->second;
}

// Writing the value a key already holds leaves the flag alone, so repeated identical calls don't
// mark the store dirty.
void Settings::SetInt(std::string_view key, int value) {
    auto it = _values.find(key);
    if (it == _values.end()) {
        _values.emplace(std::string(key), value);
        _dirty = true;
    } else if (it->second != value) {
        it->second = value;
        _dirty = true;
    }
}

// Tells a stored value apart from a fallback, which GetInt alone cannot do when the two are equal.
bool Settings::HasKey(std::string_view key) const {
    return _values.find(key) != _values.end();
}

void Settings::DeleteKey(std::string_view key) {
    if (auto it = _values.find(key); it != _values.end()) {
        _values.erase(it);
        _dirty = true;
    }
}

void Settings::DeleteAll() {
    if (!_values.empty()) {
        _values.clear();
        _dirty = true;
    }
}

// Writes whether or not the store is dirty; callers that want to skip needless writes check Dirty
// first.
bool Settings::Flush() {
    if (_file.empty()) {
        _dirty = false;
        return true;
    }
    nlohmann::json doc = nlohmann::json::object();
    for (const auto& [k, v] : _values) {
        doc[k] = v;
    }
    const std::string text = doc.dump(1);
    std::error_code ec;
    if (_file.has_parent_path()) {
        // The error code is not checked here because a missing directory makes the open below fail
        // and warn.
        std::filesystem::create_directories(_file.parent_path(), ec);
    }
    // The temporary file sits next to the target, so the rename stays within one file system and
    // can replace it in one step.
    const std::filesystem::path tmp = _file.string() + ".tmp";
    const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        _log.Warning("[Settings] cannot write " + tmp.string() + ": " + std::strerror(errno));
        return false;
    }
    bool ok = true;
    size_t written = 0;
    while (written < text.size()) {
        const ssize_t n = ::write(fd, text.data() + written, text.size() - written);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            ok = false;
            break;
        }
        // write may take only part of the buffer, so the next round continues after the bytes
        // already written.
        written += static_cast<size_t>(n);
    }
    // The data must reach the disk before the rename; otherwise a crash could leave the new name
    // on incomplete contents.
    ok = ok && ::fsync(fd) == 0;
    // close stands on the left so that the descriptor is released even when an earlier step
    // failed.
    ok = (::close(fd) == 0) && ok;
    if (!ok || ::rename(tmp.c_str(), _file.c_str()) != 0) {
        _log.Warning("[Settings] cannot replace " + _file.string() + ": " + std::strerror(errno));
        std::filesystem::remove(tmp, ec);
        return false;
    }
    // Make the rename itself durable.
    if (_file.has_parent_path()) {
        const int dir = ::open(_file.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (dir >= 0) {
            ::fsync(dir);
            ::close(dir);
        }
    }
    _dirty = false;
    return true;
}

} // namespace Qiluan::Engine
