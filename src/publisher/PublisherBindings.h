#pragma once

namespace luab {
class State;
}

// Registers the publisher kit's script-visible types: the kit bridge
// ("KivoSDK") with its quick login and selected language, and the records
// its answers carry ("KivoException", "KivoSession").
void RegisterPublisherBindings(luab::State& state);
