// The baked resources (backdrops, key art, music) as they left scripts/bake-resources: each folder of them
// holds BakedFiles.txt, one line per file as `cksum` prints it ("CRC BYTES NAME"). A file listed there whose
// length or checksum differs is damaged (cut short, overwritten in part), even when it still decodes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Qiluan::Engine {

inline constexpr const char* BakedFilesManifestName = "BakedFiles.txt";

// The checksum POSIX `cksum` prints: CRC-32 (polynomial 0x04C11DB7, most significant bit first) over the
// bytes and then their length, inverted.
uint32_t PosixCksum(const uint8_t* data, size_t size);

struct BakedFileEntry {
    uint32_t Checksum = 0;
    uint64_t Bytes = 0;
};
// The entry for `name` in a manifest's text; lines that are not "CRC BYTES NAME" (a '#' comment) are
// skipped.
std::optional<BakedFileEntry> FindBakedFileEntry(std::string_view manifest, std::string_view name);

// Empty when `bytes` are what the manifest beside `file` lists for it, or when there is no manifest there
// or it does not list the file (a file of someone's own). Otherwise what is wrong, for a warning:
// "cut short: 8192 of 651200 bytes", "651300 bytes where 651200 were baked", "damaged: its checksum
// differs from the one baked".
std::string CheckBakedBytes(const std::filesystem::path& file, const std::vector<uint8_t>& bytes);
// The same, reading `file` (at most `maxBytes`) first; a file that cannot be read is left to its reader.
std::string CheckBakedFile(const std::filesystem::path& file, size_t maxBytes);

} // namespace Qiluan::Engine
