#include "engine/BakedFiles.h"

#include "engine/ResourceFile.h"

#include <array>
#include <charconv>

namespace Qiluan::Engine {

namespace {

constexpr std::array<uint32_t, 256> CrcTable() {
    std::array<uint32_t, 256> table{};
    for (uint32_t i = 0; i < 256; ++i) {
        uint32_t c = i << 24;
        for (int bit = 0; bit < 8; ++bit) {
            c = (c & 0x80000000u) != 0 ? (c << 1) ^ 0x04C11DB7u : c << 1;
        }
        table[i] = c;
    }
    return table;
}
constexpr std::array<uint32_t, 256> Table = CrcTable();

uint32_t Feed(uint32_t crc, uint8_t byte) {
    return (crc << 8) ^ Table[((crc >> 24) ^ byte) & 0xFFu];
}

// A manifest is a dozen short lines; anything much larger is not one.
constexpr size_t MaxManifestBytes = 64u << 10;

template <typename T>
bool ReadNumber(std::string_view& line, T& out) {
    const auto [end, ec] = std::from_chars(line.data(), line.data() + line.size(), out);
    if (ec != std::errc() || end == line.data() || end == line.data() + line.size() || *end != ' ') {
        return false;
    }
    line.remove_prefix(static_cast<size_t>(end - line.data()) + 1);
    return true;
}

} // namespace

uint32_t PosixCksum(const uint8_t* data, size_t size) {
    uint32_t crc = 0;
    for (size_t i = 0; i < size; ++i) {
        crc = Feed(crc, data[i]);
    }
    for (uint64_t n = size; n != 0; n >>= 8) {
        crc = Feed(crc, static_cast<uint8_t>(n & 0xFFu));
    }
    return ~crc;
}

std::optional<BakedFileEntry> FindBakedFileEntry(std::string_view manifest, std::string_view name) {
    while (!manifest.empty()) {
        const size_t end = manifest.find('\n');
        std::string_view line = manifest.substr(0, end);
        manifest.remove_prefix(end == std::string_view::npos ? manifest.size() : end + 1);
        if (!line.empty() && line.back() == '\r') {
            line.remove_suffix(1);
        }
        BakedFileEntry entry;
        if (ReadNumber(line, entry.Checksum) && ReadNumber(line, entry.Bytes) && line == name) {
            return entry;
        }
    }
    return std::nullopt;
}

std::string CheckBakedBytes(const std::filesystem::path& file, const std::vector<uint8_t>& bytes) {
    const auto manifest = ReadResourceBytes(file.parent_path() / BakedFilesManifestName, MaxManifestBytes);
    if (!manifest) {
        return {};
    }
    const std::string_view text(reinterpret_cast<const char*>(manifest->data()), manifest->size());
    const std::optional<BakedFileEntry> entry = FindBakedFileEntry(text, file.filename().string());
    if (!entry) {
        return {};
    }
    if (bytes.size() < entry->Bytes) {
        return "cut short: " + std::to_string(bytes.size()) + " of " + std::to_string(entry->Bytes) +
               " bytes";
    }
    if (bytes.size() != entry->Bytes) {
        return std::to_string(bytes.size()) + " bytes where " + std::to_string(entry->Bytes) + " were baked";
    }
    if (PosixCksum(bytes.data(), bytes.size()) != entry->Checksum) {
        return "damaged: its checksum differs from the one baked";
    }
    return {};
}

std::string CheckBakedFile(const std::filesystem::path& file, size_t maxBytes) {
    const auto bytes = ReadResourceBytes(file, maxBytes);
    return bytes ? CheckBakedBytes(file, *bytes) : std::string();
}

} // namespace Qiluan::Engine
