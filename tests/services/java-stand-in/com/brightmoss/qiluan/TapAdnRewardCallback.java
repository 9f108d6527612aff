package com.brightmoss.qiluan;

/** Stand-in for the ad bridge's callback interface, which the Android project supplies. */
public interface TapAdnRewardCallback {
    void onRewardVerified();

    void onAdClosedWithoutReward();

    void onAdError(String message);
}
