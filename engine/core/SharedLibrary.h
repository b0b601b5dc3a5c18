#pragma once
#include <string>

namespace bl {

/// A system library opened at run time rather than linked, so that a program pays for mapping
/// it (and everything it depends on) only once a feature needs it, and runs without it when it
/// is not installed. Closed with the object; once opened, it stays mapped until the program ends.
class SharedLibrary {
public:
    SharedLibrary() = default;
    SharedLibrary(const SharedLibrary&) = delete;
    SharedLibrary& operator=(const SharedLibrary&) = delete;
    ~SharedLibrary();

    /// Opens the library by its file name (a soname such as "libavformat.so.59", found as the
    /// dynamic loader finds it). False with "<name> did not load: <the loader's reason>" in
    /// `error` when it cannot be opened.
    bool Open(const std::string& name, std::string& error);
    /// Whether Open succeeded.
    bool IsOpen() const { return handle_ != nullptr; }
    /// The address of `symbol` in the library or its dependencies; nullptr with "<name> has no
    /// <symbol>" in `error` when it is not there (or the library is not open).
    void* Find(const char* symbol, std::string& error) const;
    /// Find, cast to the function type of `slot` (declared with decltype of the function).
    template <class Function> bool Bind(Function& slot, const char* symbol, std::string& error) const {
        slot = reinterpret_cast<Function>(Find(symbol, error));
        return slot != nullptr;
    }

private:
    void* handle_ = nullptr;
    std::string name_;
};

} // namespace bl
