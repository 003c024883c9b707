// An upload to a phone cut short by the application's end (the Quit command, or closing the only
// window): the application ends the uploads still running, within its one short wait, and nothing of
// them stays on the phone or runs on. Over the simulated iPhone, where an upload writes a hidden part
// beside its target, and the fake adb tool, whose push the application watches with looks at the phone.

#include "Fixtures/BackgroundWork.h"
#include "Fixtures/KilledProcess.h"
#include "Platform/TransferProcessRegistry.h"
#include "VelmoraTests/App/ApplicationStarts.h"
#include "VelmoraTests/Services/Sync/SyncRunFixture.h"
#include "ViewModels/Transfers/TransferViewModel.h"
#include "Views/Shell/MainWindow.h"

#include <QAction>
#include <QRandomGenerator>

#include <functional>
#include <optional>
#include <stop_token>
#include <vector>

using namespace SyncRunTesting;

namespace {

// A phone that answers a held request only once the application's end has begun, as a phone that is
// merely slow does: one of the application's transfers whose stop lets the request go on. Made after the
// upload has begun, it is asked to stop after the upload is.
class AnswerOnceTheEndBegins {
public:
    explicit AnswerOnceTheEndBegins(std::function<void()> answer)
        : m_entry(TransferProcessRegistry::enter(m_stop))
        , m_answer(m_stop.get_token(), [this, answer = std::move(answer)] {
            answer();
            m_entry.reset();
        })
    {
    }

private:
    std::stop_source m_stop;
    std::optional<TransferProcessRegistry::Entry> m_entry;
    std::stop_callback<std::function<void()>> m_answer;
};

class UploadCutShortTest : public SyncRunFixture, public ApplicationStarts {
protected:
    void TearDown() override
    {
        if (m_side && m_side->isHolding())
            m_side->release();
        if (queue)
            EXPECT_TRUE(waitUntil([&] { return !queue->isBusy(); }));
        app.reset();
        queue.reset();
        waitForBackgroundWork();
    }

    void start() { startApplication(stateFolder()); }

    // A file on the computer, to upload.
    QString computerFile(const QString& name, const QByteArray& bytes) const
    {
        const QString path = m_local.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        EXPECT_EQ(file.write(bytes), bytes.size());
        return path;
    }

    std::unique_ptr<TransferViewModel> queue;
};

// The phone holds the upload's first write, its hidden part made beside the user's clip.mp4 in the app's
// folder; then the user quits.
TEST_F(UploadCutShortTest, QuittingDuringAnUploadToAnIPhoneLeavesNoPartOnIt)
{
    auto& iPhone = static_cast<iOSSide&>(makeSide(Peer::iOS));
    const QByteArray usersClip = "the user's own clip";
    const QString upload = computerFile("clip.mp4", pattern(3 * AFCClient::chunkSize));
    const struct {
        const char* quitting;
        std::function<void(MainWindow&)> quit;
    } cases[] = {
        { "the Quit command",
            [](MainWindow& window) { window.findChild<QAction*>("quitAction")->trigger(); } },
        { "closing the only window",
            [](MainWindow& window) {
                window.close();
                QCoreApplication::sendPostedEvents();
                QCoreApplication::processEvents();
            } },
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.quitting);
        exits.clear();
        iPhone.write("clip.mp4", usersClip, past());
        start();
        queue = std::make_unique<TransferViewModel>();
        iPhone.holdNextUpload();
        queue->enqueueUpload(upload, iPhone.remoteRoot(), iPhone.connect(), false, std::nullopt);
        ASSERT_TRUE(waitUntil([&] { return iPhone.isHolding() || !queue->hasWaitingOrRunningJobs(); }));
        ASSERT_TRUE(iPhone.isHolding()) << "the upload ended first";
        ASSERT_EQ(iPhone.temporaryFiles().size(), 1) << "the upload left nothing to cut short";
        const AnswerOnceTheEndBegins answer([&iPhone] { iPhone.release(); });

        row.quit(*app->mainWindows().value(0));

        EXPECT_EQ(exits, std::vector<int> { 0 });
        // The process would end here.
        EXPECT_EQ(iPhone.temporaryFiles(), QStringList());
        EXPECT_EQ(iPhone.hiddenFiles(), QStringList());
        EXPECT_TRUE(iPhone.read("clip.mp4") == usersClip) << "the user's clip was replaced";

        ASSERT_TRUE(waitUntil([&] { return !queue->isBusy(); }));
        EXPECT_TRUE(iPhone.read("clip.mp4") == usersClip) << "the user's clip was replaced";
        app.reset();
        queue.reset();
    }
}

// In Turbo Mode an upload is a push of the adb tool, which the application watches with looks at the
// phone (a stat of the pushed file). The phone stops answering while the push runs: the look waits. The
// quit ends the look with the push, within its wait: once it has quit no tool it started runs.
TEST_F(UploadCutShortTest, QuittingEndsAPushWhoseProgressLookThePhoneDoesNotAnswer)
{
    auto& tool = static_cast<ADBSide&>(makeSide(Peer::adb));
    const QString upload = computerFile("clip.mp4", pattern(64 * 1024));
    tool.fake().setTransferInterruption(1024, 300);
    tool.fake().holdNext("shell stat -c %s ");
    const QString toolsAtTheQuit = m_local.filePath("tools at the quit");

    const KilledProcess::Ended quit = KilledProcess::quitAtGate(
        [this] {
            // The child goes on with its parent's random numbers: its hidden names must not be the ones
            // the test's process draws.
            QRandomGenerator::global()->discard(1ULL << 20);
            start();
        },
        [&](const std::function<void()>&) {
            tool.service().uploadFile(upload, tool.remoteRoot(), tool.device(), {});
        },
        [&] {
            app->mainWindows().value(0)->findChild<QAction*>("quitAction")->trigger();
            // The tools the child started that still run as its quit ends. (The phone's side of a push,
            // which the fake tool plays in a process of its own, goes by itself after the push.)
            QFile running(toolsAtTheQuit);
            if (running.open(QIODevice::WriteOnly))
                running.write(QByteArray::number(KilledProcess::childrenRunningOf(::getpid())));
            return exits.empty() ? 1 : exits.front();
        },
        [&] { return tool.isHolding(); });
    ASSERT_TRUE(quit.atGate) << "the application did not quit while the phone held the look";
    EXPECT_EQ(readFile(toolsAtTheQuit), std::optional<QByteArray>("0")) << "the quit left a tool running";
    EXPECT_TRUE(waitUntil([&] { return KilledProcess::processesRunningIn(quit.group) == 0; }));
}

} // namespace
