// Shared pieces of the picture tests: when to skip (no GL here, another font), and the comparison of a
// drawn frame against a reviewed picture in the golden directory.
#pragma once

#include "engine/App.h"
#include "engine/Image.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <string_view>

namespace Qiluan::UI::Testing {

// Why this app cannot draw, or empty when it can: without a GL context the picture tests skip, not fail.
inline std::string WhyNoGl(const Engine::App& app) {
    if (app.Ok() && app.HasGpu())
        return {};
    return "no GL context (" + app.Error() + "); run with SDL_VIDEODRIVER=offscreen";
}

// Why the reviewed pictures cannot be matched with `family`, or empty when they can: another family draws
// other glyphs, which says nothing about the interface.
inline std::string WhyOtherFont(const std::string& family) {
    if (family == "Noto Serif CJK SC")
        return {};
    return "the reviewed pictures use Noto Serif CJK SC; this machine picked '" + family + "'";
}

// `image` against the reviewed picture `name`: up to 0.2% of the pixels may differ by more than 12 levels
// (rasterizer rounding along edges). On a mismatch the drawn frame is written to the temp dir as
// "actual_<name>" for review; `what` names the frame in the message.
inline ::testing::AssertionResult MatchesReviewedPicture(const Engine::Image& image, const std::string& name,
                                                         std::string_view what) {
    const auto goldenPath = std::filesystem::path(QILUAN_UI_GOLDEN_DIR) / name;
    const auto golden = Engine::ReadImageFile(goldenPath);
    if (!golden)
        return ::testing::AssertionFailure() << "missing " << goldenPath;
    const double mismatch = Engine::ImageMismatchFraction(image, *golden, 12);
    if (mismatch <= 0.002)
        return ::testing::AssertionSuccess();
    const auto actual = std::filesystem::temp_directory_path() / ("actual_" + name);
    Engine::WritePng(actual, image);
    return ::testing::AssertionFailure()
           << what << " differs from " << goldenPath << " in " << mismatch * 100.0
           << "% of pixels; actual picture written to " << actual;
}

} // namespace Qiluan::UI::Testing
