// Sound as the controller reaches it, with a do-nothing stand-in for a game composed without it (tests,
// tools).
#pragma once

#include <string>

namespace Qiluan::Gameplay {

// Music and sound effects.
class IGameAudio {
public:
    virtual ~IGameAudio() = default;
    virtual void PlayTitleMusic() = 0;
    virtual void PlayChapterMusic(int chapterIndex) = 0;
    virtual void PlayFootstep(int stepIndex) = 0;
    virtual void PlayMechanismMove(int mechState) = 0;
    virtual void PlayBlocked() = 0;
    virtual void PlayOpticalAlign() = 0;
    virtual void PlaySealActivate(bool isAltarSeal) = 0;
    virtual void PlayPortalWarp() = 0;
    virtual void PlayVictory() = 0;
    virtual void ToggleMute() = 0;
};

class SilentGameAudio final : public IGameAudio {
public:
    void PlayTitleMusic() override {}
    void PlayChapterMusic(int) override {}
    void PlayFootstep(int) override {}
    void PlayMechanismMove(int) override {}
    void PlayBlocked() override {}
    void PlayOpticalAlign() override {}
    void PlaySealActivate(bool) override {}
    void PlayPortalWarp() override {}
    void PlayVictory() override {}
    void ToggleMute() override {}
};

} // namespace Qiluan::Gameplay
