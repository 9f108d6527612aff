// qiluan-compose: writes the game's six music tracks (OGG Vorbis) from its own synthesis voices, and a
// listening report: loudness, true peak, the loop seam, a spectrogram per track and a check that the
// first ten seconds mixed with the chapter's effects do not clip.
//
//   qiluan-compose <resources dir> [--report <dir>]
#include "audio/TangAudioEngine.h"
#include "engine/Image.h"
#include "engine/audio/AudioFile.h"
#include "tools/compose/Composition.h"
#include "tools/compose/Measure.h"
#include "tools/compose/OggWriter.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <future>
#include <string>

using namespace Qiluan;

namespace {

constexpr int Rate = 44100;
constexpr double TargetLufs = -18.0;
constexpr double CeilingDbtp = -3.6; // leaves the codec room to stay under -3 dBTP
constexpr float Quality = 0.05f;

bool WriteBytes(const std::filesystem::path& file, const std::vector<uint8_t>& bytes) {
    std::error_code ec;
    std::filesystem::create_directories(file.parent_path(), ec);
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

// The first ten seconds as a player hears them: music at its deck volume under a busy run of the
// chapter's effects at their play volumes. Returns the peak of the plain sum (before the limiter).
double MixWithEffectsPeak(const std::vector<float>& music, int mode, float musicVolume) {
    using Audio::TangAudioEngine;
    const auto& s = TangAudioEngine::ChapterScalesHz[mode];
    const size_t frames = 10 * Rate;
    std::vector<double> mix(2 * frames, 0.0);
    for (size_t i = 0; i < 2 * frames && i < music.size(); ++i) {
        mix[i] = music[i] * musicVolume;
    }
    auto add = [&](const Engine::AudioClip& clip, double at, float volume) {
        const size_t start = static_cast<size_t>(at * Rate);
        for (int f = 0; f < clip.FrameCount && start + f < frames; ++f) {
            mix[2 * (start + f)] += clip.Samples[2 * f] * volume;
            mix[2 * (start + f) + 1] += clip.Samples[2 * f + 1] * volume;
        }
    };
    for (int step = 0; step < 12; ++step) {
        add(TangAudioEngine::SynthesizeMarbleStepWithJadeHarmonic(s[step % 5], 0.17), 0.5 + 0.32 * step,
            0.24f);
    }
    add(TangAudioEngine::SynthesizeArmillaryTurn(s[2] * 0.5, 0.72), 4.4, 0.46f);
    const std::array<double, 4> optical{s[0], s[2], s[3], s[5]};
    add(TangAudioEngine::SynthesizeKarplusGuzhengArpeggio(optical, 0.055, 1.25), 4.6, 0.42f);
    add(TangAudioEngine::SynthesizeDualBronzeBell(s[0] * 0.5, s[3] * 0.5, 0.95), 5.5, 0.44f);
    const std::array<double, 5> altar{s[0], s[1], s[3], s[4], s[5]};
    add(TangAudioEngine::SynthesizeKarplusGuzhengArpeggio(altar, 0.068, 1.55), 6.0, 0.54f);
    add(TangAudioEngine::SynthesizeGrandVictoryCascade(s), 6.6, 0.62f);
    double peak = 0;
    for (double v : mix) {
        peak = std::max(peak, std::fabs(v));
    }
    return peak;
}

// Composes, renders, encodes and (with a report folder) measures one track; returns its report lines.
std::string BakeTrack(const Tools::TrackPlan& plan, const std::filesystem::path& resources,
                      const std::filesystem::path& report, bool& ok) {
    char line[1024];
    std::string text;
    do {
        const Tools::Score score = Tools::Compose(plan);
        std::vector<float> loop = Tools::RenderLoop(plan, score);
        const double lufs = Tools::IntegratedLoudness(loop, Rate);
        const double tp = Tools::TruePeakDb(loop);
        const double gainDb = std::min(TargetLufs - lufs, CeilingDbtp - tp);
        const float gain = static_cast<float>(std::pow(10.0, gainDb / 20.0));
        for (float& v : loop) {
            v *= gain;
        }
        const std::string name = std::filesystem::path(plan.Resource).filename().string();
        const std::vector<uint8_t> ogg = Tools::EncodeOggVorbis(loop, Rate, Quality, name);
        const auto file = resources / (plan.Resource + ".ogg");
        if (ogg.empty() || !WriteBytes(file, ogg)) {
            std::snprintf(line, sizeof line, "qiluan-compose: cannot write %s\n", file.string().c_str());
            text += line;
            ok = false;
            break;
        }
        std::snprintf(line, sizeof line, "%s  %.1f s  %d bars at %.0f bpm  %zu bytes\n",
                      file.string().c_str(), static_cast<double>(loop.size() / 2) / Rate, score.Bars,
                      plan.Bpm, ogg.size());
        text += line;
        if (report.empty()) {
            break;
        }
        // Measured on what the game will decode, not on what went into the encoder.
        std::string error;
        auto decoded = Engine::DecodeOggVorbis(ogg, name, &error);
        if (!decoded || decoded->Channels != 2) {
            std::snprintf(line, sizeof line, "qiluan-compose: %s does not decode: %s\n", name.c_str(),
                          error.c_str());
            text += line;
            ok = false;
            break;
        }
        const std::vector<float>& heard = decoded->Samples;
        const Tools::SeamReport seam = Tools::MeasureSeam(heard, Rate);
        const double mixPeak =
            MixWithEffectsPeak(heard, plan.Mode, plan.Resource == "Audio/BGM_MainMenu" ? 0.34f : 0.30f);
        std::snprintf(line, sizeof line,
                      "  decoded %d frames (rendered %zu)  integrated %.1f LUFS  true peak %.2f dBTP  "
                      "seam jump %.4f (99.9%% of steps below %.4f)  level step %.2f dB  "
                      "first 10 s with effects: peak %.3f%s\n",
                      decoded->FrameCount, loop.size() / 2, Tools::IntegratedLoudness(heard, Rate),
                      Tools::TruePeakDb(heard), seam.SeamJump, seam.TypicalJump99_9, seam.LevelStepDb,
                      mixPeak, mixPeak > 1.0 ? "  CLIPS" : "  (no clipping)");
        text += line;
        ok = ok && mixPeak <= 1.0;
        const Engine::Image spectrogram = Tools::Spectrogram(heard, Rate, 1200, 400);
        Engine::WritePng(report / (name + "_spectrogram.png"), spectrogram);
    } while (false);
    return text;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2 && !(argc == 4 && std::string(argv[2]) == "--report")) {
        std::fprintf(stderr, "usage: qiluan-compose <resources dir> [--report <dir>]\n");
        return 2;
    }
    const std::filesystem::path resources = argv[1];
    const std::filesystem::path report = argc == 4 ? std::filesystem::path(argv[3]) : std::filesystem::path();
    // Tracks are independent: bake them side by side, report them in order.
    const std::vector<Tools::TrackPlan> plans = Tools::AllTracks();
    std::vector<char> oks(plans.size(), 1);
    std::vector<std::future<std::string>> jobs;
    for (size_t i = 0; i < plans.size(); ++i) {
        jobs.push_back(std::async(std::launch::async, [&, i] {
            bool trackOk = true;
            std::string text = BakeTrack(plans[i], resources, report, trackOk);
            oks[i] = trackOk ? 1 : 0;
            return text;
        }));
    }
    bool ok = true;
    for (size_t i = 0; i < jobs.size(); ++i) {
        std::fputs(jobs[i].get().c_str(), stdout);
        ok = ok && oks[i] != 0;
    }
    return ok ? 0 : 1;
}
