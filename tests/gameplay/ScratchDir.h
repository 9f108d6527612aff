// A fresh data directory under the system temp dir for one test, removed again when the test ends.
#pragma once

#include <filesystem>
#include <random>
#include <string>
#include <system_error>

namespace Qiluan::Gameplay::Testing {

class ScratchDir {
public:
    ScratchDir() {
        std::random_device rd;
        _path = std::filesystem::temp_directory_path() /
                ("qiluan_gameplay_test_" + std::to_string(rd()) + "_" + std::to_string(rd()));
        std::filesystem::create_directories(_path);
    }
    ~ScratchDir() {
        std::error_code ec;
        std::filesystem::remove_all(_path, ec);
    }
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;
    const std::filesystem::path& Path() const { return _path; }

private:
    std::filesystem::path _path;
};

} // namespace Qiluan::Gameplay::Testing
