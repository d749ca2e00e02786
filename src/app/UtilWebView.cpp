/*
 * Opens web pages over the game and wires their events to the waiting circle, the Lua window
 * manager and script callbacks. Each opening makes or reuses a view, sets its frame and handlers
 * and then loads the URL, so the handlers are in place before page events arrive. OpenURL keeps
 * its view in the static webView; the other openings build a separate view through OpenClosable or
 * OpenReporting, and the caller holds the result. Closing removes either the view component or, in
 * DestroyWebViewBase, the object that carries it.
 */
#include "app/UtilWebView.h"

#include <vector>

#include "app/UtilApp.h"
#include "framework/LMDebuger.h"
#include "platform/host/Host.h"
#include "platform/lua/Callback.h"
#include "platform/lua/Value.h"
#include "ui/UIHelper.h"

namespace FrameWork {

namespace {

using webview::WebView;
using webview::WebViewMessage;

constexpr const char* kVyq = "vyq";
constexpr const char* kHttps = "https";
constexpr float kCircleTimeout = 15.0f;

// Showing and hiding use the same tag, so the page handlers lower the circle that an opening
// raised.
void Circle(bool show) {
    UIHelper::ShowHideCircleView(show, UtilWebView::CircleTag, true, nullptr, kCircleTimeout);
}

void CloseUrlWindow() {
    UtilApp::CallLuaMethod("uiManager", "CloseWndByName",
                           {luab::Value(), luab::Value(UtilWebView::UrlViewWindow)});
}

// f(target, args...) when the target is given, else f(args...); the result
// is ignored. A missing function is skipped.
void CallScript(const luab::Ref& fn, const luab::Ref& target, std::vector<luab::Value> args) {
    if (fn.IsFunction()) luab::Callback(fn, target).Call(std::move(args));
}

// The message is copied into a shared object because the handler only gets a reference, while a
// script may keep the value after the handler returns.
luab::Value ScriptMessage(const WebViewMessage& message) {
    return luab::Value::Object(std::make_shared<WebViewMessage>(message));
}

// The view removes itself from its object; the handlers must not keep it.
void RemoveView(WebView& view) {
    // Destroys the component, not its scene object. Without a current host, as may be the case
    // during shutdown, nothing is done.
    if (auto* hostPtr = host::Host::CurrentOrNull()) hostPtr->Destroy(&view);
}

}  // namespace

UtilWebView::ViewPtr UtilWebView::NewWebView() {
    auto object = host::Host::Current().CreateObject("WebView");
    return object->AddComponent<WebView>();
}

UtilWebView::ViewPtr UtilWebView::OpenURL(const std::string& url, const glm::vec4& rect) {
    // A view destroyed elsewhere leaves a non-null pointer here, so both states lead to a new
    // view. The handlers are set in this branch alone; a reused view keeps the earlier ones.
    if (!webView || webView->IsDestroyed()) {
        webView = NewWebView();
        webView->SetFrame(rect);
        // Show(false) brings the view up; the argument does not hide it. The page thus appears
        // once it has loaded.
        webView->OnPageFinished = [](WebView& view, int, const std::string&) {
            Circle(false);
            view.Show(false);
        };
        webView->OnShouldClose = [](WebView& view) {
            CloseUrlWindow();
            RemoveView(view);
            // Clears the shared pointer only if it still refers to the closing view, so a newer
            // view opened in the meantime is kept.
            if (webView.get() == &view) webView.reset();
            return true;
        };
        // The rectangle is captured by value, so the view returns to the frame it was created with
        // after each rotation.
        webView->OnOrientationChanged = [rect](WebView& view, int) { view.SetFrame(rect); };
    }
    webView->Load(url);
    Circle(true);
    return webView;
}

UtilWebView::ViewPtr UtilWebView::OpenClosable(const std::string& url, const glm::vec4& rect,
                                               luab::Ref messageCallBack, luab::Ref target, bool circle) {
    auto view = NewWebView();
    view->SetFrame(rect);
    // The schemes are registered only once a page has finished. An https address given to Load
    // would otherwise be intercepted and come back as a message instead of opening.
    view->OnPageFinished = [](WebView& v, int, const std::string&) {
        v.AddUrlScheme(kVyq);
        v.AddUrlScheme(kHttps);
        Circle(false);
        v.Show(false);
    };
    // The references are captured by value, so they outlive this call. A "vyq" or "https" message
    // goes on to the script; an "http" one stops at the log.
    view->OnMessageReceived = [messageCallBack, target](WebView&, const WebViewMessage& message) {
        if (message.Scheme != kHttps && message.Scheme != kVyq) {
            LMDebuger::Log("捕获到非法链接：" + message.RawMessage, LoggeTag::All);
            return;
        }
        CallScript(messageCallBack, target, {ScriptMessage(message)});
    };
    // webView is left alone here, because this view was never stored in it.
    view->OnShouldClose = [](WebView& v) {
        CloseUrlWindow();
        RemoveView(v);
        return true;
    };
    view->OnOrientationChanged = [rect](WebView& v, int) { v.SetFrame(rect); };
    if (circle) Circle(true);
    view->Load(url);
    return view;
}

UtilWebView::ViewPtr UtilWebView::OpenUrl(const std::string& url, const glm::vec4& rect,
                                          luab::Ref messageCallBack, luab::Ref target) {
    return OpenClosable(url, rect, std::move(messageCallBack), std::move(target), true);
}

UtilWebView::ViewPtr UtilWebView::OpenUrlNoCircleView(const std::string& url, const glm::vec4& rect,
                                                      luab::Ref messageCallBack, luab::Ref target) {
    return OpenClosable(url, rect, std::move(messageCallBack), std::move(target), false);
}

// Shared body of OpenUrlBase (interceptHttps true) and OpenUrlEx (false). It raises no circle and
// sets no close or orientation handler, so the caller ends the view through one of the destroy
// methods.
UtilWebView::ViewPtr UtilWebView::OpenReporting(const std::string& url, const glm::vec4& rect,
                                                luab::Ref onMessage, luab::Ref onError, luab::Ref target,
                                                bool interceptHttps) {
    auto view = NewWebView();
    view->SetFrame(rect);
    if (interceptHttps) view->SetShowVerticalScrollBar(false);
    view->OnPageFinished = [interceptHttps](WebView& v, int, const std::string&) {
        v.AddUrlScheme(kVyq);
        if (interceptHttps) v.AddUrlScheme(kHttps);
        v.Show(false);
    };
    // With no callback given, the view's message handler stays as NewWebView left it.
    if (onMessage.IsPresent())
        view->OnMessageReceived = [onMessage, target](WebView&, const WebViewMessage& message) {
            CallScript(onMessage, target, {ScriptMessage(message)});
        };
    // The view is shown on failure too. The script gets neither the error code nor its text, and
    // CallScript skips a missing onError.
    view->OnPageErrorReceived = [onError, target](WebView& v, int, const std::string&) {
        v.Show(false);
        CallScript(onError, target, {});
    };
    view->Load(url);
    return view;
}

UtilWebView::ViewPtr UtilWebView::OpenUrlBase(const std::string& url, const glm::vec4& rect,
                                              luab::Ref onMessage, luab::Ref onError, luab::Ref target) {
    return OpenReporting(url, rect, std::move(onMessage), std::move(onError), std::move(target), true);
}

UtilWebView::ViewPtr UtilWebView::OpenUrlEx(const std::string& url, const glm::vec4& rect,
                                            luab::Ref onMessage, luab::Ref onError, luab::Ref target) {
    return OpenReporting(url, rect, std::move(onMessage), std::move(onError), std::move(target), false);
}

void UtilWebView::CloseWebView() {
    if (!webView) return;
    // Must come before the reset, which may drop the last reference to the view.
    RemoveView(*webView);
    webView.reset();
}

// Taken by reference so that the caller's own pointer becomes null; other copies keep pointing at
// the destroyed view.
void UtilWebView::DestroyWebView(ViewPtr& view) {
    if (!view) return;
    RemoveView(*view);
    view.reset();
}

// The caller's pointer is const here and stays set after the object is destroyed.
void UtilWebView::DestroyWebViewBase(const ViewPtr& view) {
    if (!view) return;
    if (auto* hostPtr = host::Host::CurrentOrNull()) hostPtr->Destroy(view->Object());
}

}  // namespace FrameWork
