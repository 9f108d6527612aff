// A tiny leveled logger to stderr (or a caller's sink); quiet by default so only warnings and errors show.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace Qiluan::Engine {

enum class LogLevel { Info = 0, Warning = 1, Error = 2, Silent = 3 };

class Log {
public:
    using Sink = std::function<void(LogLevel, std::string_view)>;

    // Messages below `threshold` are dropped. The default sink writes one line per message to stderr.
    explicit Log(LogLevel threshold = LogLevel::Warning);

    void Info(std::string_view message) const { Write(LogLevel::Info, message); }
    void Warning(std::string_view message) const { Write(LogLevel::Warning, message); }
    void Error(std::string_view message) const { Write(LogLevel::Error, message); }
    void Write(LogLevel level, std::string_view message) const;

    void SetThreshold(LogLevel threshold) { _threshold = threshold; }
    LogLevel Threshold() const { return _threshold; }
    // Replaces the output (tests collect messages this way); an empty sink restores stderr.
    void SetSink(Sink sink) { _sink = std::move(sink); }

private:
    LogLevel _threshold;
    Sink _sink;
};

} // namespace Qiluan::Engine
