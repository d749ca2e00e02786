#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "platform/host/Component.h"
#include "platform/lua/Ref.h"

namespace Lumara {

class SectionPath;

// The paths of one story map, found below it and keyed by SectionID. Until
// the first GetSectionPaths the operations by id do nothing.
class SectionPathList : public host::Component {
public:
    // The first call collects every path below, inactive ones included (a
    // later path with an id replaces an earlier one); later calls answer
    // the same array.
    std::vector<std::shared_ptr<SectionPath>> GetSectionPaths();
    // Nothing for an id without a path.
    void SetActivePath(int32_t sectionID, bool active);
    void FadeIn(int32_t sectionID, const luab::Ref& luafunc, const luab::Ref& target, const luab::Ref& param);

private:
    std::shared_ptr<SectionPath> Find(int32_t sectionID) const;

    bool m_collected = false;
    std::vector<std::shared_ptr<SectionPath>> m_paths;
    std::map<int32_t, std::shared_ptr<SectionPath>> m_byID;
};

}  // namespace Lumara
