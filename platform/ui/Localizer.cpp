/*
 * Reads translations from a UTF-8 file of [language] sections with id=text lines and serves them
 * by id. A process-wide pointer names the one active localizer; cxGetResourceString asks it and
 * otherwise returns the built-in text. A translation therefore appears only when a localizer is
 * active, its language index is valid and that language has the id.
 */
#include "platform/ui/Localizer.h"

#include "core/Exceptions.h"

#include <QFile>
#include <QStringConverter>
#include <QTextStream>

namespace ui {

namespace {
// Returns a reference to the static pointer, so callers can assign through it as well as read it.
TcxLocalizer*& activeLocalizer()
{
    static TcxLocalizer* active = nullptr;
    return active;
}
} // namespace

TcxLocalizer::TcxLocalizer(core::TComponent* owner) : core::TComponent(owner) {}

TcxLocalizer::~TcxLocalizer()
{
    // Without this the shared pointer would dangle; a different active localizer is left in place.
    if (activeLocalizer() == this)
        activeLocalizer() = nullptr;
}

void TcxLocalizer::LoadFromFile(const QString& fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        throw core::Exception(QStringLiteral("Não foi possível ler o arquivo de tradução %1: %2")
                                  .arg(fileName, file.errorString()));
    QTextStream in(&file);
    in.setEncoding(QStringConverter::Utf8);
    // Filled aside and moved in after the whole file has been accepted, so an exception keeps the
    // previous languages.
    QVector<Language> read;
    int lineNumber = 0;
    while (!in.atEnd()) {
        const QString line = in.readLine().trimmed();
        ++lineNumber;
        if (line.isEmpty() || line.startsWith(u';') || line.startsWith(u'#'))
            continue;
        const qsizetype equals = line.indexOf(u'=');
        if (line.startsWith(u'[') && line.endsWith(u']')) {
            read.push_back({line.mid(1, line.size() - 2).trimmed(), {}});
        } else if (equals > 0 && !read.isEmpty()) {
            // Splits at the first equals sign: a=b=c stores b=c under a. A repeated id replaces
            // the earlier text, and an entry before the first section is rejected.
            read.back().texts.insert(line.left(equals).trimmed(), line.mid(equals + 1));
        } else {
            throw core::Exception(QStringLiteral("Arquivo de tradução %1 inválido na linha %2")
                                      .arg(fileName).arg(lineNumber));
        }
    }
    if (in.status() != QTextStream::Ok)
        throw core::Exception(QStringLiteral("Não foi possível ler o arquivo de tradução %1").arg(fileName));
    languages_ = std::move(read);
    fileName_ = fileName;
}

QString TcxLocalizer::LanguageName(int index) const
{
    return index >= 0 && index < languages_.size() ? languages_[index].name : QString();
}

bool TcxLocalizer::Active() const { return activeLocalizer() == this; }

void TcxLocalizer::SetActive(bool active)
{
    // Activating replaces the previous localizer without further steps; deactivating one that is
    // not active changes nothing.
    if (active)
        activeLocalizer() = this;
    else if (activeLocalizer() == this)
        activeLocalizer() = nullptr;
}

QString TcxLocalizer::Translate(const QString& id, const QString& builtIn) const
{
    // Checked on each call because loading a file replaces the languages but leaves the index
    // alone.
    if (languageIndex_ < 0 || languageIndex_ >= languages_.size())
        return builtIn;
    return languages_[languageIndex_].texts.value(id, builtIn);
}

QString cxGetResourceString(const QString& id, const QString& builtIn)
{
    const TcxLocalizer* active = activeLocalizer();
    return active ? active->Translate(id, builtIn) : builtIn;
}

} // namespace ui
