#pragma once
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "framework/Singleton.h"
#include "story/IActionGen.h"

namespace Lumara {

// The shared registry of native action makers by type name. Types listed in
// the runner's Lua action map come first: such a type never uses a maker.
class ActionRegisterMap : public IActionGen, public FrameWork::Singleton<ActionRegisterMap> {
public:
    using Maker = std::function<std::shared_ptr<IAction>(const ActionContext& context, int32_t id,
                                                         const std::string& type)>;

    std::shared_ptr<IAction> GetActionGen(const ActionContext& context, int32_t id, const std::string& type,
                                          const ActionArgs& args) override;
    // Raises "Ready Has<type>GenFun" when the name is registered already.
    bool RegisterGen(const std::string& type, Maker maker);
    bool RemoveGen(const std::string& type);
    void ClearGen() override { m_makers.clear(); }
    bool HasGen(const std::string& type) const { return m_makers.count(type) != 0; }

private:
    friend class FrameWork::Singleton<ActionRegisterMap>;
    ActionRegisterMap() = default;

    std::map<std::string, Maker> m_makers;
};

}  // namespace Lumara
