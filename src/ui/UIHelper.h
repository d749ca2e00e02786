#pragma once
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "platform/host/SceneObject.h"
#include "platform/lua/Ref.h"

namespace host {
class Transform;
}
namespace uikit {
struct AnchorPoint;
class UIButton;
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
// loading circle, the global UI root and quitting. A missing object or
// component makes an operation do nothing. Main thread only.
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

private:
    static void SetCircleVisible(bool visible);
    static void SetPanelLayer(host::SceneObject* go, const char* layerName);

    static inline std::weak_ptr<UIPanelBase> m_LoadingCircleView;
    static inline bool s_circleHeld = false;
    static inline std::map<std::string, int> CircleViewTagList;
    static inline bool s_circleShown = false;
};

}  // namespace FrameWork
