#pragma once

namespace luab {
class Module;
}

namespace uikit {

// Scroll views, scroll bars, springs, centring, grids, tables, envelopes
// and recycling lists in the scripts' module "uikit".
void BindScrolling(luab::Module& module);

}  // namespace uikit
