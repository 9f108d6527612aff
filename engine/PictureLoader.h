// Large pictures (a chapter's backdrop) decoded off the game thread and kept for a restart or the next
// chapter, so that no frame waits for a decoder: whoever asks shows what it has until the picture is ready.
#pragma once

#include "engine/Background.h"
#include "engine/Image.h"

#include <cstdint>
#include <filesystem>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Qiluan::Engine {

class Log;
class Resources;
class Texture;

class PictureLoader {
public:
    // The chapter in play and the one asked for ahead of it.
    static constexpr size_t Capacity = 2;

    // Both must outlive the loader; they are used on the calling thread only.
    PictureLoader(const Resources& resources, const Log& log);
    PictureLoader(const PictureLoader&) = delete;
    PictureLoader& operator=(const PictureLoader&) = delete;
    ~PictureLoader();

    // The picture resource at `path` ("Backdrops/BG_L1_Penglai"): nullopt while it is still being decoded
    // (ask again next frame), else the texture, or null when there is no usable file (a damaged one is
    // named once in the log, as Resources::LoadTexture does). The first request starts the decoder.
    std::optional<std::shared_ptr<Texture>> Request(std::string_view path);
    // Starts decoding `path` so that a later Request finds it ready; an empty path does nothing, and so
    // does a loader that waits for its decoders (it gains nothing by starting early).
    void Prefetch(std::string_view path);
    // Lets go of the loader's hold on `path` (whoever still draws with the texture keeps it).
    void Release(std::string_view path);

    // On (the default): a request waits for its decoder, so the answer is never "not yet" and a run at a
    // fixed clock (captures, scripts, tests) sees the picture at the same frame on any machine. Off: the
    // game's real clock, where a frame never waits. Without threads (the browser) a picture is decoded
    // inside the request that needs it either way.
    void SetWaitForDecodes(bool wait) { _waitForDecodes = wait; }
    bool WaitsForDecodes() const { return _waitForDecodes; }

    // Pictures held or being decoded (tests).
    size_t HeldCount() const { return _entries.size(); }

private:
    struct Decoded {
        std::optional<Image> Pixels; // bottom row first
        std::string Error;
    };
    struct Entry {
        std::string Path;
        std::filesystem::path File;
        std::future<Decoded> Pending; // valid while decoding
        std::shared_ptr<Texture> Picture;
        uint64_t LastUse = 0;
    };

    Entry& Start(std::string_view path);
    Entry* Find(std::string_view path);
    // Turns a finished decode into the texture (or the warning) on this thread.
    void Finish(Entry& entry);
    bool IsFinished(Entry& entry);
    // Keeps at most Capacity pictures, letting go of those used longest ago (never `keep`).
    void Trim(const Entry* keep);
    // Decoders whose picture is no longer wanted run out here: a future of a running task would block
    // the game thread if it were simply dropped.
    void ReapAbandoned();

    const Resources& _resources;
    const Log& _log;
    std::vector<std::unique_ptr<Entry>> _entries;
    std::vector<std::future<Decoded>> _abandoned;
    uint64_t _useCounter = 0;
    bool _waitForDecodes = true;
};

} // namespace Qiluan::Engine
