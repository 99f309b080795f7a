#pragma once
// Everything that asks or tells the user goes through one service on the application object:
// message boxes, confirmations, input prompts, file, folder and printer choosers, and the modal
// showing of windows. The program shows Qt dialogs; tests install a scripted user
// (tests/support/ScriptedUser.h) that answers from a queue.
#include <QString>
#include <QStringList>
#include <vector>

#include "platform/ui/Types.h"

namespace ui {

class TForm;

// OpenDocument / PrintDocument: a file handed to the desktop's associated program (value: the
// path); the answer is mrOk when the desktop took it.
enum class TInteractionKind { Message, Input, OpenFile, SaveFile, Folder, Printer, OpenDocument, PrintDocument };

// One request to the user, as recorded by the scripted user.
struct TInteraction {
    TInteractionKind kind = TInteractionKind::Message;
    QString text;            // the message, or the prompt of an input
    QString caption;         // the window's caption
    TMsgDlgType type = mtInformation;
    TMsgDlgButtons buttons{mbOK};
    int defaultButton = 0;   // position among the shown buttons, from 0
    QString value;           // an input's default text; a chooser's file name or folder
    QString filter;          // "Texto (*.txt)|*.txt|Todos (*.*)|*.*"
    QString initialDir;
    QString defaultExt;
    bool multiSelect = false;
    QString checkBox;        // a message's check box under the text (none when empty)
    bool checked = false;    // how the check box is shown
};

struct TInteractionAnswer {
    TModalResult result = mrCancel;   // the button pressed; mrOk / mrCancel for the choosers
    QString value;                    // typed text, chosen file, folder or printer
    QStringList files;                // every chosen file (multi-select)
    QString outputFile;               // a printer choice that prints to a file: the file
    bool checked = false;             // a message's check box as the user left it
};

class TUserInteraction {
public:
    virtual ~TUserInteraction() = default;
    virtual TInteractionAnswer Ask(const TInteraction& request) = 0;
    // Runs the modal session of a form that is already shown: returns when form.ModalEnded().
    virtual void RunModal(TForm& form) = 0;
};

// The buttons shown, in the order they appear; the first of them is the default unless told.
std::vector<TMsgDlgBtn> ButtonsInOrder(const TMsgDlgButtons& buttons);
// The button Escape presses: Cancel, else No, else Abort, Close or Ignore, else the only one.
int EscapePosition(const TMsgDlgButtons& buttons);
QString MessageTypeCaption(TMsgDlgType type);   // "Aviso", "Erro", "Informação", "Confirmação"

TModalResult MessageDlg(const QString& msg, TMsgDlgType type, const TMsgDlgButtons& buttons,
                        int helpCtx = 0);
TModalResult MessageDlg(const QString& msg, TMsgDlgType type, const TMsgDlgButtons& buttons,
                        int helpCtx, TMsgDlgBtn defaultButton);
// A question under `caption` with a check box below its text, shown as `checked` says; on return
// `checked` holds the box as the user left it, whichever button answered.
TModalResult MessageDlgCheck(const QString& caption, const QString& msg, TMsgDlgType type, const TMsgDlgButtons& buttons,
                             const QString& checkBox, bool& checked);
void ShowMessage(const QString& msg);
QString InputBox(const QString& caption, const QString& prompt, const QString& defaultValue);
bool InputQuery(const QString& caption, const QString& prompt, QString& value);
bool SelectDirectory(const QString& caption, const QString& root, QString& directory);

enum TOpenOption { ofAllowMultiSelect = 1, ofFileMustExist = 2, ofOverwritePrompt = 4 };

class TOpenDialog : public TComponent {
    NORIX_CLASS(TOpenDialog, TComponent)
public:
    using TComponent::TComponent;
    QString Filter, FileName, InitialDir, DefaultExt, Title;
    int FilterIndex = 1;
    int Options = 0;
    QStringList Files;
    bool Execute();
protected:
    virtual TInteractionKind Kind() const { return TInteractionKind::OpenFile; }
};

class TSaveDialog : public TOpenDialog {
    NORIX_CLASS(TSaveDialog, TOpenDialog)
public:
    using TOpenDialog::TOpenDialog;
protected:
    TInteractionKind Kind() const override { return TInteractionKind::SaveFile; }
};

// The printer choice: Execute asks for a printer; PrinterName is the chosen one, OutputFile the
// file to print to when the user chose one instead of a printer.
class TPrintDialog : public TComponent {
    NORIX_CLASS(TPrintDialog, TComponent)
public:
    using TComponent::TComponent;
    QString PrinterName;
    QString OutputFile;
    int Copies = 1;
    bool Execute();
};

class TPrinterSetupDialog : public TPrintDialog {
    NORIX_CLASS(TPrinterSetupDialog, TPrintDialog)
public:
    using TPrintDialog::TPrintDialog;
};

// The Qt dialogs of the program. Without a display (offscreen) nobody can answer: it writes the
// question to the log and takes the default button, so a run without a display never hangs.
class QtUserInteraction : public TUserInteraction {
public:
    // showWithoutDisplay: run the dialogs even offscreen (tests that press their keys).
    explicit QtUserInteraction(bool showWithoutDisplay = false) : showWithoutDisplay_(showWithoutDisplay) {}
    TInteractionAnswer Ask(const TInteraction& request) override;
    void RunModal(TForm& form) override;
private:
    bool showWithoutDisplay_;
};

} // namespace ui
