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

} // namespace Qiluan::Engine
