// The state an export library makes on its first call and frees at its unload, and its one
// caller at a time.
//
// The session is held by a plain pointer, not a static object: it must go before the library's
// static objects that it uses, which C++ destroys in an order of its own. dlclose runs the
// library's destructor functions before its static destructors, so Unload, called from one, frees
// the session while everything it uses still exists. At process exit the static destructors run
// first: the session is then left to the system, which frees the process whole.
#pragma once

#include <atomic>
#include <cstdlib>

namespace kv {

template <class T> class TLibrarySession {
public:
    // Made on first use.
    T& Get() {
        if (session_ == nullptr) {
            session_ = new T();
            // Registered with this library: at dlclose it runs after Unload, at exit before it.
            std::atexit(&MarkExiting);
        }
        return *session_;
    }
    // For the library's destructor function; never throws.
    void Unload() noexcept {
        if (!exiting_)
            delete session_;
        session_ = nullptr;
    }
    // False while another call runs.
    bool Enter() { return !busy_.exchange(true); }
    void Leave() { busy_ = false; }

private:
    static void MarkExiting() { exiting_ = true; }

    inline static bool exiting_ = false;
    T* session_ = nullptr;
    std::atomic<bool> busy_{false};
};

inline constexpr const char* LibraryBusyText = "Biblioteket er optaget af et andet kald";

} // namespace kv
