#include "returns/U_Rotinas_Impressao_Devolucao.h"

#include <QHash>

namespace RotinasImpressaoDevolucao {

namespace {

QHash<QString, TRotina>& rotinas()
{
    static QHash<QString, TRotina> registradas;
    return registradas;
}

} // namespace

void Registra(const QString& nome, TRotina rotina)
{
    rotinas().insert(nome, std::move(rotina));
}

void Remove(const QString& nome)
{
    rotinas().remove(nome);
}

TRotina Busca(const QString& nome)
{
    return rotinas().value(nome);
}

} // namespace RotinasImpressaoDevolucao
