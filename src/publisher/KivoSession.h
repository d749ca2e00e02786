#pragma once
#include "framework/KivoObject.h"

// The signed-in account of the kit. A plain holder for now: the session
// profile operations come with the session and profile wrappers.
class KivoSession : public KivoObject {
public:
    using KivoObject::KivoObject;
};
