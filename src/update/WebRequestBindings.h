#pragma once

namespace luab {
class State;
class DelegateFactory;
}  // namespace luab

namespace FrameWork {

// Registers the web-request downloads into a state, in "FrameWork": the
// file records and download tasks, the list handle, the loader centre and
// the simple web requests.
void RegisterWebRequestBindings(luab::State& state);

// The download callback types the scripts can make from a Lua function.
void AddWebRequestDelegates(luab::DelegateFactory& factory);

}  // namespace FrameWork
