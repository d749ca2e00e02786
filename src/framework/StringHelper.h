#pragma once
#include <string>
#include <string_view>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

// One text builder shared by every caller on the main thread, and the text
// forms of vectors and rotations. The builder's text is valid only until the
// next call that uses it. Numbers are written and read with '.' as decimal
// separator, whatever the process locale.
class StringHelper {
public:
    static inline std::string StrBuilder;

    static std::string& ClearBuilder();
    static std::string& StringAppend(std::string_view a);
    static const std::string& GetString() { return StrBuilder; }

    // "(x,y,z)" with four decimals each.
    static std::string Vector3ToString(const glm::vec3& v);
    // "(x,y,z,w)" with four decimals each.
    static std::string QuaternionToString(const glm::quat& q);
    // Parentheses are dropped and the text split at ','; the first parts are
    // the components. Raises std::invalid_argument for too few parts or a
    // part that is not a number; extra parts are ignored.
    static glm::vec3 StringToVector3(std::string_view str);
    static glm::quat StringToQuaternion(std::string_view str);
};
