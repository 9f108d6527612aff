package com.brightmoss.qiluan;

/**
 * The game's way to the TapADN rewarded videos (services/android/JniRewardedVideoBridge.cpp calls
 * showRewardedVideo). The SDK itself is reached through a Provider that the app installs once the SDK is
 * part of the APK; without one, no video starts and the game says so.
 */
public final class TapAdnBridge {
    /** Shows one rewarded video through the ad SDK. */
    public interface Provider {
        /** True when a video started; the callback then hears exactly one answer later. */
        boolean show(String mediaId, String mediaKey, String rewardSpaceId, String placement,
                     TapAdnRewardCallback callback);
    }

    private static volatile Provider provider;

    private TapAdnBridge() {}

    public static void setProvider(Provider p) {
        provider = p;
    }

    /** True when it started a video and will call exactly one callback method later. */
    public static boolean showRewardedVideo(String mediaId, String mediaKey, String rewardSpaceId, String placement,
                                            TapAdnRewardCallback callback) {
        final Provider p = provider;
        if (p == null || callback == null) {
            return false;
        }
        try {
            return p.show(mediaId, mediaKey, rewardSpaceId, placement, callback);
        } catch (RuntimeException e) {
            // A provider that throws has started nothing; the native side treats false as "no video".
            return false;
        }
    }
}
