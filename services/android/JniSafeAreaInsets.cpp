#include "services/android/JniSafeAreaInsets.h"

#include <mutex>

namespace Qiluan::Services::Android {

namespace {

// A JNI entry point has no context to reach but the process: the one report there is lives here, under a
// lock, since the four numbers arrive on Java's UI thread and are read on the game's.
struct Reported {
    std::mutex Mutex;
    std::optional<SafeAreaInsets> Insets;
};

Reported& Latest() {
    static Reported reported;
    return reported;
}

} // namespace

std::optional<SafeAreaInsets> ReportedSafeAreaInsets() {
    Reported& r = Latest();
    std::lock_guard lock(r.Mutex);
    return r.Insets;
}

} // namespace Qiluan::Services::Android

#ifdef __ANDROID__
namespace Qiluan::Services {
std::optional<SafeAreaInsets> PlatformSafeAreaInsets() {
    return Android::ReportedSafeAreaInsets();
}
} // namespace Qiluan::Services
#endif

extern "C" JNIEXPORT void JNICALL Java_com_brightmoss_qiluan_SafeAreaInsets_nativeSetSafeAreaInsets(
    JNIEnv*, jclass, jint left, jint top, jint right, jint bottom) {
    auto& r = Qiluan::Services::Android::Latest();
    std::lock_guard lock(r.Mutex);
    r.Insets = Qiluan::Services::SafeAreaInsets{left, top, right, bottom};
}
