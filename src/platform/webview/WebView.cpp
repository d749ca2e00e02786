/*
 * Models a browser view as plain state plus five optional handlers. Requests change the state and
 * are recorded on the current host, while the page-side calls raise handlers. Navigate joins the
 * two sides: it parses the URL and sends it either to ReceiveMessage or to Load. RequestClose ends
 * the view's life through the host.
 */
#include "platform/webview/WebView.h"

#include <algorithm>
#include <cctype>
#include <memory>

#include <fmt/format.h>

#include "platform/host/Host.h"

namespace webview {

namespace {

// The cast to unsigned char matters: std::tolower is undefined for negative values other than EOF,
// which bytes above 127 can be.
std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

}  // namespace

void WebView::Record(const std::string& what, const std::string& detail) const {
    // With no current host the record is dropped, but the caller's state change still stands.
    if (auto* hostPtr = host::Host::CurrentOrNull()) hostPtr->Records().Add("webview", what, detail);
}

void WebView::SetFrame(const glm::vec4& rect) {
    m_frame = rect;
    Record("frame", fmt::format("{},{},{},{}", rect.x, rect.y, rect.z, rect.w));
}

void WebView::Load(const std::string& url) {
    m_url = url;
    m_loaded.push_back(url);
    Record("load", url);
}

void WebView::Show(bool fade) {
    m_visible = true;
    Record("show", fade ? "fade" : "at once");
}

void WebView::Hide() {
    m_visible = false;
    Record("hide");
}

void WebView::AddUrlScheme(const std::string& scheme) {
    // Stored in lower case to match the scheme WebViewMessage::Parse produces.
    m_schemes.insert(Lower(scheme));
    Record("scheme", Lower(scheme));
}

void WebView::RemoveUrlScheme(const std::string& scheme) {
    // Leaves no record, unlike adding; an unknown scheme is ignored.
    m_schemes.erase(Lower(scheme));
}

bool WebView::HasUrlScheme(const std::string& scheme) const {
    return m_schemes.count(Lower(scheme)) > 0;
}

void WebView::SetShowVerticalScrollBar(bool show) {
    m_verticalScrollBar = show;
    Record("verticalScrollBar", show ? "shown" : "hidden");
}

// Each event keeps the view alive while its handler runs, since a handler may
// remove it.
void WebView::FinishPage(int statusCode) {
    auto keep = shared_from_this();
    if (OnPageFinished) OnPageFinished(*this, statusCode, m_url);
}

void WebView::FailPage(int errorCode, const std::string& errorMessage) {
    auto keep = shared_from_this();
    if (OnPageErrorReceived) OnPageErrorReceived(*this, errorCode, errorMessage);
}

void WebView::Navigate(const std::string& url) {
    auto keep = shared_from_this();
    const WebViewMessage message = WebViewMessage::Parse(url);
    if (!message.Scheme.empty() && HasUrlScheme(message.Scheme)) {
        ReceiveMessage(url);
        return;
    }
    Load(url);
}

void WebView::ReceiveMessage(const std::string& raw) {
    auto keep = shared_from_this();
    Record("message", raw);
    if (OnMessageReceived) OnMessageReceived(*this, WebViewMessage::Parse(raw));
}

bool WebView::RequestClose() {
    auto keep = shared_from_this();
    const bool allowed = OnShouldClose ? OnShouldClose(*this) : true;
    // Tested after the handler has run, so a handler that itself calls RequestClose, or a second
    // request, causes no second record or Destroy.
    if (!allowed || m_closed) return allowed;
    m_closed = true;
    m_visible = false;
    Record("close");
    if (auto* hostPtr = host::Host::CurrentOrNull()) hostPtr->Destroy(this);
    return true;
}

void WebView::ChangeOrientation(int orientation) {
    auto keep = shared_from_this();
    if (OnOrientationChanged) OnOrientationChanged(*this, orientation);
}

void WebView::OnDestroy() {
    // Handlers hold their owners' callbacks; a removed view lets them go.
    OnPageFinished = nullptr;
    OnPageErrorReceived = nullptr;
    OnMessageReceived = nullptr;
    OnShouldClose = nullptr;
    OnOrientationChanged = nullptr;
    m_visible = false;
}

}  // namespace webview
