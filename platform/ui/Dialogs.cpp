/*
 * Packs questions for the user into TInteraction requests, passes them to the service at
 * Application->Interaction() and unpacks the answers. The free functions and the two Execute
 * methods ask; QtUserInteraction answers with Qt dialogs. Both sides count buttons by position in
 * the list from ButtonsInOrder, so a default or Escape position means nothing outside that order.
 * Prompts and choosers write to the caller's variables only on mrOk. On the offscreen platform
 * nothing is shown, unless the service was built to do so, and the call returns at once.
 */
#include "platform/ui/Dialogs.h"

#include <QCheckBox>
#include <QDesktopServices>
#include <QFileDialog>
#include <QFileInfo>
#include <QProcess>
#include <QUrl>
#include <QGuiApplication>
#include <QInputDialog>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>

#include "platform/ui/Application.h"

namespace ui {

// Walks the enum, not the caller's set, so the order does not depend on how the set was written.
// EscapePosition and defaultPosition index this list and Ask creates its buttons from it, so they
// must keep using the same function.
std::vector<TMsgDlgBtn> ButtonsInOrder(const TMsgDlgButtons& buttons)
{
    std::vector<TMsgDlgBtn> list;
    for (int b = mbYes; b <= mbClose; ++b)
        if (buttons.Contains(TMsgDlgBtn(b)))
            list.push_back(TMsgDlgBtn(b));
    return list;
}

// Searches by the order of the wanted list, not by position: with Yes and No shown there is no
// Cancel, so No is found and the result is 1. An empty set also gives 0, which is then no valid
// index, so the caller must check for buttons first.
int EscapePosition(const TMsgDlgButtons& buttons)
{
    const auto list = ButtonsInOrder(buttons);
    for (TMsgDlgBtn wanted : {mbCancel, mbNo, mbAbort, mbClose, mbIgnore}) {
        auto it = std::find(list.begin(), list.end(), wanted);
        if (it != list.end())
            return int(it - list.begin());
    }
    // An OK-only box (or any other single answer) closes with that answer.
    return 0;
}

QString MessageTypeCaption(TMsgDlgType type)
{
    switch (type) {
    case mtWarning: return QStringLiteral("Aviso");
    case mtError: return QStringLiteral("Erro");
    case mtInformation: return QStringLiteral("Informação");
    case mtConfirmation: return QStringLiteral("Confirmação");
    case mtCustom: break;
    }
    return Application->Title();
}

namespace {

int positionOf(const TMsgDlgButtons& buttons, TMsgDlgBtn wanted)
{
    const auto list = ButtonsInOrder(buttons);
    auto it = std::find(list.begin(), list.end(), wanted);
    return it == list.end() ? -1 : int(it - list.begin());
}

// The platform's default: OK when shown, else Yes, else the first button.
int defaultPosition(const TMsgDlgButtons& buttons)
{
    for (TMsgDlgBtn b : {mbOK, mbYes}) {
        int p = positionOf(buttons, b);
        if (p >= 0)
            return p;
    }
    return 0;
}

TModalResult askMessage(const QString& msg, TMsgDlgType type, const TMsgDlgButtons& buttons,
                        int defaultButton)
{
    TInteraction request;
    request.text = msg;
    request.caption = MessageTypeCaption(type);
    request.type = type;
    request.buttons = buttons;
    request.defaultButton = defaultButton;
    return Application->Interaction().Ask(request).result;
}

bool offscreen()
{
    return QGuiApplication::platformName() == QLatin1String("offscreen");
}

// "Texto (*.txt)|*.txt|Todos|*.*" as Qt writes it: "Texto (*.txt) (*.txt);;Todos (*.*)".
QString qtFilter(const QString& filter)
{
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList out;
    // Parts go in pairs, label then pattern; a last label without a pattern is dropped and an
    // empty filter gives an empty string. Qt separates patterns with spaces, so
    // "Imagens|*.png;*.jpg" becomes "Imagens (*.png *.jpg)". Both values go into one arg call, so
    // a %1 inside a label is not taken for a placeholder.
    for (int i = 0; i + 1 < parts.size(); i += 2)
        out << QStringLiteral("%1 (%2)").arg(parts[i], QString(parts[i + 1]).replace(QLatin1Char(';'), QLatin1Char(' ')));
    return out.join(QLatin1String(";;"));
}

} // namespace

TModalResult MessageDlg(const QString& msg, TMsgDlgType type, const TMsgDlgButtons& buttons, int)
{
    return askMessage(msg, type, buttons, defaultPosition(buttons));
}

TModalResult MessageDlg(const QString& msg, TMsgDlgType type, const TMsgDlgButtons& buttons, int,
                        TMsgDlgBtn defaultButton)
{
    int p = positionOf(buttons, defaultButton);
    // A default button that is not shown has position -1 and falls back on the usual choice.
    return askMessage(msg, type, buttons, p >= 0 ? p : defaultPosition(buttons));
}

TModalResult MessageDlgCheck(const QString& caption, const QString& msg, TMsgDlgType type, const TMsgDlgButtons& buttons,
                             const QString& checkBox, bool& checked)
{
    TInteraction request;
    request.text = msg;
    request.caption = caption;
    request.type = type;
    request.buttons = buttons;
    request.defaultButton = defaultPosition(buttons);
    request.checkBox = checkBox;
    request.checked = checked;
    const TInteractionAnswer answer = Application->Interaction().Ask(request);
    checked = answer.checked;
    return answer.result;
}

void ShowMessage(const QString& msg)
{
    TInteraction request;
    request.text = msg;
    request.caption = Application->Title();
    request.type = mtCustom;
    Application->Interaction().Ask(request);
}

bool InputQuery(const QString& caption, const QString& prompt, QString& value)
{
    TInteraction request;
    request.kind = TInteractionKind::Input;
    request.caption = caption;
    request.text = prompt;
    request.value = value;
    request.buttons = mbOKCancel;
    TInteractionAnswer answer = Application->Interaction().Ask(request);
    if (answer.result != mrOk)
        return false;
    value = answer.value;
    return true;
}

QString InputBox(const QString& caption, const QString& prompt, const QString& defaultValue)
{
    QString value = defaultValue;
    // A cancelled prompt and an accepted default give the same string; a caller that must tell
    // them apart needs InputQuery.
    return InputQuery(caption, prompt, value) ? value : defaultValue;
}

bool SelectDirectory(const QString& caption, const QString& root, QString& directory)
{
    TInteraction request;
    request.kind = TInteractionKind::Folder;
    request.caption = caption;
    request.initialDir = root;
    request.value = directory;
    request.buttons = mbOKCancel;
    TInteractionAnswer answer = Application->Interaction().Ask(request);
    if (answer.result != mrOk)
        return false;
    directory = answer.value;
    return true;
}

bool TOpenDialog::Execute()
{
    TInteraction request;
    request.kind = Kind();
    request.caption = Title;
    request.value = FileName;
    request.filter = Filter;
    request.initialDir = InitialDir;
    request.defaultExt = DefaultExt;
    request.multiSelect = Options & ofAllowMultiSelect;
    request.buttons = mbOKCancel;
    TInteractionAnswer answer = Application->Interaction().Ask(request);
    if (answer.result != mrOk)
        return false;
    FileName = answer.value;
    // After mrOk Files has at least one entry, even when the service filled only value, so callers
    // can loop over it for a single file too.
    Files = answer.files.isEmpty() ? QStringList{answer.value} : answer.files;
    return true;
}

bool TPrintDialog::Execute()
{
    TInteraction request;
    request.kind = TInteractionKind::Printer;
    request.value = PrinterName;
    request.buttons = mbOKCancel;
    TInteractionAnswer answer = Application->Interaction().Ask(request);
    if (answer.result != mrOk)
        return false;
    PrinterName = answer.value;
    OutputFile = answer.outputFile;
    return true;
}

// ---- the Qt dialogs -------------------------------------------------------------------------

TInteractionAnswer QtUserInteraction::Ask(const TInteraction& r)
{
    TInteractionAnswer answer;
    const auto buttons = ButtonsInOrder(r.buttons);
    // Without a display only a message gets its default button. Every other kind keeps the
    // mrCancel that TInteractionAnswer starts with, so prompts and choosers change nothing for
    // their callers.
    if (offscreen() && !showWithoutDisplay_) {
        qWarning("No display to ask the user; taking the default answer: %s", qPrintable(r.text));
        answer.checked = r.checked;
        // The clamp brings a position outside the list back into it: with three buttons, 7 picks
        // index 2 and -1 picks index 0.
        if (r.kind == TInteractionKind::Message && !buttons.empty())
            answer.result = ModalResultOf(buttons[std::size_t(std::clamp(r.defaultButton, 0, int(buttons.size()) - 1))]);
        return answer;
    }
    QWidget* parent = Screen->ActiveForm() ? Screen->ActiveForm()->Widget() : Application->MainWindow();
    switch (r.kind) {
    case TInteractionKind::Message: {
        QMessageBox box(parent);
        box.setWindowTitle(r.caption);
        box.setText(r.text);
        switch (r.type) {
        case mtWarning: box.setIcon(QMessageBox::Warning); break;
        case mtError: box.setIcon(QMessageBox::Critical); break;
        case mtInformation: box.setIcon(QMessageBox::Information); break;
        case mtConfirmation: box.setIcon(QMessageBox::Question); break;
        case mtCustom: box.setIcon(QMessageBox::NoIcon); break;
        }
        std::vector<QPushButton*> pushed;
        for (TMsgDlgBtn b : buttons) {
            const auto role = (b == mbCancel || b == mbNo || b == mbAbort) ? QMessageBox::RejectRole
                                                                           : QMessageBox::AcceptRole;
            // pushed runs parallel to buttons, index for index. Qt may arrange the buttons on
            // screen by role, so the answer is found by comparing pointers, not by screen
            // position.
            pushed.push_back(box.addButton(ButtonCaption(b), role));
        }
        // With no buttons the clamp's upper bound would be -1, below its lower one, and the
        // indexing would read an empty vector.
        if (!pushed.empty()) {
            box.setDefaultButton(pushed[std::size_t(std::clamp(r.defaultButton, 0, int(pushed.size()) - 1))]);
            box.setEscapeButton(pushed[std::size_t(EscapePosition(r.buttons))]);
        }
        QCheckBox* caixa = nullptr;
        if (!r.checkBox.isEmpty()) {
            // Its parent is a box on the stack, so the check box dies with this case and its state
            // has to be read before that.
            caixa = new QCheckBox(r.checkBox, &box);
            caixa->setChecked(r.checked);
            box.setCheckBox(caixa);
        }
        box.exec();
        answer.checked = caixa ? caixa->isChecked() : r.checked;
        answer.result = mrCancel;
        for (std::size_t i = 0; i < pushed.size(); ++i)
            if (box.clickedButton() == pushed[i])
                answer.result = ModalResultOf(buttons[i]);
        // A box with one button that was closed without a click still counts as that answer,
        // instead of the mrCancel set above.
        if (buttons.size() == 1 && !box.clickedButton())
            answer.result = ModalResultOf(buttons[0]);
        break;
    }
    case TInteractionKind::Input: {
        bool ok = false;
        // The flag, not the text, tells the outcome: an empty string accepted with OK is still
        // mrOk.
        answer.value = QInputDialog::getText(parent, r.caption, r.text, QLineEdit::Normal, r.value, &ok);
        answer.result = ok ? mrOk : mrCancel;
        break;
    }
    case TInteractionKind::OpenFile:
    case TInteractionKind::SaveFile: {
        QFileDialog dialog(parent, r.caption, r.initialDir, qtFilter(r.filter));
        dialog.setAcceptMode(r.kind == TInteractionKind::SaveFile ? QFileDialog::AcceptSave
                                                                  : QFileDialog::AcceptOpen);
        // Saving is tested first, so multiSelect has no effect on it; AnyFile lets the user name a
        // file that does not exist yet.
        dialog.setFileMode(r.kind == TInteractionKind::SaveFile ? QFileDialog::AnyFile
                           : r.multiSelect ? QFileDialog::ExistingFiles
                                           : QFileDialog::ExistingFile);
        if (!r.defaultExt.isEmpty())
            dialog.setDefaultSuffix(r.defaultExt);
        if (!r.value.isEmpty())
            dialog.selectFile(r.value);
        if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty()) {
            answer.files = dialog.selectedFiles();
            answer.value = answer.files.first();
            answer.result = mrOk;
        }
        break;
    }
    case TInteractionKind::Folder: {
        answer.value = QFileDialog::getExistingDirectory(parent, r.caption,
                                                         r.value.isEmpty() ? r.initialDir : r.value);
        answer.result = answer.value.isEmpty() ? mrCancel : mrOk;
        break;
    }
    case TInteractionKind::OpenDocument:
        answer.result = QDesktopServices::openUrl(QUrl::fromLocalFile(r.value)) ? mrOk : mrCancel;
        break;
    case TInteractionKind::PrintDocument: {
        // The desktop's print service, by its full path: nothing is looked up on the search path.
        const QString lp = QStringLiteral("/usr/bin/lp");
        // startDetached does not wait for lp: mrOk means that the process started, not that the
        // document was printed. The path is one list element and passes through no shell, so
        // spaces in it need no quoting.
        answer.result = QFileInfo::exists(lp) && QProcess::startDetached(lp, {r.value}) ? mrOk : mrCancel;
        break;
    }
    case TInteractionKind::Printer: {
        QPrinter printer;
        if (!r.value.isEmpty())
            printer.setPrinterName(r.value);
        QPrintDialog dialog(&printer, parent);
        if (dialog.exec() == QDialog::Accepted) {
            answer.value = printer.printerName();
            // Filled only when the choice prints to a PDF file; otherwise it stays empty and value
            // names the printer.
            if (printer.outputFormat() == QPrinter::PdfFormat)
                answer.outputFile = printer.outputFileName();
            answer.result = mrOk;
        }
        break;
    }
    }
    return answer;
}

void QtUserInteraction::RunModal(TForm& form)
{
    if (offscreen() && !showWithoutDisplay_) {
        qWarning("No display to show the modal window %s; it closes at once", qPrintable(form.ClassName()));
        form.AbandonModal(mrCancel);
        return;
    }
    QEventLoop loop;
    // The form gets the loop before ModalEnded() is asked. A form that ended while it was being
    // shown had no loop to quit, and exec() would then wait for an end that has already passed.
    // The loop is a local, so the form must drop its address before this call returns.
    form.SetModalLoop(&loop);
    if (!form.ModalEnded())
        loop.exec();
    form.SetModalLoop(nullptr);
}

} // namespace ui
