// Input scripts (--script): any text parses into commands plus line errors, and playing the commands
// through the input state at 60 frames a second never faults.
#include "engine/Input.h"
#include "engine/InputScript.h"

#include <cstdint>
#include <string>

using namespace Qiluan::Engine;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    ParsedScript parsed = ParseInputScript(text);
    InputScriptPlayer player(std::move(parsed.Commands));
    Input input;
    double now = 0.0;
    // A bounded number of frames: scripts may wait for hours.
    for (int frame = 0; frame < 600 && !player.Finished() && !player.QuitRequested(); ++frame) {
        input.BeginFrame();
        for (const InputEvent& e : player.Step(now)) {
            input.Apply(e);
        }
        now += 1.0 / 60.0;
    }
    return 0;
}
