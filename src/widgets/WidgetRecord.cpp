/*
 * Gives widgets access to the current host, with fallbacks when there is none: records are
 * dropped, the layer is -1 and the time is 0.
 */
#include "widgets/WidgetRecord.h"

#include "platform/host/Host.h"

namespace Lumara {

void WidgetRecord(const std::string& what, const std::string& detail) {
    if (auto* h = host::Host::CurrentOrNull()) h->Records().Add("widgets", what, detail);
}

int WidgetInputLayer() {
    auto* h = host::Host::CurrentOrNull();
    return h ? h->LayerTable().NameToLayer("Sivrel") : -1;
}

double WidgetNow() {
    auto* h = host::Host::CurrentOrNull();
    return h ? h->Time().realtimeSinceStartup : 0.0;
}

}  // namespace Lumara
