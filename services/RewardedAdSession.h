// One rewarded-video request: whoever asked hears exactly one result (granted or not), however many times
// and in whatever order the video, the overlay, a time-out or a late callback try to complete it.
// Main thread only: results from other threads arrive through the engine's MainThreadQueue.
#pragma once

#include <functional>
#include <string>

namespace Qiluan::Services {

class RewardedAdSession {
public:
    using ResultFn = std::function<void(bool granted, int steps, const std::string& message)>;

    RewardedAdSession(std::string placement, int stepsToGrant, ResultFn onResult);
    RewardedAdSession(const RewardedAdSession&) = delete;
    RewardedAdSession& operator=(const RewardedAdSession&) = delete;

    const std::string& Placement() const { return _placement; }
    int StepsToGrant() const { return _stepsToGrant; }
    bool IsCompleted() const { return _completed; }
    bool RewardGranted() const { return _granted; }

    // Delivers (true, StepsToGrant, "天机指引已开启（+N 步最优破局）"); ignored once completed.
    void CompleteWithReward();
    // Delivers (false, 0, reason); ignored once completed.
    void Cancel(const std::string& reason);

private:
    void Finish(bool granted, int steps, const std::string& message);

    std::string _placement;
    int _stepsToGrant;
    bool _completed = false;
    bool _granted = false;
    ResultFn _onResult;
};

} // namespace Qiluan::Services
