#include "TestSupport.h"

#include "engine/App.h"
#include "engine/Camera.h"
#include "engine/DataDir.h"
#include "engine/InputScript.h"
#include "engine/MeshRenderer.h"
#include "samples/SandboxScene.h"

#include <fstream>
#include <string>
#include <sys/stat.h>

using namespace Qiluan::Engine;
using Qiluan::Engine::Testing::TempDir;

TEST(Input, ButtonsReportDownHeldUpAcrossFrames) {
    Input in;
    in.BeginFrame();
    in.InjectMouseDown({10, 20});
    EXPECT_TRUE(in.GetMouseButtonDown(MouseButton::Primary));
    EXPECT_TRUE(in.GetMouseButton(MouseButton::Primary));
    EXPECT_FALSE(in.GetMouseButtonDown(MouseButton::Secondary));
    EXPECT_EQ(in.MousePosition(), glm::vec2(10, 20));
    // The down state lasts for one frame, while the held state remains until the release.
    in.BeginFrame();
    EXPECT_FALSE(in.GetMouseButtonDown(MouseButton::Primary));
    EXPECT_TRUE(in.GetMouseButton(MouseButton::Primary));
    in.InjectMouseUp({12, 22});
    EXPECT_TRUE(in.GetMouseButtonUp(MouseButton::Primary));
    EXPECT_FALSE(in.GetMouseButton(MouseButton::Primary));
    in.BeginFrame();
    EXPECT_FALSE(in.GetMouseButtonUp(MouseButton::Primary));
    // A release without a press is not an "up".
    in.InjectMouseUp({0, 0}, MouseButton::Secondary);
    EXPECT_FALSE(in.GetMouseButtonUp(MouseButton::Secondary));
}

TEST(Input, TouchPhasesAdvanceFrameByFrame) {
    Input in;
    in.BeginFrame();
    in.InjectTouch(3, TouchPhase::Began, {100, 100});
    ASSERT_EQ(in.TouchCount(), 1u);
    // GetTouch takes a position in the list of current touches, not the id 3 used for injecting.
    EXPECT_EQ(in.GetTouch(0).Phase, TouchPhase::Began);
    in.BeginFrame();
    // A touch that gets no event in a frame becomes stationary on its own.
    EXPECT_EQ(in.GetTouch(0).Phase, TouchPhase::Stationary);
    in.InjectTouch(3, TouchPhase::Moved, {110, 95});
    EXPECT_EQ(in.GetTouch(0).Phase, TouchPhase::Moved);
    // The delta is the new position minus the old one: 110 - 100 = 10 and 95 - 100 = -5.
    EXPECT_EQ(in.GetTouch(0).DeltaPosition, glm::vec2(10, -5));
    in.BeginFrame();
    in.InjectTouch(3, TouchPhase::Ended, {110, 95});
    EXPECT_EQ(in.GetTouch(0).Phase, TouchPhase::Ended);
    // An ended touch stays listed for the frame in which it ends, so readers can see the phase,
    // and is removed by the next BeginFrame.
    in.BeginFrame();
    EXPECT_EQ(in.TouchCount(), 0u);
    in.InjectTouch(4, TouchPhase::Began, {1, 1});
    in.ReleaseAll();
    // ReleaseAll acts at once, even on a touch that began in this same frame, unlike an ordinary
    // release.
    EXPECT_EQ(in.GetTouch(0).Phase, TouchPhase::Canceled);
}

// A press and its release inside one frame (a quick click, a tap during a long frame) must still be seen
// down first and up a frame later, or the game never hears the tap; later events keep their order.
TEST(Input, AReleaseInThePressFrameArrivesNextFrame) {
    Input in;
    in.BeginFrame();
    in.InjectMouseDown({10, 20});
    in.InjectMouseUp({11, 21});
    // The move waits behind the held-back release. Applied at once, it would shift the press
    // position to (50, 60) before the game had read it.
    in.InjectMouseMove({50, 60});
    EXPECT_TRUE(in.GetMouseButtonDown(MouseButton::Primary));
    EXPECT_TRUE(in.GetMouseButton(MouseButton::Primary));
    EXPECT_FALSE(in.GetMouseButtonUp(MouseButton::Primary));
    EXPECT_EQ(in.MousePosition(), glm::vec2(10, 20));
    in.BeginFrame();
    EXPECT_FALSE(in.GetMouseButtonDown(MouseButton::Primary));
    EXPECT_FALSE(in.GetMouseButton(MouseButton::Primary));
    EXPECT_TRUE(in.GetMouseButtonUp(MouseButton::Primary));
    EXPECT_EQ(in.MousePosition(), glm::vec2(50, 60));
    in.BeginFrame();
    EXPECT_FALSE(in.GetMouseButtonUp(MouseButton::Primary));

    in.InjectTouch(1, TouchPhase::Began, {5, 5});
    in.InjectTouch(1, TouchPhase::Ended, {6, 6});
    ASSERT_EQ(in.TouchCount(), 1u);
    EXPECT_EQ(in.GetTouch(0).Phase, TouchPhase::Began);
    in.BeginFrame();
    ASSERT_EQ(in.TouchCount(), 1u);
    EXPECT_EQ(in.GetTouch(0).Phase, TouchPhase::Ended);
    EXPECT_EQ(in.GetTouch(0).Position, glm::vec2(6, 6));
    in.BeginFrame();
    EXPECT_EQ(in.TouchCount(), 0u);

    // Two taps inside one frame stay two taps, each seen down, then up.
    in.InjectMouseDown({1, 1});
    in.InjectMouseUp({1, 1});
    in.InjectMouseDown({2, 2});
    in.InjectMouseUp({2, 2});
    in.InjectTouch(2, TouchPhase::Began, {3, 3});
    in.InjectTouch(2, TouchPhase::Ended, {3, 3});
    in.InjectTouch(2, TouchPhase::Began, {4, 4});
    in.InjectTouch(2, TouchPhase::Ended, {4, 4});
    // Each frame adds its events and a bar. The second press cannot share a frame with the first
    // release, so the clicks take D, U, D, U. The first touch may begin beside the last U because
    // it is a different contact, and then the two touches alternate in the same way.
    std::string seen;
    for (int frame = 0; frame < 8; ++frame) {
        seen += in.GetMouseButtonDown(MouseButton::Primary) ? "D" : "";
        seen += in.GetMouseButtonUp(MouseButton::Primary) ? "U" : "";
        for (const Touch& t : in.Touches()) {
            seen += t.Phase == TouchPhase::Began ? "b" : t.Phase == TouchPhase::Ended ? "e" : "";
        }
        seen += "|";
        in.BeginFrame();
    }
    // Held-back events keep their order, so the touches wait behind the second click.
    EXPECT_EQ(seen, "D|U|D|Ub|e|b|e||");

    // A pause releases what is held and drops what was held back.
    in.InjectMouseDown({5, 5});
    in.InjectMouseUp({5, 5});
    in.InjectMouseDown({6, 6});
    // The up state shows in this very frame, and neither the queued release nor the press at (6,
    // 6) arrives after the next BeginFrame.
    in.ReleaseAll();
    EXPECT_TRUE(in.GetMouseButtonUp(MouseButton::Primary));
    in.BeginFrame();
    EXPECT_FALSE(in.GetMouseButton(MouseButton::Primary));
    EXPECT_FALSE(in.GetMouseButtonDown(MouseButton::Primary));
}

TEST(Input, KeysPressedThisFrame) {
    Input in;
    in.BeginFrame();
    in.InjectKeyDown(Key::R);
    EXPECT_TRUE(in.GetKeyDown(Key::R));
    EXPECT_FALSE(in.GetKeyDown(Key::M));
    // Sent while the key is still down. If it were queued as another press, GetKeyDown would be
    // true again in the next frame.
    in.InjectKeyDown(Key::R); // auto-repeat is not a new press
    in.BeginFrame();
    EXPECT_FALSE(in.GetKeyDown(Key::R));
    EXPECT_TRUE(in.GetKey(Key::R));
    // A lower-case letter is accepted as a key name, and an unknown name gives Key::None rather
    // than an error.
    EXPECT_EQ(KeyFromName("m"), Key::M);
    EXPECT_EQ(KeyFromName("Escape"), Key::Escape);
    EXPECT_EQ(KeyFromName("nope"), Key::None);
}

TEST(InputScript, ParsesCommandsAndReportsBadLines) {
    const ParsedScript s = ParseInputScript("# start\nwait 0.5\ntap 10 20\ntapp 1 2\ndrag 0 0 100 0 0.25\n"
                                            "key R\nkey Hyper\nframes 2\ntap 5\nquit\n");
    ASSERT_EQ(s.Commands.size(), 6u);
    EXPECT_EQ(s.Commands[0].Type, ScriptCommand::Kind::Wait);
    EXPECT_EQ(s.Commands[1].From, glm::vec2(10, 20));
    EXPECT_EQ(s.Commands[2].To, glm::vec2(100, 0));
    EXPECT_EQ(s.Commands[3].KeyCode, Key::R);
    EXPECT_EQ(s.Commands[4].FrameCount, 2);
    EXPECT_EQ(s.Commands[5].Type, ScriptCommand::Kind::Quit);
    ASSERT_EQ(s.Errors.size(), 3u);
    EXPECT_EQ(s.Errors[0], "line 4: unknown command 'tapp'");
    EXPECT_EQ(s.Errors[1], "line 7: unknown key 'Hyper'");
    EXPECT_EQ(s.Errors[2], "line 9: bad arguments for 'tap': needs X Y, got 1 word");
}

// Every number is read whole: a line with anything left over, or a number that is not finite, is refused
// with its line number instead of being taken for what its first characters say.
TEST(InputScript, RefusesTrailingJunkAndNonFiniteNumbers) {
    struct Case {
        const char* Line;
        const char* Error;
    };
    const Case cases[] = {
        {"frames 2147483647x", "line 1: bad arguments for 'frames': '2147483647x' is not a whole number"},
        {"frames 99999999999", "line 1: bad arguments for 'frames': '99999999999' is too large"},
        {"frames -1", "line 1: bad arguments for 'frames': '-1' is below 0"},
        {"frames 2 3", "line 1: bad arguments for 'frames': needs COUNT, got 2 words"},
        {"wait 0.5s", "line 1: bad arguments for 'wait': '0.5s' is not a number"},
        {"wait +1", "line 1: bad arguments for 'wait': '+1' is not a number"},
        {"wait 0x10", "line 1: bad arguments for 'wait': '0x10' is not a number"},
        {"wait 1e400", "line 1: bad arguments for 'wait': '1e400' is not a number"},
        {"wait -0.5", "line 1: bad arguments for 'wait': '-0.5' is below 0"},
        {"wait inf", "line 1: bad arguments for 'wait': 'inf' is not a finite number"},
        {"wait nan", "line 1: bad arguments for 'wait': 'nan' is not a finite number"},
        {"tap 10 20 30", "line 1: bad arguments for 'tap': needs X Y, got 3 words"},
        {"tap 10 nan", "line 1: bad arguments for 'tap': 'nan' is not a finite number"},
        {"move 1e30 0", "line 1: bad arguments for 'move': '1e30' is outside the screen"},
        {"drag 0 0 100 0 inf", "line 1: bad arguments for 'drag': 'inf' is not a finite number"},
        {"drag 0 0 100 0", "line 1: bad arguments for 'drag': needs X1 Y1 X2 Y2 SECONDS, got 4 words"},
        {"key R R", "line 1: bad arguments for 'key': needs a key name, got 2 words"},
        {"quit now", "line 1: bad arguments for 'quit': needs nothing after it, got 1 word"},
    };
    for (const Case& c : cases) {
        const ParsedScript s = ParseInputScript(c.Line);
        EXPECT_TRUE(s.Commands.empty()) << c.Line;
        ASSERT_EQ(s.Errors.size(), 1u) << c.Line;
        EXPECT_EQ(s.Errors[0], c.Error);
    }
    // Comments and spacing still pass.
    const ParsedScript fine = ParseInputScript("  frames 3   # settle\nwait\t0.25\ntap -.5 1e2\n");
    EXPECT_TRUE(fine.Errors.empty());
    ASSERT_EQ(fine.Commands.size(), 3u);
    EXPECT_EQ(fine.Commands[0].FrameCount, 3);
    EXPECT_EQ(fine.Commands[1].Seconds, 0.25);
    EXPECT_EQ(fine.Commands[2].From, glm::vec2(-0.5f, 100.0f));
}

// A wrong word is quoted short and printable: a NUL or a binary file's bytes never reach the terminal raw,
// and never cut the report short. A byte order mark before the first line is skipped.
TEST(InputScript, QuotesWrongWordsShortAndEscapedAndSkipsAByteOrderMark) {
    using namespace std::string_literals;
    struct Case {
        std::string Text;
        std::string Error; // empty: no error
    };
    const Case cases[] = {
        {"ta\0p 1 2"s, "line 1: unknown command 'ta\\x00p'"},
        {"wait 1\0x"s, "line 1: bad arguments for 'wait': '1\\x00x' is not a number"},
        {"\x7f\x45LF\x02\x01\x01"s, "line 1: unknown command '\\x7fELF\\x02\\x01\\x01'"},
        {"key \xe5\x9b\x9e"s, "line 1: unknown key '\\xe5\\x9b\\x9e'"},
        {"tap C:\\x 1"s, "line 1: bad arguments for 'tap': 'C:\\\\x' is not a number"},
        {std::string(5000, 'z'), "line 1: unknown command 'zzzzzzzzzzzzzzzzzzzzzzzz...'"},
        {"\xef\xbb\xbfwait 0.5"s, ""},
        {"\xef\xbb\xbf# a comment\nquit"s, ""},
        // Only at the very start is it a mark; elsewhere it is a wrong word like any other.
        {"wait 0.5\n\xef\xbb\xbfquit"s, "line 2: unknown command '\\xef\\xbb\\xbfquit'"},
    };
    for (const Case& c : cases) {
        const ParsedScript s = ParseInputScript(c.Text);
        if (c.Error.empty()) {
            EXPECT_TRUE(s.Errors.empty()) << s.Errors.front();
            EXPECT_FALSE(s.Commands.empty());
        } else {
            ASSERT_EQ(s.Errors.size(), 1u) << c.Error;
            EXPECT_EQ(s.Errors[0], c.Error);
        }
    }
}

// A file that is no script at all is refused with its first few wrong lines, not all of them.
TEST(ScriptedApp, ABinaryFileIsRefusedWithAShortReport) {
    TempDir dir;
    const auto script = dir.Path() / "binary.script";
    {
        std::ofstream out(script, std::ios::binary);
        for (int i = 0; i < 4000; ++i) {
            out << static_cast<char>(i * 37 % 256) << (i % 13 == 0 ? "\n" : "");
        }
    }
    AppConfig cfg;
    cfg.Backend = RenderBackend::Null;
    cfg.DataDir = dir.Path().string();
    cfg.ScriptPath = script.string();
    App app(cfg);
    ASSERT_FALSE(app.Ok());
    const std::string& error = app.Error();
    EXPECT_LT(error.size(), 2000u) << error;
    EXPECT_NE(error.find("more wrong lines"), std::string::npos) << error;
    for (const char c : error) {
        EXPECT_TRUE(c == '\n' || (c >= 0x20 && c < 0x7f)) << "byte " << int(static_cast<unsigned char>(c));
    }
}

TEST(ScriptedApp, AScriptWithABadLineIsRefusedNamingTheLine) {
    TempDir dir;
    const auto script = dir.Path() / "bad.script";
    std::ofstream(script) << "tap 10 10\nframes 2147483647x\n";
    AppConfig cfg;
    cfg.Backend = RenderBackend::Null;
    cfg.DataDir = dir.Path().string();
    cfg.ScriptPath = script.string();
    App app(cfg);
    EXPECT_FALSE(app.Ok());
    EXPECT_NE(app.Error().find("line 2: bad arguments for 'frames'"), std::string::npos) << app.Error();
    EXPECT_FALSE(app.RunFrame());
}

TEST(InputScript, DragMovesThePointerOverTimeThenReleases) {
    InputScriptPlayer p(ParseInputScript("drag 0 0 100 0 0.5\n").Commands);
    Input in;
    double now = 0.0;
    // BeginFrame has to come before the events are applied; the other way round it would end their
    // down and up states before the checks could see them.
    auto frame = [&] {
        in.BeginFrame();
        for (const auto& e : p.Step(now)) {
            in.Apply(e);
        }
        // Time advances after the step, so the first frame runs at 0. The 0.5 s drag spans four
        // steps of 0.125 s, and the second frame is a quarter of the way, at x = 25.
        now += 0.125;
    };
    frame();
    EXPECT_TRUE(in.GetMouseButtonDown(MouseButton::Primary));
    frame();
    EXPECT_NEAR(in.MousePosition().x, 25.0f, 1e-3f);
    EXPECT_TRUE(in.GetMouseButton(MouseButton::Primary));
    // These frames run at 0.25, 0.375, 0.5 and 0.625, so the drag reaches its end with one frame
    // to spare for the release.
    for (int i = 0; i < 4; ++i) {
        frame();
    }
    EXPECT_FALSE(in.GetMouseButton(MouseButton::Primary));
    EXPECT_NEAR(in.MousePosition().x, 100.0f, 1e-3f);
    EXPECT_TRUE(p.Finished());
}

TEST(ScriptedApp, ATapFromAScriptFileTogglesTheSandboxCube) {
    TempDir dir;
    // Find where the tap cube lands on screen, then write a script that taps it.
    AppConfig cfg;
    cfg.Backend = RenderBackend::Null;
    cfg.DataDir = dir.Path().string();
    // A fixed step makes the run independent of how fast the machine is.
    cfg.FixedDeltaTime = 1.0 / 60.0;
    glm::vec2 target;
    {
        // The probe lives in its own block so that it has shut down before the second app opens
        // the same data directory. Both use the same configuration and scene, so the screen
        // position found here holds for the second.
        App probe(cfg);
        ASSERT_TRUE(probe.Ok()) << probe.Error();
        auto objs = Qiluan::Sandbox::BuildSandboxScene(probe.GetEngine());
        Scene& scene = probe.GetEngine().GetScene();
        const glm::vec3 p = scene.Get(objs.TapCube)->GetTransform().Position();
        // Aims 0.35 above the cube's position; the projected x and y serve directly as tap
        // coordinates.
        const glm::vec3 s = scene.MainCamera()->WorldToScreenPoint(p + glm::vec3(0, 0.35f, 0));
        target = {s.x, s.y};
    }
    const auto script = dir.Path() / "tap.txt";
    // The temporary stream is closed at the end of this statement, so the script is complete on
    // disk before the app reads it.
    std::ofstream(script) << "frames 2\ntap " << target.x << " " << target.y << "\nframes 3\nquit\n";
    cfg.ScriptPath = script.string();
    App app(cfg);
    ASSERT_TRUE(app.Ok()) << app.Error();
    auto objs = Qiluan::Sandbox::BuildSandboxScene(app.GetEngine());
    auto* renderer = app.GetEngine().GetScene().Get(objs.TapCube)->GetComponent<MeshRenderer>();
    EXPECT_EQ(renderer->GetPropertyBlock().GetColor("_Color"), Qiluan::Sandbox::TapCubeIdle);
    int frames = 0;
    bool sawDown = false;
    // The limit of 100 frames keeps the test from hanging if the script never quits.
    while (app.RunFrame() && frames < 100) {
        ++frames;
        // The down state lasts for a single frame, so it is remembered once seen.
        sawDown = sawDown || app.GetEngine().GetInput().GetMouseButtonDown(MouseButton::Primary);
    }
    EXPECT_TRUE(sawDown);
    EXPECT_LT(frames, 20); // the script's quit ended the loop
    EXPECT_EQ(renderer->GetPropertyBlock().GetColor("_Color"), Qiluan::Sandbox::TapCubeTapped);
}

TEST(ScriptedApp, MissingScriptFileIsAnErrorNotACrash) {
    TempDir dir;
    AppConfig cfg;
    cfg.Backend = RenderBackend::Null;
    cfg.DataDir = dir.Path().string();
    cfg.ScriptPath = (dir.Path() / "none.txt").string();
    App app(cfg);
    // A failed start is reported through Ok, and RunFrame then returns false, so a plain frame
    // loop ends at once.
    EXPECT_FALSE(app.Ok());
    EXPECT_FALSE(app.RunFrame());
}

// A script path that is not a small regular file is refused with the reason, before anything is read:
// a directory used to parse as an empty script, /dev/zero was read until memory ran out.
TEST(ScriptedApp, ScriptFilesAreRegularFilesOfBoundedSize) {
    TempDir dir;
    const auto good = dir.Path() / "good.script";
    std::ofstream(good) << "tap 1 2\nquit\n";
    const auto big = dir.Path() / "big.script";
    std::filesystem::resize_file((std::ofstream(big), big), MaxInputScriptBytes + 1);
    const auto fifo = dir.Path() / "pipe";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    struct Case {
        std::filesystem::path Path;
        std::string Reason; // empty: readable
    };
    const Case cases[] = {{good, ""},
                          {dir.Path(), "is a directory"},
                          {"/dev/zero", "not a regular file"},
                          {fifo, "not a regular file"},
                          {big, "larger than"},
                          {dir.Path() / "absent", "No such file"}};
    for (const Case& c : cases) {
        std::string error;
        const auto text = ReadInputScriptFile(c.Path, &error);
        if (c.Reason.empty()) {
            ASSERT_TRUE(text.has_value()) << c.Path << ": " << error;
            EXPECT_EQ(*text, "tap 1 2\nquit\n");
            continue;
        }
        EXPECT_FALSE(text.has_value()) << c.Path;
        EXPECT_NE(error.find(c.Reason), std::string::npos) << c.Path << ": " << error;

        AppConfig cfg;
        cfg.Backend = RenderBackend::Null;
        cfg.DataDir = (dir.Path() / "data").string();
        cfg.ScriptPath = c.Path.string();
        App app(cfg);
        EXPECT_FALSE(app.Ok()) << c.Path;
        EXPECT_NE(app.Error().find(c.Reason), std::string::npos) << app.Error();
    }
}

TEST(DataDirSwitch, SettingsLiveInTheChosenDirectory) {
    TempDir dir;
    AppConfig cfg;
    cfg.Backend = RenderBackend::Null;
    // The test does not create this subdirectory, so the app has to do it before settings can be
    // written.
    cfg.DataDir = (dir.Path() / "portable").string();
    {
        App app(cfg);
        ASSERT_TRUE(app.Ok());
        EXPECT_EQ(app.GetEngine().DataDir(), dir.Path() / "portable");
        app.GetEngine().GetSettings().SetInt("QLN_AdHintsUsed", 2);
    } // flushed on shutdown
    EXPECT_TRUE(std::filesystem::exists(dir.Path() / "portable" / "settings.json"));
    // A second app on the same directory starts with no shared memory state, so the value can only
    // come from the settings file.
    App again(cfg);
    EXPECT_EQ(again.GetEngine().GetSettings().GetInt("QLN_AdHintsUsed"), 2);
}

// An unusable data directory is known at start, before the first save fails.
TEST(DataDirSwitch, AnUnusableDirectoryIsReportedAtStart) {
    TempDir dir;
    const auto file = dir.Path() / "a-file";
    std::ofstream(file) << "x";
    EXPECT_EQ(DataDirProblem(dir.Path()), "");
    EXPECT_EQ(DataDirProblem(file), "is not a directory");
    EXPECT_EQ(DataDirProblem(file / "below"), "does not exist and cannot be created");
    // /proc refuses new files even to root, so this case holds on every machine.
    EXPECT_NE(DataDirProblem("/proc").find("cannot be written"), std::string::npos);
    if (::geteuid() != 0) {
        const auto readOnly = dir.Path() / "read-only";
        std::filesystem::create_directories(readOnly);
        std::filesystem::permissions(readOnly,
                                     std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
        EXPECT_NE(DataDirProblem(readOnly).find("cannot be written"), std::string::npos);
        std::filesystem::permissions(readOnly, std::filesystem::perms::owner_all);
    }
    std::vector<std::filesystem::path> left;
    for (const auto& e : std::filesystem::directory_iterator(dir.Path())) {
        left.push_back(e.path().filename());
    }
    EXPECT_EQ(left, std::vector<std::filesystem::path>{"a-file"}) << "the probe file is removed again";
}
