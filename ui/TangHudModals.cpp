// What the modals share: their shell (scrim, card, ring, close button), their colours, the back key that
// closes the topmost one, and the screens' way of putting them away.
#include "ui/TangHudController.h"

#include "ui/TangUiSpriteFactory.h"

namespace Qiluan::UI {

using Engine::UI::Image;
using Engine::UI::ImageType;

void TangHudController::SetPlatformService(Services::TapPlatformService* platform) {
    if (_platform == platform) {
        return;
    }
    if (_platform) {
        _platform->SetPreviewAdHandler(nullptr);
    }
    _platform = platform;
    if (_platform) {
        _platform->SetPreviewAdHandler(this);
        _model.RetryForRankHintSteps = HintStepsPerReward();
    }
}

void TangHudController::BuildModals() {
    BuildHintAdModal();
    BuildAdPreviewModal();
    BuildLeaderboardModal();
    BuildCloudSaveModal();
    BuildCodexModal();
}

void TangHudController::UpdateModals(float unscaledDt) {
    UpdatePreviewCountdown(unscaledDt);
}

namespace {

void Paint(const ModalTint& tint, const UiThemeTokens& theme) {
    const Color token = theme.*tint.Token;
    const Color c = tint.Alpha < 0.0f ? token : WithAlpha(token, tint.Alpha);
    if (tint.Node->Image) {
        tint.Node->Image->Color = c;
    } else if (tint.Node->Text) {
        tint.Node->Text->Color = c;
    }
}

} // namespace

void TangHudController::TintModal(UiNode* node, Color UiThemeTokens::*token, float alpha) {
    if (node == nullptr || token == nullptr) {
        return;
    }
    _modals.Tints.push_back({node, token, alpha});
    Paint(_modals.Tints.back(), _theme);
}

void TangHudController::ApplyModalTheme() {
    for (const ModalTint& tint : _modals.Tints) {
        Paint(tint, _theme);
    }
    // Tabs show their selection in the fill; rebuilt rows and cards take the colours when next built.
    if (_modals.Board.TabScore.Background && _modals.Board.TabSteps.Background) {
        _modals.Board.TabScore.Background->Image->Color =
            _modals.Board.ShowStepsBoard ? _theme.RowSurface : _theme.ActionFill;
        _modals.Board.TabSteps.Background->Image->Color =
            _modals.Board.ShowStepsBoard ? _theme.ActionFill : _theme.RowSurface;
    }
    for (int i = 0; i < 3; ++i) {
        if (UiNode* bg = _modals.Codex.Tabs[i].Background) {
            bg->Image->Color = i == _modals.Codex.TabIndex ? _theme.ActionFill : _theme.RowSurface;
        }
    }
}

UiNode& TangHudController::BuildModalShell(const std::string& panelName, float scrimAlpha,
                                           const std::string& cardName, glm::vec2 cardSize,
                                           Color UiThemeTokens::*ringToken, float ringAlpha,
                                           const std::string& closeName, float closeInset,
                                           float closeDiameter, float closeIcon, UiNode*& panelOut) {
    TangUiKit& kit = *_kit;
    const UiThemeTokens& t = _theme;
    UiNode& panel = kit.CreateFullRect(panelName, _canvas->Root());
    panelOut = &panel;
    panel.Image = Image{nullptr, WithAlpha(t.ScrimTint, scrimAlpha), ImageType::Simple,
                        Engine::UI::AspectMode::Stretch, true};
    TintModal(&panel, &UiThemeTokens::ScrimTint, scrimAlpha);

    UiNode& card = panel.AddChild(cardName);
    card.Rect.AnchorAt({0.5f, 0.5f}, cardSize);
    card.Image = Image{_sprites.GetRoundedRect(128, 28, 0, false), t.ModalSurface, ImageType::Sliced,
                       Engine::UI::AspectMode::Stretch, true};
    TintModal(&card, &UiThemeTokens::ModalSurface);
    UiNode& ring =
        kit.CreateSlicedOverlay("Ring", card, _sprites.GetRoundedRect(128, 28, 2.4f, true),
                                ringAlpha < 0.0f ? t.*ringToken : WithAlpha(t.*ringToken, ringAlpha));
    TintModal(&ring, ringToken, ringAlpha);

    if (!closeName.empty()) {
        UiNode* target = &panel;
        const CircleButtonParts close = kit.CreateCircleIconButton(
            closeName, card, TangUiIconKind::Close, {1.0f, 1.0f}, {-closeInset, -closeInset}, closeDiameter,
            closeIcon, t.RowSurface, t.Hairline, t.TextPrimary, [target] { target->SetActive(false); });
        TintModal(close.Background, &UiThemeTokens::RowSurface);
        TintModal(close.Ring, &UiThemeTokens::Hairline);
        TintModal(close.Icon, &UiThemeTokens::TextPrimary);
    }
    return card;
}

bool TangHudController::HandleBackKey() {
    // The topmost open modal is the one drawn last among the canvas's children.
    UiNode* const candidates[] = {_modals.Hint.Panel,  _modals.Preview.Panel, _modals.Board.Panel,
                                  _modals.Cloud.Panel, _modals.Codex.Panel,   _drawer};
    UiNode* top = nullptr;
    for (UiNode* n : candidates) {
        if (n && n->ActiveSelf() && (top == nullptr || n->SiblingIndex() > top->SiblingIndex())) {
            top = n;
        }
    }
    if (top == nullptr) {
        return false;
    }
    if (top == _modals.Preview.Panel) {
        CancelPreviewAd(); // leaving the video early is giving up on its reward
    } else {
        top->SetActive(false);
    }
    return true;
}

void TangHudController::HideSubModals() {
    HideHintNudgeBubble();
    for (UiNode* n : {_modals.Hint.Panel, _modals.Board.Panel, _modals.Cloud.Panel, _modals.Codex.Panel}) {
        if (n) {
            n->SetActive(false);
        }
    }
}

bool TangHudController::IsHintModalShown() const {
    return _modals.Hint.Panel && _modals.Hint.Panel->ActiveSelf();
}
bool TangHudController::IsPreviewOverlayShown() const {
    return _modals.Preview.Panel && _modals.Preview.Panel->ActiveSelf();
}
bool TangHudController::IsLeaderboardShown() const {
    return _modals.Board.Panel && _modals.Board.Panel->ActiveSelf();
}
bool TangHudController::IsCloudSaveShown() const {
    return _modals.Cloud.Panel && _modals.Cloud.Panel->ActiveSelf();
}
bool TangHudController::IsCodexShown() const {
    return _modals.Codex.Panel && _modals.Codex.Panel->ActiveSelf();
}

} // namespace Qiluan::UI
