#pragma once
#include <functional>
#include <string>
#include <vector>

#include "framework/KivoObject.h"
#include "publisher/KivoException.h"
#include "publisher/KivoListenerAdapter.h"
#include "publisher/KivoSDKConstant.h"

// One agreement the kit assigns: every value read from the kit on demand.
class KivoAgreement : public KivoObject {
public:
    using KivoObject::KivoObject;

    int32_t id() const;
    KivoSDKConstant::KivoAgreementType type() const;
    std::string title() const;
    std::string localizedName() const;
    std::string version() const;
    // The kit's int as decimal text.
    std::string innerVersion() const;
    std::string url() const;
    // Seven lines, one "KivoAgreement: <name>: <value>" per value.
    std::string ToString() const;
};

// The agreements assigned to the game.
class KivoAssignedAgreements : public KivoObject {
public:
    using KivoObject::KivoObject;
    // In the kit's order; empty when the kit has no list.
    std::vector<KivoAgreement> getAgreements() const;
};

// The agreements still to be signed, with the texts that present them.
class KivoAgreementSigningFile : public KivoObject {
public:
    using KivoObject::KivoObject;
    std::vector<KivoAgreement> getAgreements() const;
    std::string getLocalizedTitle() const;
    std::string getLocalizedCaption() const;
    std::string getLocalizedAction() const;
};

// The answer to a request to inform the player.
class KivoAgreementSigningStatus : public KivoObject {
public:
    using KivoObject::KivoObject;
    // The kit fills a new empty list of its own each time.
    KivoAgreementSigningFile prepareFileToBeSigned() const;
};

// Answers of the agreement service. The kit calls them on its own threads;
// each adapter posts one closure per answer to the bridge's main-thread
// queue, and drops the answer when it holds no callback.
class KivoAgreementSigningController;

class KivoAgreementSigning : public KivoObject {
public:
    using KivoObject::KivoObject;

    class KivoAssignedAgreementsRequestListener
        : public KivoListenerAdapter<std::function<void(KivoException, KivoAssignedAgreements)>> {
    public:
        using Listener = CallbackType;
        static constexpr const char* Interface =
            "com.qsk.sdk.agreementsigning.listener.QSKAssignedAgreementsRequestListener";
        explicit KivoAssignedAgreementsRequestListener(Listener listener)
            : KivoListenerAdapter(Interface, std::move(listener)) {}

    protected:
        std::optional<android::JavaValue> Answer(const android::ProxyCall& call) override;
    };

    class KivoStatusRequestListener
        : public KivoListenerAdapter<std::function<void(KivoException, KivoAgreementSigningStatus)>> {
    public:
        using Listener = CallbackType;
        static constexpr const char* Interface =
            "com.qsk.sdk.agreementsigning.listener.QSKStatusRequestListener";
        explicit KivoStatusRequestListener(Listener listener)
            : KivoListenerAdapter(Interface, std::move(listener)) {}

    protected:
        std::optional<android::JavaValue> Answer(const android::ProxyCall& call) override;
    };

    class KivoSigningListener : public KivoListenerAdapter<std::function<void(KivoException)>> {
    public:
        using Listener = CallbackType;
        static constexpr const char* Interface = "com.qsk.sdk.agreementsigning.listener.QSKSigningListener";
        explicit KivoSigningListener(Listener listener)
            : KivoListenerAdapter(Interface, std::move(listener)) {}

    protected:
        std::optional<android::JavaValue> Answer(const android::ProxyCall& call) override;
    };

    void requestAssignedAgreements(KivoAssignedAgreementsRequestListener::Listener listener) const;
    KivoAgreementSigningController getAgreementSigningController() const;
    void sign(const KivoAgreementSigningFile& signingFile, KivoSigningListener::Listener listener) const;
};

// Informs the player of agreements still to be signed.
class KivoAgreementSigningController : public KivoObject {
public:
    using KivoObject::KivoObject;
    void informAsap(KivoAgreementSigning::KivoStatusRequestListener::Listener listener) const;
    void informKindly(KivoAgreementSigning::KivoStatusRequestListener::Listener listener) const;
};

// The termination answers: no operation asks for them, the adapters stand
// ready for a kit that sends them.
class KivoAgreementTerminationController {
public:
    class KivoAssignedAgreementsRequestForTerminationListener
        : public KivoListenerAdapter<std::function<void(KivoException, KivoAgreementSigningFile)>> {
    public:
        using Listener = CallbackType;
        static constexpr const char* Interface =
            "com.qsk.sdk.agreementsigning.listener.QSKAssignedAgreementsRequestForTerminationListener";
        explicit KivoAssignedAgreementsRequestForTerminationListener(Listener listener)
            : KivoListenerAdapter(Interface, std::move(listener)) {}

    protected:
        std::optional<android::JavaValue> Answer(const android::ProxyCall& call) override;
    };

    class KivoTerminateRequestListener : public KivoListenerAdapter<std::function<void(KivoException)>> {
    public:
        using Listener = CallbackType;
        static constexpr const char* Interface =
            "com.qsk.sdk.agreementsigning.listener.QSKTerminateRequestListener";
        explicit KivoTerminateRequestListener(Listener listener)
            : KivoListenerAdapter(Interface, std::move(listener)) {}

    protected:
        std::optional<android::JavaValue> Answer(const android::ProxyCall& call) override;
    };
};
