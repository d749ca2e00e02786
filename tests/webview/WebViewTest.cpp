// The web-view stand-in: how a navigation's text becomes a message, and
// which navigations the view turns into messages instead of loading them.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "platform/webview/WebView.h"
#include "support/HostDriver.h"

namespace webviewtest {
namespace {

using webview::WebView;
using webview::WebViewMessage;

TEST(WebViewMessageTest, ParsesSchemePathAndDecodedArguments) {
    struct Case {
        std::string raw, scheme, path;
        std::map<std::string, std::string> args;
    };
    const std::vector<Case> cases{
        {"vyq://close?id=3&name=a%20b", "vyq", "close", {{"id", "3"}, {"name", "a b"}}},
        {"VYQ://Pay/Item?x=1+2", "vyq", "Pay/Item", {{"x", "1 2"}}},
        {"https://game.example/p?flag&=v&k=",
         "https",
         "game.example/p",
         {{"flag", ""}, {"", "v"}, {"k", ""}}},
        {"ftp://files/x#part", "ftp", "files/x", {}},
        {"mailto:a@b.c", "mailto", "a@b.c", {}},
        // Malformed escapes stay as they are; an escaped NUL is just a byte.
        {"vyq://p?a=%zz&b=%4&c=%00", "vyq", "p", {{"a", "%zz"}, {"b", "%4"}, {"c", std::string(1, '\0')}}},
        // No scheme before the first slash: the whole text is the path.
        {"relative/page:1", "", "relative/page:1", {}},
        {"", "", "", {}},
    };
    for (const auto& c : cases) {
        const WebViewMessage m = WebViewMessage::Parse(c.raw);
        EXPECT_EQ(m.RawMessage, c.raw);
        EXPECT_EQ(m.Scheme, c.scheme) << c.raw;
        EXPECT_EQ(m.Path, c.path) << c.raw;
        EXPECT_EQ(m.Args, c.args) << c.raw;
    }
}

TEST(WebViewTest, RegisteredSchemesBecomeMessagesAndTheRestLoads) {
    testsupport::HostDriver driver("webview");
    auto view = driver.Host().CreateObject("View")->AddComponent<WebView>();
    std::vector<std::string> messages;
    view->OnMessageReceived = [&messages](WebView&, const WebViewMessage& m) {
        messages.push_back(m.RawMessage);
    };
    view->AddUrlScheme("VYQ");
    view->Navigate("vyq://a");
    view->Navigate("https://b");
    view->ReceiveMessage("ftp://c");  // the page hands this one over itself
    EXPECT_EQ(messages, (std::vector<std::string>{"vyq://a", "ftp://c"}));
    EXPECT_EQ(view->LoadedUrls(), (std::vector<std::string>{"https://b"}));
    EXPECT_TRUE(view->HasUrlScheme("vyq"));

    // Closing asks the handler; a refusal keeps the view.
    bool allow = false;
    view->OnShouldClose = [&allow](WebView&) { return allow; };
    EXPECT_FALSE(view->RequestClose());
    EXPECT_FALSE(view->Closed());
    allow = true;
    EXPECT_TRUE(view->RequestClose());
    driver.PumpFrames(1);
    EXPECT_TRUE(view->IsDestroyed());
    EXPECT_FALSE(view->OnMessageReceived);  // a removed view lets its handlers go
    EXPECT_EQ(driver.Host().Records().Count("webview", "close"), 1u);
}

}  // namespace
}  // namespace webviewtest
