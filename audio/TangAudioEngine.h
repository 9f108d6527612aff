// The game's one sound component: synthesizes every effect (static, pure functions), tunes the
// pitched ones to the chapter's pentatonic scale, cross-fades music between two looping decks on
// real time, and offers one play call per game event. Attached to a scene object it advances its
// fades from the frame's real time; without a scene, call AdvanceCrossfade yourself.
#pragma once

#include "engine/Component.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioFile.h"
#include "engine/audio/AudioMixer.h"

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace Qiluan::Audio {

// Clips built once at start-up.
struct TangFixedClipSet {
    Engine::AudioClipHandle BlockedClip;
    Engine::AudioClipHandle PortalClip;
    Engine::AudioClipHandle UiClickClip;
    Engine::AudioClipHandle UiDrawerClip;
    Engine::AudioClipHandle FallbackAmbientClip;
};

// Clips tuned to one chapter scale; rebuilt when the scale changes.
struct TangModeKeyedClipSet {
    std::array<Engine::AudioClipHandle, 5> StepClips;
    std::array<Engine::AudioClipHandle, 6> WheelClips;
    Engine::AudioClipHandle OpticalClip;
    Engine::AudioClipHandle ToggleSealClip;
    Engine::AudioClipHandle AltarSealClip;
    Engine::AudioClipHandle VictoryClip;
};

// What start-up synthesizes: the fixed clips and mode 0's set. Pure data, so it can be built on another
// thread while the window opens and handed to Initialize.
struct TangStartupClips {
    TangFixedClipSet Fixed;
    TangModeKeyedClipSet ModeZero;
};

class TangAudioEngine : public Engine::Component {
public:
    static constexpr int SampleRate = 44100;
    static constexpr int ModeCount = 5;

    // Pentatonic scales by mode, ascending, in Hz (equal temperament, A4 = 440 Hz).
    static constexpr std::array<std::array<double, 8>, ModeCount> ChapterScalesHz{{
        {523.25, 587.33, 659.25, 783.99, 880.00, 1046.50, 1174.66, 1318.51},
        {440.00, 523.25, 587.33, 659.25, 783.99, 880.00, 1046.50, 1174.66},
        {329.63, 369.99, 440.00, 493.88, 587.33, 659.25, 739.99, 880.00},
        {493.88, 587.33, 659.25, 783.99, 880.00, 987.77, 1174.66, 1318.51},
        {523.25, 587.33, 698.46, 783.99, 880.00, 1046.50, 1174.66, 1396.91},
    }};
    static constexpr std::array<std::string_view, ModeCount> ChapterBgmResources{
        "Audio/BGM_L1_Penglai", "Audio/BGM_L2_Armillary", "Audio/BGM_L3_Dunhuang", "Audio/BGM_L4_Guanghan",
        "Audio/BGM_L5_Taiji"};
    static constexpr std::array<std::string_view, ModeCount> ChapterTrackTitles{
        "蓬莱鹤影", "璇玑星海", "瑶池飞天", "广寒玉镜", "太极鸿蒙"};
    static constexpr std::string_view TitleBgmResource = "Audio/BGM_MainMenu";
    static constexpr std::string_view TitleTrackTitle = "霓裳九天曲";
    static constexpr double CrossfadeSeconds = 1.45;
    static constexpr float TitleMusicVolume = 0.34f;
    static constexpr float ChapterMusicVolume = 0.3f;

    // ---- synthesis: pure, deterministic, each returns a new stereo 44.1 kHz clip ----
    static Engine::AudioClip SynthesizeMarbleStepWithJadeHarmonic(double freq, double duration);
    static Engine::AudioClip SynthesizeArmillaryTurn(double freq, double duration);
    static Engine::AudioClip SynthesizeMortiseBlocked(double freq, double duration);
    static Engine::AudioClip SynthesizeKarplusGuzhengArpeggio(std::span<const double> notes, double strideSec,
                                                              double duration);
    static Engine::AudioClip SynthesizeDualBronzeBell(double f1, double f2, double duration);
    static Engine::AudioClip SynthesizeCelestialPortalSweep(double duration);
    static Engine::AudioClip SynthesizeGrandVictoryCascade(std::span<const double, 8> scale);
    static Engine::AudioClip SynthesizeJadeBeadTap(double freq, double duration);
    static Engine::AudioClip SynthesizeSilkChime(double f1, double f2, double duration);
    static Engine::AudioClip SynthesizeTwilightDrone(double duration);
    // Mono plucked string without reverb.
    static std::vector<float> SynthesizeKarplusString(double freq, double duration, double brightness,
                                                      int32_t seed);
    static Engine::AudioClip CreateStereoReverbClip(std::string name, std::span<const float> mono,
                                                    double wet);

    static TangFixedClipSet BuildFixedClips();
    // modeIndex is clamped to 0 .. ModeCount - 1.
    static TangModeKeyedClipSet BuildModeKeyedClips(int modeIndex);
    // Safe to call from any thread.
    static TangStartupClips BuildStartupClips();
    // 0 for the prologue and chapter 1, then one mode per chapter up to the last scale.
    static int ModeForChapter(int chapterIndex);

    // ---- playback ----
    // musicLoader resolves a music resource path; an empty handle means "missing", which falls
    // back to the synthesized drone. The mixer must outlive this component.
    TangAudioEngine(Engine::AudioMixer& mixer, Engine::AudioClipLoader musicLoader);
    TangAudioEngine(const TangAudioEngine&) = delete;
    TangAudioEngine& operator=(const TangAudioEngine&) = delete;

    void Initialize();
    // The same start-up with its clips synthesized ahead. Mode 0's set is kept: the clips are deterministic,
    // so the title's "rebuild" of mode 0 reuses it instead of synthesizing it again on the main thread.
    void Initialize(TangStartupClips clips);
    // Advances the running cross-fade by the real (unscaled) time of one frame.
    void AdvanceCrossfade(double realDeltaSeconds);
    // Frame hook: the cross-fade follows real time, so a slowed or frozen game clock leaves it be.
    void Update(float deltaTime) override;

    void PlayTitleMusic();
    void PlayChapterMusic(int chapterIndex);
    // The track asked for last, if its file was missing or unplayable and the drone stands in, is loaded
    // again and faded in when it now plays (Update calls this when the host has added resource files).
    void RetryMissingMusic();
    // The track that plays broke off (its file is damaged past some point): the drone takes over at the
    // track's volume, as for a track that never loaded. True when it did so now (Update calls this).
    bool FallBackIfMusicBroke();
    void RebuildModeKeyedSfx(int modeIndex);

    void SetMuted(bool muted);
    void ToggleMute() { SetMuted(!_isMuted); }
    bool IsMuted() const { return _isMuted; }
    const std::string& CurrentTrackTitle() const { return _currentTrackTitle; }

    void PlayUiClick();
    void PlayUiDrawer();
    void PlayFootstep(int stepIndex);
    void PlayMechanismMove(int mechState);
    void PlayBlocked();
    void PlayOpticalAlign();
    void PlaySealActivate(bool isAltarSeal);
    void PlayPortalWarp();
    void PlayVictory();

    // ---- read-only views for the interface, tools and tests ----
    int CurrentModeIndex() const { return _currentModeIndex; }
    const std::optional<std::string>& CurrentBgmKey() const { return _currentBgmKey; }
    bool IsCrossfading() const { return _fadeTask.has_value(); }
    bool PlayingFallbackMusic() const { return _playingFallbackMusic; }
    bool UsingDeckA() const { return _usingDeckA; }
    const Engine::AudioSource& EffectSource() const { return _sfxSource; }
    const Engine::AudioSource& DeckA() const { return _bgmA; }
    const Engine::AudioSource& DeckB() const { return _bgmB; }
    TangFixedClipSet FixedClips() const;
    TangModeKeyedClipSet ModeKeyedClips() const;

private:
    struct CrossfadeTask {
        Engine::AudioSource* Incoming = nullptr;
        Engine::AudioSource* Outgoing = nullptr;
        float TargetVolume = 0.0f;
        float StartOut = 0.0f;
        double Elapsed = 0.0;
        double Duration = CrossfadeSeconds;
    };

    void InitializeSources(TangFixedClipSet fixed);
    void CrossfadeToResource(const std::string& resourcePath, float targetVolume);
    void CrossfadeToClip(Engine::AudioClipHandle clip, float targetVolume);
    Engine::AudioClipHandle LoadMusic(const std::string& resourcePath) const;
    void FinishCrossfade();
    void PlayEffect(const Engine::AudioClipHandle& clip, float volume);

    Engine::AudioMixer& _mixer;
    Engine::AudioClipLoader _musicLoader;

    Engine::AudioSource _sfxSource;
    Engine::AudioSource _bgmA;
    Engine::AudioSource _bgmB;
    bool _usingDeckA = true;
    std::optional<CrossfadeTask> _fadeTask;
    std::optional<std::string> _currentBgmKey;
    float _currentBgmVolume = 0.0f;
    bool _playingFallbackMusic = false;
    uint64_t _resourceFilesAddedSeen = 0;

    std::array<Engine::AudioClipHandle, 5> _stepClips;
    std::array<Engine::AudioClipHandle, 6> _wheelClips;
    Engine::AudioClipHandle _opticalClip;
    Engine::AudioClipHandle _toggleSealClip;
    Engine::AudioClipHandle _altarSealClip;
    Engine::AudioClipHandle _victoryClip;
    Engine::AudioClipHandle _blockedClip;
    Engine::AudioClipHandle _portalClip;
    Engine::AudioClipHandle _uiClickClip;
    Engine::AudioClipHandle _uiDrawerClip;
    Engine::AudioClipHandle _fallbackAmbientClip;

    std::optional<TangModeKeyedClipSet> _modeZeroAhead;
    int _currentModeIndex = 0;
    bool _isMuted = false;
    std::string _currentTrackTitle{TitleTrackTitle};
};

} // namespace Qiluan::Audio
