package com.brightmoss.qiluan;

/**
 * The game's side of TapAdnRewardCallback: forwards each answer to native code by the handle the game
 * registered. The native side ignores a handle it no longer knows, so a second answer is harmless.
 */
public final class NativeTapAdnRewardCallback implements TapAdnRewardCallback {
    private final long handle;

    public NativeTapAdnRewardCallback(long handle) {
        this.handle = handle;
    }

    @Override
    public void onRewardVerified() {
        nativeOnRewardVerified(handle);
    }

    @Override
    public void onAdClosedWithoutReward() {
        nativeOnAdClosedWithoutReward(handle);
    }

    @Override
    public void onAdError(String message) {
        nativeOnAdError(handle, message);
    }

    private static native void nativeOnRewardVerified(long handle);

    private static native void nativeOnAdClosedWithoutReward(long handle);

    private static native void nativeOnAdError(long handle, String message);
}
