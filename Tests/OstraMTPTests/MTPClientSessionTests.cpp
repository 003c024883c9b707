/*
 * Drives an MTPClient over the scripted in-memory transport through OpenSession and CloseSession,
 * checking the exact containers sent, the state the client reports and the error texts it raises.
 * Answers are queued before the call that reads them, because the transport hands them out in
 * order and times out once none is left. The transaction counter names the next ID a command will
 * carry, starting at 1.
 */
#include "MTPClientTestSupport.h"

using Bytes = std::vector<std::uint8_t>;

using MTPClientSessionTests = ScriptedMTPClientTest;

TEST_F(MTPClientSessionTests, freshClientOpensWithTransactionOneAndCountsOn)
{
    EXPECT_EQ(m_client->transactionIDCounter(), 1u);
    EXPECT_EQ(m_client->sessionID(), 0u);
    EXPECT_FALSE(m_client->isOpen());
    queueOK(1);
    m_client->openSession(1);
    EXPECT_TRUE(m_client->isOpen());
    EXPECT_TRUE(m_transport->isOpen());
    EXPECT_EQ(m_client->sessionID(), 1u);
    ASSERT_EQ(m_sent.size(), 1u);
    EXPECT_EQ(m_sent[0], hexBytes("10 00 00 00 01 00 02 10 01 00 00 00 01 00 00 00"));

    // OpenSession took transaction 1, so the delete carries 2 and leaves the counter at 3.
    queueOK(2);
    m_client->deleteObject(5);
    EXPECT_EQ(sentHeader(1).transactionID, 2u);
    EXPECT_EQ(m_client->transactionIDCounter(), 3u);
}

TEST_F(MTPClientSessionTests, sessionLeftOpenIsClosedAndOpenedAgain)
{
    // 0x201E is sessionAlreadyOpen. The client then sends CloseSession under transaction 2 and
    // OpenSession again under 3, still with session 7, so the three queued answers carry those
    // IDs.
    queue(responseBytes(0x201E, 1));
    queueOK(2);
    queueOK(3);
    m_client->openSession(7);
    EXPECT_TRUE(m_client->isOpen());
    ASSERT_EQ(m_sent.size(), 3u);
    EXPECT_EQ(m_sent[1], hexBytes("0C 00 00 00 01 00 03 10 02 00 00 00"));
    EXPECT_EQ(m_sent[2], hexBytes("10 00 00 00 01 00 02 10 03 00 00 00 07 00 00 00"));
}

TEST_F(MTPClientSessionTests, alreadyOpenAnswerToTheRetryStillOpens)
{
    // A second sessionAlreadyOpen, this time to the retried open, counts as success and starts no
    // further close-and-retry round.
    queueResponse(0x201E, 1);
    // The answer to CloseSession is not looked at.
    queueResponse(0x2003, 2);
    queueResponse(0x201E, 3);
    m_client->openSession(1);
    EXPECT_TRUE(m_client->isOpen());
    EXPECT_EQ(m_sent.size(), 3u);
}

TEST_F(MTPClientSessionTests, refusedOpenSessionTexts)
{
    struct Row {
        std::vector<std::uint16_t> answers;
        const char* text;
    };
    // The error quotes the code of the last OpenSession answer in lower-case hex. With 0x201E,
    // 0x2001, 0x2005 the close succeeds, the retry is refused with 0x2005, and that code is the
    // one reported.
    const Row rows[] = {
        { { 0x2002 }, "MTP Transport error: OpenSession failed with code 0x2002" },
        { { 0x201D }, "MTP Transport error: OpenSession failed with code 0x201d" },
        { { 0x201E, 0x2001, 0x2005 }, "MTP Transport error: OpenSession failed with code 0x2005" },
        { { 0x201E, 0x2001, 0x2019 }, "MTP Transport error: OpenSession failed with code 0x2019" },
    };
    for (const Row& row : rows) {
        // Calling SetUp again gives each row a fresh transport, client and sent list, so
        // transaction IDs restart at 1.
        SetUp();
        std::uint32_t transactionID = 1;
        for (std::uint16_t code : row.answers)
            queue(responseBytes(code, transactionID++));
        EXPECT_EQ(errorText([&] { m_client->openSession(1); }), row.text);
        EXPECT_FALSE(m_client->isOpen());
        EXPECT_TRUE(m_transport->isOpen()) << "the transport stays open after a refusal";
    }
}

TEST_F(MTPClientSessionTests, silentPhoneFailsTheOpenWithTheTransportError)
{
    EXPECT_EQ(errorText([&] { m_client->openSession(1); }), "MTP USB read/write operation timed out.");
    EXPECT_FALSE(m_client->isOpen());
    EXPECT_TRUE(m_transport->isOpen());

    // A CloseSession answer that never comes during the retry ends the open too.
    SetUp();
    // Only the sessionAlreadyOpen answer is queued. CloseSession goes out, its read times out, and
    // the open fails with no retry, so exactly two containers are sent.
    queueResponse(0x201E);
    EXPECT_EQ(errorText([&] { m_client->openSession(1); }), "MTP USB read/write operation timed out.");
    EXPECT_EQ(m_sent.size(), 2u);
}

namespace {

class FailingOpenTransport : public MockMTPTransport {
public:
    void open() override { throw MTPTransportError::notConnected(); }
};

} // namespace

TEST_F(MTPClientSessionTests, transportThatCannotOpenSendsNothing)
{
    attach(std::make_shared<FailingOpenTransport>());
    EXPECT_EQ(errorText([&] { m_client->openSession(1); }), "MTP USB Transport is not connected.");
    EXPECT_TRUE(m_sent.empty());
    // No transaction ID was taken, because opening the transport failed first.
    EXPECT_EQ(m_client->transactionIDCounter(), 1u);
}

TEST_F(MTPClientSessionTests, closeSessionOnANeverOpenedClientDoesNothing)
{
    m_client->closeSession();
    EXPECT_TRUE(m_sent.empty());
    EXPECT_FALSE(m_transport->isOpen());
    EXPECT_EQ(m_client->transactionIDCounter(), 1u);
}

TEST_F(MTPClientSessionTests, closeSessionClosesTheTransport)
{
    queueOK();
    m_client->openSession(1);
    queueOK();
    m_client->closeSession();
    EXPECT_FALSE(m_client->isOpen());
    EXPECT_FALSE(m_transport->isOpen());
    ASSERT_EQ(m_sent.size(), 2u);
    EXPECT_EQ(m_sent[1], hexBytes("0C 00 00 00 01 00 03 10 02 00 00 00"));
    // A second close has nothing to do.
    m_client->closeSession();
    EXPECT_EQ(m_sent.size(), 2u);
}

TEST_F(MTPClientSessionTests, closeSessionWithoutAnAnswerStillCloses)
{
    queueOK();
    m_client->openSession(1);
    EXPECT_NO_THROW(m_client->closeSession());
    EXPECT_FALSE(m_client->isOpen());
    EXPECT_FALSE(m_transport->isOpen());

    // A refusal is not looked at either.
    SetUp();
    queueOK();
    m_client->openSession(1);
    queueResponse(0x2003);
    EXPECT_NO_THROW(m_client->closeSession());
    EXPECT_FALSE(m_client->isOpen());
}

TEST_F(MTPClientSessionTests, closeSessionThatCannotBeSentKeepsTheSession)
{
    queueOK();
    m_client->openSession(1);
    // Closing the transport underneath the client makes the CloseSession send fail. That error is
    // raised, and the session stays open.
    m_transport->close();
    EXPECT_EQ(errorText([&] { m_client->closeSession(); }), "MTP USB Transport is not connected.");
    EXPECT_TRUE(m_client->isOpen());
}

TEST_F(MTPClientSessionTests, transactionCounterWraps)
{
    // The open uses 0xFFFFFFFF and the counter wraps to 0. The next command then uses 0 as an
    // ordinary ID.
    m_client->setTransactionIDCounter(0xFFFFFFFF);
    queueOK();
    m_client->openSession(1);
    EXPECT_EQ(sentHeader(0).transactionID, 0xFFFFFFFFu);
    EXPECT_EQ(m_client->transactionIDCounter(), 0u);
    queueOK();
    m_client->deleteObject(1);
    EXPECT_EQ(sentHeader(1).transactionID, 0u);
}

TEST_F(MTPClientSessionTests, reopeningAnOpenClientSendsANewOpenSessionAndKeepsCounting)
{
    // Reopening sends no CloseSession first: the second OpenSession takes transaction 2 and
    // carries the new session ID 2 as its only parameter.
    queueOK();
    m_client->openSession(1);
    queueOK();
    m_client->openSession(2);
    EXPECT_EQ(m_client->sessionID(), 2u);
    EXPECT_EQ(sentHeader(1).transactionID, 2u);
    EXPECT_EQ(sentParameters(1), (std::vector<std::uint32_t> { 2 }));
}
