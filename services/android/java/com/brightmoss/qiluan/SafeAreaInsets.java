package com.brightmoss.qiluan;

/**
 * Hands the part of the screen that the display cutout and the system bars leave free to the game: pixels
 * covered at each edge of the window, as QiluanActivity measures them whenever the insets change.
 */
public final class SafeAreaInsets {
    private SafeAreaInsets() {}

    public static void report(int left, int top, int right, int bottom) {
        try {
            nativeSetSafeAreaInsets(left, top, right, bottom);
        } catch (UnsatisfiedLinkError e) {
            // The game library did not load (SDLActivity then shows its own error): nobody to tell.
        }
    }

    private static native void nativeSetSafeAreaInsets(int left, int top, int right, int bottom);
}
