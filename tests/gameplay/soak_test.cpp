// The soak: the whole game in the app's null backend (no window, no GPU) under a long stream of random
// taps, drags, secondary clicks, restarts and mute toggles across all six chapters, with chapter changes
// and trips to the background. Nothing may crash, the state must always be one the chapter's rules reach,
// and live objects, textures, materials and the heap must not grow from the first chapter load to the last.
#include "GameHarness.h"
#include "tests/support/TempDir.h"

#include "core/DistanceTable.h"
#include "engine/App.h"
#include "engine/Texture.h"
#include "gameplay/ResumeRecord.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <random>

#include <malloc.h>

// The AddressSanitizer runtime's heap statistics, when it is linked in (declared here: GCC ships the
// function without its header). Weak: null in a build without it.
extern "C" size_t __sanitizer_get_current_allocated_bytes() __attribute__((weak));

using namespace Qiluan;
using namespace Qiluan::Gameplay;
using namespace Qiluan::Gameplay::Testing;

namespace {

bool UnderAddressSanitizer() {
    return __sanitizer_get_current_allocated_bytes != nullptr;
}

// The sanitizers make every frame several times slower: there, a fifth of the frames, the same kinds of
// play.
const int SoakFrames = UnderAddressSanitizer() ? 20000 : 100000;
constexpr int FramesPerChapter = 2500;

size_t HeapInUse() {
    // Under the sanitizer the C library's allocator is not the one in use.
    return UnderAddressSanitizer() ? __sanitizer_get_current_allocated_bytes() : mallinfo2().uordblks;
}

struct Footprint {
    size_t Objects = 0;
    int64_t Textures = 0;
    int64_t Materials = 0;
    size_t Heap = 0;
};

// The game as the app composes it (real atmosphere and effects), with the recording interface.
class SoakGame {
public:
    explicit SoakGame(const std::filesystem::path& dataDir) : _app(Config(dataDir)) {
        Engine::Scene& scene = _app.GetEngine().GetScene();
        scene.SetScreenSize({540, 960});
        Game::TangGameOptions options;
        options.Hud = &Hud;
        Controller = &Game::ComposeTangGame(scene, std::move(options));
    }

    Engine::App& App() { return _app; }
    Engine::Scene& Scene() { return _app.GetEngine().GetScene(); }
    void Frame() { ASSERT_TRUE(_app.RunFrame()); }
    void Queue(Engine::InputEvent::Kind kind, glm::vec2 at,
               Engine::MouseButton button = Engine::MouseButton::Primary) {
        Engine::InputEvent e;
        e.Type = kind;
        e.Position = at;
        e.Button = button;
        _app.QueueInput(e);
    }
    void Key(Engine::Key key, bool down) {
        Engine::InputEvent e;
        e.Type = down ? Engine::InputEvent::Kind::KeyDown : Engine::InputEvent::Kind::KeyUp;
        e.KeyCode = key;
        _app.QueueInput(e);
    }
    glm::vec2 ToScreen(glm::vec3 world) {
        const glm::vec3 p = Controller->MainCamera()->WorldToScreenPoint(world);
        return {p.x, p.y};
    }

    RecordingHud Hud; // outlives the app, whose scene holds the controller
    TangGameController* Controller = nullptr;

private:
    static Engine::AppConfig Config(const std::filesystem::path& dataDir) {
        Engine::AppConfig c;
        c.Backend = Engine::RenderBackend::Null;
        c.FixedDeltaTime = 1.0 / 60.0;
        c.Width = 540;
        c.Height = 960;
        c.DataDir = dataDir.string();
        return c;
    }
    Engine::App _app;
};

} // namespace

TEST(Soak, RandomPlayAcrossAllChaptersStaysSoundAndDoesNotGrow) {
    TestSupport::TempDir dir;
    SoakGame game(dir.Path());
    TangGameController& ctl = *game.Controller;
    const auto& levels = ctl.Levels();
    ASSERT_EQ(levels.size(), 6u);
    std::vector<Core::DistanceTable> tables;
    for (const Core::LevelDefinition& level : levels) {
        tables.push_back(Core::DistanceTable::Build(level));
    }

    std::mt19937 rng(20261231u);
    auto chance = [&](int percent) {
        return static_cast<int>(rng() % 100u) < percent;
    };
    auto screenPoint = [&] {
        // One draw at a time: the order of a call's arguments is the compiler's choice (GCC on x86-64 and
        // on ARM64 differ), and the soak must play the same game on both.
        const float x = static_cast<float>(rng() % 540u);
        const float y = static_cast<float>(rng() % 960u);
        return glm::vec2(x, y);
    };

    // The footprint right after each chapter load, a few frames on. Pools, caches and the allocator's own
    // free lists fill during the first part of the play (the heap rises by a few MiB and levels off), so
    // each chapter's baseline is its first load after the first quarter of the frames; a leak shows as
    // growth between that and the chapter's last load, at the very end.
    std::map<int, Footprint> first;
    std::map<int, Footprint> last;
    int loads = 0;
    double loadSeconds = 0.0;
    // Every load after the baseline, for the trend: (load number, chapter, heap).
    struct Sample {
        int Load = 0;
        int Chapter = 0;
        size_t Heap = 0;
    };
    std::vector<Sample> samples;
    samples.reserve(static_cast<size_t>(SoakFrames / FramesPerChapter + 16));
    bool baselineTaken = false;
    auto load = [&](int chapter, bool intro) {
        // The fake's own records (every toast, bubble and modal shown), not the game's memory: freed, not
        // just emptied, so that their capacity cannot creep up either.
        game.Hud.Toasts = {};
        game.Hud.Nudges = {};
        game.Hud.NudgeBubbles = {};
        game.Hud.Modals = {};
        // Every load starts the chapter afresh: a resumed attempt would be another state, with its own
        // seam sparks and tables, and the footprints of two loads would not compare like with like.
        ctl.FlushSaves();
        std::error_code ignored;
        std::filesystem::remove(dir.Path() / ResumeFileName, ignored);
        const auto t0 = std::chrono::steady_clock::now();
        ctl.StartLevel(chapter, intro);
        loadSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        for (int i = 0; i < 3; ++i) {
            game.Frame();
        }
        if (intro && game.Hud.PendingIntroDone) {
            auto done = std::move(game.Hud.PendingIntroDone);
            game.Hud.PendingIntroDone = {};
            done();
        }
        const Footprint f{game.Scene().ObjectCount(), Engine::Texture::LiveCount(),
                          Engine::Material::LiveCount(), HeapInUse()};
        first.try_emplace(chapter, f);
        if (std::getenv("QILUAN_SOAK_TRACE")) {
            std::printf("load %d chapter %d heap %.3f MiB objects %zu toasts %zu\n", loads, chapter,
                        static_cast<double>(f.Heap) / 1048576.0, f.Objects, game.Hud.Toasts.size());
        }
        last[chapter] = f;
        if (baselineTaken) {
            samples.push_back({loads, chapter, f.Heap});
        }
        ++loads;
    };
    for (int c = 0; c < 6; ++c) {
        load(c, false);
    }

    // A gesture spans frames: what is left of it, frame by frame.
    struct Gesture {
        int FramesLeft = 0;
        glm::vec2 From{0.0f};
        glm::vec2 To{0.0f};
        int Steps = 0;
        bool Drag = false;
    } gesture;
    int taps = 0, drags = 0, rtaps = 0, restarts = 0, mutes = 0, backgrounds = 0, unreachable = 0;
    for (int frame = 0; frame < SoakFrames; ++frame) {
        if (frame == SoakFrames / 4) {
            first.clear();
            baselineTaken = true;
            for (int c = 0; c < 6; ++c) {
                load(c, false);
            }
        }
        if (frame > 0 && frame % FramesPerChapter == 0) {
            gesture = {};
            const int chapter = static_cast<int>(rng() % 6u);
            load(chapter, chance(50));
        }
        if (gesture.FramesLeft > 0) {
            --gesture.FramesLeft;
            if (gesture.Drag) {
                const float t =
                    1.0f - static_cast<float>(gesture.FramesLeft) / static_cast<float>(gesture.Steps);
                const glm::vec2 at = glm::mix(gesture.From, gesture.To, t);
                game.Queue(Engine::InputEvent::Kind::MouseMove, at);
                if (gesture.FramesLeft == 0) {
                    game.Queue(Engine::InputEvent::Kind::MouseUp, at);
                }
            }
        } else if (chance(12)) {
            const int pick = static_cast<int>(rng() % 100u);
            const Core::LevelDefinition& level = *ctl.CurrentLevel();
            if (pick < 40) {
                // A tap on a tile (or, a third of the time, anywhere).
                glm::vec2 at = screenPoint();
                if (!chance(33) && !level.Nodes.empty()) {
                    const auto& node = level.Nodes[rng() % level.Nodes.size()];
                    if (const NodeView* view = ctl.FindNodeView(node.Id)) {
                        at = game.ToScreen(view->GetWalkSurfaceWorldPos());
                    }
                }
                game.Queue(Engine::InputEvent::Kind::MouseMove, at);
                game.Queue(Engine::InputEvent::Kind::MouseDown, at);
                game.Frame();
                game.Queue(Engine::InputEvent::Kind::MouseUp, at);
                ++taps;
            } else if (pick < 75) {
                // A drag from a handle (or from anywhere) in a random direction over a few frames.
                glm::vec2 from = screenPoint();
                if (!chance(25) && !level.Mechanisms.empty()) {
                    from = game.ToScreen(
                        ctl.GetMechanismHandleWorldPos(level.Mechanisms[rng() % level.Mechanisms.size()].Id));
                }
                const float angle = static_cast<float>(rng() % 360u) * 0.0174533f;
                const float length = 10.0f + static_cast<float>(rng() % 200u);
                gesture = {static_cast<int>(2 + rng() % 12u), from,
                           from + length * glm::vec2(std::cos(angle), std::sin(angle)), 0, true};
                gesture.Steps = gesture.FramesLeft;
                game.Queue(Engine::InputEvent::Kind::MouseMove, from);
                game.Queue(Engine::InputEvent::Kind::MouseDown, from);
                ++drags;
            } else if (pick < 88) {
                const glm::vec2 at = screenPoint();
                game.Queue(Engine::InputEvent::Kind::MouseDown, at, Engine::MouseButton::Secondary);
                game.Frame();
                game.Queue(Engine::InputEvent::Kind::MouseUp, at, Engine::MouseButton::Secondary);
                ++rtaps;
            } else if (pick < 89) {
                // A restart reloads the chapter (tens of milliseconds): rarer than the rest.
                game.Key(Engine::Key::R, true);
                game.Frame();
                game.Key(Engine::Key::R, false);
                ++restarts;
            } else if (pick < 96) {
                game.Key(Engine::Key::M, true);
                game.Frame();
                game.Key(Engine::Key::M, false);
                ++mutes;
            } else {
                // A trip to the background and back, mid-whatever.
                game.App().EnterBackground();
                for (int i = 0; i < 5; ++i) {
                    game.Frame();
                }
                game.App().EnterForeground();
                ++backgrounds;
            }
        }
        game.Frame();
        const int index = ctl.CurrentLevelIndex();
        ASSERT_GE(index, 0);
        if (!tables[static_cast<size_t>(index)].Contains(ctl.CurrentState())) {
            ++unreachable;
            ADD_FAILURE() << "frame " << frame << ": chapter " << index << " in state 0x" << std::hex
                          << ctl.CurrentState().Packed << ", which its rules cannot reach";
            if (unreachable > 3) {
                return;
            }
        }
        ASSERT_GE(ctl.MoveCount(), 0);
    }
    for (int c = 0; c < 6; ++c) {
        load(c, false); // every chapter's last load at the end
    }

    std::printf("soak: %d frames, %d loads, %d taps, %d drags, %d secondary clicks, %d restarts, %d mute "
                "toggles, %d trips to the background, %d victories\n",
                SoakFrames, loads, taps, drags, rtaps, restarts, mutes, backgrounds, game.Hud.VictoryShown);
    std::printf("soak: %.2f s in chapter loads\n", loadSeconds);
    for (int c = 0; c < 6; ++c) {
        const Footprint& a = first.at(c);
        const Footprint& b = last.at(c);
        std::printf(
            "soak: chapter %d: objects %zu -> %zu, textures %lld -> %lld, materials %lld -> %lld, heap "
            "%.2f -> %.2f MiB\n",
            c, a.Objects, b.Objects, static_cast<long long>(a.Textures), static_cast<long long>(b.Textures),
            static_cast<long long>(a.Materials), static_cast<long long>(b.Materials),
            static_cast<double>(a.Heap) / 1048576.0, static_cast<double>(b.Heap) / 1048576.0);
        EXPECT_EQ(b.Objects, a.Objects) << "chapter " << c;
        EXPECT_EQ(b.Textures, a.Textures) << "chapter " << c;
        EXPECT_EQ(b.Materials, a.Materials) << "chapter " << c;
        // The allocator keeps some slack (the log's strings, a hash table grown once); a leak of even a
        // small object per move over tens of thousands of moves would pass any such margin.
        EXPECT_LT(static_cast<double>(b.Heap), static_cast<double>(a.Heap) + 512.0 * 1024.0)
            << "chapter " << c;
    }
    // The trend: between one load of a chapter and its next, how much the heap grew per load in between;
    // the median over all such pairs. Something kept per load or per move grows every pair and moves the
    // median, however small the margin above would let it stay; a cache that fills once (a step in one
    // pair of a chapter) or the allocator's slack (up or down by kilobytes, with no direction) does not.
    std::vector<double> growths;
    for (int c = 0; c < 6; ++c) {
        const Sample* previous = nullptr;
        for (const Sample& s : samples) {
            if (s.Chapter != c) {
                continue;
            }
            if (previous != nullptr) {
                growths.push_back((static_cast<double>(s.Heap) - static_cast<double>(previous->Heap)) /
                                  static_cast<double>(s.Load - previous->Load));
            }
            previous = &s;
        }
    }
    ASSERT_GE(growths.size(), 6u);
    std::nth_element(growths.begin(), growths.begin() + static_cast<std::ptrdiff_t>(growths.size() / 2),
                     growths.end());
    const double bytesPerLoad = growths[growths.size() / 2];
    std::printf("soak: heap trend %.0f bytes per load (median over %zu pairs of loads)\n", bytesPerLoad,
                growths.size());
    EXPECT_LT(bytesPerLoad, 2048.0) << "the heap grows with every chapter load and its play";
    EXPECT_GT(taps + drags, SoakFrames / 20);
}
