#pragma once
// TCheckCGC and TCheckCPF: the components that tell whether a Brazilian company number (CNPJ, 14
// digits) or person number (CPF, 11 digits) is valid by its two check digits, as published. The
// separators a printed number carries (" ", "-", ".", "/") are ignored; anything else, another
// length or a number of zeros only is not valid.
#include "core/TComponent.h"

#include <QString>

namespace core {

class TCheckCGC : public TComponent {
    NORIX_CLASS(TCheckCGC, TComponent)
public:
    explicit TCheckCGC(TComponent* owner = nullptr) : TComponent(owner) {}
    QString CGC() const { return cgc_; }
    void SetCGC(const QString& cgc) { cgc_ = cgc; }
    bool Valid() const;

private:
    QString cgc_;
};

class TCheckCPF : public TComponent {
    NORIX_CLASS(TCheckCPF, TComponent)
public:
    explicit TCheckCPF(TComponent* owner = nullptr) : TComponent(owner) {}
    QString CPF() const { return cpf_; }
    void SetCPF(const QString& cpf) { cpf_ = cpf; }
    bool Valid() const;

private:
    QString cpf_;
};

} // namespace core
