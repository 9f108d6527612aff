// Playback side of TangAudioEngine: sources, clip sets, music cross-fades, mute, one-shots.
#include "audio/TangAudioEngine.h"

#include "engine/Engine.h"
#include "engine/audio/AudioStream.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numbers>

namespace Qiluan::Audio {

namespace {

// |index| mod count without overflow for the most negative int.
size_t WrapIndex(int index, size_t count) {
    const int64_t magnitude = std::llabs(static_cast<int64_t>(index));
    return static_cast<size_t>(magnitude % static_cast<int64_t>(count));
}

} // namespace

TangAudioEngine::TangAudioEngine(Engine::AudioMixer& mixer, Engine::AudioClipLoader musicLoader)
    : _mixer(mixer), _musicLoader(std::move(musicLoader)) {}

void TangAudioEngine::Initialize() {
    TangStartupClips clips;
    clips.Fixed = BuildFixedClips();
    // The title music builds the mode-0 set itself (it always does), so building it here as well would only
    // synthesize the same clips twice at start-up.
    InitializeSources(std::move(clips.Fixed));
}

void TangAudioEngine::Initialize(TangStartupClips clips) {
    _modeZeroAhead = std::move(clips.ModeZero);
    InitializeSources(std::move(clips.Fixed));
}

void TangAudioEngine::InitializeSources(TangFixedClipSet fixed) {
    _sfxSource = _mixer.CreateSource();
    _sfxSource.SetLoop(false);
    _sfxSource.SetVolume(1.0f);
    for (Engine::AudioSource* deck : {&_bgmA, &_bgmB}) {
        *deck = _mixer.CreateSource();
        deck->SetLoop(true);
        deck->SetVolume(0.0f);
    }
    SetMuted(_isMuted); // a mute chosen before start-up holds for the new sources too

    _blockedClip = fixed.BlockedClip;
    _portalClip = fixed.PortalClip;
    _uiClickClip = fixed.UiClickClip;
    _uiDrawerClip = fixed.UiDrawerClip;
    _fallbackAmbientClip = fixed.FallbackAmbientClip;
    PlayTitleMusic();
}

void TangAudioEngine::RebuildModeKeyedSfx(int modeIndex) {
    _currentModeIndex = std::clamp(modeIndex, 0, ModeCount - 1);
    // Replacing the handles releases the old clips; one still sounding finishes in the mixer.
    TangModeKeyedClipSet set =
        _currentModeIndex == 0 && _modeZeroAhead ? *_modeZeroAhead : BuildModeKeyedClips(_currentModeIndex);
    _stepClips = std::move(set.StepClips);
    _wheelClips = std::move(set.WheelClips);
    _opticalClip = std::move(set.OpticalClip);
    _toggleSealClip = std::move(set.ToggleSealClip);
    _altarSealClip = std::move(set.AltarSealClip);
    _victoryClip = std::move(set.VictoryClip);
}

void TangAudioEngine::PlayTitleMusic() {
    _currentTrackTitle = TitleTrackTitle;
    // Always rebuilt, even when mode 0 is current: the title has no chapter of its own.
    RebuildModeKeyedSfx(0);
    CrossfadeToResource(std::string(TitleBgmResource), TitleMusicVolume);
}

void TangAudioEngine::PlayChapterMusic(int chapterIndex) {
    const int mode = ModeForChapter(chapterIndex);
    _currentTrackTitle = ChapterTrackTitles[mode];
    if (mode != _currentModeIndex) {
        RebuildModeKeyedSfx(mode);
    }
    CrossfadeToResource(std::string(ChapterBgmResources[mode]), ChapterMusicVolume);
}

void TangAudioEngine::CrossfadeToResource(const std::string& resourcePath, float targetVolume) {
    if (_currentBgmKey && *_currentBgmKey == resourcePath) {
        return; // the same track is never restarted
    }
    // The key is taken even when loading fails, so a missing track is not retried every time (only when
    // the host says more files have come: RetryMissingMusic).
    _currentBgmKey = resourcePath;
    _currentBgmVolume = targetVolume;
    Engine::AudioClipHandle clip = LoadMusic(resourcePath);
    _playingFallbackMusic = !clip;
    CrossfadeToClip(clip ? std::move(clip) : _fallbackAmbientClip, targetVolume);
}

void TangAudioEngine::RetryMissingMusic() {
    if (!_currentBgmKey || !_playingFallbackMusic) {
        return;
    }
    Engine::AudioClipHandle clip = LoadMusic(*_currentBgmKey);
    if (!clip) {
        return; // still missing: the drone plays on undisturbed
    }
    _playingFallbackMusic = false;
    CrossfadeToClip(std::move(clip), _currentBgmVolume);
}

bool TangAudioEngine::FallBackIfMusicBroke() {
    if (_playingFallbackMusic) {
        return false;
    }
    const Engine::AudioClipHandle& playing = (_usingDeckA ? _bgmA : _bgmB).Clip();
    if (!playing || !playing->Stream || !playing->Stream->Failed()) {
        return false;
    }
    _playingFallbackMusic = true;
    CrossfadeToClip(_fallbackAmbientClip, _currentBgmVolume);
    return true;
}

Engine::AudioClipHandle TangAudioEngine::LoadMusic(const std::string& resourcePath) const {
    Engine::AudioClipHandle clip = _musicLoader ? _musicLoader(resourcePath) : nullptr;
    return clip && Engine::IsPlayableClip(*clip) ? clip : nullptr;
}

void TangAudioEngine::CrossfadeToClip(Engine::AudioClipHandle clip, float targetVolume) {
    if (!clip) {
        return;
    }
    _usingDeckA = !_usingDeckA;
    Engine::AudioSource& incoming = _usingDeckA ? _bgmA : _bgmB;
    Engine::AudioSource& outgoing = _usingDeckA ? _bgmB : _bgmA;
    incoming.SetClip(std::move(clip));
    incoming.SetMute(_isMuted);
    incoming.SetVolume(0.0f);
    incoming.Play();

    // A newer fade takes over where the running one stands: the deck that was fading in now
    // fades out from the volume it had reached.
    CrossfadeTask task;
    task.Incoming = &incoming;
    task.Outgoing = &outgoing;
    task.TargetVolume = targetVolume;
    task.StartOut = outgoing.IsPlaying() ? outgoing.Volume() : 0.0f;
    task.Duration = CrossfadeSeconds;
    _fadeTask = task;
}

void TangAudioEngine::Update(float deltaTime) {
    Engine::Engine* engine = GetEngine();
    if (FallBackIfMusicBroke() && engine != nullptr) {
        engine->GetLog().Warning("[Audio] the music " + _currentBgmKey.value_or("") +
                                 " broke off (its file is damaged); playing the drone instead");
    }
    if (engine != nullptr) {
        const uint64_t added = engine->GetResources().FilesAddedCount();
        if (added != _resourceFilesAddedSeen) {
            _resourceFilesAddedSeen = added;
            const bool wasFallback = _playingFallbackMusic;
            RetryMissingMusic();
            if (wasFallback && !_playingFallbackMusic) {
                engine->GetLog().Info("[Audio] music now in place: " + *_currentBgmKey);
            }
        }
    }
    AdvanceCrossfade(engine != nullptr ? engine->GetTime().RealDeltaTime : deltaTime);
}

void TangAudioEngine::AdvanceCrossfade(double realDeltaSeconds) {
    if (!_fadeTask) {
        return;
    }
    CrossfadeTask& task = *_fadeTask;
    if (task.Elapsed < task.Duration) {
        task.Elapsed += std::max(0.0, realDeltaSeconds);
        const double a = std::clamp(task.Elapsed / task.Duration, 0.0, 1.0);
        // Equal power: the summed loudness stays level through the fade.
        task.Incoming->SetVolume(
            static_cast<float>(std::sin(a * std::numbers::pi / 2.0) * task.TargetVolume));
        if (task.Outgoing->IsPlaying()) {
            task.Outgoing->SetVolume(
                static_cast<float>(std::cos(a * std::numbers::pi / 2.0) * task.StartOut));
        }
    }
    if (task.Elapsed >= task.Duration) {
        FinishCrossfade();
    }
}

void TangAudioEngine::FinishCrossfade() {
    CrossfadeTask& task = *_fadeTask;
    task.Incoming->SetVolume(task.TargetVolume);
    task.Outgoing->SetVolume(0.0f);
    task.Outgoing->Stop();
    _fadeTask.reset();
}

void TangAudioEngine::SetMuted(bool muted) {
    _isMuted = muted;
    // The decks keep running silently so unmuting resumes the music in place.
    _sfxSource.SetMute(muted);
    _bgmA.SetMute(muted);
    _bgmB.SetMute(muted);
}

void TangAudioEngine::PlayEffect(const Engine::AudioClipHandle& clip, float volume) {
    // While muted nothing is queued, so unmuting never replays missed effects.
    if (_isMuted || !clip || !_sfxSource.IsValid()) {
        return;
    }
    _sfxSource.PlayOneShot(clip, volume);
}

void TangAudioEngine::PlayUiClick() {
    PlayEffect(_uiClickClip, 0.34f);
}
void TangAudioEngine::PlayUiDrawer() {
    PlayEffect(_uiDrawerClip, 0.30f);
}
void TangAudioEngine::PlayFootstep(int stepIndex) {
    PlayEffect(_stepClips[WrapIndex(stepIndex, _stepClips.size())], 0.24f);
}
void TangAudioEngine::PlayMechanismMove(int mechState) {
    PlayEffect(_wheelClips[WrapIndex(mechState, _wheelClips.size())], 0.46f);
}
void TangAudioEngine::PlayBlocked() {
    PlayEffect(_blockedClip, 0.40f);
}
void TangAudioEngine::PlayOpticalAlign() {
    PlayEffect(_opticalClip, 0.42f);
}
void TangAudioEngine::PlaySealActivate(bool isAltarSeal) {
    if (isAltarSeal) {
        PlayEffect(_altarSealClip, 0.54f);
    } else {
        PlayEffect(_toggleSealClip, 0.44f);
    }
}
void TangAudioEngine::PlayPortalWarp() {
    PlayEffect(_portalClip, 0.46f);
}
void TangAudioEngine::PlayVictory() {
    PlayEffect(_victoryClip, 0.62f);
}

TangFixedClipSet TangAudioEngine::FixedClips() const {
    return {_blockedClip, _portalClip, _uiClickClip, _uiDrawerClip, _fallbackAmbientClip};
}

TangModeKeyedClipSet TangAudioEngine::ModeKeyedClips() const {
    return {_stepClips, _wheelClips, _opticalClip, _toggleSealClip, _altarSealClip, _victoryClip};
}

} // namespace Qiluan::Audio
