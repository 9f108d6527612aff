#include "engine/AppConfig.h"

#include <algorithm>
#include <cmath>

namespace Qiluan::Engine {

AppConfig OffscreenGlConfig(int width, int height) {
    AppConfig config;
    config.Width = width;
    config.Height = height;
    config.Resizable = false;
    config.HiddenWindow = true;
    // Gl rather than Auto, so a missing context is reported as an error instead of falling back to
    // a renderer that draws nothing.
    config.Backend = RenderBackend::Gl;
    config.Vsync = false;
    // Pictures must not depend on how fast the machine is: time advances 1/60 s a frame.
    config.FixedDeltaTime = 1.0 / 60.0;
    return config;
}

PixelSize FitWindowToDisplay(PixelSize shape, PixelSize usable) {
    if (shape.Width < 1 || shape.Height < 1 || usable.Width < 1 || usable.Height < 1) {
        return shape;
    }
    constexpr double HeightShare = 0.85;
    constexpr double MaxWidthShare = 0.95;
    const double aspect = static_cast<double>(shape.Width) / static_cast<double>(shape.Height);
    double height = usable.Height * HeightShare;
    double width = height * aspect;
    if (width > usable.Width * MaxWidthShare) {
        width = usable.Width * MaxWidthShare;
        height = width / aspect;
    }
    return {std::max(1, static_cast<int>(std::lround(width))),
            std::max(1, static_cast<int>(std::lround(height)))};
}

} // namespace Qiluan::Engine
