#pragma once

namespace luab {
class DelegateFactory;
class State;
}  // namespace luab

namespace FrameWork {

// Registers the script-visible names of the threaded downloader: in
// "FrameWork.HttpDownLoad" the settings (DownloadConfig), the records and
// their factory, the checker, the callback holders, the downloaders, the
// handle and the facade (HttpFacade: data, file, pack and list downloads);
// in "FrameWork" the download host.
void RegisterHttpBindings(luab::State& state);

// The callback types of those names that scripts can make by name from a
// Lua function.
void AddHttpDelegates(luab::DelegateFactory& factory);

}  // namespace FrameWork
