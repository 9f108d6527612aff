// A busy, unchanging interface screen for the UI benchmarks: four columns of ten cards, each a sliced panel
// with a ring, five icon pips and a caption; overlapping textures for the batcher to sort out.
#pragma once

#include "engine/ui/Canvas.h"
#include "ui/TangUiSpriteFactory.h"

#include <span>

namespace Bench {

// Card n's caption is captions[n % size]; with no captions the cards carry no text at all.
inline void BuildBusyScreen(Qiluan::Engine::UI::Canvas& canvas, const Qiluan::Engine::UI::FontPtr& font,
                            std::span<const char* const> captions) {
    using namespace Qiluan::Engine::UI;
    using Qiluan::UI::TangUiIconKind;
    Qiluan::UI::TangUiSpriteFactory sprites;
    const auto panel = sprites.GetRoundedRect(128, 22, 0, false);
    const auto ring = sprites.GetRoundedRect(128, 22, 2.2f, true);
    const auto icon = sprites.GetIcon(TangUiIconKind::SealLit, 64);
    size_t cards = 0;
    for (int column = 0; column < 4; ++column) {
        UiNode& col = canvas.Root().AddChild("Column");
        col.Rect.AnchorAt({0.125f + 0.25f * static_cast<float>(column), 0.5f}, {260, 1800});
        col.Layout = LayoutGroup{LayoutAxis::Vertical, 8, {}, TextAnchor::UpperCenter, true};
        for (int row = 0; row < 10; ++row, ++cards) {
            UiNode& card = col.AddChild("Card");
            card.Rect.SizeDelta = {250, 160};
            card.Image =
                Image{panel, {0.14f, 0.12f, 0.21f, 0.78f}, ImageType::Sliced, AspectMode::Stretch, true};
            UiNode& r = card.AddChild("Ring");
            r.Rect.Stretch();
            r.Image = Image{ring, {0.96f, 0.83f, 0.5f, 0.45f}, ImageType::Sliced, AspectMode::Stretch, false};
            for (int k = 0; k < 5; ++k) {
                UiNode& pip = card.AddChild("Pip");
                pip.Rect.AnchorAt({0.15f + 0.15f * static_cast<float>(k), 0.2f}, {30, 30});
                pip.Image =
                    Image{icon, {0.38f, 0.92f, 0.78f, 1}, ImageType::Simple, AspectMode::Stretch, false};
            }
            if (!captions.empty()) {
                UiNode& t = card.AddChild("Text");
                t.Rect.Stretch({14, 40}, {-14, -4});
                t.Text = Text{captions[cards % captions.size()],
                              font,
                              22,
                              {0.98f, 0.95f, 0.89f, 1},
                              TextAnchor::UpperLeft};
                t.Shadow = Shadow{};
            }
        }
    }
}

} // namespace Bench
