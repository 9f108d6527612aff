// Where the desktop keeps the data folder: SDL's preference folder. (The browser's is
// engine/web/WebDataDir.cpp.)
#include "engine/DataDir.h"

#include <SDL.h>

#include <cstdlib>

namespace Qiluan::Engine {

std::filesystem::path ResolveDataDir(const std::string& overridePath) {
    std::filesystem::path dir;
    if (!overridePath.empty()) {
        dir = overridePath;
    } else if (const char* env = std::getenv(DataDirEnvVar); env && *env) {
        // A variable that is set but empty counts as unset and falls through to the platform
        // directory.
        dir = env;
    } else if (char* pref = SDL_GetPrefPath(OrganizationName, ApplicationName)) {
        dir = pref;
        // SDL hands over ownership of the string. The path above has already copied it, so it can
        // be released here.
        SDL_free(pref);
    } else {
        dir = std::filesystem::current_path() / "qiluan-data";
    }
    std::error_code ec;
    // The error_code overload reports failure without throwing. The code is not read, so the path
    // is returned even when the directory could not be made; one that already exists is no error.
    std::filesystem::create_directories(dir, ec);
    return dir;
}

} // namespace Qiluan::Engine
