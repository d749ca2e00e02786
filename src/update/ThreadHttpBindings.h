#pragma once

namespace luab {
class State;
}

namespace FrameWork {

// In "FrameWork.HttpDownLoad": the scripts' thread HTTP download task.
void RegisterThreadHttpBindings(luab::State& state);

}  // namespace FrameWork
