// The test suites' one temporary folder: fresh and empty under the system's temp dir, named by a label, the
// process and a random number (ctest runs the cases of one suite in parallel processes), and removed with
// everything in it when it goes out of scope — its own permissions restored first, so a test that locked
// it up still leaves nothing behind.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <random>
#include <string>
#include <string_view>
#include <system_error>

namespace Qiluan::TestSupport {

class TempDir {
public:
    explicit TempDir(std::string_view label = "test") {
        std::random_device rd;
        _path = std::filesystem::temp_directory_path() /
                ("qiluan_" + std::string(label) + "_" + std::to_string(::getpid()) + "_" +
                 std::to_string(rd()) + "_" + std::to_string(rd()));
        std::filesystem::create_directories(_path);
    }
    ~TempDir() {
        std::error_code ec;
        std::filesystem::permissions(_path, std::filesystem::perms::owner_all, ec);
        std::filesystem::remove_all(_path, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& Path() const { return _path; }

private:
    std::filesystem::path _path;
};

} // namespace Qiluan::TestSupport
