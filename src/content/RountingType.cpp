/*
 * Gives the text for a bundle source, falling back to the decimal number, so a value cast from 7
 * gives "7".
 */
#include "content/RountingType.h"

namespace FrameWork {

std::string RountingTypeName(RountingType type) {
    switch (type) {
        case RountingType::Local:
            return "Local";
        case RountingType::Update:
            return "Update";
        case RountingType::Web:
            return "Web";
    }
    return std::to_string(static_cast<int32_t>(type));
}

}  // namespace FrameWork
