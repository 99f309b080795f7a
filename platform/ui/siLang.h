#pragma once
// The translation dispatcher and the per-window translators. Windows are built with their
// Portuguese texts; a translator holds the other languages of its window in our own INI-like text:
//
//     [Spanish]
//     Self.Caption=Parámetros
//     B_Sair.Caption=&Salir
//     B_Sair.Hint=Cierra la pantalla
//     [English]
//     B_Sair.Caption=E&xit
//
// ("Self" or the form's name stands for the window itself; other names are components the window
// owns.) Changing the dispatcher's ActiveLanguage re-translates every attached window; language 1
// gives back the built-in texts.
#include <QHash>
#include <QStringList>
#include <vector>

#include "platform/ui/Types.h"

namespace ui {

class TsiLang;

class TsiLangDispatcher : public TComponent {
    NORIX_CLASS(TsiLangDispatcher, TComponent)
public:
    // The newest dispatcher is the process's active one until it is destroyed; translators
    // created afterwards attach to it, so windows need not know the module that owns it.
    explicit TsiLangDispatcher(TComponent* owner);
    ~TsiLangDispatcher() override;
    static TsiLangDispatcher* Active();
    // 1 Portuguese, 2 Spanish, 3 English.
    QStringList LangNames() const { return langNames_; }
    int NumOfLanguages() const { return int(langNames_.size()); }
    int ActiveLanguage() const { return activeLanguage_; }
    // A number outside 1..NumOfLanguages is ignored. The active dispatcher also gives Qt's own
    // dialogs (print, files, folders) the language, through Qt's translations.
    void SetActiveLanguage(int language);
    void Attach(TsiLang* translator);
    void Detach(TsiLang* translator);
private:
    QStringList langNames_{QStringLiteral("Portuguese"), QStringLiteral("Spanish"), QStringLiteral("English")};
    int activeLanguage_ = 1;
    std::vector<TsiLang*> translators_;
};

class TsiLang : public TComponent {
    NORIX_CLASS(TsiLang, TComponent)
public:
    // Attaches to the active dispatcher, if any; SetLangDispatcher chooses another.
    explicit TsiLang(TComponent* owner);
    ~TsiLang() override;
    TsiLangDispatcher* LangDispatcher() const { return dispatcher_; }
    void SetLangDispatcher(TsiLangDispatcher* dispatcher);
    // Adds translations (the format above); may be called by each class of a window hierarchy.
    void AddTranslations(const QString& source);
    int ActiveLanguage() const { return activeLanguage_; }
    // The window's own strings (keys without a dot, such as "IDS_0=Deseja excluir registro?" under
    // [Portuguese], [Spanish] or [English]): the text in the active language, else the Portuguese
    // one, else `fallback`.
    QString GetTextOrDefault(const QString& id, const QString& fallback = {}) const;
    // Shows the window in `language` (1..3): its texts for that language, the built-in ones where
    // it has none.
    void ChangeLanguage(int language);
    void Loaded() override;
private:
    TComponent* target(const QString& name) const;
    QString languageName(int language) const;
    // section (lower case) -> "Component.Property" -> text
    QHash<QString, QHash<QString, QString>> texts_;
    QHash<QString, QString> builtIn_;   // "Component.Property" -> Portuguese text
    TsiLangDispatcher* dispatcher_ = nullptr;
    int activeLanguage_ = 1;
};

} // namespace ui
