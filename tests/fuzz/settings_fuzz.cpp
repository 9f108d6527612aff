// The engine settings file as found on disk: any bytes must load (or be refused as damaged) without
// fault, and what loads must survive a save and a reload unchanged.
#include "engine/Log.h"
#include "engine/Settings.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

using namespace Qiluan::Engine;

namespace {

// One file per fuzzing process, removed at exit. The path is never destroyed, so the exit handler can
// still use it.
const std::filesystem::path& SettingsFile() {
    static const std::filesystem::path* file = [] {
        auto dir =
            std::filesystem::temp_directory_path() / ("qiluan_fuzz_settings_" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
        return new std::filesystem::path(dir / "settings.json");
    }();
    static const bool cleanup = std::atexit([] {
                                    std::error_code ec;
                                    std::filesystem::remove_all(SettingsFile().parent_path(), ec);
                                }) == 0;
    (void)cleanup;
    return *file;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const Log log(LogLevel::Silent);
    const std::filesystem::path& file = SettingsFile();
    {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    Settings loaded(file, log);
    const int probe = loaded.GetInt("QLN_AdHintsUsed", -7);
    loaded.SetInt("fuzz_marker", 1);
    if (!loaded.Flush()) {
        std::abort(); // a writable directory must take the save
    }
    Settings again(file, log);
    if (again.GetInt("QLN_AdHintsUsed", -7) != probe || again.GetInt("fuzz_marker") != 1) {
        std::abort(); // what was saved must read back
    }
    return 0;
}
