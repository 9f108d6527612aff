// Routes the controller's sound calls to the synthesized audio engine component, while it exists.
#pragma once

#include "audio/TangAudioEngine.h"
#include "engine/Scene.h"
#include "gameplay/GameCollaborators.h"

namespace Qiluan::Gameplay {

class TangAudioBridge final : public IGameAudio {
public:
    explicit TangAudioBridge(Audio::TangAudioEngine& audio) : _audio(&audio) {}
    Audio::TangAudioEngine* Get() const { return _audio.Get(); }

    void PlayTitleMusic() override {
        Call([](auto& a) { a.PlayTitleMusic(); });
    }
    void PlayChapterMusic(int chapterIndex) override {
        Call([=](auto& a) { a.PlayChapterMusic(chapterIndex); });
    }
    void PlayFootstep(int stepIndex) override {
        Call([=](auto& a) { a.PlayFootstep(stepIndex); });
    }
    void PlayMechanismMove(int mechState) override {
        Call([=](auto& a) { a.PlayMechanismMove(mechState); });
    }
    void PlayBlocked() override {
        Call([](auto& a) { a.PlayBlocked(); });
    }
    void PlayOpticalAlign() override {
        Call([](auto& a) { a.PlayOpticalAlign(); });
    }
    void PlaySealActivate(bool isAltarSeal) override {
        Call([=](auto& a) { a.PlaySealActivate(isAltarSeal); });
    }
    void PlayPortalWarp() override {
        Call([](auto& a) { a.PlayPortalWarp(); });
    }
    void PlayVictory() override {
        Call([](auto& a) { a.PlayVictory(); });
    }
    void ToggleMute() override {
        Call([](auto& a) { a.ToggleMute(); });
    }

private:
    // A template so that each lambda is called directly, without a std::function. It runs before
    // Call returns and is not stored, so its copied arguments need not live longer.
    template <class F>
    void Call(F&& f) {
        if (Audio::TangAudioEngine* audio = _audio.Get()) {
            f(*audio);
        }
    }
    Engine::ComponentRef<Audio::TangAudioEngine> _audio;
};

} // namespace Qiluan::Gameplay
