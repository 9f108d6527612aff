// What the JNI bridge needs from the Android host, and only Android links: the main thread's JNIEnv and
// the activity (its class loader finds the app's classes; FindClass on a native thread would not).
// Android builds take these from SDL; the desktop check build links a stand-in that has neither.
#pragma once

#include <jni.h>

namespace Qiluan::Services::Android {

// The calling thread's environment, or null when there is no Java VM.
JNIEnv* MainThreadJniEnv();
// A local reference to the activity (the caller deletes it), or null.
jobject ActivityLocalRef(JNIEnv* env);

} // namespace Qiluan::Services::Android
