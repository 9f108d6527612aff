#include "engine/DurableFile.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <mutex>
#include <vector>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Qiluan::Engine {

namespace {

struct InjectedFault {
    FileStep Step;
    std::string FileName;
    int Error;
};

std::mutex& FaultsMutex() {
    static std::mutex m;
    return m;
}

std::vector<InjectedFault>& Faults() {
    static std::vector<InjectedFault> faults;
    return faults;
}

// True (with errno set) when a test asked for `step` on `file` to fail.
bool Injected(FileStep step, const std::filesystem::path& file) {
    std::lock_guard lock(FaultsMutex());
    for (const auto& f : Faults()) {
        if (f.Step == step && file.filename() == f.FileName) {
            errno = f.Error;
            return true;
        }
    }
    return false;
}

constexpr std::string_view TemporaryInfix = ".tmp-";

std::filesystem::path TemporaryName(const std::filesystem::path& file) {
    // The pid keeps two processes apart, the counter two writes of one process (the resume record may be
    // written off the main thread).
    static std::atomic<uint64_t> counter{0};
    return file.string() + std::string(TemporaryInfix) + std::to_string(::getpid()) + "-" +
           std::to_string(counter.fetch_add(1));
}

// Removes "<file>.tmp-<pid>-<n>" files of processes that no longer run: a writer killed between creating
// its temporary file and renaming it leaves one behind, and unique names are never reused.
void RemoveDeadWritersTemporaries(const std::filesystem::path& file) {
    {
        // Leftovers come from earlier runs: once per file and process is enough, and keeps each write cheap.
        static std::mutex mutex;
        static std::vector<std::filesystem::path> cleaned;
        std::lock_guard lock(mutex);
        if (std::find(cleaned.begin(), cleaned.end(), file) != cleaned.end()) {
            return;
        }
        cleaned.push_back(file);
    }
    const std::filesystem::path dir = file.has_parent_path() ? file.parent_path() : ".";
    const std::string prefix = file.filename().string() + std::string(TemporaryInfix);
    std::error_code ec;
    std::vector<std::filesystem::path> stale;
    for (std::filesystem::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.rfind(prefix, 0) != 0) {
            continue;
        }
        const std::string rest = name.substr(prefix.size());
        const size_t dash = rest.find('-');
        long pid = 0;
        try {
            pid = std::stol(rest.substr(0, dash));
        } catch (const std::exception&) {
            continue; // not one of ours
        }
        if (pid > 0 && pid != ::getpid() && ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH) {
            stale.push_back(it->path());
        }
    }
    for (const auto& p : stale) {
        std::filesystem::remove(p, ec);
    }
}

FileIdentity IdentityOf(const struct stat& st) {
    return FileIdentity{static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino),
                        static_cast<int64_t>(st.st_size),
                        static_cast<int64_t>(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec};
}

std::string Reason(const char* what) {
    return std::string(what) + ": " + std::strerror(errno);
}

bool WriteAll(int fd, std::string_view bytes) {
    size_t written = 0;
    while (written < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        written += static_cast<size_t>(n);
    }
    return true;
}

std::filesystem::path AsideName(const std::filesystem::path& file) {
    const auto unix =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
            .count();
    const std::string base = file.string() + ".damaged-" + std::to_string(unix);
    std::error_code ec;
    std::filesystem::path candidate = base;
    for (int n = 1; std::filesystem::exists(std::filesystem::symlink_status(candidate, ec)); ++n) {
        candidate = base + "-" + std::to_string(n);
    }
    return candidate;
}

} // namespace

bool WriteFileDurably(const std::filesystem::path& file, std::string_view bytes, std::string* error) {
    auto fail = [&](std::string reason) {
        if (error) {
            *error = std::move(reason);
        }
        return false;
    };
    if (file.empty()) {
        return fail("no file path");
    }
    std::error_code ec;
    if (file.has_parent_path() && !std::filesystem::is_directory(file.parent_path(), ec)) {
        std::filesystem::create_directories(file.parent_path(), ec);
        if (ec) {
            return fail("cannot create directory: " + ec.message());
        }
    }
    std::filesystem::path tmp;
    int fd = -1;
    // O_EXCL: never write into a file another writer has open. A leftover of a dead process that had our
    // pid takes the name: try the next one.
    for (int attempt = 0; attempt < 8 && fd < 0; ++attempt) {
        tmp = TemporaryName(file);
        fd = Injected(FileStep::CreateTemporary, file)
                 ? -1
                 : ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd < 0 && errno != EEXIST) {
            break;
        }
    }
    if (fd < 0) {
        return fail(Reason("cannot create temporary file"));
    }
    std::string reason;
    if (!WriteAll(fd, bytes)) {
        reason = Reason("cannot write temporary file");
    } else if (::fsync(fd) != 0) {
        reason = Reason("cannot sync temporary file");
    }
    if (::close(fd) != 0 && reason.empty()) {
        reason = Reason("cannot close temporary file");
    }
    if (reason.empty() && (Injected(FileStep::Rename, file) || ::rename(tmp.c_str(), file.c_str()) != 0)) {
        reason = Reason("cannot replace file");
    }
    if (!reason.empty()) {
        std::filesystem::remove(tmp, ec);
        return fail(std::move(reason));
    }
    // The rename is only durable once the directory entry itself reaches the disk.
    const std::filesystem::path dir =
        file.has_parent_path() ? file.parent_path() : std::filesystem::path(".");
    const int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
    RemoveDeadWritersTemporaries(file);
    return true;
}

ReadResult ReadRegularFile(const std::filesystem::path& file, size_t maxBytes) {
    ReadResult r;
    const int fd =
        Injected(FileStep::Open, file) ? -1 : ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        r.Status = errno == ENOENT ? ReadStatus::Missing : ReadStatus::ReadFailed;
        r.Error = Reason("cannot open");
        return r;
    }
    struct stat st {};
    const bool statted = ::fstat(fd, &st) == 0;
    if (statted) {
        r.Identity = IdentityOf(st);
    }
    if (!statted) {
        r.Status = ReadStatus::ReadFailed;
        r.Error = Reason("cannot stat");
    } else if (!S_ISREG(st.st_mode)) {
        r.Status = ReadStatus::NotRegularFile;
        r.Error = "not a regular file";
    } else if (static_cast<uint64_t>(st.st_size) > maxBytes) {
        r.Status = ReadStatus::TooLarge;
        r.Error = "larger than " + std::to_string(maxBytes) + " bytes";
    } else {
        r.Bytes.resize(static_cast<size_t>(st.st_size));
        size_t got = 0;
        r.Status = ReadStatus::Ok;
        while (got < r.Bytes.size()) {
            const ssize_t n = ::read(fd, r.Bytes.data() + got, r.Bytes.size() - got);
            if (n < 0 && errno == EINTR) {
                continue;
            }
            if (n < 0) {
                r.Status = ReadStatus::ReadFailed;
                r.Error = Reason("cannot read");
                r.Bytes.clear();
                break;
            }
            if (n == 0) {
                break; // shrank while we read: take what is there
            }
            got += static_cast<size_t>(n);
        }
        if (r.Status == ReadStatus::Ok) {
            r.Bytes.resize(got);
        }
    }
    ::close(fd);
    return r;
}

std::filesystem::path SetFileAside(const std::filesystem::path& file) {
    if (Injected(FileStep::SetAside, file)) {
        return {};
    }
    const auto aside = AsideName(file);
    std::error_code ec;
    std::filesystem::rename(file, aside, ec);
    return ec ? std::filesystem::path() : aside;
}

std::filesystem::path CopyFileAside(const std::filesystem::path& file) {
    const auto aside = AsideName(file);
    std::error_code ec;
    std::filesystem::copy_file(file, aside, ec);
    return ec ? std::filesystem::path() : aside;
}

std::optional<FileIdentity> IdentifyFile(const std::filesystem::path& file) {
    struct stat st {};
    if (::stat(file.c_str(), &st) != 0) {
        return std::nullopt;
    }
    return IdentityOf(st);
}

FileLock::FileLock(const std::filesystem::path& file) {
    if (file.empty()) {
        return;
    }
    const std::filesystem::path lockFile = file.string() + ".lock";
    _fd = ::open(lockFile.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (_fd < 0) {
        return;
    }
    int r = 0;
    do {
        r = ::flock(_fd, LOCK_EX);
    } while (r != 0 && errno == EINTR);
    if (r != 0) {
        ::close(_fd);
        _fd = -1;
    }
}

FileLock::~FileLock() {
    if (_fd >= 0) {
        ::flock(_fd, LOCK_UN);
        ::close(_fd);
    }
}

namespace Testing {

void InjectFileFault(FileStep step, const std::string& fileName, int error) {
    std::lock_guard lock(FaultsMutex());
    Faults().push_back({step, fileName, error});
}

void ClearFileFaults() {
    std::lock_guard lock(FaultsMutex());
    Faults().clear();
}

} // namespace Testing

} // namespace Qiluan::Engine
