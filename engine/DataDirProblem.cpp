// Whether the data folder can hold files, the same on every platform.
#include "engine/DataDir.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

namespace Qiluan::Engine {

std::string DataDirProblem(const std::filesystem::path& dir) {
    std::error_code ec;
    const auto status = std::filesystem::status(dir, ec);
    if (!std::filesystem::exists(status)) {
        return "does not exist and cannot be created";
    }
    if (!std::filesystem::is_directory(status)) {
        return "is not a directory";
    }
    const std::filesystem::path probe = dir / (".qiluan-write-test-" + std::to_string(::getpid()));
    const int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) {
        return std::string("cannot be written: ") + std::strerror(errno);
    }
    const bool wrote = ::write(fd, "q", 1) == 1;
    const int writeError = errno;
    ::close(fd);
    ::unlink(probe.c_str());
    if (!wrote) {
        return std::string("cannot be written: ") + std::strerror(writeError);
    }
    return {};
}

} // namespace Qiluan::Engine
