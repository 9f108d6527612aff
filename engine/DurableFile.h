// Files that must survive a crash or a pulled battery: whole-file replacement through a synced temporary
// file, bounded reads of regular files only, and setting a damaged file aside instead of overwriting it.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

namespace Qiluan::Engine {

// Replaces `file` with `bytes`: writes "<file>.tmp", fsyncs it, renames it over `file`, then fsyncs the
// directory. Creates the parent directory when missing. At any instant the file holds either the old or the
// new content in full. False with a short reason (no file content) on failure; the old file is untouched.
bool WriteFileDurably(const std::filesystem::path& file, std::string_view bytes,
                      std::string* error = nullptr);

enum class ReadStatus { Ok, Missing, NotRegularFile, TooLarge, ReadFailed };

struct ReadResult {
    ReadStatus Status = ReadStatus::Missing;
    std::string Bytes;
    std::string Error; // why, for a warning; never holds file content
};

// Reads a regular file of at most `maxBytes`. A directory, device or FIFO in its place is refused (a
// /dev/zero symlink would otherwise be read until memory runs out).
ReadResult ReadRegularFile(const std::filesystem::path& file, size_t maxBytes);

// Renames a damaged `file` to "<file>.damaged-<unix seconds>[-n]" so that nothing later overwrites it.
// Returns the new path, or empty when it could not be moved (then `file` is left where it was).
std::filesystem::path SetFileAside(const std::filesystem::path& file);
// Same naming, but copies: the original stays in place (used when part of it is still being read from).
std::filesystem::path CopyFileAside(const std::filesystem::path& file);

} // namespace Qiluan::Engine
