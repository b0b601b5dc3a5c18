#include "engine/core/SharedLibrary.h"

#include <dlfcn.h>

namespace bl {

SharedLibrary::~SharedLibrary() {
    if (handle_)
        ::dlclose(handle_);
}

bool SharedLibrary::Open(const std::string& name, std::string& error) {
    if (handle_)
        ::dlclose(handle_);
    name_ = name;
    // Every symbol resolved now, so that a broken install fails here in one line rather than
    // later in the middle of a call; local, so that the library's names never stand in for ours;
    // never unmapped, even when closed, since what the library allocated for itself and the
    // handlers it registered for the program's exit must outlive our handle.
    handle_ = ::dlopen(name.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
    if (!handle_) {
        const char* reason = ::dlerror();
        error = name + " did not load: " + (reason ? reason : "unknown reason");
        return false;
    }
    return true;
}

void* SharedLibrary::Find(const char* symbol, std::string& error) const {
    if (!handle_) {
        error = (name_.empty() ? std::string("a library") : name_) + " is not open";
        return nullptr;
    }
    ::dlerror();
    void* address = ::dlsym(handle_, symbol);
    if (!address)
        error = name_ + " has no " + symbol;
    return address;
}

} // namespace bl
