// The safe area Android's activity reports through JNI (com.brightmoss.qiluan.SafeAreaInsets): Java calls in
// on its UI thread whenever the insets change; the game reads the latest on its own thread.
#pragma once

#include "services/SafeAreaInsets.h"

#include <jni.h>

namespace Qiluan::Services::Android {

// The last report, or nothing before the first.
std::optional<SafeAreaInsets> ReportedSafeAreaInsets();

} // namespace Qiluan::Services::Android

extern "C" JNIEXPORT void JNICALL Java_com_brightmoss_qiluan_SafeAreaInsets_nativeSetSafeAreaInsets(
    JNIEnv* env, jclass type, jint left, jint top, jint right, jint bottom);
