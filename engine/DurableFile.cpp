#include "engine/DurableFile.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Qiluan::Engine {

namespace {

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
    const std::filesystem::path tmp = file.string() + ".tmp";
    const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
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
    if (reason.empty() && ::rename(tmp.c_str(), file.c_str()) != 0) {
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
    return true;
}

ReadResult ReadRegularFile(const std::filesystem::path& file, size_t maxBytes) {
    ReadResult r;
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        r.Status = errno == ENOENT ? ReadStatus::Missing : ReadStatus::ReadFailed;
        r.Error = Reason("cannot open");
        return r;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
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

} // namespace Qiluan::Engine
