/*
 * Creates the login scene, fills the scene manager with the game's scene objects and starts the
 * device set-up. OnCreate has to run before ConfigScene, because the login scene it stores in
 * _Scene is registered with the others. A missing scene or device manager stops the start with an
 * exception.
 */
#include "app/LumaraApp.h"

#include <stdexcept>

#include "app/ArenaDiyScene.h"
#include "app/CatsWorkShopScene.h"
#include "app/ClothDiyScene.h"
#include "app/DiyScene.h"
#include "app/FaceDiyScene.h"
#include "app/LevelScene.h"
#include "app/MainScene.h"
#include "app/SceneManager.h"
#include "app/TavernScene.h"
#include "publisher/KivoSDK.h"
#include "render/DeviceManager.h"

namespace Lumara {

void LumaraApp::OnCreate() {
    KivoSDK::shareInstance();
    // A scene that is already there is kept, so a repeated call only runs its set-up again.
    if (!_Scene) _Scene = std::make_shared<LoginSence>();
    _Scene->InitScene();
}

void LumaraApp::ConfigScene() {
    auto* scenes = FrameWork::SceneManager::Instance();
    if (!scenes) throw std::logic_error("Failed to register the scene objects: there is no scene manager.");
    scenes->AddSceneInfo(std::make_shared<LevelScene>());
    scenes->AddSceneInfo(std::make_shared<DiyScene>());
    scenes->AddSceneInfo(std::make_shared<ArenaDiyScene>());
    // Without an earlier OnCreate this would add a null entry, which the lookup by name skips.
    scenes->AddSceneInfo(_Scene);
    scenes->AddSceneInfo(std::make_shared<MainScene>());
    scenes->AddSceneInfo(std::make_shared<FaceDiyScene>());
    scenes->AddSceneInfo(std::make_shared<TavernScene>());
    scenes->AddSceneInfo(std::make_shared<ClothDiyScene>());
    scenes->AddSceneInfo(std::make_shared<CatsWorkShopScene>());
    scenes->RegisterSceneChangeEvent();
}

void LumaraApp::OnAfterInitFrameWork() {
    GameApp::OnAfterInitFrameWork();
    auto* device = FrameWork::DeviceManager::Instance();
    if (!device) throw std::logic_error("Failed to set up the device: there is no device manager.");
    device->InitDevice();
}

}  // namespace Lumara
