#pragma once

namespace host {
class Host;
}

namespace uikit {

// The input side of the toolkit: "UIEventCamera" and "UIEventListener", and
// shared event state that starts afresh with each host.
void InstallEvents(host::Host& host);

}  // namespace uikit
