#pragma once

#include "NameFolding.h"

#include <OstraMTP/MTPObjectFormat.h>
#include <OstraMTP/MTPObjectProperty.h>
#include <OstraMTP/MTPOperationCode.h>
#include <OstraMTP/MTPResponseCode.h>
#include <OstraMTP/MockMTPTransport.h>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

// A phone as MTP sees it: storages holding a tree of folders and files, answering the client's commands
// through in-memory transports the way an Android phone does. Plain C++, so every test suite can use it.
//
// Attach it to one or more MockMTPTransport (makeTransport() makes an attached one); each command is
// answered at once, on the thread that sent it, by queueing the phone's containers on that transport.
// The phone's session outlives a transport, as a real phone's does when the host lets go of the USB
// interface without closing the session. The responder must outlive the use of its transports.
//
// Like a phone, it serves one session at a time: while a transport that opened the session is still
// there, every command that another transport sends (OpenSession included) is refused with Device Busy
// (0x2019) and changes nothing, and that transport's data phases are dropped (refusedCommands() lists
// them), as the kernel gives a phone's USB interface to one claim only. Once the session's transport is
// gone without closing it, the next transport finds the session open (OpenSession answers 0x201E).
//
// A transaction the host cancels ends as on an Android phone: an upload cut off in its data phase leaves
// the object under its name with what had arrived (the host is to delete it), and the phone's late
// "Transaction Cancelled" (0x201F) response of that transaction follows, for the host to drop. An upload
// whose data ends early without a cancel is kept cut off as well. A device reset ends the session.
//
// Like an Android phone, whose file system holds one entry per name in a folder, it refuses to make a
// second object (a file or a folder) under a name the folder already holds: SendObjectInfo is answered
// with General Error (0x2002) and nothing is made.
//
// Its storage, like a phone's shared storage, keeps the letter case of names but does not tell names
// apart by it (folding them as Unicode does, unless setNameFolding() says otherwise), while its object
// table, like a phone's, compares names exactly: SendObjectInfo of a file whose name the folder holds
// under a spelling the storage takes for it (another case) is answered and a new
// object made, but its bytes go into the file that holds the name, as the phone's open of that name
// opens it; both objects then stand for that one file, and deleting either removes it (so a send that
// stops leaves it cut short, and the host's deletion of what it sent removes it). A folder of such a
// name is refused (General Error), as the phone's mkdir fails; a rename onto such a name replaces the
// file that holds it (a folder there refuses it), and a move onto one is refused.
//
// An answer can be lost after the phone has carried its command out (Fault::answerLost), or the phone
// unplugged at that moment (Fault::unpluggedAfterActing): the command's work stands on the phone, and the
// client only sees that no answer came.
//
// Each transport is given the phone's attachment ("<bus>.<address>", as the USB transport names it);
// plugInAgain() makes a new one.
class SimulatedMTPResponder {
public:
    // The way the phone's next answer to one operation goes wrong; each injected fault is used once.
    enum class Fault {
        // Answers with the given response code alone, without a data phase (after taking in the
        // client's data phase, if the operation has one).
        errorResponse,
        // The answer's first container (the data container, else the response) is cut to 6 bytes.
        shortContainer,
        // The answer's first container ends 8 bytes short of what its length field announces.
        truncatedContainer,
        // The answer's first container claims a length of 8, less than a header.
        lengthBelowHeader,
        // The data container goes out as an event container.
        wrongContainerType,
        // The data phase goes out but no response follows it.
        missingResponse,
        // The phone carries the command out and no answer of it ever comes, as when a slow phone answers
        // after the host stopped waiting (a USB time-out) or the answer is lost on the cable: the
        // client's read of it times out.
        answerLost,
        // The phone carries the command out and is unplugged before it answers (see unplug()).
        unpluggedAfterActing,
    };

    struct Command {
        std::uint16_t code;
        std::uint32_t transactionID;
        std::vector<std::uint32_t> parameters;

        bool operator==(const Command&) const = default;
    };

    struct Object {
        std::uint32_t handle;
        std::uint32_t storageID;
        // 0xFFFFFFFF for the storage's top level.
        std::uint32_t parent;
        std::string name;
        MTPObjectFormat format;
        std::vector<std::uint8_t> content;
        std::optional<std::chrono::system_clock::time_point> dateCreated;
        std::optional<std::chrono::system_clock::time_point> dateModified;
        // The other object that stands for the same file in the storage (see above).
        std::optional<std::uint32_t> sameFileAs = std::nullopt;

        bool isFolder() const { return format == MTPObjectFormat::associationFolder; }
    };

    struct Storage {
        std::uint32_t id;
        std::uint16_t storageType;
        std::uint64_t maxCapacity;
        std::uint64_t freeSpaceInBytes;
        std::string description;
        std::string volumeIdentifier;
    };

    static constexpr std::uint32_t rootHandle = 0xFFFFFFFF;

    SimulatedMTPResponder() = default;
    ~SimulatedMTPResponder();
    SimulatedMTPResponder(const SimulatedMTPResponder&) = delete;
    SimulatedMTPResponder& operator=(const SimulatedMTPResponder&) = delete;

    // Answers what the client sends on `transport` from now on.
    void attach(const std::shared_ptr<MockMTPTransport>& transport);
    std::shared_ptr<MockMTPTransport> makeTransport();

    // Storage ids are handed out as 0x00010001, 0x00020001, ... like a phone's.
    std::uint32_t addStorage(const std::string& description, std::uint64_t maxCapacity,
        std::uint64_t freeSpaceInBytes, std::uint16_t storageType = 3,
        const std::string& volumeIdentifier = {});
    std::uint32_t addFolder(std::uint32_t storageID, std::uint32_t parent, const std::string& name);
    std::uint32_t addFile(std::uint32_t storageID, std::uint32_t parent, const std::string& name,
        std::vector<std::uint8_t> content,
        std::optional<std::chrono::system_clock::time_point> dateModified = std::nullopt,
        MTPObjectFormat format = MTPObjectFormat::undefined);
    // What the phone's own user does to a file: its content and modification date replaced in place
    // (same handle), the object (a folder too) given another name, or the object removed with
    // everything below it.
    void changeFile(std::uint32_t handle, std::vector<std::uint8_t> content,
        std::optional<std::chrono::system_clock::time_point> dateModified);
    void renameObject(std::uint32_t handle, const std::string& name);
    void removeObject(std::uint32_t handle);
    // What a phone whose handles come from its media database may do when its user removes a file and
    // another one is made: the object `handle` is removed (with everything below it), and a new file in
    // `parent` is given its handle number.
    void giveHandleToNewFile(std::uint32_t handle, std::uint32_t storageID, std::uint32_t parent,
        const std::string& name, std::vector<std::uint8_t> content,
        std::optional<std::chrono::system_clock::time_point> dateModified = std::nullopt);
    // Whether the storage finds a name in any letter case (by default it does, folding as Unicode does).
    void setIgnoresCase(bool ignores);
    // How the storage compares names (NameFolding), as from now.
    void setNameFolding(NameFolding folding);
    // No level means the phone does not offer the battery property.
    void setBatteryLevel(std::optional<std::uint8_t> level);

    std::optional<Object> object(std::uint32_t handle) const;
    std::optional<Storage> storage(std::uint32_t storageID) const;
    // Handles of the children of `parent` in the storage, in the order of their handles.
    std::vector<std::uint32_t> children(std::uint32_t storageID, std::uint32_t parent) const;
    // The handle at a slash-separated path below the storage's top level ("DCIM/Camera/a.jpg").
    std::optional<std::uint32_t> find(std::uint32_t storageID, const std::string& path) const;
    bool isSessionOpen() const;
    // Every command the phone received, oldest first; those of a second session are not among them.
    std::vector<Command> commands() const;
    // The commands refused because another transport's session was open, oldest first.
    std::vector<Command> refusedCommands() const;
    // Ways in which the client broke the protocol (a data container without its command, with another
    // transaction id or operation code, or a command while a data phase was due); empty for a good client.
    std::vector<std::string> violations() const;

    // The host cancelled the transaction (the transport's cancel reaches the phone here); answers are
    // queued on `transport`.
    void transactionCancelled(MockMTPTransport& transport, std::uint32_t transactionID);
    // A device reset: the session ends and a pending data phase is dropped.
    void reset();
    std::vector<std::uint32_t> cancelledTransactions() const;

    // The phone holds a session from an earlier user: it answers OpenSession with 0x201E until closed.
    void setSessionAlreadyOpen(bool open);
    // Every container the phone sends carries its command's transaction id plus one.
    void setWrongTransactionIDs(bool wrong);
    // GetObject's data container carries the length 0xFFFFFFFF and ends with its transfer, as a phone
    // sends an object of 4 GiB or more.
    void setUnknownObjectDataLength(bool unknown);
    void injectFault(MTPOperationCode operation, Fault fault,
        std::uint16_t responseCode = rawValue(MTPResponseCode::generalError));
    // The same for the operation's command that comes after `passed` others of it (0: the next one).
    void injectFaultAfter(MTPOperationCode operation, std::size_t passed, Fault fault,
        std::uint16_t responseCode = rawValue(MTPResponseCode::generalError));
    // The phone is unplugged: from now on every container sent to it fails, on every transport, as a
    // USB device that is gone (MTPTransportError::notConnected). A held command already on its way
    // is still answered.
    void unplug();
    // The phone is plugged in again: it comes back on a new attachment, as the kernel gives a device that
    // arrives a new address. Transports of the earlier attachment fail as unplugged ones do, the session
    // is gone, and the phone hands out its objects' handles in another order, as one that enumerates its
    // storage afresh does: the children of each folder swap their handles end for end (of two files, each
    // now has the other's handle). Returns the new attachment.
    std::string plugInAgain();
    // The attachment the transports made from now on report.
    std::string attachment() const;

    // What the storages hold (the storages, their objects and the next handle to give) written to a file,
    // and read back in place of what they hold: a phone that a process worked on before it was killed
    // (KilledProcess, whose child has a copy of the phone of its own) is then found by the test's process
    // as that process left it. The session, holds and faults stay as they are. False when the file cannot
    // be written or read.
    bool saveStorage(const std::string& path) const;
    bool loadStorage(const std::string& path);

    // Where a held command waits: before the phone acts on it, or once its answer is on the way (the
    // client reads it only after the release).
    enum class HoldPoint { beforeAnswer, afterAnswer };
    // The first command from now on for which matches() is true waits at the point until releaseHold(),
    // on the thread that sent it; matches() is called there, outside the phone's lock, with every
    // command. A held command goes on by itself after five minutes, so a test that fails before
    // releasing cannot hang. The next hold may be armed while a command is held: releaseHold() then
    // lets the held one go, and the newly armed one still holds its command when it comes.
    void holdCommand(std::function<bool(const Command&)> matches, HoldPoint point);
    // Whether the command of the hold armed last is held now.
    bool isHolding() const;
    // Lets the commands held now go on; when none is held, the armed hold lets its command through.
    void releaseHold();

private:
    struct Answer {
        std::optional<std::vector<std::uint8_t>> data;
        std::uint16_t responseCode = rawValue(MTPResponseCode::ok);
        std::vector<std::uint32_t> responseParameters;
    };
    // The fault taken for one answer. Every member has a value also when no fault was injected: an
    // optional's empty value, compared in the answer's every branch, is memory never written.
    struct TakenFault {
        bool injected = false;
        Fault kind = Fault::errorResponse;
        std::uint16_t responseCode = 0;

        bool is(Fault fault) const { return injected && kind == fault; }
    };
    struct PendingDataPhase {
        Command command;
    };
    struct PendingSendObject {
        std::uint32_t storageID;
        std::uint32_t parent;
        std::string name;
        MTPObjectFormat format;
        std::uint32_t announcedSize;
        // The file that holds the name in another letter case, which the object's bytes go into.
        std::optional<std::uint32_t> opens = std::nullopt;
    };

    void containerSent(MockMTPTransport& transport, const std::weak_ptr<MockMTPTransport>& sender,
        std::uint32_t attachment, std::span<const std::uint8_t> container);
    void receive(MockMTPTransport& transport, const std::weak_ptr<MockMTPTransport>& sender,
        std::span<const std::uint8_t> container);
    // Whether the open session belongs to another transport that is still there.
    bool isAnotherSessions(const MockMTPTransport& transport) const;
    void waitIfHeld(std::span<const std::uint8_t> container, HoldPoint point);
    Answer handle(const Command& command, const std::vector<std::uint8_t>* data);
    Answer handleSendObjectInfo(const Command& command, const std::vector<std::uint8_t>& data);
    Answer handleSendObject(const std::vector<std::uint8_t>& data);
    Answer handleRename(const Command& command, const std::vector<std::uint8_t>& data);
    Answer handleDelete(const Command& command);
    Answer handleMove(const Command& command);
    Answer handleGetObjectHandles(const Command& command);
    void respond(MockMTPTransport& transport, const Command& command, const std::vector<std::uint8_t>* data);
    void reply(
        MockMTPTransport& transport, const Command& command, const Answer& answer, const TakenFault& fault);
    TakenFault takeFault(std::uint16_t operation);
    bool storageExists(std::uint32_t storageID) const;
    bool isFolderIn(std::uint32_t storageID, std::uint32_t handle) const;
    std::uint32_t insert(Object object);
    // The object of the sent file, holding what arrived of its bytes (also in the file it opened).
    void placeSent(const PendingSendObject& pending, std::vector<std::uint8_t> content);
    // Another object than `except` in the folder whose name differs from `name` in letter case only,
    // where the storage ignores case.
    std::optional<std::uint32_t> otherSpellingHolder(
        std::uint32_t storageID, std::uint32_t parent, const std::string& name, std::uint32_t except) const;
    std::uint64_t removeTree(std::uint32_t handle);

    mutable std::mutex m_mutex;
    std::vector<std::weak_ptr<MockMTPTransport>> m_transports;
    std::vector<Storage> m_storages;
    std::map<std::uint32_t, Object> m_objects;
    std::uint32_t m_nextHandle = 1;
    std::optional<std::uint8_t> m_batteryLevel;
    bool m_sessionOpen = false;
    // The transport that opened the session; expired once the host let go of it.
    std::weak_ptr<MockMTPTransport> m_sessionHolder;
    // The transport whose container is being answered (under m_mutex).
    std::weak_ptr<MockMTPTransport> m_sender;
    bool m_wrongTransactionIDs = false;
    bool m_unknownObjectDataLength = false;
    NameFolding m_folding = NameFolding::unicode;
    std::atomic_bool m_unplugged = false;
    // The USB address of the current attachment; transports of an earlier one are unplugged.
    std::atomic<std::uint32_t> m_address = 4;
    std::optional<PendingDataPhase> m_pendingDataPhase;
    std::optional<PendingSendObject> m_pendingSendObject;
    struct InjectedFault {
        Fault fault;
        std::uint16_t responseCode;
        std::size_t passed; // commands of the operation still to answer well first
    };
    std::multimap<std::uint16_t, InjectedFault> m_faults;
    std::vector<Command> m_commands;
    std::vector<Command> m_refusedCommands;
    std::vector<std::uint32_t> m_cancelledTransactions;
    std::vector<std::string> m_violations;

    mutable std::mutex m_holdMutex;
    std::condition_variable m_holdChanged;
    // Shared, so that a predicate that keeps state keeps it from one command to the next.
    std::shared_ptr<std::function<bool(const Command&)>> m_holdMatches; // armed while set
    HoldPoint m_holdPoint = HoldPoint::beforeAnswer;
    // Each arming has a number; held commands wait until the numbers released reach theirs.
    std::uint64_t m_armedHold = 0;
    std::uint64_t m_releasedHolds = 0;
    std::vector<std::uint64_t> m_heldHolds;
};
