#pragma once

#include <string>
#include <vector>

namespace zr::platform {

// The program's arguments (without the program's own name) as UTF-8. On Windows they are
// taken from the wide command line, since `argv` holds them in the ANSI code page, where
// a Cyrillic file name or device text would not survive.
std::vector<std::string> commandLineArguments(int argc, char** argv);

// For the life of the object, standard output and standard error carry the program's
// UTF-8 bytes unchanged. On Windows they are switched to binary mode (a text written
// with CR LF would otherwise reach a file as CR CR LF) and a console is told to show
// UTF-8; its code page is put back at the end. Elsewhere it does nothing.
class Utf8Console {
  public:
    Utf8Console();
    ~Utf8Console();
    Utf8Console(const Utf8Console&) = delete;
    Utf8Console& operator=(const Utf8Console&) = delete;

  private:
    unsigned int previousCodePage_ = 0;
};

}  // namespace zr::platform
