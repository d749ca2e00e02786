/*
 * Registers the catalogue's classes with the Java bridge and decides what each method call on them
 * answers. A static or instance call goes through Dispatch, which takes a script if there is one,
 * else a default, else an empty answer of the member's kind. An answer may also call into a proxy
 * argument, either through Post or by way of a held list that the release methods empty. Scripts,
 * defaults, static objects, held deliveries and the game id share one State behind one mutex,
 * which is not held while proxy or compute code runs. Install must come before anything that needs
 * an enum constant, because constants are looked up in the bridge.
 */
#include "platform/kits/KitFake.h"

#include <map>
#include <mutex>

#include "platform/android/JavaBridge.h"
#include "platform/android/JavaBuiltins.h"
#include "platform/android/JavaException.h"
#include "platform/android/JavaThreads.h"
#include "platform/kits/KitCatalogue.h"

namespace kits {

using android::JavaBridge;
using android::JavaObject;
using android::JavaType;

// A set value counts even when it is a Java null, so scripting a null replaces the default object
// instead of falling back to it.
Answer Answer::Value(JavaValue value) {
    Answer a;
    a.value = std::move(value);
    return a;
}

// Dispatch checks the exception first, so calls or a value put on the same answer have no effect.
Answer Answer::Throw(std::string className, std::string message) {
    Answer a;
    a.thrown = std::make_pair(std::move(className), std::move(message));
    return a;
}

Answer Answer::Call(std::string method, std::vector<JavaValue> args, std::vector<std::string> paramTypes) {
    Answer a;
    a.Then(std::move(method), std::move(args), std::move(paramTypes));
    return a;
}

// Calls run in the order they were added. Only the call list changes, so one answer can both call
// its proxy and return a value.
Answer& Answer::Then(std::string method, std::vector<JavaValue> args, std::vector<std::string> paramTypes) {
    calls.push_back({std::move(method), std::move(args), std::move(paramTypes)});
    return *this;
}

// The reference returned by this and the other chained setters may point at a temporary, as in
// Answer::Call(...).On(...), so the result has to be copied within the same expression. The delay
// has no effect with Where::Now.
Answer& Answer::On(Where thread, std::chrono::milliseconds after) {
    where = thread;
    delay = after;
    return *this;
}

// The thread and delay stay as set and apply once the delivery is released.
Answer& Answer::Held() {
    held = true;
    return *this;
}

// Repeats the whole sequence of calls: with calls a and b and a count of 2 the proxy sees a, b, a,
// b. A count of 0 delivers nothing.
Answer& Answer::Times(int count) {
    times = count;
    return *this;
}

namespace {

// A delivery waiting for release. The deliver function shares ownership of the proxy, so the
// listener stays alive until the delivery has run or Reset drops it.
struct HeldDelivery {
    std::string key;
    Where where;
    std::chrono::milliseconds delay;
    int kitThread;
    std::function<void()> deliver;
};

// The mutex guards all the other fields. It is not recursive, so code that may call back into the
// kit has to run after it is released.
struct State {
    std::mutex mutex;
    std::map<std::string, Answer> scripts;
    std::map<std::string, Answer> defaults;
    std::map<std::string, JavaValue> staticObjects;  // default object answers of static members
    std::vector<HeldDelivery> held;
    std::string gameId;
};

State& TheState() {
    static State state;
    return state;
}

// Overloads of a method, and a static and an instance member of the same name, share one key and
// therefore one answer.
std::string Key(const std::string& className, const std::string& method) {
    return className + "#" + method;
}

// Where::Now runs the work before returning, on the caller's thread, so callers must not hold the
// state mutex. Only the Kit case uses the thread number.
void Post(Where where, std::chrono::milliseconds delay, int kitThread, std::function<void()> work) {
    using android::JavaThreads;
    switch (where) {
        case Where::Now:
            work();
            return;
        case Where::Kit:
            JavaThreads::Post(JavaThreads::Which::Kit, std::move(work), delay, kitThread);
            return;
        case Where::Ui:
            JavaThreads::Post(JavaThreads::Which::Ui, std::move(work), delay);
            return;
        case Where::Plugin:
            JavaThreads::Post(JavaThreads::Which::Plugin, std::move(work), delay);
            return;
    }
}

JavaValue DefaultObject(const std::string& answerClass);

// A kit object: every catalogue member of its class answers through the
// fake; object answers by default are made once per object and member, so a
// "getPrepared…" answers the same object each time.
class KitObject : public JavaObject {
public:
    explicit KitObject(const KitClass& cls);

private:
    JavaValue Answer(const KitMember& member, const std::vector<JavaValue>& args);

    std::mutex m_cacheMutex;
    std::map<std::string, JavaValue> m_cache;
};

// Chooses the answer of one call. The order is fixed: a thrown exception ends it, then proxy calls
// are sent, then compute, value and fallback are tried in turn. A scripted answer replaces the
// default as a whole; the two are not merged.
JavaValue Dispatch(const std::string& className, const KitMember& member, const std::vector<JavaValue>& args,
                   const std::function<JavaValue()>& fallback) {
    auto& s = TheState();
    std::optional<kits::Answer> answer;
    const std::string key = Key(className, member.name);
    {
        std::lock_guard lock(s.mutex);
        auto it = s.scripts.find(key);
        if (it != s.scripts.end()) {
            // Copied so that the lock can go before the answer is used: compute may lock the state
            // itself, as the game id defaults do, and another thread may replace the script
            // meanwhile.
            answer = it->second;
        } else {
            auto d = s.defaults.find(key);
            if (d != s.defaults.end()) answer = d->second;
        }
    }
    if (!answer) return fallback();
    if (answer->thrown) throw android::JavaException(answer->thrown->first, answer->thrown->second);
    if (!answer->calls.empty()) {
        std::shared_ptr<android::JavaProxy> proxy;
        // The first proxy among the arguments receives the calls. Without one they are dropped,
        // and the return value is still worked out below.
        for (const auto& arg : args)
            if ((proxy = std::dynamic_pointer_cast<android::JavaProxy>(android::ObjectOf(arg)))) break;
        if (proxy) {
            auto calls = answer->calls;
            int times = answer->times;
            auto deliver = [proxy, calls, times] {
                for (int t = 0; t < times; ++t)
                    for (const auto& c : calls) {
                        // Caught around each call, so a listener that throws on one call still
                        // gets the remaining ones. Other C++ exceptions pass through.
                        try {
                            proxy->Invoke({c.method, c.args, c.paramTypes});
                        } catch (const android::JavaException&) {
                            // The kit's own thread swallows what its listener throws.
                        }
                    }
            };
            if (answer->held) {
                std::lock_guard lock(s.mutex);
                s.held.push_back({key, answer->where, answer->delay, answer->kitThread, deliver});
            } else {
                // With Where::Now the listener has run to its end before the entry point returns
                // its value.
                Post(answer->where, answer->delay, answer->kitThread, deliver);
            }
        }
    }
    if (answer->compute) return answer->compute(args);
    if (answer->value) return *answer->value;
    return fallback();
}

// The object maker is called only for an Object answer with a class name, so other kinds never
// create or cache anything.
JavaValue EmptyOf(const KitMember& member, const std::function<JavaValue()>& object) {
    switch (member.answer) {
        case JavaType::Bool:
            return false;
        case JavaType::Int:
            return int32_t{0};
        case JavaType::Long:
            return int64_t{0};
        case JavaType::Float:
            return 0.0f;
        case JavaType::Double:
            return 0.0;
        case JavaType::String:
            return std::string();
        case JavaType::Object:
            return member.answerClass.empty() ? JavaValue(android::JavaRef{}) : object();
        default:
            return {};
    }
}

// Keeps pointers to the catalogue's members, so the catalogue entry has to outlive the object.
KitObject::KitObject(const KitClass& cls) : JavaObject(cls.name) {
    for (const auto& member : cls.members) {
        if (member.isStatic) continue;
        if (member.isField) {
            // Fields are filled at once and bypass Dispatch, so scripts do not reach them. Because
            // each default is built here, classes whose instance fields lead back to themselves
            // would recurse without end.
            DefineField(member.name,
                        member.answerClass.empty() ? JavaValue{} : DefaultObject(member.answerClass));
            continue;
        }
        const KitMember* m = &member;
        Define(member.name, [this, m](const std::vector<JavaValue>& args) { return Answer(*m, args); });
    }
}

JavaValue KitObject::Answer(const KitMember& member, const std::vector<JavaValue>& args) {
    return Dispatch(ClassName(), member, args, [&] {
        return EmptyOf(member, [&] {
            // The lock is held while the object is made, so two threads asking for the same member
            // get the same object. The new object has its own cache and mutex, so making it does
            // not lock this one again.
            std::lock_guard lock(m_cacheMutex);
            auto it = m_cache.find(member.name);
            if (it != m_cache.end()) return it->second;
            JavaValue made = DefaultObject(member.answerClass);
            m_cache[member.name] = made;
            return made;
        });
    });
}

std::shared_ptr<JavaObject> MakeObject(const KitClass& cls) {
    return std::make_shared<KitObject>(cls);
}

// Boxes, lists and maps come from the built-ins; other names are looked up in the catalogue, and
// an unknown one gives a null reference. An enum answers its first declared constant, which
// requires the enum to be registered already.
JavaValue DefaultObject(const std::string& answerClass) {
    if (answerClass == "java.lang.Integer") return android::BoxInt(0);
    if (answerClass == "java.lang.Long") return android::BoxLong(0);
    if (answerClass == "java.util.ArrayList") return android::Ref(android::NewArrayList());
    if (answerClass == "java.util.HashMap") return android::Ref(android::NewHashMap());
    const KitClass* cls = FindKitClass(answerClass);
    if (!cls) return android::JavaRef{};
    if (cls->isEnum)
        return cls->constants.empty() ? JavaValue(android::JavaRef{})
                                      : EnumConstant(cls->name, cls->constants[0]);
    return android::Ref(MakeObject(*cls));
}

void RegisterClass(const KitClass& cls) {
    if (cls.isEnum) {
        JavaBridge::RegisterClass(std::make_shared<android::JavaEnumClass>(cls.name, cls.constants));
        return;
    }
    auto javaClass = std::make_shared<android::JavaClass>(cls.name);
    // The class is captured by reference, which holds only because Install passes elements of the
    // catalogue itself, not copies.
    if (cls.constructible)
        javaClass->DefineConstructor([&cls](const std::vector<JavaValue>&) { return MakeObject(cls); });
    for (const auto& member : cls.members) {
        if (!member.isStatic) continue;
        const KitMember* m = &member;
        const std::string className = cls.name;
        // Made on first use and not at registration, so classes can be registered in any order
        // even when a default is an enum constant.
        auto staticObject = [className, m] {
            auto& s = TheState();
            const std::string key = Key(className, m->name);
            {
                std::lock_guard lock(s.mutex);
                auto it = s.staticObjects.find(key);
                if (it != s.staticObjects.end()) return it->second;
            }
            JavaValue made = DefaultObject(m->answerClass);
            std::lock_guard lock(s.mutex);
            // The lock was released while the object was made, so two threads may each have made
            // one. emplace keeps the first, and both return that one.
            return s.staticObjects.emplace(key, made).first->second;
        };
        if (member.isField) {
            javaClass->DefineStaticGetter(member.name, [staticObject] { return staticObject(); });
            continue;
        }
        javaClass->DefineStatic(
            member.name, [className, m, staticObject](const std::vector<JavaValue>& args) {
                return Dispatch(className, *m, args, [&] { return EmptyOf(*m, staticObject); });
            });
    }
    JavaBridge::RegisterClass(javaClass);
}

void SetGameId(std::string id) {
    auto& s = TheState();
    std::lock_guard lock(s.mutex);
    s.gameId = std::move(id);
}

// A missing or non-string first argument gives an empty string, so the result always holds a
// string and std::get on it cannot throw.
JavaValue FirstString(const std::vector<JavaValue>& args) {
    if (!args.empty())
        if (auto* text = std::get_if<std::string>(&args[0])) return *text;
    return std::string();
}

// Builds the answers for entry points without a script. The objects passed to proxies are made
// once here, so repeated calls hand over the same session or exception object.
std::map<std::string, Answer> MakeDefaults() {
    std::map<std::string, Answer> d;
    auto setGameId = [](const std::vector<JavaValue>& args) {
        SetGameId(std::get<std::string>(FirstString(args)));
        return JavaValue{};
    };
    auto getGameId = [](const std::vector<JavaValue>&) { return JavaValue(KitFake::GameId()); };

    Answer reset;
    reset.compute = [](const std::vector<JavaValue>& args) {
        // SetGameId takes and releases the mutex itself, so it has to finish before the lock below
        // is taken.
        SetGameId(std::get<std::string>(FirstString(args)));
        // "tarsel" answers a new core object after a reset.
        auto& s = TheState();
        std::lock_guard lock(s.mutex);
        s.staticObjects.erase(Key(CoreClass, "tarsel"));
        return JavaValue{};
    };
    // Scripting this entry point or setGameId replaces the compute function too, and GameId then
    // no longer follows such calls.
    d[Key(CoreClass, "reset")] = reset;
    // Both classes read and write the same game id, so one set through the provider is also what
    // the core class reports.
    for (const char* cls : {CoreClass, ProviderClass}) {
        Answer set, get;
        set.compute = setGameId;
        get.compute = getGameId;
        d[Key(cls, "setGameId")] = set;
        d[Key(cls, "getGameId")] = get;
    }

    d[Key(CoreClass, "initialize")] =
        Answer::Call("onInitialized", {MakeAppConfig(""), MakeTime(DefaultTimestamp)},
                     {"com.qsk.sdk.QSKAppConfig", "com.qsk.sdk.QSKEasternStandardTime"})
            .On(Where::Kit);
    SessionFields guest;
    guest.userId = DefaultGuestUserId;
    guest.accessKey = DefaultGuestAccessKey;
    d[Key(CoreClass, "quickLogin")] =
        Answer::Call("OnLoggedIn", {MakeSession(guest)}, {SessionClass}).On(Where::Kit);

    // Without a script, preparing payment ends in an exception, while loading items below succeeds
    // with an empty list.
    ExceptionFields notReady{"-1", "PAY-NOT-READY", std::nullopt, ""};
    d[Key("com.qsk.sdk.payment.QSKPayment", "initialize")] =
        Answer::Call("onQSKPurchasePreparingFinished", {MakeException(notReady)}, {ExceptionClass})
            .On(Where::Kit);
    d[Key("com.qsk.sdk.payment.QSKPayment", "loadItems")] =
        Answer::Call("onPaymentItemsLoadFinished", {MakeNoException(), MakeList({})},
                     {ExceptionClass, "java.util.List"})
            .On(Where::Kit);
    d[Key("com.qsk.sdk.compliance.QSKCompliance", "check")] =
        Answer::Call("onAdult", {NewKitObject("com.qsk.sdk.compliance.QSKComplianceStatus")},
                     {"com.qsk.sdk.compliance.QSKComplianceStatus"})
            .On(Where::Kit);
    auto assigned = NewKitObject("com.qsk.sdk.agreementsigning.QSKAssignedAgreements");
    d[Key("com.qsk.sdk.agreementsigning.QSKAgreementSigning", "requestAssignedAgreements")] =
        Answer::Call("onResponse", {MakeNoException(), assigned},
                     {ExceptionClass, "com.qsk.sdk.agreementsigning.QSKAssignedAgreements"})
            .On(Where::Kit);
    ExceptionFields noTranslation{"-1", "TRANSLATE-FAILED", std::nullopt, ""};
    d[Key("com.qsk.sdk.translate.QSKTranslator", "translateText")] =
        Answer::Call("onFailed", {MakeException(noTranslation), MakeList({})},
                     {ExceptionClass, "java.util.List"})
            .On(Where::Kit);
    // The plug-in classes' listeners are called on the plug-in thread, unlike the kit's own above.
    // Unscripted, all three sign-in calls report failure.
    d[Key(KivoNativeUtilsClass, "fetchGoogleToken")] =
        Answer::Call("onComplete", {false, JavaValue{}}, {"boolean", "java.lang.String"}).On(Where::Plugin);
    d[Key(HuaweiSDKWrapClass, "signIn")] = Answer::Call("onError", {int32_t{-1}}, {"int"}).On(Where::Plugin);
    d[Key(HuaweiSDKWrapClass, "getGamePlayer")] =
        Answer::Call("onError", {int32_t{-1}}, {"int"}).On(Where::Plugin);
    return d;
}

}  // namespace

void KitFake::Install() {
    // Registration comes first because MakeDefaults builds a session, whose login type is looked
    // up among the registered enums. A repeated call leaves scripts and held deliveries alone.
    for (const auto& cls : Catalogue()) RegisterClass(cls);
    auto defaults = MakeDefaults();
    auto& s = TheState();
    std::lock_guard lock(s.mutex);
    s.defaults = std::move(defaults);
}

void KitFake::Reset() {
    // Threads are stopped before the state is emptied, so that no posted delivery can script, hold
    // or cache something after the swap.
    android::JavaThreads::Shutdown();
    auto& s = TheState();
    // Declared outside the locked block so that the old contents are destroyed after the mutex is
    // released, and no destructor runs under it.
    std::map<std::string, Answer> scripts;
    std::map<std::string, JavaValue> objects;
    std::vector<HeldDelivery> held;
    {
        std::lock_guard lock(s.mutex);
        scripts.swap(s.scripts);
        objects.swap(s.staticObjects);
        held.swap(s.held);
        s.gameId.clear();
    }
}

// Affects later calls only: deliveries already posted or held keep the copy of the calls they were
// made with.
void KitFake::Script(const std::string& className, const std::string& method, Answer answer) {
    auto& s = TheState();
    std::lock_guard lock(s.mutex);
    s.scripts[Key(className, method)] = std::move(answer);
}

void KitFake::Unscript(const std::string& className, const std::string& method) {
    auto& s = TheState();
    std::lock_guard lock(s.mutex);
    s.scripts.erase(Key(className, method));
}

namespace {

// Takes the matching deliveries out under the lock and posts them after it, in the order they were
// held. A Where::Now delivery runs inside Post, and its listener may call the kit again, which
// would deadlock on a held mutex. Anything newly held meanwhile waits for the next release.
size_t ReleaseWhere(const std::function<bool(const HeldDelivery&)>& pick) {
    auto& s = TheState();
    std::vector<HeldDelivery> released;
    {
        std::lock_guard lock(s.mutex);
        for (auto it = s.held.begin(); it != s.held.end();) {
            if (pick(*it)) {
                released.push_back(std::move(*it));
                it = s.held.erase(it);
            } else {
                ++it;
            }
        }
    }
    for (auto& h : released) Post(h.where, h.delay, h.kitThread, std::move(h.deliver));
    // Counts deliveries, not proxy calls: one held answer with Times(3) counts as 1.
    return released.size();
}

}  // namespace

size_t KitFake::Release(const std::string& className, const std::string& method) {
    const std::string key = Key(className, method);
    return ReleaseWhere([&](const HeldDelivery& h) { return h.key == key; });
}

size_t KitFake::ReleaseAll() {
    return ReleaseWhere([](const HeldDelivery&) { return true; });
}

size_t KitFake::HeldCount() {
    auto& s = TheState();
    std::lock_guard lock(s.mutex);
    return s.held.size();
}

std::string KitFake::GameId() {
    auto& s = TheState();
    std::lock_guard lock(s.mutex);
    return s.gameId;
}

namespace {

// Looks in the catalogue, not the bridge, and ignores whether the class is constructible, so
// objects that Java code could not create itself can be made too.
std::shared_ptr<JavaObject> NewOf(const std::string& className) {
    const KitClass* cls = FindKitClass(className);
    if (!cls) throw android::JavaException("java.lang.ClassNotFoundException", className);
    return MakeObject(*cls);
}

JavaObject::Method Returns(JavaValue value) {
    return [value = std::move(value)](const std::vector<JavaValue>&) { return value; };
}

}  // namespace

// Sets answers on this one object, while KitFake::Script covers the whole class. Members not set
// here still go through Dispatch.
JavaValue MakeException(const ExceptionFields& fields) {
    auto e = NewOf(ExceptionClass);
    e->Script("isNone", Returns(false));
    e->Script("isOccurred", Returns(true));
    e->Script("getCode", Returns(fields.code));
    e->Script("getReadableUniqueCode", Returns(fields.readableCode));
    // Stays a null reference when no underlying code is given; callers see null, not an exception
    // object that reports none.
    JavaValue underlying = android::JavaRef{};
    if (fields.underlyingCode) {
        auto u = NewOf(ExceptionClass);
        u->Script("isNone", Returns(false));
        u->Script("isOccurred", Returns(true));
        u->Script("getCode", Returns(*fields.underlyingCode));
        u->Script("getBaseErrorCode", Returns(fields.underlyingBaseErrorCode));
        underlying = android::Ref(u);
    }
    e->Script("getUnderlyingException", Returns(underlying));
    return android::Ref(e);
}

JavaValue MakeNoException() {
    auto e = NewOf(ExceptionClass);
    e->Script("isNone", Returns(true));
    e->Script("isOccurred", Returns(false));
    return android::Ref(e);
}

JavaValue MakeSession(const SessionFields& fields) {
    auto session = NewOf(SessionClass);
    session->Script("getUserId", Returns(fields.userId));
    session->Script("getAccesskey", Returns(fields.accessKey));
    session->Script("isHasBind", Returns(fields.hasBind));
    session->Script("isSessionExpired", Returns(fields.expired));
    session->Script("getThirdPlatformId", Returns(fields.thirdPlatformId));
    session->Script("getThirdPlatformAccessKey", Returns(fields.thirdPlatformAccessKey));
    // Throws if the login type is not a declared constant or the enum is not registered yet.
    session->Script("getLoginType", Returns(EnumConstant(LoginTypeClass, fields.loginType)));
    return android::Ref(session);
}

JavaValue MakeAppConfig(const std::string& rawText) {
    auto config = NewOf("com.qsk.sdk.QSKAppConfig");
    config->Script("getRawString", Returns(rawText));
    return android::Ref(config);
}

JavaValue MakeTime(int64_t timestamp) {
    auto time = NewOf("com.qsk.sdk.QSKEasternStandardTime");
    // Answers a boxed Long object, not a primitive long, so the caller has to unbox it.
    time->Script("getTimestamp", Returns(android::BoxLong(timestamp)));
    return android::Ref(time);
}

JavaValue MakeList(const std::vector<JavaValue>& items) {
    auto list = android::NewArrayList();
    for (const auto& item : items) list->Call("add", {item});
    return android::Ref(list);
}

JavaValue NewKitObject(const std::string& className) {
    return android::Ref(NewOf(className));
}

JavaValue EnumConstant(const std::string& className, const std::string& name) {
    // A registered class that is not an enum fails the cast and ends in the same exception as an
    // unknown constant.
    auto cls = std::dynamic_pointer_cast<android::JavaEnumClass>(JavaBridge::FindClass(className));
    auto constant = cls ? cls->Constant(name) : nullptr;
    if (!constant)
        throw android::JavaException("java.lang.IllegalArgumentException",
                                     "No enum constant " + className + "." + name);
    return android::Ref(constant);
}

}  // namespace kits
