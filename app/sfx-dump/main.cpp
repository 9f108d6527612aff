// Writes every synthesized clip of every chapter scale to WAV, plus a 20-second scripted mix
// (title drone, footsteps, a wheel, seals, a portal and the victory cascade), and prints the
// listening-proxy figures of each. Usage: qiluan-sfx-dump [output folder]
#include "ClipStats.h"

#include "audio/TangAudioEngine.h"
#include "engine/CommandLine.h"
#include "engine/audio/OfflineRender.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <sstream>
#include <vector>

namespace {

using Qiluan::Audio::TangAudioEngine;
using Qiluan::Engine::AudioClipHandle;
namespace fs = std::filesystem;

// Collects one table row per clip and a single verdict. Ok only ever goes from true to false, so
// one bad clip marks the whole run while the rest are still written.
struct Report {
    std::ostringstream Text;
    bool Ok = true;

    // Samples are interleaved stereo. The row is added before the file is written, so a clip whose
    // write fails still shows up in the table.
    void Add(const fs::path& file, const std::string& label, std::span<const float> samples, int rate) {
        const Qiluan::SfxDump::ClipStats stats = Qiluan::SfxDump::Measure(samples, rate);
        Text << Qiluan::SfxDump::FormatStats(label, stats) << "\n";
        // Full scale is 1.0; anything louder doesn't fit the 16-bit output, and NaN or Inf has no
        // PCM value.
        if (stats.NonFinite > 0 || stats.Peak > 1.0) {
            Ok = false;
        }
        std::string error;
        if (!Qiluan::Engine::WriteWavFile(file.string(), samples.data(),
                                          static_cast<int64_t>(samples.size() / 2), 2, rate,
                                          Qiluan::Engine::WavSampleFormat::Pcm16, &error)) {
            std::cerr << error << "\n";
            Ok = false;
        }
    }

    // The label names the file and, prefixed with the folder, the table row: "fixed/PortalWarp" is
    // fixed/PortalWarp.wav. The clip is dereferenced, so it must not be null.
    void AddClip(const fs::path& folder, const std::string& label, const AudioClipHandle& clip) {
        Add(folder / (label + ".wav"), folder.filename().string() + "/" + label, clip->Samples,
            clip->SampleRate);
    }
};

void DumpFixed(const fs::path& root, Report& report) {
    const fs::path folder = root / "fixed";
    fs::create_directories(folder);
    const auto set = TangAudioEngine::BuildFixedClips();
    report.AddClip(folder, "MortiseBlocked", set.BlockedClip);
    report.AddClip(folder, "PortalWarp", set.PortalClip);
    report.AddClip(folder, "UiJadeTap", set.UiClickClip);
    report.AddClip(folder, "UiSilkChime", set.UiDrawerClip);
    report.AddClip(folder, "TwilightDrone", set.FallbackAmbientClip);
}

void DumpMode(const fs::path& root, int mode, Report& report) {
    const fs::path folder = root / ("mode" + std::to_string(mode));
    fs::create_directories(folder);
    const auto set = TangAudioEngine::BuildModeKeyedClips(mode);
    // The number of variants comes from the built set, so adding one there needs no change here.
    for (size_t i = 0; i < set.StepClips.size(); ++i) {
        report.AddClip(folder, "MarbleStep_" + std::to_string(i), set.StepClips[i]);
    }
    for (size_t i = 0; i < set.WheelClips.size(); ++i) {
        report.AddClip(folder, "ArmillaryTurn_" + std::to_string(i), set.WheelClips[i]);
    }
    report.AddClip(folder, "GuzhengBloom_Optical", set.OpticalClip);
    report.AddClip(folder, "YinYangBell_ToggleSeal", set.ToggleSealClip);
    report.AddClip(folder, "GuzhengBloom_AltarSeal", set.AltarSealClip);
    report.AddClip(folder, "VictoryCascade", set.VictoryClip);
}

// The scripted 20 s scene: the game's own playback path over the offline mixer, with no music
// files present so the drone stands in for the tracks.
void DumpMix(const fs::path& root, Report& report) {
    constexpr int Rate = 44100;
    // Exactly 735 frames per block, so the script advances in steps of 1/60 s, like a game running
    // at 60 frames per second.
    constexpr int FrameBlock = Rate / 60;
    Qiluan::Engine::AudioMixer mixer(Rate);
    TangAudioEngine audio(mixer, [](const std::string&) -> AudioClipHandle { return nullptr; });
    audio.Initialize();

    struct Cue {
        double At;
        std::function<void()> Fire;
    };
    // Cues must be listed in ascending time, because the playback loop below only looks at the
    // next unfired one. They hold audio by reference and are declared after it, so they are
    // destroyed first.
    std::vector<Cue> cues{{1.5, [&] {
                               audio.PlayChapterMusic(1);
                           }}};
    // Seven footsteps from 2.0 s to 4.4 s. step is captured by value, since the loop variable is
    // gone by the time the cue fires.
    for (int step = 0; step < 7; ++step) {
        cues.push_back({2.0 + 0.4 * step, [&audio, step] {
                            audio.PlayFootstep(step);
                        }});
    }
    cues.push_back({5.0, [&] {
                        audio.PlayMechanismMove(1);
                    }});
    cues.push_back({6.5, [&] {
                        audio.PlayBlocked();
                    }});
    cues.push_back({7.5, [&] {
                        audio.PlayOpticalAlign();
                    }});
    cues.push_back({9.0, [&] {
                        audio.PlaySealActivate(false);
                    }});
    cues.push_back({10.5, [&] {
                        audio.PlaySealActivate(true);
                    }});
    cues.push_back({12.0, [&] {
                        audio.PlayPortalWarp();
                    }});
    cues.push_back({13.2, [&] {
                        audio.PlayUiClick();
                    }});
    cues.push_back({14.0, [&] {
                        audio.PlayVictory();
                    }});

    size_t next = 0;
    const std::vector<float> mix = Qiluan::Engine::RenderOffline(mixer, 20.0, FrameBlock, [&](double t) {
        // No time has passed before the first block, so the crossfade only advances from the
        // second one on, by one block's duration.
        if (t > 0.0) {
            audio.AdvanceCrossfade(static_cast<double>(FrameBlock) / Rate);
        }
        // A cue fires at the first block starting at or after its time, so up to 1/60 s late. The
        // tiny tolerance stops rounding in t from pushing it one block further. The loop lets
        // several cues due in the same block all fire.
        while (next < cues.size() && cues[next].At <= t + 1e-9) {
            cues[next++].Fire();
        }
    });
    report.Add(root / "mix_20s.wav", "mix_20s (scripted scene)", mix, Rate);
}

} // namespace

int main(int argc, char** argv) {
    fs::path root = "sfx-dump";
    Qiluan::Engine::CommandLine cli(
        "qiluan-sfx-dump", "Writes every synthesized clip and a scripted 20 s mix as WAV, with figures.");
    cli.AddOutputFolder(root, "where the WAV files go (default sfx-dump)");
    if (const auto exit = cli.Parse(argc, argv)) {
        return *exit;
    }
    std::error_code ec;
    fs::create_directories(root, ec);
    if (ec) {
        std::cerr << "cannot create " << root << ": " << ec.message() << "\n";
        return 1;
    }
    Report report;
    report.Text << Qiluan::SfxDump::StatsHeader() << "\n";
    DumpFixed(root, report);
    for (int mode = 0; mode < TangAudioEngine::ModeCount; ++mode) {
        DumpMode(root, mode, report);
    }
    DumpMix(root, report);

    std::ofstream(root / "stats.txt") << report.Text.str();
    std::cout << report.Text.str();
    std::cout << (report.Ok ? "all clips finite and within full scale\n" : "PROBLEMS FOUND\n");
    return report.Ok ? 0 : 2;
}
