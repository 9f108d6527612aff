// What a move shows and sounds like, as data: a pure function of the chapter and the move's result gives
// the cues (a toast, a sound, an effect at a tile in a colour role), and the controller presents them in
// order to the interface, the audio and the effects. Also the player's message for a refused move.
#pragma once

#include "core/LevelDefinition.h"
#include "core/MoveFailure.h"
#include "core/PuzzleMove.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Qiluan::Gameplay {

enum class CueSound : uint8_t {
    Blocked,
    MechanismMove, // with the operated mechanism's new state
    SealActivate,
    AltarSealActivate,
    PortalWarp,
    Victory,
};

enum class CueEffect : uint8_t {
    GoldenRipple,          // a widening ring in the cue's colour
    SealLightPillar,       // in the cue's colour
    AltarSealLightPillar,  // in the cue's colour
    OpticalAlignResonance, // gold and jade
    VictoryLotusBloom,     // gold and jade
    PortalVortex,          // from the tile to ToNodeId, in the cue's colour
};

// The colours effects are drawn in: the chapter palette's gold and jade, and the fixed ripple tints.
enum class ColourRole : uint8_t { Gold, Jade, SealRipple, VictoryRipple };

struct FeedbackCue {
    enum class Kinds : uint8_t { Toast, Sound, Effect };
    Kinds Kind = Kinds::Toast;
    std::string Toast;
    CueSound Sound = CueSound::Blocked;
    int SoundValue = 0;
    CueEffect Effect = CueEffect::GoldenRipple;
    // Where the effect stands: the walk surface of this tile (a tile without a view shows none).
    int32_t NodeId = -1;
    int32_t ToNodeId = -1;
    ColourRole Colour = ColourRole::Gold;

    static FeedbackCue ToastOf(std::string text);
    static FeedbackCue SoundOf(CueSound sound, int value = 0);
    static FeedbackCue EffectAt(CueEffect effect, int32_t nodeId, ColourRole colour, int32_t toNodeId = -1);
    friend bool operator==(const FeedbackCue&, const FeedbackCue&) = default;
};

struct MoveFeedback {
    // Shown as the move lands: a refusal, a mechanism's sound, what the tile arrived on did.
    std::vector<FeedbackCue> Move;
    // A walk onto the goal, once the world has caught up: the clear's celebration, or the sealed goal's
    // refusal.
    std::vector<FeedbackCue> Goal;
};

// The cues of `move` in `level` (a walk's at its arrival; a refused move's at once).
MoveFeedback FeedbackFor(const Core::LevelDefinition& level, const Core::MoveResult& move);

// The player's message for a refused move; `mech` is the mechanism the player operated (none for walks).
std::string LocalizeFailReason(Core::MoveFailure failure, const Core::MechanismDef* mech);

// Number of set bits of a (non-negative) seal mask: how many altar seals are lit or required.
int CountBits(int mask);

} // namespace Qiluan::Gameplay
