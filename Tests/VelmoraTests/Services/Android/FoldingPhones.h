#pragma once

// The phones that the tests of names some storages fold run on: each route, through the adb tool and over
// MTP, with a storage that folds ASCII letters only and with one that folds case as Unicode does.

#include "Fixtures/NameFolding.h"
#include "Models/Devices/ProtocolMode.h"

#include <gtest/gtest.h>

#include <string>

namespace DeviceFileServiceTesting {

struct FoldingPhone {
    ProtocolMode mode;
    NameFolding folding;
};

inline auto allFoldingPhones()
{
    return ::testing::Values(FoldingPhone { ProtocolMode::adbTurbo, NameFolding::asciiLetters },
        FoldingPhone { ProtocolMode::adbTurbo, NameFolding::unicode },
        FoldingPhone { ProtocolMode::mtp, NameFolding::asciiLetters },
        FoldingPhone { ProtocolMode::mtp, NameFolding::unicode });
}

inline std::string foldingPhoneTestName(const ::testing::TestParamInfo<FoldingPhone>& info)
{
    return std::string(info.param.mode == ProtocolMode::mtp ? "MTP" : "Turbo")
        + (info.param.folding == NameFolding::unicode ? "UnicodeStorage" : "ASCIIStorage");
}

} // namespace DeviceFileServiceTesting
