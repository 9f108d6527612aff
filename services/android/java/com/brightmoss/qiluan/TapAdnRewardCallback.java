package com.brightmoss.qiluan;

/** The answers to one rewarded video: exactly one of them is called, once, on any thread. */
public interface TapAdnRewardCallback {
    void onRewardVerified();

    void onAdClosedWithoutReward();

    void onAdError(String message);
}
