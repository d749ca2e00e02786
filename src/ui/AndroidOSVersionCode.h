/*
 * Names integer platform levels so that a device's level can be tested by plain comparison. The
 * values rise with each later entry, which is what makes such tests work: a device at 29 passes a
 * >= Q test and fails >= R.
 */
#pragma once

#include <cstdint>

namespace FrameWork {

// The platform's API levels under their own names; the gallery export
// compares the device's level against them.
struct AndroidOSVersionCode {
    static constexpr int32_t BASE = 1;
    static constexpr int32_t BASE_1_1 = 2;
    static constexpr int32_t CUPCAKE = 3;
    static constexpr int32_t DONUT = 4;
    static constexpr int32_t ECLAIR = 5;
    static constexpr int32_t ECLAIR_0_1 = 6;
    static constexpr int32_t ECLAIR_MR1 = 7;
    static constexpr int32_t FROYO = 8;
    static constexpr int32_t GINGERBREAD = 9;
    static constexpr int32_t GINGERBREAD_MR1 = 10;
    static constexpr int32_t HONEYCOMB = 11;
    static constexpr int32_t HONEYCOMB_MR1 = 12;
    static constexpr int32_t HONEYCOMB_MR2 = 13;
    static constexpr int32_t ICE_CREAM_SANDWICH = 14;
    static constexpr int32_t ICE_CREAM_SANDWICH_MR1 = 15;
    static constexpr int32_t JELLY_BEAN = 16;
    static constexpr int32_t JELLY_BEAN_MR1 = 17;
    static constexpr int32_t JELLY_BEAN_MR2 = 18;
    static constexpr int32_t KITKAT = 19;
    // Level 20 belongs to watches; phones went from 19 straight to 21.
    static constexpr int32_t KITKAT_WATCH = 20;
    static constexpr int32_t LOLLIPOP = 21;
    static constexpr int32_t LOLLIPOP_MR1 = 22;
    static constexpr int32_t M = 23;
    static constexpr int32_t N = 24;
    static constexpr int32_t N_MR1 = 25;
    static constexpr int32_t O = 26;
    static constexpr int32_t O_MR1 = 27;
    static constexpr int32_t P = 28;
    static constexpr int32_t Q = 29;
    static constexpr int32_t R = 30;
    // Marks a build still in development. It lies far above the numbered releases, so a >= test
    // against one of them holds for it too.
    static constexpr int32_t CUR_DEVELOPMENT = 10000;
};

}  // namespace FrameWork
