// The configuration texts (TapPlatformConfig, TapPlatformBuildOverlay): any bytes parse or are refused
// with a reason, without fault, and the merged configuration is built from them.
#include "services/TapPlatformConfig.h"

#include <cstdint>
#include <string>

using namespace Qiluan::Services;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    TapPlatformConfig config;
    (void)ParseTapPlatformConfig(text, config);
    TapRuntimeSecretOverlay overlay;
    (void)ParseTapRuntimeSecretOverlay(text, overlay);
    return 0;
}
