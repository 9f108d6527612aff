#include "app/solve/StateArgument.h"

namespace Qiluan::Solve {

std::optional<uint64_t> ParsePackedStateArgument(std::string_view text, std::string* error) {
    uint64_t s = 0;
    std::string problem;
    if (!ParseUnsigned(text, s)) {
        problem = "invalid packed state '" + std::string(text) + "' (decimal or 0x-prefixed hex)";
    } else if ((s >> 48) != 0) {
        problem = "invalid packed state '" + std::string(text) + "': bits 48-63 must be zero";
    } else {
        return s;
    }
    if (error != nullptr) {
        *error = std::move(problem);
    }
    return std::nullopt;
}

} // namespace Qiluan::Solve
