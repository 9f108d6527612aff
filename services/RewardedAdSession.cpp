#include "services/RewardedAdSession.h"

#include <algorithm>

namespace Qiluan::Services {

RewardedAdSession::RewardedAdSession(std::string placement, int stepsToGrant, ResultFn onResult)
    : _placement(std::move(placement)), _stepsToGrant(std::max(1, stepsToGrant)),
      _onResult(std::move(onResult)) {}

void RewardedAdSession::CompleteWithReward() {
    Finish(true, _stepsToGrant, "天机指引已开启（+" + std::to_string(_stepsToGrant) + " 步最优破局）");
}

void RewardedAdSession::Cancel(const std::string& reason) {
    Finish(false, 0, reason);
}

void RewardedAdSession::Finish(bool granted, int steps, const std::string& message) {
    if (_completed) {
        return;
    }
    _completed = true;
    _granted = granted;
    // Detach before calling: the callback may start the next request or complete this session again.
    ResultFn callback = std::move(_onResult);
    _onResult = nullptr;
    if (callback) {
        callback(granted, steps, message);
    }
}

} // namespace Qiluan::Services
