// Files that must survive a crash or a pulled battery: whole-file replacement through a synced temporary
// file, bounded reads of regular files only, setting a damaged file aside instead of overwriting it, and a
// lock so that two game processes on one data folder take turns at read-merge-replace.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace Qiluan::Engine {

// Replaces `file` with `bytes`: writes a temporary file of a name no other writer uses
// ("<file>.tmp-<pid>-<n>"), fsyncs it, renames it over `file`, then fsyncs the directory. Creates the
// parent directory when missing. At any instant the file holds either the old or the new content in full.
// False with a short reason (no file content) on failure; the old file is untouched. Temporary files left
// by writers that died mid-write are removed along the way.
bool WriteFileDurably(const std::filesystem::path& file, std::string_view bytes,
                      std::string* error = nullptr);

// Which file a path names and how it was last changed: every replacement by WriteFileDurably is a new file,
// so an unchanged identity means nobody wrote since (a cheap check before re-reading and merging).
struct FileIdentity {
    uint64_t Device = 0;
    uint64_t Inode = 0;
    int64_t Size = 0;
    int64_t ModifiedNanoseconds = 0;
    friend bool operator==(const FileIdentity&, const FileIdentity&) = default;
};
std::optional<FileIdentity> IdentifyFile(const std::filesystem::path& file);

enum class ReadStatus { Ok, Missing, NotRegularFile, TooLarge, ReadFailed };

struct ReadResult {
    ReadStatus Status = ReadStatus::Missing;
    std::string Bytes;
    std::string Error;                    // why, for a warning; never holds file content
    std::optional<FileIdentity> Identity; // of the file read, when it could be opened
};

// Reads a regular file of at most `maxBytes`. A directory, device or FIFO in its place is refused (a
// /dev/zero symlink would otherwise be read until memory runs out).
ReadResult ReadRegularFile(const std::filesystem::path& file, size_t maxBytes);

// Renames a damaged `file` to "<file>.damaged-<unix seconds>[-n]" so that nothing later overwrites it.
// Returns the new path, or empty when it could not be moved (then `file` is left where it was).
std::filesystem::path SetFileAside(const std::filesystem::path& file);
// Same naming, but copies: the original stays in place (used when part of it is still being read from).
std::filesystem::path CopyFileAside(const std::filesystem::path& file);

// Holds an exclusive lock on "<file>.lock" while it lives, so that processes sharing a data folder read,
// merge and replace `file` one at a time. Best effort: where no lock file can be made (a read-only folder)
// it holds nothing and the caller goes on. Never nest two on one file in one process: they would wait on
// each other.
class FileLock {
public:
    explicit FileLock(const std::filesystem::path& file);
    ~FileLock();
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;
    bool Held() const { return _fd >= 0; }

private:
    int _fd = -1;
};

// The file operations above, named so that a test can make one of them fail.
enum class FileStep { Open, CreateTemporary, Rename, SetAside };

namespace Testing {
// Makes `step` fail with `error` (an errno value) for every path whose file name is `fileName`, until
// ClearFileFaults. For tests only: as root, permissions cannot produce an unreadable file.
void InjectFileFault(FileStep step, const std::string& fileName, int error);
void ClearFileFaults();
} // namespace Testing

} // namespace Qiluan::Engine
