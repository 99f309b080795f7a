/*
 * Plays the person at the screen: it installs itself as the application's interaction handler and
 * answers prompts and modal windows from a script. Prompts use up a queue of expectations in
 * strict order, while modal windows are matched to handlers that stay registered and can serve
 * again. Whatever the script does not foresee fails the test but still gets an answer, so the
 * program under test goes on. Both paths add to one history, which the query methods read. The
 * destructor reports unused expectations and puts the previous handler back, so nested users must
 * end in reverse order.
 */
#include "tests/support/ScriptedUser.h"

#include <gtest/gtest.h>

#include "platform/ui/Application.h"

namespace test {

namespace {
const char* kindName(ui::TInteractionKind kind)
{
    switch (kind) {
    case ui::TInteractionKind::Message: return "message";
    case ui::TInteractionKind::Input: return "input prompt";
    case ui::TInteractionKind::OpenFile: return "open-file chooser";
    case ui::TInteractionKind::SaveFile: return "save-file chooser";
    case ui::TInteractionKind::Folder: return "folder chooser";
    case ui::TInteractionKind::Printer: return "printer choice";
    case ui::TInteractionKind::OpenDocument: return "open of a document";
    case ui::TInteractionKind::PrintDocument: return "print of a document";
    }
    return "dialog";
}

std::string describe(const ui::TInteraction& r)
{
    return QStringLiteral("%1 \"%2\" (caption \"%3\")")
        .arg(QLatin1String(kindName(r.kind)), r.text, r.caption)
        .toStdString();
}
} // namespace

ScriptedUser::ScriptedUser() : previous_(ui::Application->SetInteraction(this)) {}

ScriptedUser::~ScriptedUser()
{
    verify();
    ui::Application->SetInteraction(previous_);
}

// The order of the expect calls is the order in which the prompts must come. The queued entry
// itself is returned, so that the caller can add details to it before the prompt is shown.
ScriptedUser::Expectation& ScriptedUser::expect(ui::TInteractionKind kind, const QString& text,
                                                bool containing)
{
    Expectation& e = expected_.emplace_back();
    e.kind_ = kind;
    e.text_ = text;
    e.containing_ = containing;
    return e;
}

ScriptedUser::Expectation& ScriptedUser::expectMessage(const QString& text)
{
    return expect(ui::TInteractionKind::Message, text, false);
}

ScriptedUser::Expectation& ScriptedUser::expectMessageContaining(const QString& part)
{
    return expect(ui::TInteractionKind::Message, part, true);
}

ScriptedUser::Expectation& ScriptedUser::expectInput(const QString& prompt)
{
    return expect(ui::TInteractionKind::Input, prompt, false);
}

// An empty text with `containing` set matches any request text, so for these choosers the kind
// alone decides.
ScriptedUser::Expectation& ScriptedUser::expectOpenFile() { return expect(ui::TInteractionKind::OpenFile, {}, true); }
ScriptedUser::Expectation& ScriptedUser::expectSaveFile() { return expect(ui::TInteractionKind::SaveFile, {}, true); }
ScriptedUser::Expectation& ScriptedUser::expectFolder() { return expect(ui::TInteractionKind::Folder, {}, true); }
ScriptedUser::Expectation& ScriptedUser::expectPrinter() { return expect(ui::TInteractionKind::Printer, {}, true); }
ScriptedUser::Expectation& ScriptedUser::expectOpenDocument(const QString& path)
{
    return expect(ui::TInteractionKind::OpenDocument, path, false);
}
ScriptedUser::Expectation& ScriptedUser::expectPrintDocument(const QString& path)
{
    return expect(ui::TInteractionKind::PrintDocument, path, false);
}

ScriptedUser::Expectation& ScriptedUser::expectOpenDocumentContaining(const QString& part)
{
    return expect(ui::TInteractionKind::OpenDocument, part, true);
}
ScriptedUser::Expectation& ScriptedUser::expectPrintDocumentContaining(const QString& part)
{
    return expect(ui::TInteractionKind::PrintDocument, part, true);
}

void ScriptedUser::onModal(const QString& className, ModalHandler handler)
{
    byClass_.emplace_back(className, std::move(handler));
}

// The pointer serves just for comparison with the form being run and is not dereferenced.
void ScriptedUser::onModal(const ui::TForm* form, ModalHandler handler)
{
    byInstance_.emplace_back(form, std::move(handler));
}

QString ScriptedUser::lastDocument(ui::TInteractionKind kind) const
{
    // Searched from the newest entry back, so a repeated kind gives its latest text.
    for (auto s = history_.rbegin(); s != history_.rend(); ++s)
        if (s->kind == kind)
            return s->text;
    return {};
}

QStringList ScriptedUser::messages() const
{
    QStringList out;
    // RunModal leaves `kind` unset in its entries, so modal windows have to be told apart by their
    // flag.
    for (const Shown& s : history_)
        if (!s.modalWindow && s.kind == ui::TInteractionKind::Message)
            out << s.text;
    return out;
}

void ScriptedUser::verify()
{
    for (const Expectation& e : expected_)
        ADD_FAILURE() << "expected " << kindName(e.kind_) << " \"" << e.text_.toStdString()
                      << "\" was never shown";
    // Emptied so that the destructor does not report the same entries again after a test has
    // called verify() itself.
    expected_.clear();
}

ui::TInteractionAnswer ScriptedUser::Ask(const ui::TInteraction& request)
{
    const auto buttons = ui::ButtonsInOrder(request.buttons);
    ui::TInteractionAnswer answer;
    // An unscripted prompt keeps its check box as shown. The clamp below keeps the default button
    // within the list: with three buttons, 5 picks the last and -1 the first.
    answer.checked = request.checked;
    // Whoever is not expected is answered as Enter would: the default button, or cancel.
    answer.result = request.kind == ui::TInteractionKind::Message && !buttons.empty()
                        ? ui::ModalResultOf(buttons[std::size_t(std::clamp(request.defaultButton, 0, int(buttons.size()) - 1))])
                        : ui::mrCancel;
    // Only the front of the queue is compared. With A and B expected, showing B first is a failure
    // even though B is in the queue.
    const bool matches = !expected_.empty() && expected_.front().kind_ == request.kind
                         && (expected_.front().containing_ ? request.text.contains(expected_.front().text_)
                                                           : request.text == expected_.front().text_);
    // A mismatch leaves the queue as it is, so one stray prompt does not use up the expectation
    // meant for a later one.
    if (!matches) {
        ADD_FAILURE() << "unexpected " << describe(request)
                      << (expected_.empty() ? std::string()
                                            : " while expecting \"" + expected_.front().text_.toStdString() + "\"");
    } else {
        // Copied, because pop_front destroys the entry.
        const Expectation e = expected_.front();
        expected_.pop_front();
        // Type, buttons and caption are compared only when the script set them. A difference fails
        // the test, but the scripted answer is still given.
        if (e.type_ && *e.type_ != request.type)
            ADD_FAILURE() << describe(request) << " has type " << request.type << ", expected " << *e.type_;
        if (e.buttons_ && !(*e.buttons_ == request.buttons))
            ADD_FAILURE() << describe(request) << " has other buttons than expected";
        if (e.caption_ && *e.caption_ != request.caption)
            ADD_FAILURE() << describe(request) << " expected caption \"" << e.caption_->toStdString() << "\"";
        // A check box is stricter than the other details: one that the script does not mention is
        // a failure too. The state it was shown in and the state it is left in are separate, so a
        // script can expect it clear and tick it.
        if (e.checkBox_) {
            if (*e.checkBox_ != request.checkBox || e.shownChecked_ != request.checked)
                ADD_FAILURE() << describe(request) << " expected the check box \"" << e.checkBox_->toStdString() << "\" "
                              << (e.shownChecked_ ? "checked" : "clear") << ", shown \"" << request.checkBox.toStdString()
                              << "\" " << (request.checked ? "checked" : "clear");
            answer.checked = e.leaveChecked_;
        } else if (!request.checkBox.isEmpty()) {
            ADD_FAILURE() << describe(request) << " has a check box \"" << request.checkBox.toStdString() << "\" the script does not expect";
        }
        // Without a scripted result, a message keeps the default button worked out above, while
        // the other kinds turn from cancel to OK because an expected chooser is taken as
        // confirmed.
        if (e.result_) {
            answer.result = *e.result_;
            if (request.kind == ui::TInteractionKind::Message
                && std::none_of(buttons.begin(), buttons.end(),
                                [&](ui::TMsgDlgBtn b) { return ui::ModalResultOf(b) == *e.result_; }))
                ADD_FAILURE() << describe(request) << " has no button for the scripted answer " << *e.result_;
        } else if (request.kind != ui::TInteractionKind::Message) {
            answer.result = ui::mrOk;
        }
        // Without a scripted value the proposed one goes back, as when the user just confirms. A
        // non-empty value also becomes the single entry of the file list.
        answer.value = e.value_ ? *e.value_ : request.value;
        answer.copies = e.copies_;
        answer.outputFile = e.outputFile_;
        if (!answer.value.isEmpty())
            answer.files = QStringList{answer.value};
    }
    // Recorded for unexpected prompts as well. `checked` and `value` hold what was answered,
    // whereas `copies` holds what the request proposed.
    Shown shown;
    shown.kind = request.kind;
    shown.text = request.text;
    shown.caption = request.caption;
    shown.type = request.type;
    shown.buttons = request.buttons;
    shown.result = answer.result;
    shown.value = answer.value;
    shown.printer = request.printer;
    shown.copies = request.copies;
    shown.checkBox = request.checkBox;
    shown.checked = answer.checked;
    history_.push_back(shown);
    return answer;
}

void ScriptedUser::RunModal(ui::TForm& form)
{
    // A handler for this very form goes before one for its class. Neither loop stops at a match,
    // so the last one registered wins. The handler is copied out of the list, so it may call
    // onModal itself while it runs.
    ModalHandler handler;
    for (auto& [f, h] : byInstance_)
        if (f == &form)
            handler = h;
    if (!handler)
        for (auto& [cls, h] : byClass_)
            if (cls == form.ClassName())
                handler = h;
    Shown shown;
    shown.modalWindow = true;
    shown.className = form.ClassName();
    shown.caption = form.Caption();
    if (!handler) {
        ADD_FAILURE() << "unexpected modal window " << form.ClassName().toStdString() << " \""
                      << form.Caption().toStdString() << "\"";
        form.AbandonModal(ui::mrCancel);
    } else {
        const ui::TModalResult returned = handler(form);
        // The returned value counts only if the handler neither ended the window nor set a result:
        // after a click on a button that set mrOk, a different returned value is ignored.
        if (!form.ModalEnded() && form.ModalResult() == ui::mrNone && returned != ui::mrNone)
            form.SetModalResult(returned);
        // A window left open is abandoned with cancel, so that the code that opened it can go on
        // after the failure.
        if (!form.ModalEnded()) {
            ADD_FAILURE() << "modal window " << form.ClassName().toStdString()
                          << " is still open after the scripted user finished";
            form.AbandonModal(ui::mrCancel);
        }
    }
    shown.result = form.ModalResult();
    // Added once the handler is done, so prompts shown from inside the window come before it in
    // the history.
    history_.push_back(shown);
}

} // namespace test
