// Rewarded videos through the Android class com.brightmoss.qiluan.TapAdnBridge. The game's callback object
// is com.brightmoss.qiluan.NativeTapAdnRewardCallback (java/ next to this file), which implements
// com.brightmoss.qiluan.TapAdnRewardCallback and forwards to the native methods below by a handle.
#pragma once

#include "services/RewardedVideoBridge.h"

#include <jni.h>

#include <cstdint>

namespace Qiluan::Services::Android {

class JniRewardedVideoBridge final : public IRewardedVideoBridge {
public:
    bool ShowRewardedVideo(const RewardedVideoRequest& request, RewardedVideoCallbacks callbacks,
                           std::string* failure) override;
};

// Callbacks waiting for the Java side, by handle. The first answer for a handle takes it; any later or
// unknown handle is ignored, so a duplicate or late Java call can neither answer twice nor touch freed
// memory. Thread-safe: Java calls back on its own threads.
int64_t RegisterPendingCallbacks(RewardedVideoCallbacks callbacks);
bool DropPendingCallbacks(int64_t handle);
size_t PendingCallbackCount();

} // namespace Qiluan::Services::Android

extern "C" {
JNIEXPORT void JNICALL Java_com_brightmoss_qiluan_NativeTapAdnRewardCallback_nativeOnRewardVerified(
    JNIEnv* env, jclass self, jlong handle);
JNIEXPORT void JNICALL Java_com_brightmoss_qiluan_NativeTapAdnRewardCallback_nativeOnAdClosedWithoutReward(
    JNIEnv* env, jclass self, jlong handle);
JNIEXPORT void JNICALL Java_com_brightmoss_qiluan_NativeTapAdnRewardCallback_nativeOnAdError(JNIEnv* env,
                                                                                             jclass self,
                                                                                             jlong handle,
                                                                                             jstring message);
}
