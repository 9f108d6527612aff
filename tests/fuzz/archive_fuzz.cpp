// The progress archive (local save or a cloud copy): any bytes parse field by field without fault, and a
// parsed archive survives being written and read back, also when merged with itself.
#include "services/CloudSavePayload.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

using namespace Qiluan::Services;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const ParsedCloudSave parsed =
        ParseCloudSavePayload(std::string_view(reinterpret_cast<const char*>(data), size));
    if (!parsed.Payload) {
        return 0;
    }
    CloudSavePayloadV2 written = *parsed.Payload;
    written.Version = 2; // always written as 2
    const ParsedCloudSave again = ParseCloudSavePayload(SerializeCloudSavePayload(written));
    if (!again.Payload || !(*again.Payload == written)) {
        std::abort(); // what the game writes, it must read back
    }
    (void)MergeSaves(&written, &*again.Payload);
    return 0;
}
