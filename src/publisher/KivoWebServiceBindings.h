#pragma once

namespace luab {
class State;
}

// The script-visible side of the publisher's web services: cloud storage of
// pictures, gift codes, form posts and in-game reports. Every answer reaches
// the script's callback on the main thread.
void RegisterKivoWebServiceBindings(luab::State& state);
