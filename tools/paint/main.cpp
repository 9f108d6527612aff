// qiluan-paint-backdrops: paints every chapter's backdrop (1080 × 1920) from the chapter data and writes
// it as WebP under the resources folder, with a PNG copy for looking at when a preview folder is given.
//
//   qiluan-paint-backdrops <resources dir> [--preview <dir>]
#include "core/TangLevelCatalog.h"
#include "engine/Image.h"
#include "tools/paint/Backdrops.h"

#include <webp/encode.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <future>
#include <map>
#include <string>

using namespace Qiluan;

namespace {

constexpr float WebpQuality = 90.0f;

bool WriteWebp(const std::filesystem::path& file, const std::vector<uint8_t>& rgb, int w, int h) {
    uint8_t* out = nullptr;
    const size_t size = WebPEncodeRGB(rgb.data(), w, h, w * 3, WebpQuality, &out);
    if (size == 0 || out == nullptr) {
        return false;
    }
    std::error_code ec;
    std::filesystem::create_directories(file.parent_path(), ec);
    std::ofstream f(file, std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char*>(out), static_cast<std::streamsize>(size));
    WebPFree(out);
    return static_cast<bool>(f);
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2 && !(argc == 4 && std::string(argv[2]) == "--preview")) {
        std::fprintf(stderr, "usage: qiluan-paint-backdrops <resources dir> [--preview <dir>]\n");
        return 2;
    }
    const std::filesystem::path resources = argv[1];
    const std::filesystem::path preview =
        argc == 4 ? std::filesystem::path(argv[3]) : std::filesystem::path();
    // The prologue shares chapter 1's picture; the chapter's own palette paints it.
    const std::vector<Core::LevelDefinition> levels = Core::TangLevelCatalog::CreateAllLevels();
    std::map<std::string, const Core::LevelDefinition*> byPicture;
    for (const auto& level : levels) {
        if (!level.BackdropResource.empty()) {
            byPicture[level.BackdropResource] = &level;
        }
    }
    std::vector<std::pair<std::string, std::future<Tools::Canvas>>> jobs;
    for (const auto& [path, level] : byPicture) {
        jobs.emplace_back(
            path, std::async(std::launch::async, [level = level] { return Tools::PaintBackdrop(*level); }));
    }
    bool ok = true;
    for (auto& [path, job] : jobs) {
        const Tools::Canvas canvas = job.get();
        const std::vector<uint8_t> rgb = canvas.ToRgb8();
        const auto file = resources / (path + ".webp");
        if (!WriteWebp(file, rgb, canvas.Width(), canvas.Height())) {
            std::fprintf(stderr, "qiluan-paint-backdrops: cannot write %s\n", file.string().c_str());
            ok = false;
            continue;
        }
        std::printf("%s  %ju bytes\n", file.string().c_str(),
                    static_cast<uintmax_t>(std::filesystem::file_size(file)));
        if (!preview.empty()) {
            Engine::Image img;
            img.Width = canvas.Width();
            img.Height = canvas.Height();
            img.Pixels.resize(static_cast<size_t>(img.Width) * img.Height * 4);
            for (size_t i = 0; i < static_cast<size_t>(img.Width) * img.Height; ++i) {
                img.Pixels[4 * i] = rgb[3 * i];
                img.Pixels[4 * i + 1] = rgb[3 * i + 1];
                img.Pixels[4 * i + 2] = rgb[3 * i + 2];
                img.Pixels[4 * i + 3] = 255;
            }
            Engine::WritePng(preview / (std::filesystem::path(path).filename().string() + ".png"), img);
        }
    }
    return ok ? 0 : 1;
}
