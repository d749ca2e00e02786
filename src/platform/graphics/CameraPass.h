#pragma once
#include <memory>
#include <string>

namespace host {

class Camera;
class Shader;

// Renders cameras: nothing is drawn, but every notice, image hook and
// command buffer runs as a drawing engine would run them, and each render
// is written into the frame's render log with the state it saw.
class CameraPass {
public:
    // Every enabled camera of the current host, in ascending depth.
    static void RunFrame();
    // One render of `camera`, enabled or not. Refused with an error in the
    // log while that camera is rendering already.
    static void Render(Camera& camera, std::shared_ptr<Shader> replacement, const std::string& tag);
};

}  // namespace host
