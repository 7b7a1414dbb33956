#pragma once

namespace zr::platform {

// The maker's optional USB adapter library. The program works without it; when it is
// there, only its close-device entry is ever called, when an identified device is lost.
// It exists for Windows only: on other systems it is never loaded.
class AdapterLibrary {
public:
    AdapterLibrary() = default;
    ~AdapterLibrary();
    AdapterLibrary(const AdapterLibrary&) = delete;
    AdapterLibrary& operator=(const AdapterLibrary&) = delete;

    // Loads the library if it is not loaded yet; a missing or incomplete library is not
    // reported and counts as not loaded.
    void load();
    bool loaded() const { return module_ != nullptr; }
    // Closes the adapter device (whose handle the program never opens).
    void closeDevice();

private:
    void* module_ = nullptr;
    void* closeEntry_ = nullptr;
};

}  // namespace zr::platform
