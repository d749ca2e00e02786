#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "platform/host/SceneObject.h"
#include "platform/lua/Ref.h"
#include "platform/lua/Value.h"

namespace host {
class Camera;
class Collider;
class RenderTexture;
class Texture;
class Transform;
}  // namespace host
namespace uikit {
struct AnchorPoint;
class UIButton;
class UIEventCamera;
class UIEventDelegateList;
class UIInput;
class UILabel;
class UIScrollBar;
class UIScrollView;
class UISprite;
class UITexture;
class UIWidget;
}  // namespace uikit
namespace Lumara {
class UILocalizeMultiKey;
}
class ResLoader;

namespace FrameWork {

class UIPanelBase;

// The scripts' static UI toolbox: text and localisation, widget state,
// layout and scrolling, the toolkit's enumeration names, the tag-counted
// loading circle, the global UI root and quitting; and its second half:
// screen and cameras, coordinates and maths, input and picking, tween and
// animation starters, drag and guide helpers, preferences and shared flags.
// A missing object or component makes an operation do nothing. Main thread
// only.
class UIHelper {
public:
    static constexpr const char* LoadingCircleViewName = "LoadingCircleView";
    static constexpr const char* LocalLanguage = "LOCALLANGUAGE";

    // The global UI root object; set once by the login scene, never replaced.
    // A destroyed object counts as not set.
    static inline std::weak_ptr<host::SceneObject> GlobalUIGo;

    // True while a TranslateEx request waits for its answer.
    static inline bool translateing = false;
    // A fixed sample map the scripts read back.
    static inline std::map<std::string, std::string> dict{{"k", "b"}, {"c", "d"}};

    static bool HasGlobalUIGo() {
        auto root = GlobalUIGo.lock();
        return root && !root->IsDestroyed();
    }
    // Asks the host to quit the application.
    static void QuitGame();

    // --- Text and localisation ---
    static std::string GetLocalizeValue(const std::string& key);
    static void SetLocalizeKey(host::SceneObject* go, const std::string& value);
    static void SetLocalizeEnable(host::SceneObject* go, bool enabled);
    static void SetMultiLocalizeKeys(Lumara::UILocalizeMultiKey* mKeyComp,
                                     const std::vector<std::string>& keyArr, const std::string& separator);
    static void SetLocalizeKeyUsingEllipsis(host::SceneObject* go, const std::string& value, int maxWidth);
    // True when the text fitted unchanged; the label's overflow becomes
    // ResizeFreely either way.
    static bool SetEllipsisText(uikit::UILabel* label, const std::string& originalText, int maxWidth,
                                int maxHeight);
    // Shows the part of `val` that fits the label and answers the rest.
    static std::string SetAreaTxtClamp(uikit::UILabel* label, const std::string& val);
    static void UITextForceTextWrap(bool ForceEastern);
    static void SelectLanguage(const std::string& language);
    // Throws std::invalid_argument for a name outside the host's language
    // list, before anything changes.
    static void SetLanguage(const std::string& language);
    static std::string GetLocalLanguage();
    static bool SelectStyle(host::SceneObject* go, const std::string& styleName, bool isCommon);
    // Callbacks receive the translated text; `TranslateEx`'s gets (failed,
    // text or nil).
    static void Translate(const std::string& text, const std::string& targetLanguage,
                          const luab::Ref& callback, const std::shared_ptr<uikit::UILabel>& textlabel);
    static void TranslateEx(const std::string& text, const std::string& targetLanguage,
                            const luab::Ref& callback);
    static std::string ReplaceBroadcastString(const std::string& origin);
    static std::string converStringToFormatFrom(const std::string& refString);
    static const std::map<std::string, std::string>& GetDict() { return dict; }

    // --- Widget state ---
    static void SetSpriteName(uikit::UIButton* btn, const std::string& name);
    static void SetHiLightSpriteName(uikit::UIButton* btn, const std::string& name);
    static void SetUITexture(uikit::UITexture* uiTex, const std::string& path, ResLoader* loader);
    static void HighLightButton(uikit::UIButton* btn, const glm::vec4& targetColor);
    static void DarkenButton(uikit::UIButton* btn, const glm::vec4& targetColor);
    static void DarkenButton(host::SceneObject* btnGO);
    static void SetSpriteColorSelected(host::SceneObject* go);
    static void SetSpriteColorNormal(host::SceneObject* go);
    static void SetButtonStateDisabled(host::SceneObject* go);
    static void SetButtonDisabled(host::SceneObject* go);
    static void SetButtonNormal(host::SceneObject* go);
    static void SetBoxColliderEnabel(host::SceneObject* go, bool enable);
    static void SetUITextureGray(uikit::UITexture* tex, bool bGray);
    static void SetSpriteFlip(uikit::UISprite* sprite, int flipValue);
    static void SetUITextureUV(uikit::UITexture* uitex, float x, float y, float width, float height);
    static void ResizeSprite(uikit::UISprite* sprite, int targetHeight);
    static void SetInputType(uikit::UIInput* input, int type);
    static void SetStarNum(host::SceneObject* go, int num);
    static void SetLayer(host::SceneObject* go, int layer);
    static void DisableResponse(host::SceneObject* go);
    static void EnableResponse(host::SceneObject* go);
    static void SetAnchorPoint(uikit::AnchorPoint* anchorPoint, int absolute);

    // --- Layout and scrolling ---
    static void SetUITranScale(host::SceneObject* go, float scale);
    static void SetUISiblingIndex(host::SceneObject* go, int index);
    static void Reposition(host::Transform* target);
    static void RefreshEnvelopContent(host::SceneObject* go);
    static void UpdateEnvelop(host::SceneObject* go);
    static void AdjustWidgetToTargetBound(uikit::UIWidget* wid, host::Transform* targetTrans);
    static void AdjustWidgetToTargetBoundHeight(uikit::UIWidget* wid, host::Transform* targetTrans,
                                                int offset);
    static void SetWidPosToTargetY(uikit::UIWidget* widTrans, host::Transform* target);
    static void PutLabelMiddle(int distanceBetween, uikit::UIWidget* icon, uikit::UIWidget* label);
    static glm::vec3 GetAnchorOffset(host::SceneObject* obj);
    static glm::vec3 CenterOn(host::Transform* centerObject, float offset, host::Transform* targetToMove,
                              bool spring);
    static void CenterOnChild(host::SceneObject* go);
    static void CenterOnScrollView(uikit::UIScrollView* scv, host::Transform* target);
    static void ResetSpringPanel(host::SceneObject* go, int distance);
    static void SetUIScrollViewRect(uikit::UIScrollView* scv, float x, float y, float width, float height);
    static bool IsWidgetAllInScrollView(host::SceneObject* go, uikit::UIScrollView* scv);
    static void BindOnCenterCallback(host::SceneObject* go, std::function<void(host::SceneObject*)> callback);
    static void BindOnFinishedCallback(host::SceneObject* go,
                                       std::function<void(host::SceneObject*)> callback);
    static void PlayScorllViewAnim(uikit::UIScrollBar* scrollView, float percent);

    // --- Enumeration names: exact member names, or a decimal number ---
    static int GetPivot(const std::string& enum_value);
    static int GetArrangement(const std::string& enum_value);
    static int GetMovement(const std::string& enum_value);
    static int GetAspectRatioSource(const std::string& enum_value);

    // --- The loading circle ---
    // The tag-counted loading circle, the window "LoadingCircleView" of the
    // scripts' window manager: shown while any tag is counted. Nothing
    // happens while the Lua VM is not started. Every request is recorded on
    // the host as ("ui", "ShowHideCircleView", "show:<tag>" or "hide:<tag>"),
    // and each change of the circle's visibility as ("ui",
    // "LoadingCircleView", "shown" or "hidden").
    static void ShowHideCircleView(bool isShow, const std::string& tag, bool hasTimeOut = true,
                                   std::function<void()> onTimeOutAction = {}, float timeout = 15);
    // Hides the held window and forgets every tag; the window stays held.
    static void ForceHideCircleView();
    // How many requests of `tag` are counted; whether the circle is shown.
    static int CircleViewCount(const std::string& tag);
    static bool CircleViewShown() { return s_circleShown; }
    static std::shared_ptr<UIPanelBase> LoadingCircleView() { return m_LoadingCircleView.lock(); }
    // Forgets the window and every count (a new process, for tests).
    static void ResetCircleView();

    // ===== The second half: screen, input, picking, animation, flags =====
    // A call that needs a camera the scene lacks throws std::runtime_error
    // naming that camera, which the scripts see as an error.

    static inline int DressUpItemID = 0;
    static inline bool mIsUpdateDressMaskData = false;
    static constexpr bool ReleaseMode = true;
    // The pick and click casts reach this far.
    static constexpr float kPickDistance = 1000;
    static constexpr float kColliderTestDistance = 10000;

    // --- Screen and cameras ---
    static void SetOriginalScreenWidthAndHeight(float width, float height);
    static float GetOriginalScreenWidth() { return originalScreenWidth; }
    static float GetOriginalScreenHeight() { return originalScreenHeight; }
    // Nothing while no size was recorded: the host refuses a 0 x 0 screen.
    static void SetOriginalScreenResolution();
    static std::shared_ptr<host::Camera> GetMainCamera();
    static std::shared_ptr<uikit::UIEventCamera> GetUICamera();
    static void SetRenderTexture(host::Camera* camera, std::shared_ptr<host::RenderTexture> rt);
    static std::shared_ptr<host::RenderTexture> GetCameraRenderTexture(host::Camera* camera);
    static void SetCameraDepthOnly(host::Camera* camera);
    static void CameraFitScreen(host::Camera* camera);
    static void CameraResetRect(host::Camera* camera);
    static void AddFitScreen(host::Camera* camera);
    static void RemoveFitScreen(host::Camera* camera);
    static void SettingVirtualCamera(host::SceneObject* go, const glm::vec3& position,
                                     const glm::vec3& rotation, int field);
    static void EnableCameraBrain(host::SceneObject* go, bool bEnable);
    // `src` (a texture or render texture) and `CallFun` pass through as given.
    static void GetBlur(int id, const luab::Value& src, float darkness, const luab::Value& CallFun);

    // --- Coordinates and maths ---
    static glm::vec3 ScreenToUIPosition(const glm::vec3& screenPos);
    static glm::vec3 UIToScreenPosition(const glm::vec3& uiPos);
    static glm::vec3 WorldToUIPoint(const glm::vec3& Worldposition, host::Camera* worldCamera, float uiWidth,
                                    float uiHeight);
    static glm::vec3 UIToWorldPosition(const glm::vec3& uiPos, host::SceneObject* cameraGo, float distance);
    static glm::vec3 ConvertWorldToLocal(host::Transform* trans, const glm::vec3& pnt);
    static float GetVectorAngle(const glm::vec3& v1, const glm::vec3& v2);
    static float GetTriangleArea(const glm::vec3& v1, const glm::vec3& v2, const glm::vec3& v3);
    // [0, 0, 0] for a degenerate triangle, whose weights are undefined.
    static std::vector<float> GetTrianglePointRate(const glm::vec3& v1, const glm::vec3& v2,
                                                   const glm::vec3& v3, const glm::vec3& point);
    static std::vector<float> RGBToHSV(float r, float g, float b);
    static glm::vec4 ParseColor(const std::string& colorStr);
    // Throws std::out_of_range for a bit outside 0 to 63.
    static bool GetResultByBit(uint64_t number, int byteNum);
    static std::string SetResultByBit(uint64_t number, int byteNum);

    // --- Input and picking ---
    static glm::vec3 GetMousePosition();
    static float GetMousePositionX() { return GetMousePosition().x; }
    static glm::vec2 GetTouchPosition(int index);
    static bool CheckTwoFinger();
    static float GetAxis();
    static bool UICameraInteract();
    static host::ObjectPtr InputPosIntersectTest(const glm::vec3& mousePos);
    static host::ObjectPtr InputPosIntersectCollider(host::Collider* collider);
    static bool MousePositionCollideUI(uikit::UIWidget* wid, int layerMask);
    static bool UIToWorldClickEvent(host::Camera* camera, const std::string& objName, float uiWidth,
                                    float uiHeight, float offset, bool flip);
    static bool UIToWorldClickEventWithLayer(host::Camera* camera, const std::string& objName,
                                             const std::string& layer, float distance, float uiWidth,
                                             float uiHeight, float offset, bool flip);
    static glm::vec2 GetHitPointTextureCoord(const std::string& objName, bool mirror, bool useInput,
                                             const glm::vec3& inputPos);
    static glm::vec3 GetMeshUVPosition(host::SceneObject* go, const glm::vec2& uvPoint, bool mirror);
    static void EnableGameobjectCollider(host::SceneObject* go, bool bEnable);
    // `key` is the script function the handler was made from, if any.
    static void AddDragHandler(host::SceneObject* go,
                               std::function<void(host::SceneObject*, glm::vec2)> onDrag, luab::Ref key = {});
    static void BindEventDelegate(uikit::UIEventDelegateList* delegates, const luab::Ref& callback);
    static void SetHyperlinkCallback(host::SceneObject* go,
                                     std::function<void(const std::string&)> onClickHyperlink);

    // --- Tweens and animations ---
    static void PlayTween(host::SceneObject* go, bool bForward);
    static void PlaySkeletalAnimation(host::SceneObject* go, const std::string& animName, bool animLoop,
                                      const luab::Ref& luafun);
    static void ChgTweenRotAnimState(host::SceneObject* go, bool play);
    static void ChgCustomRotAnimState(host::SceneObject* go, bool play);
    static void SyncTweenRotAnim(host::SceneObject* go, host::SceneObject* goB);
    static void SyncCustomTweenRotAnim(host::SceneObject* go, host::SceneObject* goB);
    static void ResetTweenRotAnim(host::SceneObject* go);
    static void ResetCustomTweenRotAnim(host::SceneObject* go);
    static float PlayCustomFadeAndScalAnim(host::SceneObject* refPanel, host::SceneObject* refGo,
                                           host::SceneObject* go, bool enlager, const luab::Ref& luaCallback,
                                           const luab::Ref& luaCaller);
    static void PlaySliderAnim(host::SceneObject* tarGo, float startValue, float endValue,
                               const luab::Ref& luaCallback, const luab::Ref& luaCaller);
    static void PlayFlyToTargetAnim(host::SceneObject* refGo, const glm::vec3& refPos,
                                    host::SceneObject* tarGo, bool endShow, bool endReturn,
                                    const luab::Ref& luaCallback, const luab::Ref& luaCaller);

    // --- Drag, guide mask and cloth colliders ---
    static void SetDragDropItem(host::SceneObject* go, const host::ObjectPtr& ins,
                                const luab::Ref& ClickCallback, const luab::Ref& luaCaller);
    static void DestroyDragDropItem(host::SceneObject* go);
    static void SetGuideTargetInfo(host::SceneObject* obj, const host::ObjectPtr& target);
    static void SetGuideTargetMode(host::SceneObject* obj, int mode);
    static void SetGuideMaterialInfo(host::SceneObject* obj, const glm::vec2& center, const glm::vec2& area);
    static void RefreshCollideInfos(host::Transform* parent);

    // --- Preferences (the host's store) ---
    static std::string PlayerPrefsGetString(const std::string& key, const std::string& defaulfvalue);
    static void PlayerPrefsSetString(const std::string& key, const std::string& value);
    static int PlayerPrefsGetInt(const std::string& key, int defaultvalue);
    static void PlayerPrefsSetInt(const std::string& key, int value);
    static void PlayerPrefsDeleteKey(const std::string& key);
    static void PlayerPrefsSave();

    // --- Shared flags and application ---
    static void ClickDressUpItem(int ID) { DressUpItemID = ID; }
    static bool GetUpdateDressMaskState() { return mIsUpdateDressMaskData; }
    static void SetUpdateDressMaskData(bool isUpdate) { mIsUpdateDressMaskData = isUpdate; }
    static bool IsMac();
    static bool CheckEditorState() { return false; }
    static void ShowReporter() {}
    static void SaveSetPositon() {}

private:
    static void SetCircleVisible(bool visible);
    static void SetPanelLayer(host::SceneObject* go, const char* layerName);

    static inline std::weak_ptr<UIPanelBase> m_LoadingCircleView;
    static inline bool s_circleHeld = false;
    static inline std::map<std::string, int> CircleViewTagList;
    static inline bool s_circleShown = false;

    static inline float originalScreenWidth = 0;
    static inline float originalScreenHeight = 0;
};

}  // namespace FrameWork
