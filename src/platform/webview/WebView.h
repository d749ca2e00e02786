#pragma once
#include <functional>
#include <set>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "platform/host/Component.h"
#include "platform/webview/WebViewMessage.h"

namespace webview {

// The in-app browser view placed over the game in a screen rectangle. The
// headless host renders no pages, so this view records what it was asked
// (on the host as ("webview", <request>, <detail>)) and its page side is
// driven from outside: FinishPage, FailPage, Navigate, RequestClose and
// ChangeOrientation raise the events a real page and user would.
//
// Navigations to a registered URL scheme are not loaded but handed over as
// messages. Events arrive on the main thread; a handler may remove the view.
class WebView : public host::Component {
public:
    using PageFinished = std::function<void(WebView& view, int statusCode, const std::string& url)>;
    using PageError = std::function<void(WebView& view, int errorCode, const std::string& errorMessage)>;
    using MessageReceived = std::function<void(WebView& view, const WebViewMessage& message)>;
    // Answers whether the view may close.
    using ShouldClose = std::function<bool(WebView& view)>;
    using OrientationChanged = std::function<void(WebView& view, int orientation)>;

    // (x, y, width, height) in screen coordinates.
    glm::vec4 Frame() const { return m_frame; }
    void SetFrame(const glm::vec4& rect);
    void Load(const std::string& url);
    // The URL the view shows (the last one loaded), empty before any.
    const std::string& Url() const { return m_url; }
    // Every URL loaded, in order.
    const std::vector<std::string>& LoadedUrls() const { return m_loaded; }
    // Without `fade` the view appears at once.
    void Show(bool fade = false);
    void Hide();
    bool Visible() const { return m_visible; }
    void AddUrlScheme(const std::string& scheme);
    void RemoveUrlScheme(const std::string& scheme);
    bool HasUrlScheme(const std::string& scheme) const;
    const std::set<std::string>& UrlSchemes() const { return m_schemes; }
    void SetShowVerticalScrollBar(bool show);
    bool ShowsVerticalScrollBar() const { return m_verticalScrollBar; }
    bool Closed() const { return m_closed; }

    PageFinished OnPageFinished;
    PageError OnPageErrorReceived;
    MessageReceived OnMessageReceived;
    ShouldClose OnShouldClose;
    OrientationChanged OnOrientationChanged;

    // ---- the page's and the user's side
    // The current page finished loading.
    void FinishPage(int statusCode = 200);
    void FailPage(int errorCode, const std::string& errorMessage);
    // The page navigates to `url`: a registered scheme becomes a message,
    // anything else is loaded in the view.
    void Navigate(const std::string& url);
    // The page hands a message over itself (whatever its scheme).
    void ReceiveMessage(const std::string& raw);
    // The user's back or close action. Without a handler the view may close;
    // a view allowed to close hides and is removed from its object.
    bool RequestClose();
    void ChangeOrientation(int orientation);

    void OnDestroy() override;

private:
    void Record(const std::string& what, const std::string& detail = {}) const;

    glm::vec4 m_frame{0.0f};
    std::string m_url;
    std::vector<std::string> m_loaded;
    std::set<std::string> m_schemes;
    bool m_visible = false;
    bool m_verticalScrollBar = true;
    bool m_closed = false;
};

}  // namespace webview
