#pragma once

namespace luab {
class State;
}

// The script-visible side of the small kit services: the translator and its
// records, the service addresses and the help desk's unread count. Their
// answers reach scripts on the main thread, one per frame. The token and
// player utilities stay native: they answer on the plug-in's thread.
void RegisterKivoServiceBindings(luab::State& state);
