/*
 * Answers the kit's questions about the player from a small block of shared state. The setters
 * write the block and the proxy's handler reads it through Answer, both under its mutex. Answer
 * copies what it needs, releases the lock and only then builds the Java object, so a setter does
 * not wait for calls into Java.
 */
#include "publisher/KivoGameDelegate.h"

#include "framework/KivoObject.h"

using android::JavaType;
using android::JavaValue;

KivoGameDelegate::KivoGameDelegate() : m_fields(std::make_shared<Fields>()) {
    // The handler holds only a weak reference, so a proxy that the kit keeps does not keep the
    // fields alive. Locking it gives the handler its own share for the length of one answer, even
    // if the delegate is destroyed meanwhile; after that, questions are answered with a null
    // reference.
    std::weak_ptr<Fields> weak = m_fields;
    m_proxy = std::make_shared<android::JavaProxy>(
        Interface, [weak](const android::ProxyCall& call) -> std::optional<JavaValue> {
            auto fields = weak.lock();
            if (!fields) return JavaValue(android::JavaRef{});
            return Answer(*fields, call);
        });
}

std::optional<JavaValue> KivoGameDelegate::Answer(Fields& fields, const android::ProxyCall& call) {
    if (call.method == "getCharacter") {
        std::string id, name, level;
        {
            // One lock covers the three copies, so no setter can change a string while it is being
            // read.
            std::lock_guard lock(fields.mutex);
            id = fields.mCharID;
            name = fields.mCharName;
            level = fields.mCharLevel;
        }
        KivoObject character(KivoCall::New("com.qsk.sdk.bean.QSKCharacter"));
        character.Call("setCharId", JavaType::Void, {id});
        character.Call("setCharName", JavaType::Void, {name});
        character.Call("setLevel", JavaType::Void, {level});
        return character.Value();
    }
    if (call.method == "getServerInfo") {
        std::string line;
        int64_t server = 0;
        {
            std::lock_guard lock(fields.mutex);
            line = fields.mLineID;
            server = fields.mServerID;
        }
        // An id of 4294967297 (2^32 + 1), for example, reaches setServerId as 1.
        KivoObject info(KivoCall::New("com.qsk.sdk.bean.QSKServerInfo"));
        info.Call("setLineId", JavaType::Void, {line});
        // The kit's server id is a 32-bit int: larger ids wrap, as a cast does there.
        info.Call("setServerId", JavaType::Void, {static_cast<int32_t>(static_cast<uint32_t>(server))});
        return info.Value();
    }
    if (call.method == "getCustomInfo") {
        std::optional<std::map<std::string, std::string>> custom;
        {
            std::lock_guard lock(fields.mutex);
            custom = fields.mCustomInfo;
        }
        // An unset optional is handed on as it is, so DicToMap decides what the kit receives when
        // no custom info was given.
        return JavaValue(KivoObject::DicToMap(custom));
    }
    // No value at all, as opposed to a Java null, tells the proxy that this method has no answer
    // here.
    return std::nullopt;
}

void KivoGameDelegate::setCharID(std::string id) {
    std::lock_guard lock(m_fields->mutex);
    m_fields->mCharID = std::move(id);
}

void KivoGameDelegate::setCharName(std::string name) {
    std::lock_guard lock(m_fields->mutex);
    m_fields->mCharName = std::move(name);
}

void KivoGameDelegate::setCharLevel(std::string level) {
    std::lock_guard lock(m_fields->mutex);
    m_fields->mCharLevel = std::move(level);
}

void KivoGameDelegate::setServerID(int64_t id) {
    std::lock_guard lock(m_fields->mutex);
    m_fields->mServerID = id;
}

void KivoGameDelegate::setServerLineID(std::string lineID) {
    std::lock_guard lock(m_fields->mutex);
    m_fields->mLineID = std::move(lineID);
}

void KivoGameDelegate::setCustomInfo(std::optional<std::map<std::string, std::string>> info) {
    std::lock_guard lock(m_fields->mutex);
    m_fields->mCustomInfo = std::move(info);
}
