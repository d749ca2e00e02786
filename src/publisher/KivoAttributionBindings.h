#pragma once

namespace luab {
class State;
}

// The scripts' side of the agreement records and the attribution component.
void RegisterKivoAttributionBindings(luab::State& state);
