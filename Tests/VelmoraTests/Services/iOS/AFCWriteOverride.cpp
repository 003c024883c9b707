/*
 * Replaces afc_file_write for the whole test program. Each call goes to the answer of the one live
 * AFCWriteOverride, or to the library's own function when no override exists. The answer is kept
 * in a global guarded by a mutex: the constructor sets it and the destructor clears it. Each call
 * copies the answer out under the lock, so the answer itself runs with the lock released.
 */
#include "AFCWriteOverride.h"

#include <dlfcn.h>
#include <mutex>
#include <stdexcept>
#include <utility>

namespace {

std::mutex answerMutex;
// Empty while no override lives; the constructor refuses to replace an answer that is already set.
AFCWriteOverride::Answer currentAnswer;

AFCWriteOverride::Answer answer()
{
    const std::lock_guard lock(answerMutex);
    return currentAnswer;
}

} // namespace

// Defined in the program itself, this comes before the shared library's definition for every caller
// linked into the program.
extern "C" afc_error_t afc_file_write(
    afc_client_t afc, uint64_t handle, const char* data, uint32_t length, uint32_t* written)
{
    if (const AFCWriteOverride::Answer override = answer())
        return override(afc, handle, data, length, written);
    return AFCWriteOverride::libraryWrite(afc, handle, data, length, written);
}

AFCWriteOverride::AFCWriteOverride(Answer answer)
{
    const std::lock_guard lock(answerMutex);
    if (currentAnswer)
        throw std::logic_error("only one AFCWriteOverride at a time");
    currentAnswer = std::move(answer);
}

AFCWriteOverride::~AFCWriteOverride()
{
    const std::lock_guard lock(answerMutex);
    currentAnswer = nullptr;
}

afc_error_t AFCWriteOverride::libraryWrite(
    afc_client_t afc, uint64_t handle, const char* data, uint32_t length, uint32_t* written)
{
    using Write = afc_error_t (*)(afc_client_t, uint64_t, const char*, uint32_t, uint32_t*);
    // Looked up once, on the first call. RTLD_NEXT skips this program's own definition, so the
    // search finds the one in the next loaded object.
    static const Write library = reinterpret_cast<Write>(dlsym(RTLD_NEXT, "afc_file_write"));
    if (!library)
        throw std::logic_error("libimobiledevice's afc_file_write is not loaded");
    return library(afc, handle, data, length, written);
}
