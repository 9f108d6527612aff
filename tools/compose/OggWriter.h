// OGG Vorbis encoding through libvorbisenc, reproducible: a fixed stream serial and fixed comments,
// so the same samples always give the same bytes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace Qiluan::Tools {

// Interleaved stereo floats to an OGG Vorbis file at VBR quality (-0.1 .. 1).
std::vector<uint8_t> EncodeOggVorbis(const std::vector<float>& stereo, int rate, float quality,
                                     const std::string& title);

} // namespace Qiluan::Tools
