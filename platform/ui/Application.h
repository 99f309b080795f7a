#pragma once
// The application object and the screen: `Application->CreateForm(F_Erro)`,
// `Application->MessageBox(...)`, `Screen->SetCursor(crHourGlass)`, as the system's code writes them.
#include <QPointer>
#include <QWidget>
#include <exception>
#include <functional>
#include <memory>
#include <vector>

#include "core/Exceptions.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/TForm.h"

namespace ui {

using TExceptionEvent = std::function<void(TObject* Sender, const std::exception& E)>;

class TApplication : public TComponent {
    NORIX_CLASS(TApplication, TComponent)
public:
    TApplication();
    ~TApplication() override;

    // The hidden main window that owns the dialogs the library shows (created on demand).
    void CreateHandle();
    QWidget* MainWindow();
    QString Title() const { return title_; }
    void SetTitle(const QString& title) { title_ = title; }

    // Creates a form owned by the application, storing it in `reference` before OnCreate runs
    // (so OnCreate code that reads the global finds the form).
    template <class T> void CreateForm(T*& reference)
    {
        T* form = new T(this);
        reference = form;
        form->AfterConstruction();
    }

    // An exception that escaped an event handler. Call from inside a catch block. EAbort is
    // silent; others go to OnException, or to ShowException when none is set.
    TExceptionEvent OnException;
    void HandleException(TObject* Sender);
    void ShowException(const std::exception& E);

    // Handles pending window events and frees released forms. Inside a key's handling it leaves
    // the later keys and clicks queued (ui::KeyHandlingScope).
    void ProcessMessages();
    void QueueRelease(TForm* form);
    void ForgetRelease(TForm* form);

    // Answer IDOK, IDCANCEL, IDYES, IDNO ... (flags MB_OK | MB_ICONWARNING | MB_DEFBUTTON2 ...).
    int MessageBox(const QString& text, const QString& caption, unsigned flags = MB_OK);

    // The modal windows being shown, innermost last.
    void BeginModal(TForm* form);
    void EndModal(TForm* form);
    TForm* ModalForm() const { return modalForms_.empty() ? nullptr : modalForms_.back(); }

    // The service behind every question to the user; tests install a scripted one.
    TUserInteraction& Interaction();
    // Installs `service` (not owned) and returns the one it replaces; nullptr restores the Qt one.
    TUserInteraction* SetInteraction(TUserInteraction* service);

private:
    QString title_ = QStringLiteral("Norix");
    QPointer<QWidget> mainWindow_;
    std::vector<TForm*> pendingRelease_;
    std::vector<TForm*> modalForms_;
    TUserInteraction* interaction_ = nullptr;
    std::unique_ptr<TUserInteraction> qtInteraction_;
};

class TScreen {
public:
    // The cursor over every window; crDefault gives the normal one back.
    TCursor Cursor() const { return cursor_; }
    void SetCursor(TCursor cursor);

    TForm* ActiveForm() const { return activeForm_; }
    TWinControl* ActiveControl() const;
    int FormCount() const { return int(forms_.size()); }
    TForm* Forms(int index) const { return forms_.at(std::size_t(index)); }

    // Activation, as the window manager would give it: deactivates the active form, then activates
    // `form`. nullptr activates nothing.
    void SetActiveForm(TForm* form);
    // The form was hidden or is going away: the most recently active other visible form takes over.
    void FormHidden(TForm* form);

    void AddForm(TForm* form);
    void RemoveForm(TForm* form);

private:
    TCursor cursor_ = crDefault;
    TForm* activeForm_ = nullptr;
    std::vector<TForm*> forms_;
    std::vector<TForm*> activation_;   // most recently active last
};

// `Application->` and `Screen->` reach the one instance, created on first use (after QApplication).
struct ApplicationRef {
    TApplication* operator->() const;
    TApplication& operator*() const { return *operator->(); }
    operator TApplication*() const { return operator->(); }   // NOLINT: reads as the platform's global
};
struct ScreenRef {
    TScreen* operator->() const;
    TScreen& operator*() const { return *operator->(); }
};
inline constexpr ApplicationRef Application{};
inline constexpr ScreenRef Screen{};

// Shows the hourglass for a scope and gives back the cursor it found, also when the scope raises.
class TCursorGuard {
public:
    explicit TCursorGuard(TCursor cursor = crHourGlass);
    ~TCursorGuard();
    TCursorGuard(const TCursorGuard&) = delete;
    TCursorGuard& operator=(const TCursorGuard&) = delete;
private:
    TCursor previous_;
};

class EInvalidOperation : public core::Exception {
public:
    using core::Exception::Exception;
    const char* className() const override { return "EInvalidOperation"; }
};

} // namespace ui
