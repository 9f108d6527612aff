#include "services/RewardedVideoBridge.h"

namespace Qiluan::Services {

bool DesktopRewardedVideoBridge::ShowRewardedVideo(const RewardedVideoRequest&, RewardedVideoCallbacks,
                                                   std::string* failure) {
    if (failure) {
        *failure = "class com.brightmoss.qiluan.TapAdnBridge not found (no Android runtime)";
    }
    return false;
}

#ifndef __ANDROID__
std::unique_ptr<IRewardedVideoBridge> CreatePlatformRewardedVideoBridge() {
    return std::make_unique<DesktopRewardedVideoBridge>();
}
#endif

} // namespace Qiluan::Services
