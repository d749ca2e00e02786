/*
 * Creates the numbered host objects for download lists; the counter rises after each creation,
 * giving Task #1, then Task #2.
 */
#include "update/PathWebRequestCenter.h"

#include <fmt/format.h>

#include "platform/host/Host.h"

namespace FrameWork {

host::ObjectPtr PathWebRequestCenter::GenDownListTaskObject() {
    auto object = host::Host::Current().CreateObject(fmt::format(kTaskNameFormat, globaTaskID), Object());
    ++globaTaskID;
    return object;
}

}  // namespace FrameWork
