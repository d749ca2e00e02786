#pragma once
#include "ui/UIBase.h"

namespace FrameWork {

// The window component of a panel. The window framework's life-cycle and
// event routing to Lua come later; the login scene only reads its named
// references and shows or hides its object.
class UIPanelBase : public UIBase {};

}  // namespace FrameWork
