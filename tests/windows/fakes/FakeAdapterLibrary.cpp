// A stand-in for the maker's USB adapter library with its eight entry points (one left
// out when ZR_FAKE_INCOMPLETE is defined). It counts the close-device calls so that a
// test can see them arrive.
#define ZR_EXPORT extern "C" __declspec(dllexport)

namespace {
int closeCalls = 0;
}

ZR_EXPORT int ZR_GetListDevices() {
    return 0;
}
ZR_EXPORT int ZR_OpenDevice() {
    return 0;
}
ZR_EXPORT int __stdcall ZR_CloseDevice(void** device) {
    ++closeCalls;
    return device != nullptr ? 0 : -1;
}
ZR_EXPORT int ZR_Read() {
    return 0;
}
ZR_EXPORT int ZR_ReadNotTimeOut() {
    return 0;
}
ZR_EXPORT int ZR_Write() {
    return 0;
}
#ifndef ZR_FAKE_INCOMPLETE
ZR_EXPORT int ZR_Purge() {
    return 0;
}
#endif
ZR_EXPORT int ZR_SetTimeouts() {
    return 0;
}

ZR_EXPORT int ZrFakeCloseCalls() {
    return closeCalls;
}
