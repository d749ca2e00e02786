#pragma once
#include <memory>
#include <optional>

#include "platform/android/JavaProxy.h"
#include "publisher/ComplianceSystem.h"

// The answer of one compliance check. On the kit's thread it reads the
// kit's status and restrictions into writes and posts them, with the
// callback, to the main thread; one post per answer.
class ComplianceClearListener : public android::JavaProxy {
public:
    explicit ComplianceClearListener(std::weak_ptr<ComplianceSystem> system);

private:
    std::optional<android::JavaValue> Answer(const android::ProxyCall& call);

    std::weak_ptr<ComplianceSystem> m_system;
};

// The verification panel's answer: a close reaches the scripts on the
// main thread, an error is only logged.
class KivoVerificationPanelListener : public android::JavaProxy {
public:
    explicit KivoVerificationPanelListener(std::weak_ptr<ComplianceSystem> system);

private:
    std::optional<android::JavaValue> Answer(const android::ProxyCall& call);

    std::weak_ptr<ComplianceSystem> m_system;
};
