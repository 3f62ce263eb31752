/*
 * Points WINDIR at a fresh temporary folder while the object lives, then restores the earlier
 * value or removes the variable.
 */
#include "inieditor/tests/inisupport.h"

#include <cstdlib>

namespace orvex::initest {

IniFolder::IniFolder() {
    if (const char* old = std::getenv("WINDIR")) {
        hadWindir_ = true;
        oldWindir_ = old;
    }
    ::setenv("WINDIR", dir_.path().c_str(), 1);
}

IniFolder::~IniFolder() {
    if (hadWindir_)
        ::setenv("WINDIR", oldWindir_.c_str(), 1);
    else
        ::unsetenv("WINDIR");
}

} // namespace orvex::initest
