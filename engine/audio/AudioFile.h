// Decoding and encoding of sound files: WAV (PCM 8/16/24/32-bit, float 32/64-bit) and
// OGG Vorbis (libvorbisfile). Short clips are decoded once into memory; music is streamed from its file.
// Bad input gives an absent clip and a reason.
#pragma once

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioStream.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace Qiluan::Engine {

std::optional<AudioClip> DecodeWav(std::span<const uint8_t> bytes, std::string name,
                                   std::string* error = nullptr);
std::optional<AudioClip> DecodeOggVorbis(std::span<const uint8_t> bytes, std::string name,
                                         std::string* error = nullptr);
// Picks the decoder from the file's signature ("OggS" or "RIFF....WAVE").
std::optional<AudioClip> DecodeAudio(std::span<const uint8_t> bytes, std::string name,
                                     std::string* error = nullptr);
// Whole decoding stops here (about 3.8 minutes at 44.1 kHz): longer sounds are streamed.
inline constexpr size_t MaxDecodedClipFrames = 10'000'000;
std::optional<AudioClip> LoadAudioClipFile(const std::string& path, std::string* error = nullptr);

// Block decoders over an OGG Vorbis file (read through SDL's RWops) or over bytes the caller keeps alive.
std::unique_ptr<AudioStreamDecoder> OpenOggVorbisDecoder(const std::string& path,
                                                         std::string* error = nullptr);
std::unique_ptr<AudioStreamDecoder> OpenOggVorbisDecoder(std::span<const uint8_t> bytes,
                                                         std::string* error = nullptr);
// A looping music clip streamed from an OGG Vorbis file: opened and checked now (the first ring is
// decoded, so a file damaged at its start is refused here), decoded a block at a time while it plays.
// Each call opens its own stream; a streamed clip is played by one voice once.
AudioClipHandle OpenStreamedMusic(const std::string& path, std::string* error = nullptr);

enum class WavSampleFormat { Pcm16, Float32 };

std::vector<uint8_t> EncodeWav(const float* interleaved, int64_t frames, int channels, int sampleRate,
                               WavSampleFormat format = WavSampleFormat::Pcm16);
bool WriteWavFile(const std::string& path, const float* interleaved, int64_t frames, int channels,
                  int sampleRate, WavSampleFormat format = WavSampleFormat::Pcm16,
                  std::string* error = nullptr);
bool WriteWavFile(const std::string& path, const AudioClip& clip,
                  WavSampleFormat format = WavSampleFormat::Pcm16, std::string* error = nullptr);

// Resolves a resource path such as "Audio/BGM_MainMenu" below root, trying ".ogg" (streamed) then ".wav".
// Returns an empty handle when neither exists or decodes.
using AudioClipLoader = std::function<AudioClipHandle(const std::string& resourcePath)>;
AudioClipLoader MakeDirectoryClipLoader(std::string root);

} // namespace Qiluan::Engine
