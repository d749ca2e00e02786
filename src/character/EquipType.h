#pragma once
#include <cstdint>

namespace LMPhysics {

// The equipment slots a dressed character has; the gaps (22 to 29, 44 to
// 9999) are numbers no slot uses.
enum class EquipType : int32_t {
    EP_HEAD = 1,
    EP_CHEST = 2,
    EP_WAIST = 3,
    EP_CROTCH = 4,
    EP_THIGH = 5,
    EP_KNEE = 6,
    EP_LEG = 7,
    EP_FOOT = 8,
    EP_FOOTSOCKS = 9,
    EP_HAND = 10,
    EP_HAIR = 11,
    EP_SOCKS = 12,
    EP_HeadOrnament = 13,
    EP_OutShuit = 14,
    EP_Earrings = 15,
    EP_FACEMASK = 16,
    EP_17 = 17,
    EP_18 = 18,
    EP_19 = 19,
    EP_20 = 20,
    EP_21 = 21,
    EP_30 = 30,
    EP_31 = 31,
    EP_32 = 32,
    EP_33 = 33,
    EP_34 = 34,
    EP_35 = 35,
    EP_36 = 36,
    EP_37 = 37,
    EP_38 = 38,
    EP_39 = 39,
    EP_40 = 40,
    EP_41 = 41,
    EP_42 = 42,
    EP_43 = 43,
    EP_MAIN = 10000,
};

}  // namespace LMPhysics
