#include "TestSupport.h"

#include "engine/App.h"
#include "engine/Log.h"
#include "engine/Settings.h"

#include <gtest/gtest.h>

#include <csignal>

using namespace Qiluan::Engine;
using Qiluan::Engine::Testing::TempDir;

namespace {

// SIGTERM and SIGINT end the frame loop as a closed window does (the process lives on to save), and the
// handlers the app found are back once it is gone.
TEST(QuitSignals, TermAndIntEndTheLoopAndTheAppSavesOnItsWayOut) {
    for (const int sig : {SIGTERM, SIGINT}) {
        // What was there before the app (a job started in the background by a shell ignores SIGINT).
        struct sigaction before {};
        sigaction(sig, nullptr, &before);
        TempDir dir;
        AppConfig config;
        config.Backend = RenderBackend::Null;
        config.DataDir = dir.Path().string();
        {
            App app(config);
            ASSERT_TRUE(app.Ok()) << app.Error();
            app.GetEngine().GetSettings().SetInt("Unsaved", 7); // dirty until the app's way out
            ASSERT_TRUE(app.RunFrame());
            std::raise(sig);
            EXPECT_FALSE(app.RunFrame()) << "signal " << sig;
        }
        const Log quiet(LogLevel::Silent);
        Settings reread(dir.Path() / "settings.json", quiet);
        EXPECT_EQ(reread.GetInt("Unsaved", 0), 7) << "signal " << sig;
        struct sigaction now {};
        sigaction(sig, nullptr, &now);
        EXPECT_EQ(now.sa_handler, before.sa_handler)
            << "signal " << sig << ": the handler before the app is back";
    }
}

// A frame that throws is reported and ends the loop with its own exit code; the app still saves on its way
// out, and nothing escapes Run (the desktop game would abort).
TEST(AppRun, AFrameThatThrowsEndsTheLoopAndTheAppStillSaves) {
    TempDir dir;
    AppConfig config;
    config.Backend = RenderBackend::Null;
    config.DataDir = dir.Path().string();
    config.FailFrame = 3;
    config.MaxFrames = 10;
    {
        App app(config);
        ASSERT_TRUE(app.Ok()) << app.Error();
        app.GetEngine().GetSettings().SetInt("Unsaved", 7);
        int code = 0;
        EXPECT_NO_THROW(code = app.Run());
        EXPECT_EQ(code, App::FrameFailedExitCode);
        EXPECT_EQ(app.GetEngine().GetTime().FrameCount, 2);
    }
    const Log quiet(LogLevel::Silent);
    Settings reread(dir.Path() / "settings.json", quiet);
    EXPECT_EQ(reread.GetInt("Unsaved", 0), 7);
}

} // namespace
