// Reading JSON written by anyone (a save file, a hand-edited config): one number too large for a double
// must cost the field that holds it, not the whole document.
#pragma once

#include <nlohmann/json.hpp>

#include <string_view>

namespace Qiluan::Engine {

// Parses without exceptions (a discarded value on failure). The JSON library refuses a whole document for
// one number beyond a double's range (1e400); such numbers are read as the largest finite double of their
// sign instead, so every integer reader sees them as out of range and drops only that field.
nlohmann::json ParseJsonLeniently(std::string_view bytes);

} // namespace Qiluan::Engine
