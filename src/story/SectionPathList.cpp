/*
 * Collects the paths below its object once and routes calls to them by section id. GetSectionPaths
 * has to run first, as it fills the map that Find reads.
 */
#include "story/SectionPathList.h"

#include "story/SectionPath.h"

namespace Lumara {

std::vector<std::shared_ptr<SectionPath>> SectionPathList::GetSectionPaths() {
    if (!m_collected) {
        Object()->GetComponentsInChildren<SectionPath>(m_paths, true);
        for (const auto& path : m_paths) m_byID[path->SectionID] = path;
        m_collected = true;
    }
    return m_paths;
}

std::shared_ptr<SectionPath> SectionPathList::Find(int32_t sectionID) const {
    auto it = m_byID.find(sectionID);
    // The map's strong pointers keep a destroyed path's component in memory, so a hit still has to
    // be tested.
    return it != m_byID.end() && !it->second->IsDestroyed() ? it->second : nullptr;
}

void SectionPathList::SetActivePath(int32_t sectionID, bool active) {
    if (auto path = Find(sectionID)) path->SetActive(active);
}

void SectionPathList::FadeIn(int32_t sectionID, const luab::Ref& luafunc, const luab::Ref& target,
                             const luab::Ref& param) {
    if (auto path = Find(sectionID)) path->FadeIn(luafunc, target, param);
}

}  // namespace Lumara
