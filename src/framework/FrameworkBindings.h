#pragma once

namespace luab {
class State;
}

namespace FrameWork {

// Registers the script-visible framework types into a state: the manager
// base and the named messages ("FrameWork.CommonEventSet", ...), the
// configuration record and the globals, the device paths and file access.
void RegisterFrameworkBindings(luab::State& state);

}  // namespace FrameWork
