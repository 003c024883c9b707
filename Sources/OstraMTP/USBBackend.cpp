#include "USBBackend.h"

#include <libusb.h>
#include <string_view>

std::string USBBackend::describeStatus(int status)
{
    const std::string_view name = libusb_error_name(status);
    // libusb names positive values after its transfer states and unknown ones "**UNKNOWN**": neither is
    // an error code it can describe.
    if (status >= 0 || !name.starts_with("LIBUSB_ERROR_"))
        return "Unknown libusb error " + std::to_string(status);
    return std::string(libusb_strerror(status)) + " (" + std::string(name) + ")";
}
