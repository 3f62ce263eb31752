#pragma once
// The component runtime: result codes, identifiers, automation values, error information, late-bound
// objects, type-library descriptions, registration and loading.

#include <comlite/dispatch.h>
#include <comlite/errorinfo.h>
#include <comlite/guid.h>
#include <comlite/loader.h>
#include <comlite/registration.h>
#include <comlite/typelib.h>
#include <comlite/types.h>
#include <comlite/variant.h>
