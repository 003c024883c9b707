// Upload rows of the transfer queue over MTP onto a name the phone holds, where the phone carries out a
// step of the replace (the new file sent under a hidden name, the old one renamed aside, the new one
// given the name, the old one deleted) and its answer is lost: the row tells what the phone holds, which
// has one file under the name and no hidden copy.

#include "VelmoraTests/ViewModels/Transfers/AndroidTransferQueueFixture.h"

#include "Fixtures/EventWait.h"
#include "Fixtures/TransferPrinting.h"

using namespace DeviceFileServiceTesting;

namespace {

struct LostAnswerCase {
    const char* name;
    MTPOperationCode operation;
    std::size_t passed; // commands of the operation answered before the one that loses its answer
    bool replaced; // what the row shows, and the name holds
};

void PrintTo(const LostAnswerCase& row, std::ostream* out)
{
    *out << row.name;
}

const LostAnswerCase lostAnswerCases[] = {
    { "TheUpload", MTPOperationCode::sendObject, 0, false },
    { "TheRenameAside", MTPOperationCode::setObjectPropValue, 0, true },
    { "TheNewFilesRename", MTPOperationCode::setObjectPropValue, 1, true },
    { "TheDeletionOfTheOldFile", MTPOperationCode::deleteObject, 0, true },
};

class AndroidMTPReplaceLostAnswerTest : public AndroidTransferQueueFixture,
                                        public ::testing::WithParamInterface<LostAnswerCase> {
protected:
    void SetUp() override
    {
        AndroidTransferQueueFixture::SetUp();
        phone.addFile(storage, dcim, "a.jpg", toBytes("old"));
    }

    QUuid uploadNewFile()
    {
        return viewModel->enqueueUpload(localFile("a.jpg", "new"), "/sdcard/DCIM", nullptr, true, mtp);
    }

    QStringList expectedTree() const
    {
        return { GetParam().replaced ? QStringLiteral("a.jpg=new") : QStringLiteral("a.jpg=old") };
    }
};

TEST_P(AndroidMTPReplaceLostAnswerTest, TheRowTellsWhatThePhoneHolds)
{
    const LostAnswerCase& row = GetParam();
    phone.injectFaultAfter(row.operation, row.passed, Fault::answerLost);
    const QUuid id = uploadNewFile();
    ASSERT_TRUE(waitUntilEnded(id));

    EXPECT_EQ(jobOf(id).status, row.replaced ? Status::completed : Status::failed)
        << jobOf(id).error.value_or("").toStdString();
    EXPECT_EQ(phoneTree(dcim), expectedTree());
}

INSTANTIATE_TEST_SUITE_P(Steps, AndroidMTPReplaceLostAnswerTest, ::testing::ValuesIn(lostAnswerCases),
    [](const ::testing::TestParamInfo<LostAnswerCase>& info) { return std::string(info.param.name); });

} // namespace
