#include "engine/AppConfig.h"
#include "engine/CommandLine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

using namespace Qiluan::Engine;

namespace {

struct Parsed {
    std::optional<int> Exit;
    std::string Out;
    std::string Err;
};

// A program with the engine switches, one number of its own and an output folder, as the galleries have.
struct Program {
    AppConfig Config;
    double Seconds = 4.0;
    int Count = 1;
    std::filesystem::path Folder = "default-folder";

    Parsed Parse(std::vector<std::string> args) {
        CommandLine cli("tool", "A tool.");
        cli.AddNumber("--seconds", Seconds, 0.0, 600.0, "seconds");
        cli.AddInt("--count", Count, 1, 10, "count");
        cli.AddOutputFolder(Folder, "folder");
        cli.AddEngineSwitches(Config);
        Parsed p;
        p.Exit = cli.Parse(std::move(args), &p.Out, &p.Err);
        return p;
    }
};

} // namespace

TEST(CommandLine, EngineSwitchesFillTheConfig) {
    Program program;
    const Parsed p = program.Parse({"--capture",
                                    "out.png",
                                    "--capture-frame",
                                    "120",
                                    "--capture-frame",
                                    "7",
                                    "--script",
                                    "s.txt",
                                    "--data-dir",
                                    "/tmp/q",
                                    "--size",
                                    "1080x1920",
                                    "--headless",
                                    "--fixed-dt",
                                    "0.02",
                                    "--resources",
                                    "a",
                                    "--resources",
                                    "b",
                                    "--msaa",
                                    "0",
                                    "--frames",
                                    "30",
                                    "--verbose",
                                    "--no-vsync",
                                    "--hidden"});
    ASSERT_FALSE(p.Exit.has_value()) << p.Err;
    const AppConfig& c = program.Config;
    EXPECT_EQ(c.CapturePath, "out.png");
    EXPECT_EQ(c.CaptureFrames, (std::vector<int>{120, 7}));
    EXPECT_EQ(c.ScriptPath, "s.txt");
    EXPECT_EQ(c.DataDir, "/tmp/q");
    EXPECT_EQ(c.Width, 1080);
    EXPECT_EQ(c.Height, 1920);
    EXPECT_FALSE(c.FitToDisplay);
    EXPECT_EQ(c.Backend, RenderBackend::Null);
    EXPECT_DOUBLE_EQ(c.FixedDeltaTime, 0.02);
    EXPECT_EQ(c.ResourceRoots, (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(c.MsaaSamples, 0);
    EXPECT_EQ(c.MaxFrames, 30);
    EXPECT_TRUE(c.Verbose);
    EXPECT_FALSE(c.Vsync);
    EXPECT_TRUE(c.HiddenWindow);
    EXPECT_EQ(program.Folder, "default-folder");
}

TEST(CommandLine, CapturingWithoutAFrameCapturesTheFirst) {
    Program program;
    ASSERT_FALSE(program.Parse({"--capture", "x.png", "pictures"}).Exit.has_value());
    EXPECT_EQ(program.Config.CaptureFrames, std::vector<int>{1});
    EXPECT_EQ(program.Folder, "pictures");
}

TEST(CommandLine, HelpListsEverySwitchAndExitsZero) {
    Program program;
    const Parsed p = program.Parse({"--help"});
    ASSERT_EQ(p.Exit, 0);
    for (const char* word :
         {"--seconds", "--count", "--size WxH", "--script PATH", "--fixed-dt S", "FOLDER"}) {
        EXPECT_NE(p.Out.find(word), std::string::npos) << word << " missing from:\n" << p.Out;
    }
    EXPECT_EQ(program.Folder, "default-folder");
}

// Every malformed command line exits 2 with a message naming what is wrong, and changes nothing it refused.
TEST(CommandLine, RefusesMalformedArgumentsWithAClearMessage) {
    struct Case {
        std::vector<std::string> Args;
        const char* Error;
    };
    const Case cases[] = {
        {{"--bogus"}, "tool: unknown argument '--bogus'"},
        {{"--help-me"}, "unknown argument '--help-me'"},
        {{"--seconds"}, "tool: --seconds needs a value"},
        {{"--count"}, "tool: --count needs a value"},
        {{"--count", "1", "--count", "2"}, "tool: --count given twice (it takes one value)"},
        {{"--count", "1", "--count"}, "tool: --count needs a value"},
        {{"--seconds", "1", "--seconds", "2", "--seconds", "3"}, "tool: --seconds given 3 times"},
        {{"--size", "1x1", "--size", "2x2"}, "tool: --size given twice"},
        {{"--data-dir", "a", "--data-dir", "b"}, "tool: --data-dir given twice"},
        {{"--seconds", "nan"}, "--seconds: needs a finite number from 0 to 600, got 'nan'"},
        {{"--seconds", "inf"}, "--seconds: needs a finite number from 0 to 600, got 'inf'"},
        {{"--seconds", "-1"}, "--seconds: needs a finite number from 0 to 600, got '-1'"},
        {{"--seconds", "4s"}, "--seconds: needs a number, got '4s'"},
        {{"--seconds", "+4"}, "--seconds: needs a number, got '+4'"},
        {{"--seconds", "0x4"}, "--seconds: needs a number, got '0x4'"},
        {{"--seconds", "1e999"}, "--seconds: needs a number, got '1e999'"},
        {{"--seconds", "1e300"}, "--seconds: needs a finite number from 0 to 600, got '1e300'"},
        {{"--count", "11"}, "--count: needs a number from 1 to 10, got '11'"},
        {{"--count", "2x"}, "--count: needs a whole number, got '2x'"},
        {{"--count", "0x3"}, "--count: needs a whole number, got '0x3'"},
        {{"--count", "99999999999999999999"}, "--count: needs a whole number"},
        {{"--fixed-dt", "inf"}, "--fixed-dt: needs a finite number from 0 to 1, got 'inf'"},
        {{"--fixed-dt", "nan"}, "--fixed-dt: needs a finite number from 0 to 1, got 'nan'"},
        {{"--frames", "-3"}, "--frames: needs a number from 0 to 2147483647, got '-3'"},
        {{"--capture-frame", "0"}, "--capture-frame: needs a number from 1 to 100000000, got '0'"},
        {{"--msaa", "many"}, "--msaa: needs a whole number, got 'many'"},
        {{"--size", "1080"}, "--size: needs WIDTHxHEIGHT (each 1 to 16384), got '1080'"},
        {{"--size", "0x10"}, "--size: needs WIDTHxHEIGHT"},
        {{"--size", "10x10x"}, "--size: needs WIDTHxHEIGHT"},
        {{"--", "-folder"}, "will not take the switch-like word '-folder' as a folder"},
        {{"--data-dir", "-x"}, "will not take the switch-like word '-x' as a folder"},
        {{"one", "two"}, "unknown argument 'two'"},
    };
    for (const Case& c : cases) {
        Program program;
        const Parsed p = program.Parse(c.Args);
        std::string joined;
        for (const auto& a : c.Args) {
            joined += a + " ";
        }
        EXPECT_EQ(p.Exit, 2) << joined;
        EXPECT_NE(p.Err.find(c.Error), std::string::npos) << joined << "\n  got: " << p.Err;
        EXPECT_NE(p.Err.find("run tool --help"), std::string::npos) << joined;
        EXPECT_TRUE(p.Out.empty()) << joined;
        EXPECT_FALSE(program.Folder.string().starts_with("-")) << joined;
        EXPECT_TRUE(std::isfinite(program.Seconds)) << joined;
        EXPECT_TRUE(std::isfinite(program.Config.FixedDeltaTime)) << joined;
    }
}

TEST(CommandLine, NumbersAtTheirBoundsAreTaken) {
    Program program;
    ASSERT_FALSE(program.Parse({"--seconds", "600", "--count", "10", "--fixed-dt", "0"}).Exit.has_value());
    EXPECT_EQ(program.Seconds, 600.0);
    EXPECT_EQ(program.Count, 10);
    EXPECT_EQ(program.Config.FixedDeltaTime, 0.0);
}

TEST(WindowFit, PortraitAtMostOfTheUsableHeight) {
    struct Case {
        PixelSize Usable;
        PixelSize Expected;
    };
    const Case cases[] = {
        {{1920, 1040}, {497, 884}},  // a landscape desktop: 85 % of the height sets the size
        {{2560, 1400}, {669, 1190}}, //
        {{600, 2000}, {570, 1013}},  // a narrow display: the width limits, the shape stays 9:16
        {{0, 0}, {540, 960}},        // the display reports nothing: the configured size
    };
    for (const Case& c : cases) {
        const PixelSize got = FitWindowToDisplay({540, 960}, c.Usable);
        EXPECT_EQ(got.Width, c.Expected.Width) << c.Usable.Width << "x" << c.Usable.Height;
        EXPECT_EQ(got.Height, c.Expected.Height) << c.Usable.Width << "x" << c.Usable.Height;
        EXPECT_LT(got.Width, got.Height);
    }
}
