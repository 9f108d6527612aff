// Work moved off the calling thread where the platform has threads. The browser build has none, and there
// std::async with the async policy hangs instead of throwing when it cannot start one (libc++ waits for
// the thread that never ran): there the work runs when its result is first asked for.
#pragma once

#include <future>
#include <type_traits>
#include <utility>

namespace Qiluan::Engine {

#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
inline constexpr bool HasThreads = false;
#else
inline constexpr bool HasThreads = true;
#endif

// `work()` on a thread of its own, or, without threads, inside the first get() or wait() of the result.
template <typename Work>
std::future<std::invoke_result_t<std::decay_t<Work>>> RunInBackground(Work&& work) {
    return std::async(HasThreads ? std::launch::async : std::launch::deferred, std::forward<Work>(work));
}

} // namespace Qiluan::Engine
