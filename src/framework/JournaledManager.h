#pragma once
#include <string>

#include "framework/BaseManager.h"

namespace FrameWork {

// Base of the managers that journal their life cycle: the manager protocol
// with the default behaviour, and every call the application object makes
// recorded on the host as ("manager", "<Name>.<call>", frame number) so the
// start-up can be checked from outside. Per-frame calls are recorded once,
// at the first one, and counted.
class JournaledManager : public BaseManager {
public:
    explicit JournaledManager(std::string name) : m_name(std::move(name)) {}

    host::Routine Init() override;
    void InUpdate(float time) override;
    void Exit() override;
    void Reset() override;

    const std::string& ManagerName() const { return m_name; }
    long long InUpdateCount() const { return m_inUpdates; }

protected:
    void Record(const std::string& call) const;

private:
    std::string m_name;
    long long m_inUpdates = 0;
};

}  // namespace FrameWork
