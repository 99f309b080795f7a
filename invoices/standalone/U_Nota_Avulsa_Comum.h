#pragma once
// Small helpers the units of the stand-alone invoice windows share.
#include "framework/Componentes.h"
#include "globals/U_NORIX.h"
#include "core/TComponent.h"

namespace nota_avulsa {

// Null, or text of blanks only.
inline bool Vazio(const QVariant& v)
{
    return !v.isValid() || v.isNull() || v.toString().trimmed().isEmpty();
}

inline void Foca(ui::TWinControl* c)
{
    if (c && c->CanFocus())
        c->SetFocus();
}

// A statement on "Data_Base" that the caller owns.
inline core::Owned<db::TQuery> Comando(const QString& sql)
{
    return core::Owned<db::TQuery>(CriaQuery(nullptr, QStringLiteral("Q_NotaAvulsa"), sql));
}

// The code of the company's country ("55" for Brazil).
inline QString PaisEmpresa(const QVariant& empresa)
{
    return U_NORIX::BuscaValorCampo(QStringLiteral("norix_fis.pais p, norix_fis.empresa e"), QStringLiteral("p.codigo_pais"),
                                    QStringLiteral("e.codigo_empresa"), QStringLiteral("p.id_pais = e.id_pais"), empresa)
        .toString();
}

} // namespace nota_avulsa
