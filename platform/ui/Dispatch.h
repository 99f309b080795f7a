#pragma once
// The one guard every event passes through, as the platform's message loop is.
#include <functional>

namespace ui {

// Runs an event handler. At the outermost level (an event from the user or the window system, or a
// test acting as the user) an exception that escapes goes to Application->HandleException (EAbort
// silently) and the result is false; nested inside another handler (a handler calling Click or
// SetFocus) the exception goes on to that handler, as a direct call would. When the outermost
// handler returns, a modal window whose ModalResult was set closes, as the modal loop would.
bool Dispatch(const std::function<void()>& handler);
// How deep in handlers we are: 0 at the message loop.
int DispatchDepth();
// The program is about to wait for the user (an event handled, a modal window shown, the message
// loop idle): no window may hold a database meanwhile, so results left half read let go of it.
void AwaitingUser();

// A modal window runs its own message loop: events inside it are outermost again.
class ModalLoopScope {
public:
    ModalLoopScope();
    ~ModalLoopScope();
    ModalLoopScope(const ModalLoopScope&) = delete;
    ModalLoopScope& operator=(const ModalLoopScope&) = delete;
private:
    int savedDepth_;
    int savedKeys_;
};

// A key being handled by the program: its handlers, or a grid moving on it. While one is,
// Application->ProcessMessages in a handler leaves the keys and clicks that came after it queued,
// so that they reach the window after this one, in the order they were typed.
class KeyHandlingScope {
public:
    KeyHandlingScope();
    ~KeyHandlingScope();
    KeyHandlingScope(const KeyHandlingScope&) = delete;
    KeyHandlingScope& operator=(const KeyHandlingScope&) = delete;
};
bool HandlingKey();

} // namespace ui
