#pragma once

#include <stop_token>

// A stop that is requested as soon as either of two others is: for work that ends when whoever asked
// for it no longer wants it, or when its owner goes, whichever comes first. Requests made before it
// was made count. Neither copied nor moved (it follows the two from where it was made): keep it in a
// shared_ptr where it has to outlive its maker, and for as long as its token is watched.
class JointStop {
public:
    JointStop(const std::stop_token& first, const std::stop_token& second)
        : m_first(first, Relay { m_stop })
        , m_second(second, Relay { m_stop })
    {
    }
    JointStop(const JointStop&) = delete;
    JointStop& operator=(const JointStop&) = delete;

    std::stop_token token() const { return m_stop.get_token(); }

private:
    struct Relay {
        std::stop_source stop;
        void operator()() noexcept { stop.request_stop(); }
    };

    // Made first: the relays name it.
    std::stop_source m_stop;
    std::stop_callback<Relay> m_first;
    std::stop_callback<Relay> m_second;
};
