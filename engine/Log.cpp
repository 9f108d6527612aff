/*
 * Filters messages by level and hands the rest to the sink, or to stderr when no sink is set.
 */
#include "engine/Log.h"

#include <cstdio>

namespace Qiluan::Engine {

Log::Log(LogLevel threshold) : _threshold(threshold) {}

void Log::Write(LogLevel level, std::string_view message) const {
    if (level < _threshold) {
        return;
    }
    if (_sink) {
        _sink(level, message);
        return;
    }
    // The view may lack a terminating null, so its length is passed explicitly.
    std::fprintf(stderr, "%.*s\n", static_cast<int>(message.size()), message.data());
}

} // namespace Qiluan::Engine
