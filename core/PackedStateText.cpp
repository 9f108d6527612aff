#include "core/PackedStateText.h"

#include <charconv>
#include <cstdio>

namespace Qiluan::Core {

std::string ParsePackedState(std::string_view text, uint64_t& value) {
    int base = 10;
    std::string_view digits = text;
    if (digits.size() > 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X')) {
        digits.remove_prefix(2);
        base = 16;
    }
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value, base);
    if (digits.empty() || ec != std::errc() || end != digits.data() + digits.size()) {
        return "invalid packed state '" + std::string(text) + "' (decimal or 0x-prefixed hex)";
    }
    if ((value >> 48) != 0) {
        return "invalid packed state '" + std::string(text) + "': bits 48-63 must be zero";
    }
    return {};
}

std::string CheckStateFitsChapter(const LevelDefinition& level, PuzzleState state) {
    char hex[24];
    std::snprintf(hex, sizeof(hex), "0x%llX", static_cast<unsigned long long>(state.Packed));
    const std::string where = "state " + std::string(hex) + " does not fit chapter " +
                              std::to_string(level.Index) + " (" + level.Id + "): ";
    if (level.GetNode(state.PlayerNodeId()) == nullptr) {
        return where + "it has no node " + std::to_string(state.PlayerNodeId()) + " to stand on";
    }
    for (int32_t slot = 0; slot < PuzzleState::MaxMechanisms; ++slot) {
        const int32_t value = state.GetMechState(slot);
        const MechanismDef* mech = level.GetMechanism(slot);
        if (mech == nullptr && value != 0) {
            return where + "it has no mechanism " + std::to_string(slot) + " to be in state " +
                   std::to_string(value);
        }
        if (mech != nullptr && value >= mech->StateCount) {
            return where + "mechanism " + std::to_string(slot) + " (" + mech->Name + ") has " +
                   std::to_string(mech->StateCount) + " states, not state " + std::to_string(value);
        }
    }
    return {};
}

} // namespace Qiluan::Core
