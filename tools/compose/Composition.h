// The music of the game, written as notes and rendered from the game's own synthesis voices
// (plucked guzheng strings, bronze bells, a drone) into a seamless stereo loop.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace Qiluan::Tools {

struct TrackPlan {
    std::string Resource; // "Audio/BGM_L1_Penglai"
    int Mode = 0;         // which pentatonic scale (the chapter's effects use the same one)
    double Bpm = 66.0;    // quarter notes per minute
    uint32_t Seed = 1;    // melody choices
    int Register = 0;     // melody's lowest scale degree
    double Brightness = 0.5;
};

// The six tracks, title first.
std::vector<TrackPlan> AllTracks();

// One melody or accompaniment note, in beats from the start of the loop.
struct Note {
    double StartBeat = 0;
    double Beats = 1;
    int Degree = 0; // index into the mode's pentatonic ladder (may leave 0..7: octaves are added)
    float Gain = 1.0f;
};

struct Score {
    double Bpm = 66.0;
    int Bars = 0; // 4/4
    std::vector<Note> Melody;
    std::vector<Note> Bass;
    std::vector<Note> Bells;     // phrase openings
    std::vector<Note> Arpeggios; // cadence flourishes (Degree = root of the figure)
    std::vector<int> BarRoots;   // drone root degree per bar
};

// Phrases A A' B B' A A'' with half and full cadences on the tonic's ladder.
Score Compose(const TrackPlan& plan);

// Interleaved stereo at 44100 Hz whose end runs straight into its start: ringing strings and the
// reverb tail wrap around the loop point.
std::vector<float> RenderLoop(const TrackPlan& plan, const Score& score);

// Frequency of a ladder degree in a mode (degrees beyond the eight notes climb or fall by octaves).
double DegreeHz(int mode, int degree);

} // namespace Qiluan::Tools
