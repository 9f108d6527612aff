// Interposes the file operations a durable write and a record's removal are made of, forwarding each to
// the C library's own after counting it.
#include "FileOperationKills.h"

#include <atomic>
#include <dlfcn.h>
#include <signal.h>
#include <stdio.h>
#include <unistd.h>

namespace Qiluan::Gameplay::Testing {

namespace {

// Saves run on a writer thread as well as the game's.
std::atomic<int> killAt = 0;
std::atomic<int> seen = 0;

void Count() {
    const int now = ++seen;
    if (killAt > 0 && now == killAt) {
        ::raise(SIGKILL);
    }
}

template <typename Fn>
Fn Next(const char* name) {
    return reinterpret_cast<Fn>(::dlsym(RTLD_NEXT, name));
}

} // namespace

void KillAtFileOperation(int operation) {
    killAt = operation;
    seen = 0;
}

int FileOperationsSeen() {
    return seen;
}

} // namespace Qiluan::Gameplay::Testing

using Qiluan::Gameplay::Testing::Count;

extern "C" {

int fsync(int fd) {
    static const auto next = Qiluan::Gameplay::Testing::Next<int (*)(int)>("fsync");
    Count();
    return next(fd);
}

int rename(const char* from, const char* to) noexcept {
    static const auto next = Qiluan::Gameplay::Testing::Next<int (*)(const char*, const char*)>("rename");
    Count();
    return next(from, to);
}

int unlink(const char* path) noexcept {
    static const auto next = Qiluan::Gameplay::Testing::Next<int (*)(const char*)>("unlink");
    Count();
    return next(path);
}

int remove(const char* path) noexcept {
    static const auto next = Qiluan::Gameplay::Testing::Next<int (*)(const char*)>("remove");
    Count();
    return next(path);
}

} // extern "C"
