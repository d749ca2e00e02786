#pragma once

namespace luab {
class State;
}

namespace FrameWork {

// Registers the script-visible network types: SocketClient in the global
// module, NetManager and ByteBuffer in "FrameWork".
void RegisterNetBindings(luab::State& state);

}  // namespace FrameWork
