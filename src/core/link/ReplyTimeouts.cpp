#include "core/link/ReplyTimeouts.h"

namespace zr::link {

namespace {
int factor(int speedIndex) {
    int i = speedIndex % 5;
    if (i < 0) i += 5;
    return i <= 1 ? 8 : 4;
}
}  // namespace

std::chrono::milliseconds readTimeout(int speedIndex) {
    return std::chrono::milliseconds(factor(speedIndex) * 50);
}

std::chrono::milliseconds writeTimeout(int speedIndex) {
    return std::chrono::milliseconds(factor(speedIndex) * 100);
}

std::chrono::milliseconds answerTimeout(const platform::Transport& transport,
                                        std::chrono::milliseconds lineTimeout) {
    return lineTimeout + transport.roundTrip();
}

}  // namespace zr::link
