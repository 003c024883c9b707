#pragma once

#include <OstraMTP/MTPTransportError.h>
#include <OstraMTP/MTPTransportProtocol.h>

#include <memory>
#include <mutex>
#include <optional>

// A transport that passes everything on to the phone's transport and watches whether the phone still
// answers: it keeps the failure of an exchange that ended at its time-out (MTPTransportError::timedOut)
// until the phone's next answer arrives. A session that ends with such a failure standing ended at the
// time-out, whether or not its user caught the error: the uses waiting for the phone are told at once
// instead of each waiting out a time-out of its own (MTPSessionTurns). A time-out followed by an answer
// (a phone that refuses the battery query with a response alone, after which the client reads on until
// its time-out) leaves nothing standing.
class MTPAnswerWatch : public MTPTransportProtocol {
public:
    explicit MTPAnswerWatch(std::shared_ptr<MTPTransportProtocol> transport);

    // The failure of the last exchange that ended at its time-out, when no answer has come since.
    std::optional<MTPTransportError> timeOut() const;

    void open() override;
    void close() noexcept override;
    void send(std::span<const std::uint8_t> data, const MTPProgressHandler& progress) override;
    using MTPTransportProtocol::send;
    void sendStream(std::uint64_t totalBytes, const MTPChunkSource& source,
        const MTPProgressHandler& progress, std::stop_token stop) override;
    std::vector<std::uint8_t> receive(std::size_t maxBytes) override;
    TransferRead receiveInto(std::span<std::uint8_t> buffer) override;
    MTPPacket receivePacket() override;
    std::pair<MTPContainerHeader, std::uint64_t> receiveContainer(
        const MTPHeaderCheck& check, const MTPPayloadSink& sink, std::stop_token stop) override;
    bool cancelTransaction(std::uint32_t transactionID) noexcept override;
    std::string attachment() const override;
    std::size_t transferChunkSize() const override;

private:
    // Runs the transport's operation; one that brings bytes from the phone counts as its answer.
    template <typename Operation> auto watched(bool bringsAnswer, Operation operation);

    const std::shared_ptr<MTPTransportProtocol> m_transport;
    mutable std::mutex m_mutex;
    std::optional<MTPTransportError> m_timeOut;
};
