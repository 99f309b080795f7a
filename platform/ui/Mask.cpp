/*
 * Turns the platform's edit masks into Qt input masks, and converts between what a masked edit
 * shows and the text its callers read and write. SetEditMask parses the mask once: the Qt mask
 * goes to the line edit, while the blank character, the save-literals flag and the table of
 * literal positions stay in the object. GetText, SetText and IsBlank then compare the shown text
 * with that table position by position, so the table and the Qt mask must come from the same
 * parse.
 */
#include "platform/ui/Mask.h"

#include <QCoreApplication>
#include <QEvent>
#include <QLineEdit>
#include <QMouseEvent>

namespace ui {

// A click into a masked edit that holds nothing puts the caret at its first position, so what is
// typed next fills the mask from its start instead of from wherever the click fell.
class TCustomMaskEdit::StartAtFirstPosition : public QObject {
public:
    explicit StartAtFirstPosition(TCustomMaskEdit* edit) : QObject(edit->lineEdit()), edit_(edit) {}
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::MouseButtonPress || static_cast<QMouseEvent*>(event)->button() != Qt::LeftButton
            || !edit_->IsMasked() || !edit_->IsBlank())
            return false;
        // The edit takes the press first (the focus, its own caret), then the caret moves.
        auto* line = static_cast<QLineEdit*>(watched);
        // The filter comes off while the press is sent again; left on, sendEvent would enter this
        // method again without end.
        line->removeEventFilter(this);
        QCoreApplication::sendEvent(line, event);
        line->installEventFilter(this);
        line->setCursorPosition(0);
        return true;
    }
private:
    TCustomMaskEdit* edit_;
};

namespace {

struct ParsedMask {
    QString qt;
    QVector<bool> literalAt;   // per shown position
    bool saveLiterals = true;
    QChar blank = QLatin1Char('_');
};

ParsedMask parse(const QString& editMask)
{
    ParsedMask m;
    QString mask = editMask;
    // The last two ';' fields are the save-literals flag and the blank character.
    const QStringList fields = editMask.split(QLatin1Char(';'));
    // An empty blank field ("!99/99/0000;0;") keeps the default blank character.
    if (fields.size() >= 3 && fields[fields.size() - 1].size() <= 1) {
        if (!fields.last().isEmpty())
            m.blank = fields.last().at(0);
        m.saveLiterals = fields[fields.size() - 2] != QLatin1String("0");
        mask = fields.mid(0, fields.size() - 2).join(QLatin1Char(';'));
    } else if (fields.size() == 2) {
        // With two fields the second is the flag and the blank character stays '_'. Any flag other
        // than "0", even an empty one, keeps the literals.
        m.saveLiterals = fields[1] != QLatin1String("0");
        mask = fields[0];
    }
    static const QString qtMeta = QStringLiteral("AaNnXx90Dd#HhBb><!{}[]\\");
    for (int i = 0; i < mask.size(); ++i) {
        const QChar c = mask[i];
        // Adds one position the user can fill, to the Qt mask and to the table alike; the case
        // switches '<' and '>' take up no position and so add no entry.
        auto slot = [&](const char* q) { m.qt += QLatin1String(q); m.literalAt << false; };
        switch (c.unicode()) {
        case '!': break;                       // trims leading blanks: nothing to show
        case '>': m.qt += QLatin1Char('>'); break;
        case '<':
            // "<>" ends the case conversion, which Qt writes as '!'. The extra step consumes the
            // '>', which would otherwise turn upper case on.
            if (i + 1 < mask.size() && mask[i + 1] == QLatin1Char('>')) { m.qt += QLatin1Char('!'); ++i; }
            else m.qt += QLatin1Char('<');
            break;
        case 'L': slot("A"); break;
        case 'l': slot("a"); break;
        case 'A': slot("N"); break;
        case 'a': slot("n"); break;
        case 'C': slot("X"); break;
        case 'c': slot("x"); break;
        // The two notations use these digits the other way round: in Qt '9' demands a digit and
        // '0' merely permits one.
        case '0': slot("9"); break;
        case '9': slot("0"); break;
        case '#': slot("#"); break;
        case '\\':
            if (i + 1 < mask.size()) {
                ++i;
                m.qt += QLatin1Char('\\');
                m.qt += mask[i];
                m.literalAt << true;
            }
            break;
        default:
            // A literal that means something to Qt is escaped, so 'H' becomes "\H". The backslash
            // is not shown, hence one table entry for the two characters.
            if (qtMeta.contains(c))
                m.qt += QLatin1Char('\\');
            m.qt += c;
            m.literalAt << true;
            break;
        }
    }
    // Qt reads its blank character after the ';'. "!99/99/9999;1;_" ends up as "00/00/0000;_",
    // with literalAt true at positions 2 and 5.
    m.qt += QLatin1Char(';');
    m.qt += m.blank;
    return m;
}

} // namespace

QString TCustomMaskEdit::QtInputMask(const QString& editMask)
{
    return editMask.isEmpty() ? QString() : parse(editMask).qt;
}

TCustomMaskEdit::TCustomMaskEdit(TComponent* owner) : TCustomEdit(owner)
{
    lineEdit()->installEventFilter(new StartAtFirstPosition(this));
}

bool TCustomMaskEdit::IsBlank() const
{
    const QString shown = lineEdit()->displayText();
    for (int i = 0; i < shown.size(); ++i)
        if (!(i < literalAt_.size() && literalAt_[i]) && shown[i] != blank_)
            return false;
    return true;
}

void TCustomMaskEdit::SetEditMask(const QString& mask)
{
    editMask_ = mask;
    if (mask.isEmpty()) {
        lineEdit()->setInputMask(QString());
        literalAt_.clear();
        return;
    }
    const ParsedMask m = parse(mask);
    // The fields change before the Qt mask does: setInputMask can alter the text and so raise
    // OnChange, whose handler may call GetText and needs the new table.
    saveLiterals_ = m.saveLiterals;
    blank_ = m.blank;
    literalAt_ = m.literalAt;
    lineEdit()->setInputMask(m.qt);
}

QString TCustomMaskEdit::EditText() const
{
    return lineEdit()->displayText();
}

QString TCustomMaskEdit::GetText() const
{
    if (!IsMasked())
        return TCustomEdit::GetText();
    // With "!99/99/9999;1;_" a shown "12/3_/____" reads as "12/3 /    "; with the flag 0 it reads
    // as "123" and five spaces.
    const QString shown = lineEdit()->displayText();
    QString out;
    for (int i = 0; i < shown.size(); ++i) {
        const bool literal = i < literalAt_.size() && literalAt_[i];
        if (literal) {
            if (saveLiterals_)
                out += shown[i];
        } else {
            out += shown[i] == blank_ ? QLatin1Char(' ') : shown[i];
        }
    }
    return out;
}

void TCustomMaskEdit::SetText(const QString& text)
{
    if (!IsMasked() || saveLiterals_) {
        TCustomEdit::SetText(text);
        return;
    }
    // Text without literals: put them back where the mask has them.
    QString full;
    // Under a date mask "25122024" becomes "25/12/2024". Short text is padded with spaces, and
    // characters beyond the last fillable position are dropped.
    int from = 0;
    const QString shown = lineEdit()->displayText();
    for (int i = 0; i < literalAt_.size(); ++i) {
        if (literalAt_[i])
            full += i < shown.size() ? shown[i] : QLatin1Char(' ');
        else
            full += from < text.size() ? text[from++] : QLatin1Char(' ');
    }
    TCustomEdit::SetText(full);
}

} // namespace ui
