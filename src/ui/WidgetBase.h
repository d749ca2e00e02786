#pragma once
#include "ui/UIBase.h"

namespace FrameWork {

// The component of a widget: a UIBase whose class may also reset it.
class WidgetBase : public UIBase {
public:
    // "OnReset"(instance) when bound.
    void Reset() { CallProtocol("OnReset"); }
    void Destroy() override { UIBase::Destroy(); }
    luab::Value ScriptValue() override {
        return luab::Value::Object(std::static_pointer_cast<WidgetBase>(shared_from_this()));
    }
};

}  // namespace FrameWork
