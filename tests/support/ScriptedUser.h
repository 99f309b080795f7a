#pragma once
// The user, scripted: stands in for every dialog while it lives. Messages must be expected, in
// order; anything else fails the test, naming the text. Modal windows go to handlers that act as
// the user would and end with the window's modal result.
//
//     test::ScriptedUser user;
//     user.expectMessage("Deseja excluir registro?").withButtons(ui::mbYesNo).answer(ui::mrYes);
//     user.onModal("TF_Erro", [](ui::TForm& f) { gui::click(gui::find<ui::TSpeedButton>(f, "SpeedButton1")); return ui::mrNone; });
//     window->B_Exclui->Click();
#include <QString>
#include <deque>
#include <functional>
#include <optional>
#include <vector>

#include "platform/ui/Dialogs.h"
#include "platform/ui/TForm.h"

namespace test {

// One thing the user was shown.
struct Shown {
    ui::TInteractionKind kind = ui::TInteractionKind::Message;
    bool modalWindow = false;       // a window shown modally (className, caption)
    QString text;
    QString caption;
    ui::TMsgDlgType type = ui::mtInformation;
    ui::TMsgDlgButtons buttons;
    QString className;
    ui::TModalResult result = ui::mrNone;
    QString value;                  // what was typed or chosen
    QString printer;                // a print: the printer it went to, and how many copies
    int copies = 1;
    QString checkBox;               // a message's check box, and how the user left it
    bool checked = false;
};

class ScriptedUser : public ui::TUserInteraction {
public:
    class Expectation {
    public:
        Expectation& answer(ui::TModalResult result) { result_ = result; return *this; }
        // Typed text, chosen file, folder or printer; confirms with OK.
        Expectation& answer(const QString& value) { value_ = value; result_ = ui::mrOk; return *this; }
        Expectation& cancel() { result_ = ui::mrCancel; return *this; }
        // A printer choice: the copies asked for.
        Expectation& copies(int n) { copies_ = n; return *this; }
        // A printer choice of printing to this PDF file.
        Expectation& toFile(const QString& path) { outputFile_ = path; result_ = ui::mrOk; return *this; }
        Expectation& withType(ui::TMsgDlgType type) { type_ = type; return *this; }
        Expectation& withButtons(const ui::TMsgDlgButtons& buttons) { buttons_ = buttons; return *this; }
        Expectation& withCaption(const QString& caption) { caption_ = caption; return *this; }
        // A message with this check box, shown `shownChecked`; the user leaves it `leave`.
        Expectation& withCheckBox(const QString& caption, bool shownChecked, bool leave)
        {
            checkBox_ = caption;
            shownChecked_ = shownChecked;
            leaveChecked_ = leave;
            return *this;
        }
    private:
        friend class ScriptedUser;
        ui::TInteractionKind kind_ = ui::TInteractionKind::Message;
        QString text_;
        bool containing_ = false;
        std::optional<ui::TModalResult> result_;
        std::optional<QString> value_;
        std::optional<ui::TMsgDlgType> type_;
        std::optional<ui::TMsgDlgButtons> buttons_;
        std::optional<QString> caption_;
        int copies_ = 1;
        QString outputFile_;
        std::optional<QString> checkBox_;
        bool shownChecked_ = false, leaveChecked_ = false;
    };
    // The handler acts on the window and returns the result to end with when its actions did not
    // close it (mrNone: they should have).
    using ModalHandler = std::function<ui::TModalResult(ui::TForm&)>;

    ScriptedUser();
    ~ScriptedUser() override;   // fails for expectations never met; puts the previous service back
    ScriptedUser(const ScriptedUser&) = delete;
    ScriptedUser& operator=(const ScriptedUser&) = delete;

    Expectation& expectMessage(const QString& text);             // the exact text
    Expectation& expectMessageContaining(const QString& part);
    Expectation& expectInput(const QString& prompt);
    Expectation& expectOpenFile();
    Expectation& expectSaveFile();
    Expectation& expectFolder();
    Expectation& expectPrinter();
    // A file handed to the desktop's program to open or print (answered as taken unless told).
    Expectation& expectOpenDocument(const QString& path);
    Expectation& expectPrintDocument(const QString& path);
    // The same for a path that holds `part` (a name made with the time of day).
    Expectation& expectOpenDocumentContaining(const QString& part);
    Expectation& expectPrintDocumentContaining(const QString& part);

    void onModal(const QString& className, ModalHandler handler);   // the exact class
    void onModal(const ui::TForm* form, ModalHandler handler);

    const std::vector<Shown>& history() const { return history_; }
    QStringList messages() const;          // the texts of the messages shown, in order
    // The path of the last file of this kind handed to the desktop (OpenDocument, PrintDocument);
    // empty when none was.
    QString lastDocument(ui::TInteractionKind kind) const;
    int pendingExpectations() const { return int(expected_.size()); }
    // Fails for every expectation not met yet, and forgets them.
    void verify();

    ui::TInteractionAnswer Ask(const ui::TInteraction& request) override;
    void RunModal(ui::TForm& form) override;

private:
    Expectation& expect(ui::TInteractionKind kind, const QString& text, bool containing);
    ui::TUserInteraction* previous_;
    std::deque<Expectation> expected_;
    std::vector<std::pair<QString, ModalHandler>> byClass_;
    std::vector<std::pair<const ui::TForm*, ModalHandler>> byInstance_;
    std::vector<Shown> history_;
};

} // namespace test
