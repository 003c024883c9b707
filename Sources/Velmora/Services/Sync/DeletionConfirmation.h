#pragma once

#include <future>
#include <memory>

// The answer a sync run waits for after it has offered files for deletion: true deletes them, false
// keeps every file.
//
// The run hands one to its confirmation callback on the GUI thread. Copies share one answer, so the
// interface may keep it (in a queue of questions, say) and answer later, from any thread. Only the
// first answer counts; later ones are ignored. When the last copy goes without an answer (the callback
// kept none, or its owner was closed), the answer is false: a run never waits for an answer that
// cannot come, and never deletes without one.
class DeletionConfirmation {
public:
    DeletionConfirmation();

    // Only the first call of any copy counts.
    void answer(bool deleteFiles) const;
    bool isAnswered() const;

    // For the run: ready once answered or dropped. Take it before handing the confirmation over.
    std::future<bool> result() const;

private:
    class State;
    std::shared_ptr<State> m_state;
};
