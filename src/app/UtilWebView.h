#pragma once
#include <memory>
#include <string>

#include <glm/glm.hpp>

#include "platform/lua/Ref.h"
#include "platform/webview/WebView.h"

namespace FrameWork {

// The toolbox's in-app web views, offered to the scripts under "Util": a
// page shown over the game in a screen rectangle (x, y, width, height),
// whose navigations to the schemes "vyq" and "https" come back as messages.
// Each opening returns its view; only OpenURL shares one.
class UtilWebView {
public:
    using ViewPtr = std::shared_ptr<webview::WebView>;

    static constexpr const char* CircleTag = "openUrl";
    static constexpr const char* UrlViewWindow = "UrlView";

    // The shared view of OpenURL and CloseWebView.
    static inline ViewPtr webView;

    // The shared view, made on first use; a later call loads its URL into
    // the same view and keeps the first call's rectangle.
    static ViewPtr OpenURL(const std::string& url, const glm::vec4& rect);
    // Messages of other schemes than "https" and "vyq" are dropped and
    // logged; the rest reach messageCallBack(target, message).
    static ViewPtr OpenUrl(const std::string& url, const glm::vec4& rect, luab::Ref messageCallBack,
                           luab::Ref target);
    static ViewPtr OpenUrlNoCircleView(const std::string& url, const glm::vec4& rect,
                                       luab::Ref messageCallBack, luab::Ref target);
    // Every message reaches onMessage; a page error shows the view and
    // calls onError(target).
    static ViewPtr OpenUrlBase(const std::string& url, const glm::vec4& rect, luab::Ref onMessage,
                               luab::Ref onError, luab::Ref target);
    // As OpenUrlBase, but only "vyq" is intercepted: https links navigate.
    static ViewPtr OpenUrlEx(const std::string& url, const glm::vec4& rect, luab::Ref onMessage,
                             luab::Ref onError, luab::Ref target);

    // A new host object carrying a web view (native callers only).
    static ViewPtr NewWebView();
    // Removes the shared view's component and forgets it.
    static void CloseWebView();
    // Removes the view's component and clears the caller's reference.
    static void DestroyWebView(ViewPtr& view);
    // Destroys the view's whole object.
    static void DestroyWebViewBase(const ViewPtr& view);

private:
    static ViewPtr OpenClosable(const std::string& url, const glm::vec4& rect, luab::Ref messageCallBack,
                                luab::Ref target, bool circle);
    static ViewPtr OpenReporting(const std::string& url, const glm::vec4& rect, luab::Ref onMessage,
                                 luab::Ref onError, luab::Ref target, bool interceptHttps);
};

}  // namespace FrameWork
