/*
 * Wraps dlopen, dlsym and dlclose around one handle, turning each failed open or lookup into an
 * error text for the caller.
 */
#include "platform/system/shared_library.h"

#include <dlfcn.h>

namespace eng {

bool SharedLibrary::open(const std::string& file, std::string& error) {
    void* handle = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* why = dlerror();
        error = why ? why : "cannot open " + file;
        return false;
    }
    handle_ = handle;
    file_ = file;
    return true;
}

void SharedLibrary::close() {
    if (handle_) dlclose(handle_);
    handle_ = nullptr;
}

// With no library open, every name is reported as missing.
void* SharedLibrary::find(const char* name, std::string& error) const {
    void* symbol = handle_ ? dlsym(handle_, name) : nullptr;
    if (!symbol) error = file_ + " has no " + name;
    return symbol;
}

}  // namespace eng
