#include "engine/CoalescingWriter.h"

#include <gtest/gtest.h>

#include <future>
#include <stdexcept>
#include <string>
#include <vector>

using Qiluan::Engine::CoalescingWriter;

// While a job runs, the ones handed over under its key replace each other: only the latest is written
// after it, in the order of handing over, and Flush returns once that one is done.
TEST(CoalescingWriter, TheLatestJobOfAKeyWinsAndFlushWaitsForIt) {
    CoalescingWriter writer;
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::promise<void> started;
    std::vector<std::string> written; // touched by the worker only until Flush returns
    writer.Submit("record", [&] {
        started.set_value();
        released.wait();
        written.push_back("first");
        return std::string();
    });
    started.get_future().wait(); // the first is under way: the next ones wait behind it
    for (const char* state : {"second", "third", "fourth"}) {
        writer.Submit("record", [&written, state] {
            written.push_back(state);
            return std::string();
        });
    }
    writer.Submit("other", [&written] {
        written.push_back("other");
        return std::string("other failed");
    });
    // Handed over after "other": it runs after it, though its key was waiting before.
    writer.Submit("record", [&written] {
        written.push_back("fifth");
        return std::string();
    });
    release.set_value();
    writer.Flush();
    EXPECT_EQ(written, (std::vector<std::string>{"first", "other", "fifth"}));
    EXPECT_EQ(writer.JobsRun(), 3);
    EXPECT_EQ(writer.TakeWarnings(), std::vector<std::string>{"other failed"});
    EXPECT_TRUE(writer.TakeWarnings().empty()) << "each warning is taken once";
}

// Quitting runs what is still waiting: nothing handed over is lost.
TEST(CoalescingWriter, DestroyingItRunsWhatIsStillWaiting) {
    int runs = 0;
    std::string last;
    {
        CoalescingWriter writer;
        for (int i = 1; i <= 50; ++i) {
            writer.Submit("record", [&runs, &last, i] {
                ++runs;
                last = std::to_string(i);
                return std::string();
            });
        }
    }
    EXPECT_GE(runs, 1);
    EXPECT_EQ(last, "50");
}

// A job that throws is a warning, and the writer goes on.
TEST(CoalescingWriter, AThrowingJobIsAWarning) {
    CoalescingWriter writer;
    writer.Submit("record", []() -> std::string { throw std::runtime_error("disk on fire"); });
    bool ran = false;
    writer.Submit("other", [&ran] {
        ran = true;
        return std::string();
    });
    writer.Flush();
    EXPECT_TRUE(ran);
    EXPECT_EQ(writer.TakeWarnings(), std::vector<std::string>{"disk on fire"});
}
