// What the modals share: their shell (scrim, card, ring, close button) and the colours that follow the
// chapter.
#include "ui/HudScreens.h"

#include <algorithm>

namespace Qiluan::UI {

using Engine::UI::Image;
using Engine::UI::ImageType;

void ModalTints::Add(UiNode& node, Color UiThemeTokens::*token, const UiThemeTokens& theme, float alpha) {
    if (token == nullptr) {
        return;
    }
    _tints.push_back(Tint{node, token, alpha});
    Paint(theme, _tints.back());
}

void ModalTints::Remove(const UiNode& node) {
    std::erase_if(_tints, [&node](const Tint& tint) { return &tint.Node.get() == &node; });
}

void ModalTints::Paint(const UiThemeTokens& theme) const {
    for (const Tint& tint : _tints) {
        Paint(theme, tint);
    }
}

void ModalTints::Paint(const UiThemeTokens& theme, const Tint& tint) {
    const Color token = theme.*tint.Token;
    const Color c = tint.Alpha < 0.0f ? token : WithAlpha(token, tint.Alpha);
    UiNode& node = tint.Node;
    if (node.Image) {
        node.Image->Color = c;
    } else if (node.Text) {
        node.Text->Color = c;
    }
}

ModalShell BuildModalShell(const HudScreenContext& ctx, ModalTints& tints, const ModalShellDesc& desc) {
    TangUiKit& kit = ctx.Kit;
    TangUiSpriteFactory& sprites = kit.Sprites();
    const UiThemeTokens& t = ctx.Theme;
    UiNode& panel = kit.CreateFullRect(desc.PanelName, ctx.Root);
    panel.Image = Image{nullptr, WithAlpha(t.ScrimTint, desc.ScrimAlpha), ImageType::Simple,
                        Engine::UI::AspectMode::Stretch, true};
    tints.Add(panel, &UiThemeTokens::ScrimTint, t, desc.ScrimAlpha);

    UiNode& card = panel.AddChild(desc.CardName);
    card.Rect.AnchorAt({0.5f, 0.5f}, desc.CardSize);
    kit.KeepInSafeArea(card);
    card.Image = Image{sprites.GetRoundedRect(128, 28, 0, false), t.ModalSurface, ImageType::Sliced,
                       Engine::UI::AspectMode::Stretch, true};
    tints.Add(card, &UiThemeTokens::ModalSurface, t);
    const Color ring = t.*desc.RingToken;
    UiNode& ringNode =
        kit.CreateSlicedOverlay("Ring", card, sprites.GetRoundedRect(128, 28, 2.4f, true),
                                desc.RingAlpha < 0.0f ? ring : WithAlpha(ring, desc.RingAlpha));
    tints.Add(ringNode, desc.RingToken, t, desc.RingAlpha);

    if (!desc.CloseName.empty()) {
        const CircleButtonParts close = kit.CreateCircleIconButton(
            desc.CloseName, card, TangUiIconKind::Close, {1.0f, 1.0f}, {-desc.CloseInset, -desc.CloseInset},
            desc.CloseDiameter, desc.CloseIcon, t.RowSurface, t.Hairline, t.TextPrimary,
            [&panel] { panel.SetActive(false); });
        tints.Add(close.Background, &UiThemeTokens::RowSurface, t);
        tints.Add(close.Ring, &UiThemeTokens::Hairline, t);
        tints.Add(close.Icon, &UiThemeTokens::TextPrimary, t);
    }
    return ModalShell{panel, card};
}

} // namespace Qiluan::UI
