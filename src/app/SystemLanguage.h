#pragma once
// The language codes live with the framework, below the publisher kit's
// configuration records that name them.
#include "framework/SystemLanguage.h"
