// A fresh, empty folder for the running test: named after the test and the process, since ctest runs the
// cases of one suite in parallel processes.
#pragma once

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>

namespace Qiluan::Visuals::Testing {

inline std::filesystem::path FreshTempDir(const std::string& name) {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    const std::string test = info != nullptr ? info->name() : "none";
    auto dir = std::filesystem::temp_directory_path() /
               ("qiluan_" + name + "_" + test + "_" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir;
}

} // namespace Qiluan::Visuals::Testing
