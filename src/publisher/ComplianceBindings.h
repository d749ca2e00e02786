#pragma once

namespace luab {
class State;
}

// "ComplianceSystem" in the global module.
void RegisterComplianceBindings(luab::State& state);
