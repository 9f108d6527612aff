package com.brightmoss.qiluan;

/** Stand-in for the ad bridge class, which the Android project supplies; only its signature matters here. */
public final class TapAdnBridge {
    private TapAdnBridge() {}

    public static boolean showRewardedVideo(String mediaId, String mediaKey, String rewardSpaceId, String placement,
                                            TapAdnRewardCallback callback) {
        return false;
    }
}
