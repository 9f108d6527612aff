// The door to the ad network's rewarded videos. On Android a JNI implementation calls
// com.brightmoss.qiluan.TapAdnBridge; everywhere else the desktop one reports the class as missing, so the
// interface's preview overlay takes over exactly as on a build without ads.
#pragma once

#include <functional>
#include <memory>
#include <string>

namespace Qiluan::Services {

struct RewardedVideoRequest {
    std::string MediaId;
    std::string MediaKey; // a credential: never put it in a failure message
    std::string RewardSpaceId;
    std::string Placement;
};

// Exactly one of these is called, later and possibly on another thread, once ShowRewardedVideo returned
// true. The service forwards them to the main thread; a bridge need not.
struct RewardedVideoCallbacks {
    std::function<void()> OnRewardVerified;
    std::function<void()> OnAdClosedWithoutReward;
    std::function<void(std::string message)> OnAdError;
};

class IRewardedVideoBridge {
public:
    virtual ~IRewardedVideoBridge() = default;
    // True when a video started and one callback will follow; false with a short reason otherwise (then no
    // callback is ever called).
    virtual bool ShowRewardedVideo(const RewardedVideoRequest& request, RewardedVideoCallbacks callbacks,
                                   std::string* failure) = 0;
};

// Every platform without the Android class.
class DesktopRewardedVideoBridge final : public IRewardedVideoBridge {
public:
    bool ShowRewardedVideo(const RewardedVideoRequest& request, RewardedVideoCallbacks callbacks,
                           std::string* failure) override;
};

// The bridge this build has: JNI on Android, the desktop one elsewhere.
std::unique_ptr<IRewardedVideoBridge> CreatePlatformRewardedVideoBridge();

} // namespace Qiluan::Services
