#pragma once

namespace LMPhysics {

// The scripts' switch that sends the triangle separation to the native
// function instead of the libccd query.
class ccdInvokeSettings {
public:
    static inline bool bUseCplusCode = false;
};

}  // namespace LMPhysics
