#include "gameplay/ResumeRecord.h"

#include "engine/DurableFile.h"
#include "engine/Log.h"

#include <charconv>
#include <cinttypes>
#include <cstdio>
#include <vector>

namespace Qiluan::Gameplay {

namespace {

constexpr std::string_view Header = "qiluan-resume 1";

uint64_t Fnv1a(std::string_view bytes) {
    uint64_t h = 0xcbf29ce484222325ull;
    for (const char c : bytes) {
        h ^= static_cast<unsigned char>(c);
        h *= 0x100000001b3ull;
    }
    return h;
}

std::string Hex16(uint64_t value) {
    char text[17];
    std::snprintf(text, sizeof(text), "%016" PRIx64, value);
    return text;
}

// A chapter id as the catalog writes them: letters, digits and underscores.
bool IsChapterId(std::string_view id) {
    if (id.empty() || id.size() > 64) {
        return false;
    }
    for (const char c : id) {
        const bool ok =
            (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
        if (!ok) {
            return false;
        }
    }
    return true;
}

// "key value" with exactly one space; the value as it stands.
bool Field(std::string_view line, std::string_view key, std::string_view& value) {
    if (line.size() <= key.size() + 1 || line.substr(0, key.size()) != key || line[key.size()] != ' ') {
        return false;
    }
    value = line.substr(key.size() + 1);
    return true;
}

bool WholeNumber(std::string_view text, int max, int& out) {
    if (text.empty() || text.size() > 7 || (text.size() > 1 && text[0] == '0')) {
        return false;
    }
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && end == text.data() + text.size() && out >= 0 && out <= max;
}

bool Hex64(std::string_view text, uint64_t& out) {
    if (text.size() != 16) {
        return false;
    }
    for (const char c : text) {
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) {
            return false;
        }
    }
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out, 16);
    return ec == std::errc() && end == text.data() + text.size();
}

std::optional<ResumeRecord> Refuse(std::string* why, std::string reason) {
    if (why != nullptr) {
        *why = std::move(reason);
    }
    return std::nullopt;
}

} // namespace

std::string SerializeResumeRecord(const ResumeRecord& record) {
    std::string body = std::string(Header) + "\n";
    body += "chapter " + record.ChapterId + "\n";
    body += "state " + Hex16(record.State.Packed) + "\n";
    body += "moves " + std::to_string(record.MoveCount) + "\n";
    body += "hints " + std::to_string(record.HintSteps) + "\n";
    return body + "check " + Hex16(Fnv1a(body)) + "\n";
}

std::optional<ResumeRecord> ParseResumeRecord(std::string_view bytes, std::string* why) {
    if (bytes.size() > MaxResumeBytes) {
        return Refuse(why, "too large (" + std::to_string(bytes.size()) + " bytes)");
    }
    std::vector<std::string_view> lines;
    size_t start = 0;
    while (start < bytes.size()) {
        const size_t end = bytes.find('\n', start);
        if (end == std::string_view::npos) {
            return Refuse(why, "cut short (the last line has no end)");
        }
        lines.push_back(bytes.substr(start, end - start));
        start = end + 1;
    }
    if (lines.size() != 6) {
        return Refuse(why, "expected 6 lines, found " + std::to_string(lines.size()));
    }
    if (lines[0] != Header) {
        return Refuse(why, "not a resume record of this version");
    }
    std::string_view check;
    uint64_t sum = 0;
    if (!Field(lines[5], "check", check) || !Hex64(check, sum)) {
        return Refuse(why, "no checksum line");
    }
    const size_t bodyLength = static_cast<size_t>(lines[5].data() - bytes.data());
    if (Fnv1a(bytes.substr(0, bodyLength)) != sum) {
        return Refuse(why, "checksum does not match (the file is damaged)");
    }
    ResumeRecord record;
    std::string_view value;
    if (!Field(lines[1], "chapter", value) || !IsChapterId(value)) {
        return Refuse(why, "bad chapter line");
    }
    record.ChapterId = std::string(value);
    uint64_t packed = 0;
    if (!Field(lines[2], "state", value) || !Hex64(value, packed)) {
        return Refuse(why, "bad state line");
    }
    record.State = Core::PuzzleState(packed);
    if (!Field(lines[3], "moves", value) || !WholeNumber(value, MaxResumeMoves, record.MoveCount)) {
        return Refuse(why, "bad move count");
    }
    if (!Field(lines[4], "hints", value) || !WholeNumber(value, MaxResumeHintSteps, record.HintSteps)) {
        return Refuse(why, "bad hint step count");
    }
    return record;
}

std::string CheckResumeFits(const ResumeRecord& record, const Core::LevelDefinition& level,
                            const std::function<bool(Core::PuzzleState)>& reachable) {
    if (record.ChapterId != level.Id) {
        return "it belongs to chapter " + record.ChapterId + ", not " + level.Id;
    }
    if (record.MoveCount < 0 || record.MoveCount > MaxResumeMoves || record.HintSteps < 0 ||
        record.HintSteps > MaxResumeHintSteps) {
        return "its counts are out of range";
    }
    if (!reachable || !reachable(record.State)) {
        return "chapter " + level.Id + " cannot reach its state 0x" + Hex16(record.State.Packed);
    }
    return {};
}

ResumeStore::ResumeStore(std::filesystem::path dataDir, const Engine::Log& log)
    : _path(dataDir.empty() ? std::filesystem::path() : dataDir / ResumeFileName), _log(log) {}

bool ResumeStore::Write(const ResumeRecord& record) {
    if (_path.empty()) {
        return false;
    }
    const std::string warning = WriteQuietly(record);
    if (!warning.empty()) {
        _log.Warning(warning);
        return false;
    }
    return true;
}

std::string ResumeStore::WriteQuietly(const ResumeRecord& record) const {
    if (_path.empty()) {
        return {};
    }
    std::string error;
    if (!Engine::WriteFileDurably(_path, SerializeResumeRecord(record), &error)) {
        return "[Resume] Failed writing the attempt in play: " + error;
    }
    return {};
}

std::optional<ResumeRecord> ResumeStore::Load() const {
    if (_path.empty()) {
        return std::nullopt;
    }
    const Engine::ReadResult read = Engine::ReadRegularFile(_path, MaxResumeBytes);
    if (read.Status == Engine::ReadStatus::Missing) {
        return std::nullopt;
    }
    // Something that is not a file of ours (a directory, a device) is left where it is; a file of ours
    // that is damaged is kept under another name, so that the next write cannot take what it still holds.
    const auto setAside = [this] {
        const std::filesystem::path aside = Engine::SetFileAside(_path);
        return aside.empty() ? std::string("; it could not be moved aside")
                             : "; kept as " + aside.filename().string();
    };
    if (read.Status == Engine::ReadStatus::TooLarge) {
        _log.Warning("[Resume] Ignored the saved attempt: " + read.Error + setAside());
        return std::nullopt;
    }
    if (read.Status != Engine::ReadStatus::Ok) {
        _log.Warning("[Resume] Ignored the saved attempt: " + read.Error);
        return std::nullopt;
    }
    std::string why;
    std::optional<ResumeRecord> record = ParseResumeRecord(read.Bytes, &why);
    if (!record) {
        _log.Warning("[Resume] Ignored the saved attempt: " + why + setAside());
    }
    return record;
}

void ResumeStore::Drop() {
    if (const std::string warning = DropQuietly(); !warning.empty()) {
        _log.Warning(warning);
    }
}

std::string ResumeStore::DropQuietly() const {
    if (_path.empty()) {
        return {};
    }
    std::error_code ec;
    // Only a file of ours: a directory standing in its place is left alone.
    const auto type = std::filesystem::symlink_status(_path, ec).type();
    if (type == std::filesystem::file_type::regular || type == std::filesystem::file_type::symlink) {
        std::filesystem::remove(_path, ec);
    }
    if (ec && ec != std::errc::no_such_file_or_directory) {
        return "[Resume] Failed removing the saved attempt: " + ec.message();
    }
    return {};
}

} // namespace Qiluan::Gameplay
