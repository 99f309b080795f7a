#pragma once
// Masked edits: EditMask as the platform writes it ("!99/99/9999;1;_": the mask, whether the
// literals are kept in Text, and the blank character).
#include "platform/ui/StdCtrls.h"

namespace ui {

class TCustomMaskEdit : public TCustomEdit {
    NORIX_CLASS(TCustomMaskEdit, TCustomEdit)
public:
    explicit TCustomMaskEdit(TComponent* owner);
    QString EditMask() const { return editMask_; }
    void SetEditMask(const QString& mask);
    // Without a mask, the typed text. With one: blanks read as spaces, literals only when the
    // mask keeps them (";1").
    QString GetText() const override;
    void SetText(const QString& text) override;
    // What the edit shows, blank characters included ("__/__/____").
    QString EditText() const;
    bool IsMasked() const { return !editMask_.isEmpty(); }
    // Qt's mask for a platform mask (exposed for tests of the conversion).
    static QString QtInputMask(const QString& editMask);
    // Nothing typed yet: every position the mask lets the user fill is blank.
    bool IsBlank() const;
private:
    class StartAtFirstPosition;
    QString editMask_;
    bool saveLiterals_ = true;
    QChar blank_ = QLatin1Char('_');
    QVector<bool> literalAt_;
};

class TMaskEdit : public TCustomMaskEdit {
    NORIX_CLASS(TMaskEdit, TCustomMaskEdit)
public:
    using TCustomMaskEdit::TCustomMaskEdit;
};

} // namespace ui
