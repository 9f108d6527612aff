// Desktop stand-in for the Android-only host parts, so the JNI bridge compiles and links in CI against the
// JDK's jni.h: there is no VM here, and the bridge must then report itself unavailable.
#include "services/android/JniEnvironment.h"

namespace Qiluan::Services::Android {

JNIEnv* MainThreadJniEnv() {
    return nullptr;
}

jobject ActivityLocalRef(JNIEnv*) {
    return nullptr;
}

} // namespace Qiluan::Services::Android
