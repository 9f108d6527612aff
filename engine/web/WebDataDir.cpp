// In the browser the data folder is the IndexedDB-backed folder the page mounts and loads before the
// game starts (web/shell/qiluan.js); every file the game writes there is written through to IndexedDB.
#include "engine/DataDir.h"

#include <cstdlib>

namespace Qiluan::Engine {

std::filesystem::path ResolveDataDir(const std::string& overridePath) {
    std::filesystem::path dir = "/qiluan-data";
    if (!overridePath.empty()) {
        dir = overridePath;
    } else if (const char* env = std::getenv(DataDirEnvVar); env && *env) {
        dir = env;
    }
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    return dir;
}

} // namespace Qiluan::Engine
