// Sound, platform and guidance as the controller reaches them, each with a do-nothing stand-in for a game
// composed without it (tests, tools, a build without the part yet).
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

// The platform facade (configuration, archive file, rewarded videos).
class IGamePlatform {
public:
    virtual ~IGamePlatform() = default;
    virtual void Initialize() = 0;
};

class NullGamePlatform final : public IGamePlatform {
public:
    void Initialize() override {}
};

// Hint guidance, stuck-player nudges and progress records, answered by the controller's later parts.
class IGameGuidance {
public:
    virtual ~IGameGuidance() = default;
    virtual void RefreshGuidanceBeacon(bool announce) = 0;
    virtual void RecordValidProgress(bool spentLastHintStep) = 0;
    virtual void RecordBlockedAttempt() = 0;
    virtual void TriggerHintNudge(const std::string& bubbleText, bool autoPopupModal,
                                  const std::string& modalTitle, const std::string& modalLead) = 0;
    virtual void ClearHintNudge() = 0;
    virtual void SaveLevelCompleted(int levelIndex, int steps) = 0;
    virtual bool IsLevelCompletedSaved(int levelIndex) const = 0;
};

class NullGameGuidance final : public IGameGuidance {
public:
    void RefreshGuidanceBeacon(bool) override {}
    void RecordValidProgress(bool) override {}
    void RecordBlockedAttempt() override {}
    void TriggerHintNudge(const std::string&, bool, const std::string&, const std::string&) override {}
    void ClearHintNudge() override {}
    void SaveLevelCompleted(int, int) override {}
    bool IsLevelCompletedSaved(int) const override { return false; }
};

} // namespace Qiluan::Gameplay
