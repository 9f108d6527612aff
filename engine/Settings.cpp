#include "engine/Settings.h"

#include "engine/DurableFile.h"
#include "engine/JsonRead.h"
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
    const nlohmann::json doc = ParseJsonLeniently(bytes);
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
    if (read.Status == ReadStatus::NotRegularFile) {
        // Not ours to move (a directory may hold someone's files): start empty; Flush will say why it fails.
        _log.Warning("[Settings] cannot read " + _file.string() + " (" + read.Error +
                     "); starting with empty settings");
        return;
    }
    if (read.Status == ReadStatus::ReadFailed) {
        // It may hold progress we cannot see: never write over it. Moved aside, the path is free again.
        const auto aside = SetFileAside(_file);
        if (aside.empty()) {
            _saveProblem = "cannot read " + _file.string() + " (" + read.Error +
                           ") and cannot move it aside; settings are not saved this session";
            _log.Error("[Settings] " + _saveProblem);
        } else {
            _log.Warning("[Settings] cannot read " + _file.string() + " (" + read.Error + ")" +
                         AsideNote(aside) + "; starting with empty settings");
        }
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
    _base = _values;
    _baseIdentity = read.Identity;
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
        _loadedDamage = true;
    }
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

Settings::Values Settings::MergedWith(const Values& theirs) const {
    auto find = [](const Values& m, const std::string& k) -> std::optional<int> {
        const auto it = m.find(k);
        return it == m.end() ? std::nullopt : std::optional<int>(it->second);
    };
    Values keys = _values;
    keys.insert(theirs.begin(), theirs.end());
    keys.insert(_base.begin(), _base.end());
    Values merged;
    for (const auto& [key, unused] : keys) {
        const auto base = find(_base, key);
        const auto ours = find(_values, key);
        const auto other = find(theirs, key);
        std::optional<int> result;
        if (ours == base) {
            result = other; // only the other writer touched it (or nobody did)
        } else if (!ours) {
            result = other == base ? std::nullopt : other; // our delete stands unless they changed it
        } else if (!other) {
            result = ours;
        } else {
            result = _mergeRule ? _mergeRule(key, *ours, *other) : *ours;
        }
        if (result) {
            merged.emplace(key, *result);
        }
    }
    return merged;
}

bool Settings::Flush() {
    if (!_dirty) {
        return true;
    }
    if (_file.empty()) {
        _dirty = false;
        return true;
    }
    if (!_saveProblem.empty()) {
        return false; // said once at start-up
    }
    FileLock lock(_file);
    // Another process may have written since we read: start from what is there now.
    const bool unchanged = _baseIdentity && IdentifyFile(_file) == _baseIdentity;
    const ReadResult read = unchanged ? ReadResult{} : ReadRegularFile(_file, MaxFileBytes);
    Values merged = _values;
    if (unchanged) {
        // Ours as we left it: nothing to merge.
    } else if (read.Status == ReadStatus::Ok || read.Status == ReadStatus::TooLarge) {
        SettingsParseResult parsed;
        if (read.Status == ReadStatus::Ok) {
            parsed = ParseSettingsText(read.Bytes);
        }
        if (!parsed.IsObject) {
            const auto aside = SetFileAside(_file);
            _log.Warning("[Settings] " + _file.string() + " was damaged since it was read" +
                         AsideNote(aside) + "; writing this session's settings");
        } else {
            if (!parsed.Dropped.empty() && !_loadedDamage) {
                const auto aside = CopyFileAside(_file);
                _log.Warning("[Settings] " + _file.string() + " has " +
                             std::to_string(parsed.Dropped.size()) + " unreadable value(s)" +
                             AsideNote(aside));
            }
            merged = MergedWith(parsed.Values);
        }
    } else if (read.Status == ReadStatus::ReadFailed) {
        const auto aside = SetFileAside(_file);
        if (aside.empty()) {
            _saveProblem = "cannot read " + _file.string() + " (" + read.Error +
                           ") and cannot move it aside; settings are not saved this session";
            _log.Error("[Settings] " + _saveProblem);
            return false;
        }
        _log.Warning("[Settings] cannot read " + _file.string() + " (" + read.Error + ")" + AsideNote(aside));
    }
    nlohmann::json doc = nlohmann::json::object();
    for (const auto& [k, v] : merged) {
        doc[k] = v;
    }
    std::string text = doc.dump(1);
    if (text.size() > MaxFileBytes) {
        text = doc.dump(); // a file of many keys read back in compact form fits again
    }
    if (text.size() > MaxFileBytes) {
        _log.Warning("[Settings] cannot replace " + _file.string() + ": the settings would be larger than " +
                     std::to_string(MaxFileBytes) + " bytes");
        return false;
    }
    std::string error;
    if (!WriteFileDurably(_file, text, &error)) {
        _log.Warning("[Settings] cannot replace " + _file.string() + ": " + error);
        return false;
    }
    _values = std::move(merged);
    _base = _values;
    _baseIdentity = IdentifyFile(_file); // ours: we still hold the lock
    _dirty = false;
    _loadedDamage = false;
    return true;
}

} // namespace Qiluan::Engine
