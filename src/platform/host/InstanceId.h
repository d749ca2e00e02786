#pragma once

namespace host {

// A fresh 32-bit instance id for an object, component or asset. Ids count
// up from 1 and are never handed out twice while the process runs (windows
// and caches key on them); running out aborts rather than reuse one.
int NewInstanceId();

}  // namespace host
