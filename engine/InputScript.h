// Scripted input for any engine executable (--script file): timed taps, drags, keys and waits.
#pragma once

#include "engine/Input.h"

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace Qiluan::Engine {

// One command per line; '#' starts a comment; coordinates are pixels with y up; times in seconds of real
// time (frames with the "frames" command):
//   wait 0.5            pause the script
//   frames 3            pause for whole frames
//   tap 270 480         press and release the primary button (release one frame later)
//   rtap 270 480        the same with the secondary button
//   touch 270 480       a one-finger tap (began, then ended a frame later)
//   drag 100 200 300 200 0.4   press at the first point, move to the second over 0.4 s, release
//   key R               press and release a key (names as KeyFromName)
//   move 10 20          move the pointer
//   background          the app goes to the background, as when the OS sends it there
//   foreground          and comes back (waits go on in the background; input given there is dropped)
//   quit                ask the app to quit
struct ScriptCommand {
    enum class Kind { Wait, Frames, Tap, RightTap, TouchTap, Drag, Key, Move, Background, Foreground, Quit };
    Kind Type = Kind::Wait;
    glm::vec2 From{0.0f};
    glm::vec2 To{0.0f};
    double Seconds = 0.0;
    int FrameCount = 0;
    Key KeyCode = Key::None;
};

struct ParsedScript {
    std::vector<ScriptCommand> Commands;
    // "line 3: unknown command 'tapp'", "line 4: bad arguments for 'frames': '2x' is not a whole number";
    // every number is read whole and finite, and words left over are an error. The app refuses a script with
    // any error (a skipped line would silently change what the script does).
    std::vector<std::string> Errors;
};
ParsedScript ParseInputScript(const std::string& text);

// A script is a few hundred lines; anything near this size is not one.
inline constexpr std::size_t MaxInputScriptBytes = 1u << 20;
// Reads a script file: a regular file of at most MaxInputScriptBytes (never a directory, a device or a
// pipe). Nullopt with the reason in `error` otherwise.
std::optional<std::string> ReadInputScriptFile(const std::filesystem::path& file, std::string* error);

// Plays a script: once per frame, before updates, emits the events due this frame.
class InputScriptPlayer {
public:
    explicit InputScriptPlayer(std::vector<ScriptCommand> commands) : _commands(std::move(commands)) {}
    // `now` is real time in seconds. Returns the events to apply this frame.
    std::vector<InputEvent> Step(double now);
    bool Finished() const { return _next >= _commands.size() && !_releasePending && !_dragging; }
    bool QuitRequested() const { return _quit; }
    // A "background" (true) or "foreground" (false) line reached in the last Step; taken once.
    std::optional<bool> TakeBackgroundRequest() { return std::exchange(_background, std::nullopt); }

private:
    std::vector<ScriptCommand> _commands;
    size_t _next = 0;
    double _waitUntil = -1.0;
    int _waitFrames = -1;
    bool _releasePending = false;
    InputEvent _release;
    bool _dragging = false;
    ScriptCommand _drag;
    double _dragStart = 0.0;
    bool _quit = false;
    std::optional<bool> _background;
};

} // namespace Qiluan::Engine
