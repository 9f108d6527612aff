#include "engine/InputScript.h"

#include <cerrno>
#include <cstring>
#include <sstream>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Qiluan::Engine {

namespace {

// Closes the descriptor on every path out.
struct FileDescriptor {
    int Fd = -1;
    ~FileDescriptor() {
        if (Fd >= 0) {
            ::close(Fd);
        }
    }
};

std::optional<std::string> Refuse(std::string* error, std::string reason) {
    if (error != nullptr) {
        *error = std::move(reason);
    }
    return std::nullopt;
}

} // namespace

std::optional<std::string> ReadInputScriptFile(const std::filesystem::path& file, std::string* error) {
    // Non-blocking, so a pipe's open cannot hang; the type is checked on the opened file itself.
    FileDescriptor fd{::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC)};
    if (fd.Fd < 0) {
        return Refuse(error, std::strerror(errno));
    }
    struct stat info {};
    if (::fstat(fd.Fd, &info) != 0) {
        return Refuse(error, std::strerror(errno));
    }
    if (!S_ISREG(info.st_mode)) {
        return Refuse(error, S_ISDIR(info.st_mode) ? "is a directory" : "not a regular file");
    }
    if (static_cast<std::uintmax_t>(info.st_size) > MaxInputScriptBytes) {
        return Refuse(error, "larger than " + std::to_string(MaxInputScriptBytes) + " bytes");
    }
    std::string text;
    char buffer[16384];
    for (;;) {
        const ssize_t n = ::read(fd.Fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            return Refuse(error, std::strerror(errno));
        }
        if (n == 0) {
            return text;
        }
        text.append(buffer, static_cast<std::size_t>(n));
        if (text.size() > MaxInputScriptBytes) { // it grew while being read
            return Refuse(error, "larger than " + std::to_string(MaxInputScriptBytes) + " bytes");
        }
    }
}

ParsedScript ParseInputScript(const std::string& text) {
    ParsedScript out;
    std::istringstream lines(text);
    std::string line;
    int number = 0;
    while (std::getline(lines, line)) {
        ++number;
        if (const auto hash = line.find('#'); hash != std::string::npos) {
            line.erase(hash);
        }
        std::istringstream words(line);
        std::string cmd;
        if (!(words >> cmd)) {
            continue;
        }
        ScriptCommand c;
        bool ok = true;
        if (cmd == "wait") {
            c.Type = ScriptCommand::Kind::Wait;
            ok = static_cast<bool>(words >> c.Seconds) && c.Seconds >= 0.0;
        } else if (cmd == "frames") {
            c.Type = ScriptCommand::Kind::Frames;
            ok = static_cast<bool>(words >> c.FrameCount) && c.FrameCount >= 0;
        } else if (cmd == "tap" || cmd == "rtap" || cmd == "touch" || cmd == "move") {
            c.Type = cmd == "tap"     ? ScriptCommand::Kind::Tap
                     : cmd == "rtap"  ? ScriptCommand::Kind::RightTap
                     : cmd == "touch" ? ScriptCommand::Kind::TouchTap
                                      : ScriptCommand::Kind::Move;
            ok = static_cast<bool>(words >> c.From.x >> c.From.y);
            c.To = c.From;
        } else if (cmd == "drag") {
            c.Type = ScriptCommand::Kind::Drag;
            ok = static_cast<bool>(words >> c.From.x >> c.From.y >> c.To.x >> c.To.y >> c.Seconds) &&
                 c.Seconds >= 0.0;
        } else if (cmd == "key") {
            c.Type = ScriptCommand::Kind::Key;
            std::string name;
            ok = static_cast<bool>(words >> name);
            c.KeyCode = ok ? KeyFromName(name) : Key::None;
            if (ok && c.KeyCode == Key::None) {
                out.Errors.push_back("line " + std::to_string(number) + ": unknown key '" + name + "'");
                continue;
            }
        } else if (cmd == "quit") {
            c.Type = ScriptCommand::Kind::Quit;
        } else {
            out.Errors.push_back("line " + std::to_string(number) + ": unknown command '" + cmd + "'");
            continue;
        }
        if (!ok) {
            out.Errors.push_back("line " + std::to_string(number) + ": bad arguments for '" + cmd + "'");
            continue;
        }
        out.Commands.push_back(c);
    }
    return out;
}

std::vector<InputEvent> InputScriptPlayer::Step(double now) {
    using K = InputEvent::Kind;
    std::vector<InputEvent> events;
    if (_releasePending) {
        events.push_back(_release);
        _releasePending = false;
        return events;
    }
    if (_dragging) {
        const double t = _drag.Seconds > 0.0 ? (now - _dragStart) / _drag.Seconds : 1.0;
        const float u = static_cast<float>(t < 1.0 ? t : 1.0);
        const glm::vec2 pos = _drag.From + (_drag.To - _drag.From) * u;
        events.push_back(InputEvent{K::MouseMove, pos});
        if (t >= 1.0) {
            events.push_back(InputEvent{K::MouseUp, pos});
            _dragging = false;
        }
        return events;
    }
    while (_next < _commands.size()) {
        const ScriptCommand& c = _commands[_next];
        switch (c.Type) {
        case ScriptCommand::Kind::Wait:
            if (_waitUntil < 0.0) {
                _waitUntil = now + c.Seconds;
            }
            if (now + 1e-9 < _waitUntil) {
                return events;
            }
            _waitUntil = -1.0;
            ++_next;
            continue;
        case ScriptCommand::Kind::Frames:
            if (_waitFrames < 0) {
                _waitFrames = c.FrameCount;
            }
            if (_waitFrames > 0) {
                --_waitFrames;
                return events;
            }
            _waitFrames = -1;
            ++_next;
            continue;
        case ScriptCommand::Kind::Tap:
        case ScriptCommand::Kind::RightTap: {
            InputEvent down{K::MouseDown, c.From};
            down.Button = c.Type == ScriptCommand::Kind::Tap ? MouseButton::Primary : MouseButton::Secondary;
            events.push_back(InputEvent{K::MouseMove, c.From});
            events.push_back(down);
            _release = down;
            _release.Type = K::MouseUp;
            _releasePending = true;
            ++_next;
            return events;
        }
        case ScriptCommand::Kind::TouchTap: {
            InputEvent down{K::TouchDown, c.From};
            events.push_back(down);
            _release = down;
            _release.Type = K::TouchUp;
            _releasePending = true;
            ++_next;
            return events;
        }
        case ScriptCommand::Kind::Drag:
            events.push_back(InputEvent{K::MouseMove, c.From});
            events.push_back(InputEvent{K::MouseDown, c.From});
            _drag = c;
            _dragStart = now;
            _dragging = true;
            ++_next;
            return events;
        case ScriptCommand::Kind::Key: {
            InputEvent down{K::KeyDown};
            down.KeyCode = c.KeyCode;
            events.push_back(down);
            _release = down;
            _release.Type = K::KeyUp;
            _releasePending = true;
            ++_next;
            return events;
        }
        case ScriptCommand::Kind::Move:
            events.push_back(InputEvent{K::MouseMove, c.From});
            ++_next;
            continue;
        case ScriptCommand::Kind::Quit:
            _quit = true;
            ++_next;
            return events;
        }
    }
    return events;
}

} // namespace Qiluan::Engine
