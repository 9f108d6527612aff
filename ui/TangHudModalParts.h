// The widgets and state of the modals over every screen (hint, video preview, record boards, backup, codex).
#pragma once

#include "services/RewardedAdSession.h"
#include "ui/TangUiKit.h"
#include "ui/UiThemeTokens.h"

#include <memory>

namespace Qiluan::UI {

// How long the preview overlay stands in for a video, in real seconds.
inline constexpr float AdPreviewDuration = 3.0f;

struct HintModalParts {
    UiNode* Panel = nullptr;
    UiNode* Title = nullptr;
    UiNode* Metric = nullptr;
    UiNode* Body = nullptr;
    PillButtonParts Watch;
};

struct AdPreviewParts {
    UiNode* Panel = nullptr;
    UiNode* Countdown = nullptr;
    UiNode* Fill = nullptr;
    std::shared_ptr<Services::RewardedAdSession> Session; // the one being previewed, or none
    float Elapsed = 0.0f;
};

struct LeaderboardParts {
    UiNode* Panel = nullptr;
    PillButtonParts TabScore;
    PillButtonParts TabSteps;
    UiNode* SelfRank = nullptr;
    UiNode* SelfScore = nullptr;
    UiNode* RowsRoot = nullptr; // rows are rebuilt on every answer
    UiNode* Status = nullptr;
    PillButtonParts OpenNative;
    bool ShowStepsBoard = false;
};

struct CloudSaveParts {
    UiNode* Panel = nullptr;
    UiNode* User = nullptr;
    UiNode* Progress = nullptr;
    UiNode* Status = nullptr;
    PillButtonParts Sync;
};

struct CodexParts {
    UiNode* Panel = nullptr;
    PillButtonParts Tabs[3];
    UiNode* RowsRoot = nullptr; // cards are rebuilt on every opening and tab change
    PillButtonParts ToHint;
    int TabIndex = 0;
};

// A persistent widget and the token it is painted with, so the modals follow the chapter's colours.
struct ModalTint {
    UiNode* Node = nullptr;
    Color UiThemeTokens::*Token = nullptr;
    float Alpha = -1.0f; // below 0: the token's own alpha
};

struct TangHudModalParts {
    HintModalParts Hint;
    AdPreviewParts Preview;
    LeaderboardParts Board;
    CloudSaveParts Cloud;
    CodexParts Codex;
    std::vector<ModalTint> Tints;
};

} // namespace Qiluan::UI
