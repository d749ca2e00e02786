// The toolbox's in-app web views and click handlers, opened from real Lua in
// the logged-in system, with the view's page side driven by the test.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "GameFixture.h"
#include "app/UtilWebView.h"
#include "framework/LogCapture.h"
#include "platform/webview/WebView.h"
#include "platform/uikit/UIEventCamera.h"
#include "platform/uikit/UIEventListener.h"
#include "ui/UIHelper.h"

namespace apptest {
namespace {

using FrameWork::UIHelper;
using FrameWork::UtilWebView;
using webview::WebView;

class ToolboxWebViewTest : public GameFixture {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        // The indicator's counters and the shared view are static and survive a test, so both are
        // cleared before the login and again in TearDown.
        UIHelper::ResetCircleView();
        UtilWebView::webView.reset();
        StartAndLogIn();
        // The script replaces a function of uiManager, which has to exist by then, hence the login
        // first. got collects one line per callback, such as "page vyq reward 7" for name, scheme,
        // path and id; closed collects the arguments of window closes. In rect, z and w are the
        // width and height.
        Run(R"(
            got = {}
            closed = {}
            function uiManager.CloseWndByName(a, b) closed[#closed + 1] = tostring(a) .. " " .. tostring(b) end
            Page = { name = "page" }
            function Page.OnMessage(self, message)
                got[#got + 1] = self.name .. " " .. message.Scheme .. " " .. message.Path .. " " ..
                    tostring(message.Args.id)
            end
            function Page.OnError(self) got[#got + 1] = self.name .. " error" end
            function Plain(message) got[#got + 1] = "plain " .. message.RawMessage end
            rect = { x = 10, y = 20, z = 300, w = 400 }
        )");
    }
    void TearDown() override {
        UtilWebView::webView.reset();
        GameFixture::TearDown();
        UIHelper::ResetCircleView();
    }

    // The view a script just opened: the newest one on the host.
    std::shared_ptr<WebView> Newest() {
        // Relies on the host listing views in the order they were made.
        auto views = Host().FindObjectsOfType<WebView>(true);
        return views.empty() ? nullptr : views.back();
    }
    // The web-view and loading-indicator requests since `from`, in order.
    std::vector<std::string> ViewRecords(size_t from) {
        // from is the size of the record list taken before an action. Of the ui records only the
        // indicator's are kept, so unrelated ones do not disturb the order.
        std::vector<std::string> out;
        auto all = Host().Records().All();
        for (size_t i = from; i < all.size(); ++i) {
            const auto& r = all[i];
            if (r.kind == "webview" || (r.kind == "ui" && r.what == "ShowHideCircleView"))
                out.push_back(r.what + " " + r.detail);
        }
        return out;
    }
    void SetGlobal(const std::string& name, const luab::Value& value) {
        // Compiles a small Lua function that assigns its argument to the global and calls it with
        // the value, which lets a test hand over objects that cannot be written as script text.
        // name is pasted into the source, so it must be a valid assignment target.
        luab::State& state = *FrameWork::LuaManager::Instance()->GetState();
        state.Call(state.DoString("return function(v) " + name + " = v end").at(0).AsRef(), {value});
    }
    std::vector<std::string> Got() {
        std::vector<std::string> out;
        const int n = static_cast<int>(Eval("#got").AsInteger());
        for (int i = 1; i <= n; ++i) out.push_back(Eval("got[" + std::to_string(i) + "]").AsString());
        return out;
    }
};

TEST_F(ToolboxWebViewTest, OpenUrlShowsTheCircleLoadsAndOnPageFinishedRegistersTheSchemesAndShows) {
    size_t mark = Host().Records().All().size();
    const size_t timeline = Timeline().size();
    Run("view = FrameWork.Util.OpenUrl('https://game.example/notice', rect, Page.OnMessage, Page)");
    auto view = Newest();
    ASSERT_TRUE(view);
    // The frame is set and the indicator shown before the load is asked for, and the view stays
    // hidden until its page has finished.
    EXPECT_EQ(ViewRecords(mark),
              (std::vector<std::string>{"frame 10,20,300,400", "ShowHideCircleView show:openUrl",
                                        "load https://game.example/notice"}));
    EXPECT_FALSE(view->Visible());
    EXPECT_TRUE(UIHelper::CircleViewShown());
    EXPECT_TRUE(Has(Events(TimelineAfter(timeline)), "lua AddTimeOutTimer openUrl 15"));

    // A new mark leaves the opening requests out of the next comparison. Both schemes must be
    // registered before the view shows, so that the first visible link is already intercepted.
    mark = Host().Records().All().size();
    view->FinishPage();
    EXPECT_EQ(ViewRecords(mark),
              (std::vector<std::string>{"scheme vyq", "scheme https", "ShowHideCircleView hide:openUrl",
                                        "show at once"}));
    EXPECT_TRUE(view->Visible());
    EXPECT_FALSE(UIHelper::CircleViewShown());

    // Messages: the two schemes reach the script with its table, others are dropped and logged.
    testsupport::LogCapture log;
    // A link in a registered scheme becomes a message, split into scheme, path and arguments: the
    // first gives vyq, reward and id 7.
    view->Navigate("vyq://reward?id=7");
    view->Navigate("https://game.example/more?id=8");
    // ftp is not registered, so the message is handed in directly to reach the filter.
    view->ReceiveMessage("ftp://files/secret");
    EXPECT_EQ(Got(), (std::vector<std::string>{"page vyq reward 7", "page https game.example/more 8"}));
    EXPECT_TRUE(log.Contains("捕获到非法链接：ftp://files/secret"));
    EXPECT_EQ(view->LoadedUrls().size(), 1u);  // intercepted, not loaded

    // Orientation changes put the rectangle back.
    view->SetFrame({0, 0, 1, 1});
    view->ChangeOrientation(2);
    EXPECT_EQ(view->Frame(), glm::vec4(10, 20, 300, 400));

    // Should-close closes the script's window and removes the view.
    EXPECT_TRUE(view->RequestClose());
    // The script's close function gets nil first and the window's name second.
    EXPECT_EQ(Eval("closed[1]").AsString(), "nil UrlView");
    Frames(1);
    EXPECT_TRUE(view->IsDestroyed());
}

TEST_F(ToolboxWebViewTest, WithoutATargetTheCallbackGetsTheMessageAloneAndNoCircleViewShowsNone) {
    // No target is passed, so the callback is called with the message as its first argument; with
    // a target, the table comes first as self.
    Run("FrameWork.Util.OpenUrlNoCircleView('https://game.example/a', rect, Plain)");
    auto view = Newest();
    ASSERT_TRUE(view);
    EXPECT_EQ(Host().Records().Count("ui", "ShowHideCircleView"), 0u);
    view->FinishPage();
    view->Navigate("vyq://x");
    EXPECT_EQ(Got(), (std::vector<std::string>{"plain vyq://x"}));
}

TEST_F(ToolboxWebViewTest, OpenUrlBaseTurnsEveryMessageOverAndOpenUrlExInterceptsOnlyVyq) {
    Run("base = FrameWork.Util.OpenUrlBase('https://game.example/base', rect, Page.OnMessage, Page.OnError, "
        "Page)");
    auto base = Newest();
    ASSERT_TRUE(base);
    EXPECT_FALSE(base->ShowsVerticalScrollBar());
    EXPECT_EQ(Host().Records().Count("ui", "ShowHideCircleView"), 0u);
    base->FinishPage();
    EXPECT_TRUE(base->HasUrlScheme("vyq") && base->HasUrlScheme("https"));
    base->ReceiveMessage("ftp://files/x?id=1");  // unfiltered
    base->Navigate("https://game.example/link?id=2");

    Run("ex = FrameWork.Util.OpenUrlEx('https://game.example/ex', rect, Page.OnMessage, Page.OnError, Page)");
    auto ex = Newest();
    ASSERT_TRUE(ex && ex != base);
    EXPECT_TRUE(ex->ShowsVerticalScrollBar());
    ex->FinishPage();
    // Without https among the schemes, such a link is an ordinary navigation: the view's address
    // changes and the script hears nothing, so the list below has three entries and no line for
    // it.
    EXPECT_EQ(ex->UrlSchemes(), (std::set<std::string>{"vyq"}));
    ex->Navigate("https://game.example/inside");  // navigates inside the view
    ex->Navigate("vyq://pay?id=3");
    // The vyq link after it became a message, so the view is still on the page before.
    EXPECT_EQ(ex->Url(), "https://game.example/inside");
    EXPECT_EQ(Got(), (std::vector<std::string>{"page ftp files/x 1", "page https game.example/link 2",
                                               "page vyq pay 3"}));

    // A page error shows the view and tells the script; these views have no should-close handler.
    ex->Hide();
    // Hidden first, so that being visible afterwards can only come from the error.
    ex->FailPage(-1, "offline");
    EXPECT_TRUE(ex->Visible());
    EXPECT_EQ(Got().back(), "page error");
    EXPECT_TRUE(ex->RequestClose());
    EXPECT_EQ(Eval("#closed").AsInteger(), 0);

    // Without onMessage nothing is bound to messages.
    Run("FrameWork.Util.OpenUrlBase('https://game.example/quiet', rect)");
    auto quiet = Newest();
    quiet->FinishPage();
    quiet->Navigate("vyq://ignored");
    quiet->FailPage(404, "missing");
    // Still the three messages and one error from before: with no callbacks neither the link nor
    // the failure adds a line.
    EXPECT_EQ(Got().size(), 4u);
    EXPECT_TRUE(quiet->Visible());
}

TEST_F(ToolboxWebViewTest, OpenURLSharesOneViewUntilItCloses) {
    Run("first = FrameWork.Util.OpenURL('https://game.example/1', rect)");
    // A second owner of the view, which keeps it alive after the static pointer is cleared, so the
    // comparison with the third view further down cannot be fooled by a reused address.
    auto shared = UtilWebView::webView;
    ASSERT_TRUE(shared);
    Run("second = FrameWork.Util.OpenURL('https://game.example/2', { x = 1, y = 1, z = 5, w = 5 })");
    EXPECT_EQ(UtilWebView::webView, shared);
    EXPECT_TRUE(Eval("first == second").AsBool());
    EXPECT_EQ(shared->LoadedUrls(),
              (std::vector<std::string>{"https://game.example/1", "https://game.example/2"}));
    EXPECT_EQ(shared->Frame(), glm::vec4(10, 20, 300, 400));  // the second rectangle is not applied
    shared->ChangeOrientation(1);
    EXPECT_EQ(shared->Frame(), glm::vec4(10, 20, 300, 400));
    // Each opening counts under the same key, so two calls give 2.
    EXPECT_EQ(UIHelper::CircleViewCount("openUrl"), 2);
    shared->FinishPage();
    EXPECT_TRUE(shared->Visible());
    EXPECT_TRUE(shared->UrlSchemes().empty());  // the shared view intercepts nothing

    EXPECT_TRUE(shared->RequestClose());
    EXPECT_EQ(Eval("closed[1]").AsString(), "nil UrlView");
    EXPECT_FALSE(UtilWebView::webView);
    Run("third = FrameWork.Util.OpenURL('https://game.example/3', rect)");
    EXPECT_TRUE(UtilWebView::webView && UtilWebView::webView != shared);

    // Closing forgets the shared view; destroying removes a private one's object.
    Run("FrameWork.Util.CloseWebView()");
    EXPECT_FALSE(UtilWebView::webView);
    Run("own = FrameWork.Util.OpenUrlEx('https://game.example/own', rect)");
    auto own = Newest();
    Run("FrameWork.Util.DestroyWebViewBase(own)");
    Frames(1);
    EXPECT_TRUE(own->Object()->IsDestroyed());
}

// Handlers are added, not replaced: the native one and both Lua ones run on one click, the Lua
// pair in the order of adding.
TEST_F(ToolboxWebViewTest, AddClickAddsOneMoreHandlerCalledWithNoArguments) {
    auto button = Host().CreateObject("Button");
    auto listener = uikit::UIEventListener::Get(*button);
    int native = 0;
    listener->onClick.Add([&native](host::SceneObject*) { ++native; });
    Run("clicks = {}");
    SetGlobal("button", luab::Value::Object(button));
    // select('#', ...) counts the arguments, nils included, so a0 proves that the clicked object
    // is not passed on.
    Run("FrameWork.Util.AddClick(button, function(...) clicks[#clicks + 1] = 'a' .. select('#', ...) end)");
    Run("FrameWork.Util.AddClick(button, function(...) clicks[#clicks + 1] = 'b' .. select('#', ...) end)");
    uikit::UIEventCamera::Notify(button.get(), "OnClick");
    EXPECT_EQ(native, 1);
    EXPECT_EQ(Eval("table.concat(clicks, ',')").AsString(), "a0,b0");
    // AddClick used the listener already there instead of adding a second.
    EXPECT_EQ(button->GetComponents<uikit::UIEventListener>().size(), 1u);

    // An object without a listener gets one.
    auto bare = Host().CreateObject("Bare");
    SetGlobal("bare", luab::Value::Object(bare));
    Run("FrameWork.Util.AddClick(bare, function() clicks[#clicks + 1] = 'c' end)");
    ASSERT_TRUE(bare->GetComponent<uikit::UIEventListener>());
    uikit::UIEventCamera::Notify(bare.get(), "OnClick");
    EXPECT_EQ(Eval("clicks[3]").AsString(), "c");
}

}  // namespace
}  // namespace apptest
