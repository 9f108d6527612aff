#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/UiOverlay.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

using namespace Qiluan::Engine::UI;
using Qiluan::Engine::Color;

class CanvasTest : public ::testing::Test {
protected:
    // Declared before the canvas built from it, so it is also destroyed after it.
    UiContext context;
    Canvas canvas{context, "TestCanvas", 10};
    EventSystem events;
    std::vector<std::string> log;

    void SetUp() override { canvas.Layout({1080, 1920}); }

    UiNode& Box(UiNode& parent, const std::string& name, glm::vec2 anchor, glm::vec2 size,
                bool target = true) {
        UiNode& n = parent.AddChild(name);
        n.Rect.AnchorAt(anchor, size);
        n.Image = Image{};
        n.Image->RaycastTarget = target;
        return n;
    }
    void Track(UiNode& n) {
        PointerListener l;
        const std::string name = n.Name;
        l.OnEnter = [this, name] {
            log.push_back("enter " + name);
        };
        l.OnExit = [this, name] {
            log.push_back("exit " + name);
        };
        l.OnClick = [this, name] {
            log.push_back("click " + name);
        };
        n.Listeners.push_back(l);
    }
    void Pointer(glm::vec2 screen, bool down) {
        Canvas* list[] = {&canvas};
        canvas.Layout({1080, 1920});
        events.Process(list, {screen, true, down});
        canvas.Update(0.0f);
    }
    void Tap(glm::vec2 screen) {
        Pointer(screen, false);
        Pointer(screen, true);
        Pointer(screen, false);
    }
};

TEST_F(CanvasTest, HorizontalRowSkipsHiddenChildrenAndAligns) {
    UiNode& row = canvas.Root().AddChild("StatusStrip");
    row.Rect.Pivot = {0, 1};
    row.Rect.AnchorAt({0, 1}, {520, 46}, {44, -92});
    row.Layout = LayoutGroup{LayoutAxis::Horizontal, 16, {}, TextAnchor::MiddleLeft, true};
    UiNode& a = row.AddChild("A");
    a.Rect.SizeDelta = {100, 46};
    UiNode& hidden = row.AddChild("Hidden");
    hidden.Rect.SizeDelta = {70, 44};
    hidden.SetActive(false);
    UiNode& b = row.AddChild("B");
    b.Rect.SizeDelta = {92, 40};
    canvas.Layout({1080, 1920});
    // Row spans x 44..564, y 1782..1828.
    EXPECT_FLOAT_EQ(a.LayoutRect().x, 44);
    EXPECT_FLOAT_EQ(b.LayoutRect().x, 44 + 100 + 16); // the hidden child takes no room
    EXPECT_FLOAT_EQ(b.LayoutRect().y, 1782 + 3);      // centred vertically
    EXPECT_FLOAT_EQ(b.LayoutRect().width, 92);        // keeps its own size

    hidden.SetActive(true);
    canvas.Layout({1080, 1920});
    EXPECT_FLOAT_EQ(b.LayoutRect().x, 44 + 100 + 16 + 70 + 16);

    row.Layout->ChildAlignment = TextAnchor::MiddleRight;
    canvas.Layout({1080, 1920});
    EXPECT_FLOAT_EQ(b.LayoutRect().x + b.LayoutRect().width, 564);
}

TEST_F(CanvasTest, VerticalColumnCentredAtTopWithPadding) {
    UiNode& col = canvas.Root().AddChild("RowsRoot");
    col.Rect.AnchorAt({0.5f, 0.5f}, {804, 990});
    col.Layout = LayoutGroup{LayoutAxis::Vertical, 16, {0, 0, 10, 0}, TextAnchor::UpperCenter, true};
    UiNode& first = col.AddChild("Card0");
    first.Rect.SizeDelta = {804, 148};
    UiNode& second = col.AddChild("Card1");
    second.Rect.SizeDelta = {600, 148};
    canvas.Layout({1080, 1920});
    const float top = 960 + 495;
    EXPECT_FLOAT_EQ(first.LayoutRect().y + first.LayoutRect().height, top - 10);
    EXPECT_FLOAT_EQ(second.LayoutRect().y + second.LayoutRect().height, top - 10 - 148 - 16);
    EXPECT_FLOAT_EQ(second.LayoutRect().x, 540 - 300);
}

TEST_F(CanvasTest, WidthFollowsContentThroughNestedFitters) {
    // A pill whose width follows a glyph and a number text: padding 14 + 16 + child widths + spacing 8.
    UiNode& pill = canvas.Root().AddChild("StepPill");
    pill.Rect.AnchorAt({0.5f, 0.5f}, {92, 40});
    pill.Layout = LayoutGroup{LayoutAxis::Horizontal, 8, {14, 16, 0, 0}, TextAnchor::MiddleCenter, true};
    pill.Fitter = ContentSizeFitter{FitMode::PreferredSize, FitMode::Unconstrained};
    UiNode& glyph = pill.AddChild("StepGlyph");
    glyph.Rect.SizeDelta = {16, 16};
    UiNode& moves = pill.AddChild("HudMoves");
    moves.Rect.SizeDelta = {10, 30};
    moves.Text = Text{};
    moves.Text->Content = "0";
    moves.Text->FontSize = 26;
    moves.Fitter = ContentSizeFitter{FitMode::PreferredSize, FitMode::Unconstrained};
    canvas.Layout({1080, 1920});
    const float one = moves.LayoutRect().width;
    EXPECT_GT(one, 5.0f);
    EXPECT_NEAR(pill.LayoutRect().width, 14 + 16 + 8 + 16 + one, 1e-3f);
    moves.Text->Content = "128";
    canvas.Layout({1080, 1920});
    EXPECT_GT(moves.LayoutRect().width, 2.5f * one);
    EXPECT_NEAR(pill.LayoutRect().width, 14 + 16 + 8 + 16 + moves.LayoutRect().width, 1e-3f);
}

TEST_F(CanvasTest, TopmostTargetWinsAndNonTargetsPassClicksThrough) {
    UiNode& back = Box(canvas.Root(), "Back", {0.5f, 0.5f}, {600, 600});
    UiNode& front = Box(canvas.Root(), "Front", {0.5f, 0.5f}, {200, 200});
    // Last in the parent and so drawn on top, yet it must never appear in the log.
    UiNode& glass = Box(canvas.Root(), "Glass", {0.5f, 0.5f}, {800, 800}, false);
    Track(back);
    Track(front);
    Track(glass);
    Tap({540, 960});
    EXPECT_EQ(log, (std::vector<std::string>{"enter Front", "click Front"}));
    log.clear();
    // 250 to the right of the centre is outside Front, which reaches 100, and inside Back, which
    // reaches 300.
    Tap({540 + 250, 960});
    EXPECT_EQ(log, (std::vector<std::string>{"exit Front", "enter Back", "click Back"}));
    // Drawing order changes the winner: moving the back to the end of its parent puts it on top.
    back.SetAsLastSibling();
    log.clear();
    Tap({540, 960});
    // No enter is logged, because the pointer was already over Back after the previous tap.
    EXPECT_EQ(log, (std::vector<std::string>{"click Back"}));
    EXPECT_TRUE(events.IsPointerOverUI());
    Pointer({5, 5}, false);
    EXPECT_FALSE(events.IsPointerOverUI());
}

TEST_F(CanvasTest, EnterExitComeInPairsUpTheHierarchy) {
    UiNode& panel = Box(canvas.Root(), "Panel", {0.5f, 0.5f}, {600, 600});
    UiNode& child = Box(panel, "Child", {0.5f, 0.5f}, {100, 100});
    Track(panel);
    Track(child);
    Pointer({540, 960}, false);
    // Enter is reported from the hit node upwards, so the panel counts as entered although the
    // child covers it at this point.
    EXPECT_EQ(log, (std::vector<std::string>{"enter Child", "enter Panel"}));
    log.clear();
    Pointer({540 + 200, 960}, false); // still over the panel: only the child exits
    EXPECT_EQ(log, (std::vector<std::string>{"exit Child"}));
    log.clear();
    Pointer({10, 10}, false);
    EXPECT_EQ(log, (std::vector<std::string>{"exit Panel"}));
    log.clear();
    // Release away from where the press began: no click.
    Pointer({540, 960}, true);
    Pointer({10, 10}, false);
    EXPECT_EQ(log, (std::vector<std::string>{"enter Child", "enter Panel", "exit Child", "exit Panel"}));
}

TEST_F(CanvasTest, FadeGroupBlocksRaycastsAndInteraction) {
    UiNode& toast = Box(canvas.Root(), "Toast", {0.5f, 0.5f}, {600, 100});
    UiNode& under = Box(canvas.Root(), "Under", {0.5f, 0.5f}, {800, 800});
    under.SetAsLastSibling();
    toast.SetAsLastSibling();
    Track(under);
    Track(toast);
    toast.Group = CanvasGroup{0.0f, true, false};
    Tap({540, 960});
    EXPECT_EQ(log, (std::vector<std::string>{"enter Under", "click Under"}));

    // A non-interactable group keeps catching clicks but its buttons stay disabled and silent.
    UiNode& modal = Box(canvas.Root(), "Modal", {0.5f, 0.5f}, {400, 400});
    modal.Group = CanvasGroup{1.0f, false, true};
    int clicks = 0;
    modal.Button = Button{};
    modal.Button->OnClick.push_back([&] { ++clicks; });
    modal.Button->TargetGraphic = modal.shared_from_this();
    Tap({540, 960});
    EXPECT_EQ(clicks, 0);
    EXPECT_EQ(modal.Button->State(Canvas::GroupsAllowInteraction(modal)), SelectionState::Disabled);
    modal.Group->Interactable = true;
    Tap({540, 960});
    EXPECT_EQ(clicks, 1);
}

TEST_F(CanvasTest, ButtonTintFollowsStatesWithCrossFade) {
    UiNode& bg = Box(canvas.Root(), "Bg", {0.5f, 0.5f}, {300, 100});
    bg.Button = Button{};
    Button& b = *bg.Button;
    b.Colors = {{1, 1, 1, 1},
                {1.08f, 1.08f, 1.08f, 1},
                {0.84f, 0.84f, 0.84f, 1},
                {1.04f, 1.04f, 1.04f, 1},
                {0.6f, 0.6f, 0.6f, 0.5f},
                1.0f,
                0.12f};
    b.TargetGraphic = bg.shared_from_this();
    canvas.Layout({1080, 1920});
    canvas.Update(0.0f);
    EXPECT_EQ(bg.CrossFadeTint, (Color{1, 1, 1, 1})); // the first state shows at once

    Canvas* list[] = {&canvas};
    events.Process(list, {{540, 960}, true, false});
    EXPECT_EQ(b.State(true), SelectionState::Highlighted);
    canvas.Update(0.06f); // half way through the 0.12 s fade
    EXPECT_NEAR(bg.CrossFadeTint.r, 1.04f, 1e-4f);
    canvas.Update(0.06f);
    EXPECT_NEAR(bg.CrossFadeTint.r, 1.08f, 1e-4f);

    events.Process(list, {{540, 960}, true, true});
    EXPECT_EQ(b.State(true), SelectionState::Pressed);
    canvas.Update(1.0f);
    EXPECT_NEAR(bg.CrossFadeTint.r, 0.84f, 1e-4f);

    events.Process(list, {{540, 960}, true, false});
    EXPECT_EQ(b.State(true), SelectionState::Selected); // selected beats highlighted after the click
    events.Process(list, {{10, 10}, true, true});       // pressing elsewhere deselects
    events.Process(list, {{10, 10}, true, false});
    EXPECT_EQ(b.State(true), SelectionState::Normal);

    b.Interactable = false;
    canvas.Update(1.0f);
    EXPECT_EQ(bg.CrossFadeTint, (Color{0.6f, 0.6f, 0.6f, 0.5f}));
}

TEST_F(CanvasTest, HidingAButtonForgetsHoverAndPress) {
    UiNode& bg = Box(canvas.Root(), "Bg", {0.5f, 0.5f}, {300, 100});
    bg.Button = Button{};
    int enabled = 0;
    PointerListener l;
    l.OnEnable = [&] {
        ++enabled;
    };
    bg.Listeners.push_back(l);
    Pointer({540, 960}, true);
    EXPECT_TRUE(bg.Button->IsPointerDown());
    bg.SetActive(false);
    canvas.Update(0.0f);
    EXPECT_FALSE(bg.Button->IsPointerDown());
    EXPECT_FALSE(bg.Button->IsHovered());
    bg.SetActive(true);
    canvas.Update(0.0f);
    EXPECT_EQ(enabled, 1);
}

TEST_F(CanvasTest, DestroyedElementsLeaveAtNextUpdateAndEventsForgetThem) {
    UiNode& row = Box(canvas.Root(), "Row", {0.5f, 0.5f}, {300, 100});
    Track(row);
    Pointer({540, 960}, false);
    // A weak pointer does not keep the node alive, so its expiry proves that nothing else still
    // owns the node.
    std::weak_ptr<UiNode> weak = row.shared_from_this();
    row.Destroy();
    canvas.Update(0.0f);
    EXPECT_TRUE(weak.expired());
    EXPECT_TRUE(canvas.Root().Children().empty());
    // The event system last saw the pointer over the removed node; a press and release at the same
    // place must cope with its absence.
    Pointer({540, 960}, true);
    Pointer({540, 960}, false);
    EXPECT_FALSE(events.IsPointerOverUI());
}

TEST_F(CanvasTest, DrawListBatchesByTextureAndAppliesGroupAlphaAndShadow) {
    auto tex = Qiluan::Engine::Texture::FromPixels(4, 4, std::vector<uint8_t>(64, 255));
    auto sprite = Sprite::WholeTexture("s", tex, 100);
    UiNode& group = canvas.Root().AddChild("Group");
    group.Rect.Stretch();
    group.Group = CanvasGroup{0.5f, true, true};
    for (int i = 0; i < 3; ++i) {
        UiNode& n = Box(group, "N" + std::to_string(i), {0.5f, 0.5f}, {10, 10});
        n.Image->Sprite = sprite;
        n.Image->Color = {1, 0, 0, 0.8f};
    }
    UiNode& shadowed = Box(group, "Shadowed", {0.25f, 0.25f}, {10, 10});
    shadowed.Shadow = Shadow{{0, 0, 0, 0.5f}, {0, -6}};
    canvas.Layout({540, 960});
    Qiluan::Engine::OverlayBatch batch;
    canvas.BuildDrawList(batch);
    ASSERT_EQ(batch.Commands().size(), 2u); // three sprite quads in one call, then the untextured ones
    EXPECT_EQ(batch.Commands()[0].IndexCount, 18u);
    EXPECT_FLOAT_EQ(batch.Vertices()[0].Tint.a, 0.4f);
    // Screen pixels at half scale: a 10-unit square is 5 pixels wide, centred at (270, 480).
    EXPECT_FLOAT_EQ(batch.Vertices()[0].Position.x, 267.5f);
    EXPECT_FLOAT_EQ(batch.Vertices()[2].Position.x, 272.5f);
    // Shadow first, 6 units (3 pixels) lower, alpha 0.5 x 0.5.
    const auto& sv = batch.Vertices()[12];
    EXPECT_FLOAT_EQ(sv.Tint.a, 0.25f);
    EXPECT_FLOAT_EQ(batch.Vertices()[16].Position.y - sv.Position.y, 3.0f);

    group.Group->Alpha = 0.0f;
    batch.Clear();
    canvas.BuildDrawList(batch);
    EXPECT_TRUE(batch.Vertices().empty());
}

TEST_F(CanvasTest, SlicedImageEmitsNineQuadsAndCoverKeepsAspect) {
    std::vector<uint8_t> px(128 * 128 * 4, 255);
    auto tex = Qiluan::Engine::Texture::FromPixels(128, 128, px);
    UiNode& pill = Box(canvas.Root(), "Pill", {0.5f, 0.5f}, {336, 94});
    pill.Image->Sprite = Sprite::WholeTexture("pill", tex, 100, {44.5f, 44.5f, 44.5f, 44.5f});
    pill.Image->Type = ImageType::Sliced;
    UiNode& art = Box(canvas.Root(), "Art", {0.5f, 0.5f}, {0, 0});
    art.Rect.Stretch();
    art.Image->Sprite = Sprite::WholeTexture("art", tex, 100);
    art.Image->Aspect = AspectMode::Cover;
    canvas.Layout({1080, 1920});
    Qiluan::Engine::OverlayBatch batch;
    canvas.BuildDrawList(batch);
    ASSERT_EQ(batch.Vertices().size(), (9u + 1u) * 4u);
    const auto& a = batch.Vertices()[36];
    EXPECT_FLOAT_EQ(a.Position.x, -420.0f); // a square picture covering a portrait screen
}

TEST(UiOverlay, HigherSortingOrderDrawsAboveAndCatchesThePointerFirst) {
    UiContext context;
    UiOverlay ui(context);
    Canvas& top = ui.AddCanvas("Modal", 20);
    Canvas& hud = ui.AddCanvas("Hud", 10);
    for (Canvas* c : {&top, &hud}) {
        UiNode& n = c->Root().AddChild(c == &top ? "ModalBg" : "HudBg");
        n.Rect.Stretch();
        n.Image = Image{nullptr, c == &top ? Color{1, 0, 0, 1} : Color{0, 0, 1, 1}};
    }
    ui.Update(0.0f, {540, 960});
    ui.ProcessPointer({{100, 100}, true, false});
    ASSERT_NE(ui.Events().CurrentHit(), nullptr);
    EXPECT_EQ(ui.Events().CurrentHit()->Name, "ModalBg");
    Qiluan::Engine::OverlayBatch batch;
    ui.Draw(batch);
    ASSERT_EQ(batch.Vertices().size(), 8u);
    EXPECT_EQ(batch.Vertices()[0].Tint.b, 1.0f); // the HUD first, the modal over it
    EXPECT_EQ(batch.Vertices()[4].Tint.r, 1.0f);
}

TEST(TextDrawing, GlyphsLandOnWholePixelsAtEveryScale) {
    UiContext context;
    const auto font = context.Fonts.LoadFirstInstalled({"Noto Serif CJK SC", "Noto Sans CJK SC"}, 36);
    if (!font->HasFace()) {
        GTEST_SKIP() << "no fonts on this machine";
    }
    for (const glm::vec2 screen : {glm::vec2{1080, 1920}, glm::vec2{720, 1280}, glm::vec2{1242, 2688}}) {
        Canvas canvas(context, "Text", 0);
        UiNode& t = canvas.Root().AddChild("Poem");
        // Five glyphs fit a line, but "，" may not begin the next one, so "汉" moves down with it.
        t.Rect.AnchorAt({0.5f, 0.5f}, {200.3f, 128.7f}, {0.37f, 0.21f});
        t.Text = Text{"飞檐接云汉，一转隔蓬莱。", font, 38, {1, 1, 1, 1}, TextAnchor::MiddleCenter};
        canvas.Layout(screen);
        Qiluan::Engine::OverlayBatch batch;
        canvas.BuildDrawList(batch);
        ASSERT_FALSE(batch.Vertices().empty());
        for (const auto& v : batch.Vertices()) {
            ASSERT_FLOAT_EQ(v.Position.x, std::round(v.Position.x)) << screen.x;
            ASSERT_FLOAT_EQ(v.Position.y, std::round(v.Position.y)) << screen.x;
        }
        // The same line breaks at every scale.
        const auto& layout = t.LaidOutText().Layout;
        ASSERT_EQ(layout.Lines.size(), 3u) << screen.x;
        EXPECT_EQ(layout.Lines[0].GlyphCount, 4u) << screen.x;
        EXPECT_EQ(layout.Glyphs[layout.Lines[1].FirstGlyph].Codepoint, U'汉') << screen.x;
    }
}

TEST(PointerFromInput, FirstTouchWinsOverTheMouseUntilItEnds) {
    Qiluan::Engine::Input input;
    input.InjectMouseMove({10, 20});
    PointerInput p = PointerFromInput(input);
    EXPECT_TRUE(p.Present);
    EXPECT_FALSE(p.Down);
    EXPECT_EQ(p.Position, (glm::vec2{10, 20}));
    input.InjectTouch(7, Qiluan::Engine::TouchPhase::Began, {300, 400});
    input.InjectTouch(8, Qiluan::Engine::TouchPhase::Began, {900, 900});
    p = PointerFromInput(input);
    EXPECT_TRUE(p.Down);
    EXPECT_EQ(p.Position, (glm::vec2{300, 400}));
    input.BeginFrame();
    input.InjectTouch(7, Qiluan::Engine::TouchPhase::Ended, {310, 400});
    p = PointerFromInput(input);
    EXPECT_FALSE(p.Down); // the release is seen where the finger left
    EXPECT_EQ(p.Position, (glm::vec2{310, 400}));
}

} // namespace

// Every new canvas scale rasterises glyphs anew; past its page budget the overlay forgets them all between
// two frames, and the text on screen is rasterised again into the fresh atlas before it is drawn.
TEST(UiOverlay, AFullGlyphAtlasIsClearedBetweenFramesAndTheTextRedrawn) {
    UiContext context;
    context.MaxGlyphAtlasPages = 1;
    const auto font = context.Fonts.LoadFirstInstalled({"Noto Serif CJK SC", "Noto Sans CJK SC"}, 36);
    if (!font->HasFace()) {
        GTEST_SKIP() << "no fonts on this machine";
    }
    UiOverlay ui(context);
    Canvas& canvas = ui.AddCanvas("Hud", 0);
    UiNode& t = canvas.Root().AddChild("Title");
    t.Rect.Stretch();
    t.Text = Text{"绮鸾云阶", font, 40, {1, 1, 1, 1}, TextAnchor::MiddleCenter};
    ui.Update(0.0f, {540, 960});
    // Glyphs of other sizes, as a window being resized leaves behind, fill more pages.
    for (float size = 200.0f; context.Fonts.Atlas().PageCount() < 3; size += 7.0f) {
        for (char32_t c : std::u32string(U"飞檐接云汉一转隔蓬莱")) {
            font->Glyph(c, size);
        }
    }
    const std::uint64_t generation = font->GlyphGeneration();

    ui.Update(0.0f, {540, 960});
    EXPECT_EQ(context.Fonts.Atlas().PageCount(), 1);
    EXPECT_NE(font->GlyphGeneration(), generation);
    EXPECT_EQ(font->CachedGlyphCount(), 4u); // only the title's glyphs came back
    Qiluan::Engine::OverlayBatch batch;
    ui.Draw(batch);
    ASSERT_EQ(batch.Vertices().size(), 16u); // four glyph quads
    for (const auto& cmd : batch.Commands()) {
        EXPECT_EQ(cmd.Tex, context.Fonts.Atlas().Page(0));
    }
    // Within the budget nothing is forgotten.
    EXPECT_FALSE(context.Fonts.TrimGlyphs(1));
}
