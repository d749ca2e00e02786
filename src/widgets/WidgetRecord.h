#pragma once
#include <string>

namespace Lumara {

// Every widget service notes its calls on the host as ("widgets",
// "<Class>.<call>", detail), so scripts' effects can be checked from outside.
void WidgetRecord(const std::string& what, const std::string& detail = {});

// The layer the UI takes input on, from the host's layer table; -1 when the
// table has no such layer.
int WidgetInputLayer();

// Seconds since start-up on the host's clock, which every timed widget uses.
double WidgetNow();

}  // namespace Lumara
