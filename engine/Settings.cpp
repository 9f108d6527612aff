#include "engine/Settings.h"

#include "engine/DurableFile.h"
#include "engine/Log.h"

#include <nlohmann/json.hpp>

#include <limits>
#include <optional>
#include <vector>

namespace Qiluan::Engine {

namespace {

// The value as an int, or nothing when it is not an integer within int's range.
std::optional<int> AsInt(const nlohmann::json& value) {
    if (!value.is_number_integer()) {
        return std::nullopt;
    }
    // Unsigned numbers past the signed range would wrap to negatives in get<int64_t>.
    if (value.is_number_unsigned()) {
        const auto u = value.get<uint64_t>();
        if (u > static_cast<uint64_t>(std::numeric_limits<int>::max())) {
            return std::nullopt;
        }
        return static_cast<int>(u);
    }
    const auto v = value.get<int64_t>();
    if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max()) {
        return std::nullopt;
    }
    return static_cast<int>(v);
}

std::string AsideNote(const std::filesystem::path& aside) {
    return aside.empty() ? std::string(" (it could not be moved aside)")
                         : " (kept as " + aside.filename().string() + ")";
}

} // namespace

SettingsParseResult ParseSettingsText(std::string_view bytes) {
    SettingsParseResult r;
    const nlohmann::json doc = nlohmann::json::parse(bytes.begin(), bytes.end(), nullptr, false);
    if (!doc.is_object()) {
        return r;
    }
    r.IsObject = true;
    for (const auto& [key, value] : doc.items()) {
        if (const auto v = AsInt(value)) {
            r.Values.insert_or_assign(key, *v);
        } else {
            r.Dropped.push_back(key);
        }
    }
    return r;
}

Settings::Settings(std::filesystem::path file, const Log& log) : _file(std::move(file)), _log(log) {
    if (_file.empty()) {
        return;
    }
    ReadResult read = ReadRegularFile(_file, MaxFileBytes);
    if (read.Status == ReadStatus::Missing) {
        return;
    }
    if (read.Status == ReadStatus::NotRegularFile || read.Status == ReadStatus::ReadFailed) {
        // Not ours to move (a directory may hold someone's files): start empty; Flush will say why it fails.
        _log.Warning("[Settings] cannot read " + _file.string() + " (" + read.Error +
                     "); starting with empty settings");
        return;
    }
    SettingsParseResult parsed;
    if (read.Status == ReadStatus::Ok) {
        parsed = ParseSettingsText(read.Bytes);
    }
    if (!parsed.IsObject) {
        const auto aside = SetFileAside(_file);
        _log.Warning("[Settings] " + _file.string() + " is damaged" + AsideNote(aside) +
                     "; starting with empty settings");
        return;
    }
    _values = std::move(parsed.Values);
    const std::vector<std::string>& dropped = parsed.Dropped;
    if (!dropped.empty()) {
        std::string names;
        for (size_t i = 0; i < dropped.size() && i < 8; ++i) {
            names += (i ? ", " : "") + dropped[i].substr(0, 40); // a damaged key may be any length
        }
        if (dropped.size() > 8) {
            names += ", ...";
        }
        const auto aside = CopyFileAside(_file);
        _log.Warning("[Settings] " + _file.string() + " has " + std::to_string(dropped.size()) +
                     " unreadable value(s) (" + names + ")" + AsideNote(aside) + "; kept the other " +
                     std::to_string(_values.size()) + " key(s)");
        _dirty = true; // the cleaned keys replace the damaged file at the next Flush
    }
}

int Settings::GetInt(std::string_view key, int fallback) const {
    const auto it = _values.find(key);
    return it == _values.end() ? fallback : it->second;
}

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

bool Settings::Flush() {
    if (!_dirty) {
        return true;
    }
    if (_file.empty()) {
        _dirty = false;
        return true;
    }
    nlohmann::json doc = nlohmann::json::object();
    for (const auto& [k, v] : _values) {
        doc[k] = v;
    }
    std::string error;
    if (!WriteFileDurably(_file, doc.dump(1), &error)) {
        _log.Warning("[Settings] cannot replace " + _file.string() + ": " + error);
        return false;
    }
    _dirty = false;
    return true;
}

} // namespace Qiluan::Engine
