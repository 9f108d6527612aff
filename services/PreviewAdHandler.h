// Implemented by the interface: plays the timed preview overlay for a rewarded session when no real video
// can be shown, and completes or cancels that session itself.
#pragma once

#include "services/RewardedAdSession.h"

#include <memory>

namespace Qiluan::Services {

class IPreviewAdHandler {
public:
    virtual ~IPreviewAdHandler() = default;
    // Called on the main thread. The handler keeps the session until it completes it; if it never does,
    // the service's time-out answers the requester.
    virtual void ShowPreviewAd(std::shared_ptr<RewardedAdSession> session) = 0;
};

} // namespace Qiluan::Services
