#pragma once
// Every conversion the bridge knows. Include this (not the parts) wherever
// values cross, so each type always meets the same conversion.
#include "platform/lua/AnyObject.h"
#include "platform/lua/StackBasic.h"
#include "platform/lua/StackContainers.h"
#include "platform/lua/StackDelegate.h"
#include "platform/lua/StackMath.h"
#include "platform/lua/StackObject.h"
#include "platform/lua/StackRef.h"
