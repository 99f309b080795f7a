#pragma once
// Configured print routines. A column of the configuration (or of a bank) names the routine an
// installation prints a document with; the name is only ever looked up in a registry of routines
// compiled into the plug-in, each typed for the window it receives, never loaded from a library or
// a symbol table. A registry starts with the routines the plug-in ships (often none); tests add
// their own to see what a routine receives.
#include <QHash>
#include <QString>
#include <functional>
#include <initializer_list>
#include <utility>

#include "core/Exceptions.h"

// A configured print routine that cannot be found; every caller catches it and shows its own message.
class ErroCarregandoDll : public core::Exception {
public:
    using core::Exception::Exception;
    const char* className() const override { return "ErroCarregandoDll"; }
};

template <class... Args>
class TRotinasConfiguradas {
public:
    using TRotina = std::function<void(Args&...)>;

    TRotinasConfiguradas() = default;
    TRotinasConfiguradas(std::initializer_list<std::pair<QString, TRotina>> fixas)
    {
        for (const auto& [nome, rotina] : fixas)
            rotinas_.insert(nome, rotina);
    }

    void Registra(const QString& nome, TRotina rotina) { rotinas_.insert(nome, std::move(rotina)); }
    void Remove(const QString& nome) { rotinas_.remove(nome); }
    // The routine registered under exactly that name (blanks around it ignored); an empty function
    // when there is none.
    TRotina Busca(const QString& nome) const
    {
        const QString n = nome.trimmed();
        return n.isEmpty() ? TRotina() : rotinas_.value(n);
    }
    // Runs the routine of that name; ErroCarregandoDll("erro tratado") when there is none.
    void Executa(const QString& nome, Args&... args) const
    {
        const TRotina rotina = Busca(nome);
        if (!rotina)
            throw ErroCarregandoDll(QStringLiteral("erro tratado"));
        rotina(args...);
    }

private:
    QHash<QString, TRotina> rotinas_;
};
