#pragma once
#include <cstdint>
#include <string>

namespace Lumara {

// Story action kinds; the name of a value is the type name actions are
// looked up by.
enum class EventActionType : int32_t {
    NONE = 0,
    Dialog = 1,
    CreateNPC = 2,
    Option = 3,
    HideNPC = 4,
    Transition = 5,
    Play = 6,
    GlobalVar = 7,
    NPCAnimation = 8,
    NPCMove = 9,
    SwitchBg = 10,
    CameraMove = 11,
    CameraAnimation = 12,
    ScreenEffect = 13,
    Music = 14,
    SoundEffect = 15,
    Gain = 16,
    BgScale = 17,
    NpcScale = 18,
    BgLayerMask = 19,
    MobileVibrate = 20,
    NpcEffect = 21,
    NpcFlip = 22,
    CreateNpcProp = 23,
    CreateNpcPropEffect = 24,
    NpcPropAnimation = 25,
    Light = 26,
    BgInit = 27,
    TopAside = 28,
    NpcScaleAnimation = 29,
    NpcDepth = 30,
    AddNpcFavorability = 31,
    AddItem = 32,
    SceneDefinition = 33,
    ImageEffect = 34,
    NpcCameraInit = 35,
    UnlockEntry = 36,
    UnlockNpc = 37,
    LocalVar = 38,
    DelayTime = 39,
    EndDialog = 40,
};

// The value's name, or the number's decimal text when it names no value.
std::string EventActionTypeName(int32_t type);

}  // namespace Lumara
