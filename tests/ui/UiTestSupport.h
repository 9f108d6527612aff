// Shared pieces of the interface tests: an offscreen GL app with an overlay, when to skip (no GL here,
// another font), the comparison of a drawn frame against a reviewed picture in the golden directory, and a
// walk over the nodes that show.
#pragma once

#include "engine/App.h"
#include "engine/Image.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UiNode.h"
#include "engine/ui/UiOverlay.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace Qiluan::UI::Testing {

// An offscreen GL app of one screen size and an empty overlay to build the interface on.
struct OffscreenUi {
    OffscreenUi(int width, int height) : app(Engine::OffscreenGlConfig(width, height)) {}
    Engine::App app;
    Engine::UI::UiContext context;
    Engine::UI::UiOverlay ui{context};
};

// A 1080 x 2400 phone's safe area under a 120 px notch and above a 60 px gesture bar (origin bottom-left).
inline constexpr Engine::UI::Rect NotchSafeArea{0.0f, 60.0f, 1080.0f, 2400.0f - 120.0f - 60.0f};

// Why this app cannot draw, or empty when it can: without a GL context the picture tests skip, not fail.
inline std::string WhyNoGl(const Engine::App& app) {
    if (app.Ok() && app.HasGpu()) {
        return {};
    }
    return "no GL context (" + app.Error() + "); run with SDL_VIDEODRIVER=offscreen";
}

// Why the reviewed pictures cannot be matched with `family`, or empty when they can: another family draws
// other glyphs, which says nothing about the interface.
inline std::string WhyOtherFont(const std::string& family) {
    if (family == "Noto Serif CJK SC") {
        return {};
    }
    return "the reviewed pictures use Noto Serif CJK SC; this machine picked '" + family + "'";
}

// `image` against the reviewed picture `name`: up to 0.2% of the pixels may differ by more than 12 levels
// (rasterizer rounding along edges). On a mismatch the drawn frame is written to the temp dir as
// "actual_<name>" for review; `what` names the frame in the message.
inline ::testing::AssertionResult MatchesReviewedPicture(const Engine::Image& image, const std::string& name,
                                                         std::string_view what) {
    const auto goldenPath = std::filesystem::path(QILUAN_UI_GOLDEN_DIR) / name;
    const auto golden = Engine::ReadImageFile(goldenPath);
    if (!golden) {
        return ::testing::AssertionFailure() << "missing " << goldenPath;
    }
    const double mismatch = Engine::ImageMismatchFraction(image, *golden, 12);
    if (mismatch <= 0.002) {
        return ::testing::AssertionSuccess();
    }
    const auto actual = std::filesystem::temp_directory_path() / ("actual_" + name);
    Engine::WritePng(actual, image);
    return ::testing::AssertionFailure()
           << what << " differs from " << goldenPath << " in " << mismatch * 100.0
           << "% of pixels; actual picture written to " << actual;
}

// Calls `visit` on `root` and every node under it that shows: a node that is not active hides its subtree.
template <typename Node, typename Visit>
void ForEachShownNode(Node& root, Visit visit) {
    std::vector<Node*> stack{&root};
    while (!stack.empty()) {
        Node* n = stack.back();
        stack.pop_back();
        if (!n->ActiveSelf()) {
            continue;
        }
        for (const auto& c : n->Children()) {
            stack.push_back(c.get());
        }
        visit(*n);
    }
}

// How far a button answers to taps along the lines through its centre, across and up, in canvas units (the
// canvas asked every unit out from the centre), and whether a neighbouring button is what ends the reach
// across or up (on either side) rather than the touch size running out.
struct TouchReach {
    float Width = 0.0f;
    float Height = 0.0f;
    bool WidthByNeighbour = false;
    bool HeightByNeighbour = false;
    bool Covered = false; // another screen (a scrim) lies over the button's centre: nothing to measure
};

inline TouchReach MeasureTouchReach(const Engine::UI::Canvas& canvas, const Engine::UI::UiNode& button) {
    const Engine::UI::Rect& r = button.LayoutRect();
    const glm::vec2 centre = button.LocalToCanvas().Apply({r.x + r.width * 0.5f, r.y + r.height * 0.5f});
    // Steps out from the centre while the tap still reaches `button`; says whether another button took it.
    auto handlerAt = [&canvas](glm::vec2 p) {
        const auto hit = canvas.Raycast(p);
        const Engine::UI::UiNode* handler = hit.get();
        while (handler != nullptr && !handler->Button) {
            handler = handler->Parent();
        }
        return handler;
    };
    auto walk = [&](glm::vec2 dir, bool& byNeighbour) {
        float d = 0.0f;
        for (; d < 400.0f; d += 1.0f) {
            const Engine::UI::UiNode* handler = handlerAt(centre + dir * (d + 1.0f));
            if (handler != &button) {
                byNeighbour = byNeighbour || handler != nullptr;
                break;
            }
        }
        return d;
    };
    TouchReach reach;
    if (handlerAt(centre) != &button) {
        reach.Covered = true;
        return reach;
    }
    reach.Width = walk({1.0f, 0.0f}, reach.WidthByNeighbour) + walk({-1.0f, 0.0f}, reach.WidthByNeighbour);
    reach.Height = walk({0.0f, 1.0f}, reach.HeightByNeighbour) + walk({0.0f, -1.0f}, reach.HeightByNeighbour);
    return reach;
}

} // namespace Qiluan::UI::Testing
