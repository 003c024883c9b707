#pragma once

#include <libimobiledevice/afc.h>

#include <cstdint>
#include <functional>

// While one of these lives, every afc_file_write of this test program is answered by the given function
// instead of libimobiledevice. It gives the client answers that the library makes only when a socket
// fails halfway through a request, which the simulated device cannot bring about: a count short of what
// was asked with status 0, nothing taken, a count beyond what was asked. The function may pass a write,
// or part of it, on to the library (libraryWrite) and so to the simulated device.
//
//     AFCWriteOverride halves([](afc_client_t afc, uint64_t handle, const char* data, uint32_t length,
//                                 uint32_t* written) {
//         return AFCWriteOverride::libraryWrite(afc, handle, data, length / 2, written);
//     });
//
// It lives in this suite rather than among the shared fixtures: a program that took its object from the
// fixtures' library without meaning to would send every write through it.
class AFCWriteOverride {
public:
    using Answer = std::function<afc_error_t(
        afc_client_t afc, uint64_t handle, const char* data, uint32_t length, uint32_t* written)>;

    explicit AFCWriteOverride(Answer answer);
    ~AFCWriteOverride();
    AFCWriteOverride(const AFCWriteOverride&) = delete;
    AFCWriteOverride& operator=(const AFCWriteOverride&) = delete;

    // libimobiledevice's own afc_file_write.
    static afc_error_t libraryWrite(
        afc_client_t afc, uint64_t handle, const char* data, uint32_t length, uint32_t* written);
};
