#pragma once

namespace LMPhysics {

// libccd's EPA, MPR and distance tolerances, as one value. libccd compares it
// with the gain of a refinement step times the depth; at the smallest float
// its EPA keeps adding faces on grazing contacts and never ends, while 1e-10
// ends on every rig-scale pair and still keeps the depth within 1e-4.
struct CcdSepSettings {
    static inline double tolerance = 1e-10;
};

}  // namespace LMPhysics
