/*
 * Turns an action number into the type name that actions are registered and looked up under. The
 * number itself is the index into a fixed table, and a number outside the table comes back as its
 * own decimal text.
 */
#include "story/EventActionType.h"

#include <array>

namespace Lumara {

std::string EventActionTypeName(int32_t type) {
    // The order has to match the values of EventActionType: a name inserted in the middle would
    // shift all later ones, and 14 would no longer answer Music. A new kind needs its enum value,
    // its name at the same index and a larger array size. If the size grows without a name, the
    // last slot is a null pointer, from which no std::string may be built.
    static constexpr std::array<const char*, 41> kNames = {"NONE",
                                                           "Dialog",
                                                           "CreateNPC",
                                                           "Option",
                                                           "HideNPC",
                                                           "Transition",
                                                           "Play",
                                                           "GlobalVar",
                                                           "NPCAnimation",
                                                           "NPCMove",
                                                           "SwitchBg",
                                                           "CameraMove",
                                                           "CameraAnimation",
                                                           "ScreenEffect",
                                                           "Music",
                                                           "SoundEffect",
                                                           "Gain",
                                                           "BgScale",
                                                           "NpcScale",
                                                           "BgLayerMask",
                                                           "MobileVibrate",
                                                           "NpcEffect",
                                                           "NpcFlip",
                                                           "CreateNpcProp",
                                                           "CreateNpcPropEffect",
                                                           "NpcPropAnimation",
                                                           "Light",
                                                           "BgInit",
                                                           "TopAside",
                                                           "NpcScaleAnimation",
                                                           "NpcDepth",
                                                           "AddNpcFavorability",
                                                           "AddItem",
                                                           "SceneDefinition",
                                                           "ImageEffect",
                                                           "NpcCameraInit",
                                                           "UnlockEntry",
                                                           "UnlockNpc",
                                                           "LocalVar",
                                                           "DelayTime",
                                                           "EndDialog"};
    // The sign is tested before the cast, so a negative number is not turned into a huge index. 40
    // is below the size of 41 and gives EndDialog.
    if (type >= 0 && static_cast<size_t>(type) < kNames.size()) return kNames[static_cast<size_t>(type)];
    // 41 gives "41" and -1 gives "-1", so a lookup by this text can still tell unknown numbers
    // apart.
    return std::to_string(type);
}

}  // namespace Lumara
