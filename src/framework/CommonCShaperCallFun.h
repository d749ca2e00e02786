#pragma once
#include <any>
#include <functional>

#include "framework/BaseCommonCallFun.h"

namespace FrameWork {

using CommonMsgDelegate = std::function<void(const std::any& message)>;

// A native callback registered under a message name.
class CommonCShaperCallFun : public BaseCommonCallFun {
public:
    explicit CommonCShaperCallFun(CommonMsgDelegate message) : _deleta(std::move(message)) {}
    void Invoke(const std::any& value) override {
        if (_deleta) _deleta(value);
    }

private:
    CommonMsgDelegate _deleta;
};

}  // namespace FrameWork
