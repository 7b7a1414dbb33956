#pragma once

#include <cstdlib>
#include <string>

namespace zr::test {

// Sets an environment variable for the lifetime of the object, restoring it after.
class ScopedEnv {
  public:
    ScopedEnv(const char* name, const std::string& value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old, had_ = true;
        set(name, value.c_str());
    }
    ~ScopedEnv() {
        if (had_)
            set(name_, old_.c_str());
        else
            unset(name_);
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

    static void set(const char* name, const char* value) {
#ifdef _WIN32
        _putenv_s(name, value);
#else
        setenv(name, value, 1);
#endif
    }
    static void unset(const char* name) {
#ifdef _WIN32
        _putenv_s(name, "");  // an empty value removes the variable
#else
        unsetenv(name);
#endif
    }

  private:
    const char* name_;
    std::string old_;
    bool had_ = false;
};

}  // namespace zr::test
