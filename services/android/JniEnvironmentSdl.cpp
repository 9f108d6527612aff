// Android only: SDL's activity owns the Java VM and the main thread's attachment.
#include "services/android/JniEnvironment.h"

#include <SDL_system.h>

namespace Qiluan::Services::Android {

JNIEnv* MainThreadJniEnv() {
    return static_cast<JNIEnv*>(SDL_AndroidGetJNIEnv());
}

jobject ActivityLocalRef(JNIEnv*) {
    // SDL hands out a new local reference each call.
    return static_cast<jobject>(SDL_AndroidGetActivity());
}

} // namespace Qiluan::Services::Android
