#include "engine/JsonRead.h"

#include <cmath>
#include <cstdlib>
#include <string>

namespace Qiluan::Engine {

namespace {

bool IsNumberByte(char c) {
    return (c >= '0' && c <= '9') || c == '-' || c == '+' || c == '.' || c == 'e' || c == 'E';
}

// `bytes` with every number literal outside strings that overflows a double replaced by +-1e308; false
// when there was none (the document is bad for another reason).
bool TameOverflowingNumbers(std::string_view bytes, std::string& out) {
    out.clear();
    out.reserve(bytes.size());
    bool changed = false;
    bool inString = false;
    for (size_t i = 0; i < bytes.size();) {
        const char c = bytes[i];
        if (inString) {
            out += c;
            if (c == '\\' && i + 1 < bytes.size()) {
                out += bytes[i + 1];
                i += 2;
                continue;
            }
            inString = c != '"';
            ++i;
            continue;
        }
        if (c == '"') {
            inString = true;
            out += c;
            ++i;
            continue;
        }
        if (c == '-' || (c >= '0' && c <= '9')) {
            size_t end = i;
            while (end < bytes.size() && IsNumberByte(bytes[end])) {
                ++end;
            }
            const std::string token(bytes.substr(i, end - i));
            char* parsedEnd = nullptr;
            const double value = std::strtod(token.c_str(), &parsedEnd);
            if (parsedEnd == token.c_str() + token.size() && std::isinf(value)) {
                out += value < 0 ? "-1e308" : "1e308";
                changed = true;
            } else {
                out += token;
            }
            i = end;
            continue;
        }
        out += c;
        ++i;
    }
    return changed;
}

} // namespace

nlohmann::json ParseJsonLeniently(std::string_view bytes) {
    nlohmann::json doc = nlohmann::json::parse(bytes.begin(), bytes.end(), nullptr, false);
    if (!doc.is_discarded()) {
        return doc;
    }
    std::string tamed;
    if (!TameOverflowingNumbers(bytes, tamed)) {
        return doc;
    }
    return nlohmann::json::parse(tamed.begin(), tamed.end(), nullptr, false);
}

} // namespace Qiluan::Engine
