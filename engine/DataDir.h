// Where persistent files live: --data-dir, else $QILUAN_DATA_DIR, else the platform preference directory.
#pragma once

#include <filesystem>
#include <string>

namespace Qiluan::Engine {

inline constexpr const char* DataDirEnvVar = "QILUAN_DATA_DIR";
inline constexpr const char* OrganizationName = "BrightMoss";
inline constexpr const char* ApplicationName = "Qiluan";

// Resolves and creates the directory. `override` (from the command line) wins over the environment.
// Falls back to the current directory when nothing else works; never throws.
std::filesystem::path ResolveDataDir(const std::string& overridePath);

// Why files cannot be saved in `dir` ("is not a directory", "cannot be written: Permission denied"), or
// empty when it is usable. Found by writing and removing a probe file, so a read-only mount shows up at
// start and not only at the first save.
std::string DataDirProblem(const std::filesystem::path& dir);

} // namespace Qiluan::Engine
