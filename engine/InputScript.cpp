#include "engine/InputScript.h"

#include "engine/DecimalText.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <sstream>
#include <string_view>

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

// A word of the script as an error message quotes it: in single quotes, at most QuotedWordBytes of it (then
// "..."), every byte that is not printable ASCII written \xNN, so that a NUL cannot cut the report short
// and a binary file is not echoed to the terminal.
constexpr std::size_t QuotedWordBytes = 24;

std::string Quote(std::string_view word) {
    static constexpr char Hex[] = "0123456789abcdef";
    std::string out = "'";
    for (std::size_t i = 0; i < word.size() && i < QuotedWordBytes; ++i) {
        const auto c = static_cast<unsigned char>(word[i]);
        if (c == '\\') {
            out += "\\\\";
        } else if (c >= 0x20 && c < 0x7f) {
            out += static_cast<char>(c);
        } else {
            out += "\\x";
            out += Hex[c >> 4];
            out += Hex[c & 0xf];
        }
    }
    if (word.size() > QuotedWordBytes) {
        out += "...";
    }
    return out + "'";
}

// The words of one line after the command, read strictly: every word a whole number or a finite decimal,
// nothing left over. Empty when sound, else what is wrong.
struct Words {
    std::vector<std::string> List;

    std::string Count(size_t want, const char* shape) const {
        if (List.size() != want) {
            return "needs " + std::string(shape) + ", got " + std::to_string(List.size()) + " word" +
                   (List.size() == 1 ? "" : "s");
        }
        return {};
    }
    std::string Number(size_t i, double min, double& out) const {
        const std::string& w = List[i];
        const std::optional<double> read = ReadDecimal(w);
        if (!read) {
            return Quote(w) + " is not a number";
        }
        out = *read;
        if (!std::isfinite(out)) {
            return Quote(w) + " is not a finite number";
        }
        if (out < min) {
            return Quote(w) + " is below " + std::to_string(static_cast<int>(min));
        }
        return {};
    }
    std::string Float(size_t i, float& out) const {
        double value = 0.0;
        std::string wrong = Number(i, -std::numeric_limits<double>::max(), value);
        if (wrong.empty() && std::abs(value) > 1e7) {
            wrong = Quote(List[i]) + " is outside the screen";
        }
        out = static_cast<float>(value);
        return wrong;
    }
    std::string WholeCount(size_t i, int& out) const {
        const std::string& w = List[i];
        const auto [end, ec] = std::from_chars(w.data(), w.data() + w.size(), out);
        if (ec == std::errc::result_out_of_range) {
            return Quote(w) + " is too large";
        }
        if (ec != std::errc() || end != w.data() + w.size()) {
            return Quote(w) + " is not a whole number";
        }
        if (out < 0) {
            return Quote(w) + " is below 0";
        }
        return {};
    }
};

template <typename... Checks>
std::string FirstWrong(Checks&&... checks) {
    std::string wrong;
    ((wrong.empty() ? (void)(wrong = checks()) : (void)0), ...);
    return wrong;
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
    // A byte order mark, which some editors write at the start of a UTF-8 file, is no part of the first line.
    constexpr std::string_view ByteOrderMark = "\xEF\xBB\xBF";
    std::istringstream lines(text.rfind(ByteOrderMark, 0) == 0 ? text.substr(ByteOrderMark.size()) : text);
    std::string line;
    int number = 0;
    while (std::getline(lines, line)) {
        ++number;
        if (const auto hash = line.find('#'); hash != std::string::npos) {
            line.erase(hash);
        }
        std::istringstream stream(line);
        std::string cmd;
        if (!(stream >> cmd)) {
            continue;
        }
        Words w;
        for (std::string word; stream >> word;) {
            w.List.push_back(word);
        }
        const std::string where = "line " + std::to_string(number) + ": ";
        ScriptCommand c;
        std::string wrong;
        if (cmd == "wait") {
            c.Type = ScriptCommand::Kind::Wait;
            wrong = FirstWrong([&] { return w.Count(1, "SECONDS"); },
                               [&] { return w.Number(0, 0.0, c.Seconds); });
        } else if (cmd == "frames") {
            c.Type = ScriptCommand::Kind::Frames;
            wrong = FirstWrong([&] { return w.Count(1, "COUNT"); },
                               [&] { return w.WholeCount(0, c.FrameCount); });
        } else if (cmd == "tap" || cmd == "rtap" || cmd == "touch" || cmd == "move") {
            c.Type = cmd == "tap"     ? ScriptCommand::Kind::Tap
                     : cmd == "rtap"  ? ScriptCommand::Kind::RightTap
                     : cmd == "touch" ? ScriptCommand::Kind::TouchTap
                                      : ScriptCommand::Kind::Move;
            wrong = FirstWrong([&] { return w.Count(2, "X Y"); }, [&] { return w.Float(0, c.From.x); },
                               [&] { return w.Float(1, c.From.y); });
            c.To = c.From;
        } else if (cmd == "drag") {
            c.Type = ScriptCommand::Kind::Drag;
            wrong = FirstWrong([&] { return w.Count(5, "X1 Y1 X2 Y2 SECONDS"); },
                               [&] { return w.Float(0, c.From.x); }, [&] { return w.Float(1, c.From.y); },
                               [&] { return w.Float(2, c.To.x); }, [&] { return w.Float(3, c.To.y); },
                               [&] { return w.Number(4, 0.0, c.Seconds); });
        } else if (cmd == "key") {
            c.Type = ScriptCommand::Kind::Key;
            wrong = w.Count(1, "a key name");
            if (wrong.empty()) {
                c.KeyCode = KeyFromName(w.List[0]);
                if (c.KeyCode == Key::None) {
                    out.Errors.push_back(where + "unknown key " + Quote(w.List[0]));
                    continue;
                }
            }
        } else if (cmd == "quit" || cmd == "background" || cmd == "foreground") {
            c.Type = cmd == "quit"         ? ScriptCommand::Kind::Quit
                     : cmd == "background" ? ScriptCommand::Kind::Background
                                           : ScriptCommand::Kind::Foreground;
            wrong = w.Count(0, "nothing after it");
        } else {
            out.Errors.push_back(where + "unknown command " + Quote(cmd));
            continue;
        }
        if (!wrong.empty()) {
            out.Errors.push_back(where + "bad arguments for " + Quote(cmd) + ": " + wrong);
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
        case ScriptCommand::Kind::Background:
        case ScriptCommand::Kind::Foreground:
            // One change a frame, so that each is seen by a frame of its own.
            _background = c.Type == ScriptCommand::Kind::Background;
            ++_next;
            return events;
        case ScriptCommand::Kind::Quit:
            _quit = true;
            ++_next;
            return events;
        }
    }
    return events;
}

} // namespace Qiluan::Engine
