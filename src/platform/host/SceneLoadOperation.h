#pragma once
#include <string>

#include "platform/host/AsyncOperation.h"
#include "platform/host/Scene.h"

namespace host {

class Host;

// Asynchronous scene load: progress climbs over two frames to 0.9, then the
// scene is built (unless activation is held back), the scene-loaded notice is
// raised and only then is the operation complete, so a routine waiting on it
// resumes after the notice.
class SceneLoadOperation : public AsyncOperation {
public:
    SceneLoadOperation(Host* host, std::string name, LoadSceneMode mode)
        : m_host(host), m_name(std::move(name)), m_mode(mode) {}
    bool Advance() override;
    bool allowSceneActivation = true;
    const std::string& SceneName() const { return m_name; }
    LoadSceneMode Mode() const { return m_mode; }

private:
    Host* m_host;
    std::string m_name;
    LoadSceneMode m_mode;
    int m_frames = 0;
};

}  // namespace host
