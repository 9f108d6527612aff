#include "services/android/JniRewardedVideoBridge.h"

#include "services/android/JniEnvironment.h"

#include <mutex>
#include <optional>
#include <unordered_map>

namespace Qiluan::Services::Android {

namespace {

constexpr const char* BridgeClass = "com.brightmoss.qiluan.TapAdnBridge";
constexpr const char* CallbackClass = "com.brightmoss.qiluan.NativeTapAdnRewardCallback";
constexpr const char* ShowSignature =
    "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;"
    "Lcom/brightmoss/qiluan/TapAdnRewardCallback;)Z";

// Java holds only a number, never a pointer: native entry points have no other context to reach, and a
// number that is no longer registered is simply ignored.
struct Registry {
    std::mutex Mutex;
    std::unordered_map<int64_t, RewardedVideoCallbacks> Pending;
    int64_t Next = 1;
};

Registry& Pending() {
    static Registry registry;
    return registry;
}

std::optional<RewardedVideoCallbacks> Take(int64_t handle) {
    Registry& r = Pending();
    std::lock_guard lock(r.Mutex);
    const auto it = r.Pending.find(handle);
    if (it == r.Pending.end()) {
        return std::nullopt;
    }
    RewardedVideoCallbacks cb = std::move(it->second);
    r.Pending.erase(it);
    return cb;
}

// Clears a pending Java exception; its text is not kept (an SDK message may quote the request).
bool TookException(JNIEnv* env) {
    if (env->ExceptionCheck()) {
        env->ExceptionClear();
        return true;
    }
    return false;
}

// Finds an app class through the activity's class loader (FindClass on a native thread only sees the
// system classes).
jclass LoadAppClass(JNIEnv* env, jobject activity, const char* dottedName) {
    jclass activityClass = env->GetObjectClass(activity);
    jmethodID getLoader = env->GetMethodID(activityClass, "getClassLoader", "()Ljava/lang/ClassLoader;");
    env->DeleteLocalRef(activityClass);
    if (!getLoader || TookException(env)) {
        return nullptr;
    }
    jobject loader = env->CallObjectMethod(activity, getLoader);
    if (!loader || TookException(env)) {
        return nullptr;
    }
    jclass loaderClass = env->GetObjectClass(loader);
    jmethodID loadClass = env->GetMethodID(loaderClass, "loadClass", "(Ljava/lang/String;)Ljava/lang/Class;");
    env->DeleteLocalRef(loaderClass);
    jclass result = nullptr;
    if (loadClass && !TookException(env)) {
        jstring name = env->NewStringUTF(dottedName);
        result = static_cast<jclass>(env->CallObjectMethod(loader, loadClass, name));
        env->DeleteLocalRef(name);
        if (TookException(env)) {
            result = nullptr;
        }
    }
    env->DeleteLocalRef(loader);
    return result;
}

} // namespace

int64_t RegisterPendingCallbacks(RewardedVideoCallbacks callbacks) {
    Registry& r = Pending();
    std::lock_guard lock(r.Mutex);
    const int64_t handle = r.Next++;
    r.Pending.emplace(handle, std::move(callbacks));
    return handle;
}

bool DropPendingCallbacks(int64_t handle) {
    return Take(handle).has_value();
}

size_t PendingCallbackCount() {
    Registry& r = Pending();
    std::lock_guard lock(r.Mutex);
    return r.Pending.size();
}

bool JniRewardedVideoBridge::ShowRewardedVideo(const RewardedVideoRequest& request,
                                               RewardedVideoCallbacks callbacks, std::string* failure) {
    auto fail = [&](const char* why) {
        if (failure) {
            *failure = why;
        }
        return false;
    };
    JNIEnv* env = MainThreadJniEnv();
    if (!env) {
        return fail("no Java VM (class com.brightmoss.qiluan.TapAdnBridge not reachable)");
    }
    jobject activity = ActivityLocalRef(env);
    if (!activity) {
        return fail("no Android activity");
    }
    jclass bridge = LoadAppClass(env, activity, BridgeClass);
    jclass callbackClass = bridge ? LoadAppClass(env, activity, CallbackClass) : nullptr;
    env->DeleteLocalRef(activity);
    auto release = [&] {
        if (bridge) {
            env->DeleteLocalRef(bridge);
        }
        if (callbackClass) {
            env->DeleteLocalRef(callbackClass);
        }
    };
    if (!bridge || !callbackClass) {
        release();
        return fail(bridge ? "class com.brightmoss.qiluan.NativeTapAdnRewardCallback not found"
                           : "class com.brightmoss.qiluan.TapAdnBridge not found");
    }
    jmethodID show = env->GetStaticMethodID(bridge, "showRewardedVideo", ShowSignature);
    jmethodID make = TookException(env) ? nullptr : env->GetMethodID(callbackClass, "<init>", "(J)V");
    if (!show || !make || TookException(env)) {
        release();
        return fail("TapAdnBridge.showRewardedVideo or the callback constructor is missing");
    }
    const int64_t handle = RegisterPendingCallbacks(std::move(callbacks));
    jobject callback = env->NewObject(callbackClass, make, static_cast<jlong>(handle));
    jstring mediaId = env->NewStringUTF(request.MediaId.c_str());
    jstring mediaKey = env->NewStringUTF(request.MediaKey.c_str());
    jstring spaceId = env->NewStringUTF(request.RewardSpaceId.c_str());
    jstring placement = env->NewStringUTF(request.Placement.c_str());
    bool started = false;
    bool threw = TookException(env);
    if (!threw && callback) {
        started = env->CallStaticBooleanMethod(bridge, show, mediaId, mediaKey, spaceId, placement,
                                               callback) == JNI_TRUE;
        threw = TookException(env);
        started = started && !threw;
    }
    for (jobject ref : {static_cast<jobject>(mediaId), static_cast<jobject>(mediaKey),
                        static_cast<jobject>(spaceId), static_cast<jobject>(placement), callback}) {
        if (ref) {
            env->DeleteLocalRef(ref);
        }
    }
    release();
    if (!started) {
        // Nobody will answer this handle; an answer that comes anyway finds nothing.
        DropPendingCallbacks(handle);
        return fail(threw ? "exception in TapAdnBridge.showRewardedVideo"
                          : "TapAdnBridge could not show a video");
    }
    return true;
}

} // namespace Qiluan::Services::Android

#ifdef __ANDROID__
namespace Qiluan::Services {
std::unique_ptr<IRewardedVideoBridge> CreatePlatformRewardedVideoBridge() {
    return std::make_unique<Android::JniRewardedVideoBridge>();
}
} // namespace Qiluan::Services
#endif

using Qiluan::Services::Android::Take;

extern "C" {

JNIEXPORT void JNICALL
Java_com_brightmoss_qiluan_NativeTapAdnRewardCallback_nativeOnRewardVerified(JNIEnv*, jclass, jlong handle) {
    if (auto cb = Take(handle); cb && cb->OnRewardVerified) {
        cb->OnRewardVerified();
    }
}

JNIEXPORT void JNICALL Java_com_brightmoss_qiluan_NativeTapAdnRewardCallback_nativeOnAdClosedWithoutReward(
    JNIEnv*, jclass, jlong handle) {
    if (auto cb = Take(handle); cb && cb->OnAdClosedWithoutReward) {
        cb->OnAdClosedWithoutReward();
    }
}

JNIEXPORT void JNICALL Java_com_brightmoss_qiluan_NativeTapAdnRewardCallback_nativeOnAdError(
    JNIEnv* env, jclass, jlong handle, jstring message) {
    auto cb = Take(handle);
    if (!cb || !cb->OnAdError) {
        return;
    }
    std::string text;
    if (env && message) {
        if (const char* chars = env->GetStringUTFChars(message, nullptr)) {
            text = chars;
            env->ReleaseStringUTFChars(message, chars);
        }
    }
    cb->OnAdError(std::move(text));
}

} // extern "C"
