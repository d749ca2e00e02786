/*
 * Keeps the scene-wide lighting and reflection values in one static struct that the accessors read
 * and write directly. Setters with a limited range are defined out of line and throw on bad input,
 * while the inline ones store what they are given.
 */
#pragma once
#include <memory>

#include "platform/graphics/Light.h"
#include "platform/graphics/Material.h"

namespace host {

// The scene-wide render settings. One set per process; a new host starts
// from the defaults (GraphicsModule::Install).
class RenderSettings {
public:
    static float AmbientIntensity() { return s_values.ambientIntensity; }
    static void SetAmbientIntensity(float value) { s_values.ambientIntensity = value; }
    static std::shared_ptr<Material> Skybox() { return s_values.skybox; }
    static void SetSkybox(std::shared_ptr<Material> material) { s_values.skybox = std::move(material); }
    // Null when no sun was set or when the light has since been freed.
    static std::shared_ptr<Light> Sun() { return s_values.sun.lock(); }
    static void SetSun(const std::shared_ptr<Light>& light) { s_values.sun = light; }
    static int ReflectionBounces() { return s_values.reflectionBounces; }
    static void SetReflectionBounces(int bounces);
    static float ReflectionIntensity() { return s_values.reflectionIntensity; }
    static void SetReflectionIntensity(float value);
    static int DefaultReflectionResolution() { return s_values.defaultReflectionResolution; }
    static void SetDefaultReflectionResolution(int pixels);
    // Also drops the hold on the skybox material.
    static void Reset() { s_values = Values{}; }

private:
    struct Values {
        float ambientIntensity = 1.0f;
        std::shared_ptr<Material> skybox;
        // Weak, so the settings don't keep a light alive after its owners let it go.
        std::weak_ptr<Light> sun;
        int reflectionBounces = 1;
        float reflectionIntensity = 1.0f;
        int defaultReflectionResolution = 128;
    };
    static Values s_values;
};

}  // namespace host
