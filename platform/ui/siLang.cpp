/*
 * Keeps the texts of each window's components in step with one chosen language. A translator
 * attaches to a dispatcher, takes its texts through AddTranslations and gets a ChangeLanguage call
 * when the dispatcher's language changes; Loaded catches up a window built after such a change.
 * The two classes hold plain pointers to each other, so whichever is destroyed first unhooks
 * itself from the other. Before a property is first translated its text is saved, and that copy
 * later brings the built-in text back.
 */
#include "platform/ui/siLang.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace ui {

namespace {

// Set by the newest dispatcher and cleared only by that one's destructor; an older dispatcher
// still alive does not take over again.
TsiLangDispatcher* activeDispatcher = nullptr;

// Qt's texts in the language: its translation catalogue for Portuguese or Spanish; English is
// Qt's own.
void qtLanguage(int language)
{
    static QTranslator* current = nullptr;
    if (!QCoreApplication::instance())
        return;
    // The old catalogue goes first, so switching to English, or failing to load the new one,
    // leaves Qt's own texts rather than the previous language.
    if (current) {
        QCoreApplication::removeTranslator(current);
        delete current;
        current = nullptr;
    }
    const QString locale = language == 1 ? QStringLiteral("pt_BR") : language == 2 ? QStringLiteral("es") : QString();
    if (locale.isEmpty())
        return;
    auto* translator = new QTranslator();
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    if (!translator->load(QStringLiteral("qtbase_") + locale, folder)) {
        delete translator;
        return;
    }
    QCoreApplication::installTranslator(translator);
    current = translator;
}

} // namespace

TsiLangDispatcher::TsiLangDispatcher(TComponent* owner) : TComponent(owner)
{
    activeDispatcher = this;
}

TsiLangDispatcher* TsiLangDispatcher::Active()
{
    return activeDispatcher;
}

TsiLangDispatcher::~TsiLangDispatcher()
{
    if (activeDispatcher == this)
        activeDispatcher = nullptr;
    // Walks a copy: SetLangDispatcher(nullptr) calls Detach, which erases from translators_ and
    // would invalidate the loop's iterators.
    for (TsiLang* t : std::vector<TsiLang*>(translators_))
        t->SetLangDispatcher(nullptr);
}

void TsiLangDispatcher::SetActiveLanguage(int language)
{
    if (language < 1 || language > NumOfLanguages())
        return;
    activeLanguage_ = language;
    if (activeDispatcher == this)
        qtLanguage(language);
    for (TsiLang* t : translators_)
        t->ChangeLanguage(language);
}

void TsiLangDispatcher::Attach(TsiLang* translator)
{
    if (std::find(translators_.begin(), translators_.end(), translator) == translators_.end())
        translators_.push_back(translator);
}

void TsiLangDispatcher::Detach(TsiLang* translator)
{
    translators_.erase(std::remove(translators_.begin(), translators_.end(), translator), translators_.end());
}

TsiLang::TsiLang(TComponent* owner) : TComponent(owner)
{
    SetLangDispatcher(activeDispatcher);
}

TsiLang::~TsiLang()
{
    if (dispatcher_)
        dispatcher_->Detach(this);
}

// Translates nothing by itself: the window keeps its texts until Loaded or the next language
// change.
void TsiLang::SetLangDispatcher(TsiLangDispatcher* dispatcher)
{
    if (dispatcher_)
        dispatcher_->Detach(this);
    dispatcher_ = dispatcher;
    if (dispatcher_)
        dispatcher_->Attach(this);
}

void TsiLang::Loaded()
{
    // The window is complete now: show it in the dispatcher's language.
    if (dispatcher_ && dispatcher_->ActiveLanguage() != activeLanguage_)
        ChangeLanguage(dispatcher_->ActiveLanguage());
}

void TsiLang::AddTranslations(const QString& source)
{
    QString section;
    for (const QString& raw : source.split(QLatin1Char('\n'))) {
        const QString line = raw.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char(';')))
            continue;
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            section = line.mid(1, line.size() - 2).trimmed().toLower();
            continue;
        }
        const int eq = line.indexOf(QLatin1Char('='));
        if (eq <= 0 || section.isEmpty())
            continue;
        // The key is trimmed but the value comes from the raw line, so spaces after the = survive,
        // and a second = belongs to the text: "A.Hint=x=1" gives "x=1". A repeated key replaces
        // the earlier text.
        texts_[section].insert(line.left(eq).trimmed(), raw.mid(raw.indexOf(QLatin1Char('=')) + 1));
    }
}

QString TsiLang::GetTextOrDefault(const QString& id, const QString& fallback) const
{
    const int language = dispatcher_ ? dispatcher_->ActiveLanguage() : activeLanguage_;
    // For language 2 this tries [spanish], then [2], then [portuguese]. A number out of range has
    // an empty name, which matches nothing because AddTranslations stores no text without a
    // section.
    for (const QString& section : {languageName(language), QString::number(language), languageName(1)}) {
        const auto texts = texts_.find(section);
        if (texts != texts_.end() && texts->contains(id))
            return texts->value(id);
    }
    return fallback;
}

QString TsiLang::languageName(int language) const
{
    const QStringList names = dispatcher_ ? dispatcher_->LangNames()
                                          : QStringList{QStringLiteral("Portuguese"), QStringLiteral("Spanish"),
                                                        QStringLiteral("English")};
    return language >= 1 && language <= names.size() ? names[language - 1].toLower() : QString();
}

TComponent* TsiLang::target(const QString& name) const
{
    TComponent* form = Owner();
    if (!form)
        return nullptr;
    if (name.compare(QLatin1String("Self"), Qt::CaseInsensitive) == 0
        || name.compare(form->Name(), Qt::CaseInsensitive) == 0)
        return form;
    return form->FindComponent(name);
}

void TsiLang::ChangeLanguage(int language)
{
    const QString wanted = languageName(language);
    QHash<QString, QString> entries = texts_.value(wanted);
    const QHash<QString, QString> numbered = texts_.value(QString::number(language));
    // Entries under a number, such as [2], win over the same keys under [Spanish].
    for (auto it = numbered.begin(); it != numbered.end(); ++it)
        entries.insert(it.key(), it.value());
    // Every text any language changes: its translation, or the built-in text back.
    QStringList keys = builtIn_.keys();
    for (auto it = entries.begin(); it != entries.end(); ++it)
        if (!keys.contains(it.key()))
            keys << it.key();
    for (const QString& key : keys) {
        // Splits at the last dot: "B_Sair.Hint" is property Hint of B_Sair. Keys without a dot
        // serve GetTextOrDefault and are skipped.
        const int dot = key.lastIndexOf(QLatin1Char('.'));
        if (dot <= 0)
            continue;
        TComponent* c = target(key.left(dot));
        const QString property = key.mid(dot + 1);
        if (!c)
            continue;
        // Saved once, before the first overwrite; otherwise a translation would be taken for the
        // built-in text. A property that cannot be read is left alone.
        if (!builtIn_.contains(key)) {
            QString original;
            if (!c->GetStringProperty(property, original))
                continue;
            builtIn_.insert(key, original);
        }
        c->SetStringProperty(property, entries.contains(key) ? entries.value(key) : builtIn_.value(key));
    }
    activeLanguage_ = language;
}

} // namespace ui
