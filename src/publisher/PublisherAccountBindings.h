#pragma once

namespace luab {
class State;
}

// The script names of the session, the user profile, the guideline and its
// login scenes.
void RegisterPublisherAccountBindings(luab::State& state);
