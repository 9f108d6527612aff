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
        EXPECT_EQ(now.sa_handler, SIG_DFL) << "signal " << sig;
    }
}

} // namespace
