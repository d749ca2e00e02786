#pragma once
#include <functional>
#include <string>
#include <vector>

#include "framework/KivoObject.h"
#include "publisher/KivoException.h"

// A text to translate.
class KivoTranslationSource : public KivoObject {
public:
    static constexpr const char* ClassName = "com.qsk.sdk.translate.QSKTranslationSource";

    KivoTranslationSource() = default;
    explicit KivoTranslationSource(android::JavaRef object) : KivoObject(std::move(object)) {}
    // A new kit source holding the text.
    explicit KivoTranslationSource(const std::string& text);
};

// One translation of a text.
class KivoTranslation : public KivoObject {
public:
    using KivoObject::KivoObject;

    std::string getText() const;
    std::string getLanguage() const;
    std::string getSourceLanguage() const;
    std::string getSourceText() const;
    std::string ToString() const;
};

// The kit's answer to a translation.
class KivoTranslationSet : public KivoObject {
public:
    using KivoObject::KivoObject;

    KivoTranslation getByIndex(int32_t index) const;
};

// The kit's translator. Its answers reach the listeners on the main thread,
// through the bridge's queue.
class KivoTranslator : public KivoObject {
public:
    static constexpr const char* ListenerInterface = "com.qsk.sdk.translate.QSKTranslatorListener";

    using TranslatedListener = std::function<void(KivoTranslationSet set)>;
    using FailedListener =
        std::function<void(KivoException exception, std::vector<KivoTranslationSource> sources)>;

    KivoTranslator() = default;
    // The prepared translator of the kit core.
    explicit KivoTranslator(android::JavaRef object) : KivoObject(std::move(object)) {}
    // A translator without a kit object: it never translates or answers.
    KivoTranslator(std::string sourceLanguage, std::string targetLanguage)
        : mSourceLanguage(std::move(sourceLanguage)), mTargetLanguage(std::move(targetLanguage)) {}

    void setTargetLanguage(const std::string& targetLanguage);
    void translateText(const KivoTranslationSource& source, TranslatedListener listener1,
                       FailedListener listener2 = {});

    std::string mSourceLanguage;
    std::string mTargetLanguage;
};
