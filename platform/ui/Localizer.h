#pragma once
// The component library's localizer: its own captions and messages (grid menus, filter builder,
// editors) in another language, from a translation file.
//
// File format (UTF-8): one section per language, in the order the languages are numbered from 0;
// each line of a section is the text's identifier, "=", and the translated text. Lines starting
// with ";" or "#" and blank lines are ignored.
//
//     [Português (Brasil)]
//     cxSFilterBoxCustomizeButtonCaption=Personalizar...
//     [English]
//     cxSFilterBoxCustomizeButtonCaption=Customize...
#include "core/TComponent.h"

#include <QHash>
#include <QVector>

namespace ui {

class TcxLocalizer : public core::TComponent {
    NORIX_CLASS(TcxLocalizer, core::TComponent)
public:
    explicit TcxLocalizer(core::TComponent* owner = nullptr);
    ~TcxLocalizer() override;

    // Reads every language of the file; raises when it cannot be read or is not in the format.
    void LoadFromFile(const QString& fileName);
    QString FileName() const { return fileName_; }

    int LanguageCount() const { return int(languages_.size()); }
    QString LanguageName(int index) const;
    // The language whose texts are used, counted from 0; -1 (or an index the file lacks) selects
    // none, so the built-in texts stay.
    int LanguageIndex() const { return languageIndex_; }
    void SetLanguageIndex(int index) { languageIndex_ = index; }

    // While active, this localizer's texts replace the built-in ones of every component.
    bool Active() const;
    void SetActive(bool active);

    // The text `id` of the selected language; `builtIn` when there is none.
    QString Translate(const QString& id, const QString& builtIn) const;

private:
    struct Language {
        QString name;
        QHash<QString, QString> texts;
    };
    QString fileName_;
    QVector<Language> languages_;
    int languageIndex_ = -1;
};

// The text the components show for `id`: the active localizer's translation, else `builtIn`.
QString cxGetResourceString(const QString& id, const QString& builtIn);

} // namespace ui
