// A shared library opened by file name while the program runs (dlopen), for the parts of the game that most runs
// never use: they cost nothing at start-up until they are first wanted.
#pragma once

#include <string>

namespace eng {

class SharedLibrary {
public:
    // Opens `file` with every symbol bound at once and none shared with later libraries; false with `error`
    // saying why not. The library stays open until close(), which is never needed when it is kept for the life
    // of the process.
    bool open(const std::string& file, std::string& error);
    void close();
    bool isOpen() const { return handle_ != nullptr; }

    // Points `out` at the function `name` in the open library; false with `error` naming what is missing.
    template <class F>
    bool bind(const char* name, F& out, std::string& error) const {
        void* symbol = find(name, error);
        if (!symbol) return false;
        out = reinterpret_cast<F>(symbol);
        return true;
    }

private:
    void* find(const char* name, std::string& error) const;

    void* handle_ = nullptr;
    std::string file_;
};

}  // namespace eng
