// Nothing outlives its chapter: all six chapters loaded twice with the game's real effects and atmosphere,
// each with its trail, beacon and a few one-shot effects alive when the next load tears it down.
#include "GameHarness.h"

#include "engine/Material.h"
#include "engine/Texture.h"
#include "gameplay/ChapterWorld.h"
#include "gameplay/TangEffects.h"

#include <gtest/gtest.h>

namespace Qiluan::Gameplay::Testing {
namespace {

struct LiveCounts {
    size_t Objects = 0;
    int64_t Textures = 0;
    int64_t Materials = 0;
    friend bool operator==(const LiveCounts&, const LiveCounts&) = default;
};

std::ostream& operator<<(std::ostream& os, const LiveCounts& c) {
    return os << c.Objects << " objects, " << c.Textures << " textures, " << c.Materials << " materials";
}

// Loads every chapter in turn and leaves each with effects in flight; the counts once the last one stands.
LiveCounts LoadAllChapters(GameHarness& game) {
    const int chapters = static_cast<int>(game.Controller->Levels().size());
    for (int chapter = 0; chapter < chapters; ++chapter) {
        game.Controller->StartLevel(chapter, false);
        game.Frames(3);
        const ChapterWorld* world = game.Controller->World();
        EXPECT_NE(world, nullptr);
        if (world == nullptr) {
            continue;
        }
        IInteractiveVfx& vfx = world->Vfx();
        const glm::vec3 at = game.Controller->GetNodeWorldCenter(game.Controller->CurrentLevel()->GoalNodeId);
        const Color gold(0.96f, 0.82f, 0.44f, 1.0f);
        const Color jade(0.36f, 0.94f, 0.78f, 1.0f);
        vfx.SetGuidanceBeacon(true, at, chapter % 2 == 0, 1, gold, jade);
        vfx.SpawnVictoryLotusBloom(at, gold, jade);
        vfx.SpawnPortalVortex(at, at + glm::vec3(1, 0, 0), jade);
        vfx.SpawnOpticalCrossingBurst(at, gold, jade);
        game.Controller->SpawnGoldenRipple(at, gold);
        game.Frames(20); // embers and the trail emit, the one-shot pieces are mid-flight
    }
    // The last chapter's effects run out; the counts are then those of a resting chapter.
    game.Frames(240);
    return {game.Eng.GetScene().ObjectCount(), Engine::Texture::LiveCount(), Engine::Material::LiveCount()};
}

TEST(EffectsLifetime, LoadingEveryChapterTwiceLeavesTheSameObjectsTexturesAndMaterials) {
    GameHarness game([](TangGameServices& services) { UseTangEffects(services); });
    game.Frame();
    const LiveCounts first = LoadAllChapters(game);
    const LiveCounts second = LoadAllChapters(game);
    EXPECT_EQ(first, second);
    EXPECT_GT(first.Textures, 0);
    EXPECT_GT(first.Materials, 0);
}

TEST(EffectsLifetime, ClearingTheWorldReleasesEveryEffectAsset) {
    const int64_t texturesBefore = Engine::Texture::LiveCount();
    const int64_t materialsBefore = Engine::Material::LiveCount();
    {
        GameHarness game([](TangGameServices& services) { UseTangEffects(services); });
        game.Frame();
        game.Controller->StartLevel(3, false);
        game.Frames(10);
        EXPECT_GT(Engine::Texture::LiveCount(), texturesBefore);
        game.Controller->ClearWorld();
        game.Frames(2);
    }
    EXPECT_EQ(Engine::Texture::LiveCount(), texturesBefore);
    EXPECT_EQ(Engine::Material::LiveCount(), materialsBefore);
}

} // namespace
} // namespace Qiluan::Gameplay::Testing
